// Fuzzes the zip reader: directory parsing, entry look-up, entry reading under a cap, the entry
// name checks and gzip unpacking, on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "zip/Gzip.h"
#include "zip/ZipArchive.h"
#include "zip/ZipExtract.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::uint64_t kCap = 1 << 20;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::wstring error;
  auto archive = zip::Archive::Open(std::make_unique<zip::MemorySource>(bytes), nullptr, &error);
  if (archive) {
    std::size_t n = 0;
    for (const zip::Entry& e : archive->Entries()) {
      if (++n > 64) break;
      std::wstring why;
      zip::CheckEntryName(e.name, &why);
      archive->Find(e.name);
      std::string out;
      archive->ReadAll(e, out, kCap);
      if (out.size() > kCap) __builtin_trap();
    }
  }
  std::string gz = bytes;
  if (zip::GunzipInPlace(gz, kCap) == zip::GunzipResult::Unpacked && gz.size() > kCap)
    __builtin_trap();
  return 0;
}
