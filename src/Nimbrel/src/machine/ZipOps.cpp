/*
 * Unpacks zip archives, from a file or from a module's resource, into a folder, and gzip files
 * into a single target file. The zip functions report failure by returning false, tracing the
 * error once unpacking was tried. DecompressGZip instead holds the whole content in memory,
 * unpacks it in place when it looks like gzip, and throws when that fails.
 */
#include "ZipOps.h"

#include "CryptoFile/FileReading.h"
#include "OperationError.h"
#include "Win/AtomicFile.h"
#include "workers/TraceLog.h"
#include "zip/Gzip.h"
#include "zip/ZipFiles.h"

namespace nimbrel::machine {
namespace {

// gzip's smallest stream: a 10-byte header, an empty deflate block and the 8-byte trailer.
constexpr size_t kMinGzipSize = 19;
// What a gzip file may unpack to in memory.
constexpr std::uint64_t kMaxGunzipSize = 1ull << 30;

// Text of only spaces, tabs and line breaks counts as missing, like an empty one.
bool IsBlank(const std::wstring& text) {
  return text.find_first_not_of(L" \t\r\n") == std::wstring::npos;
}

void TraceRefusal(const wchar_t* operation, const std::wstring& error) {
  workers::TraceError(std::wstring(L"[TNativeMethod.") + operation + L"]" + error);
}

}  // namespace

bool ExtractZipFile(const std::wstring& archive, const std::wstring& folder) {
  if (IsBlank(archive) || IsBlank(folder)) return false;
  std::wstring error;
  if (zip::ExtractArchiveFile(archive, folder, {}, &error)) return true;
  TraceRefusal(L"ExtractZipFile", error);
  return false;
}

bool ExtractZipRes(HMODULE module, const std::wstring& resourceName,
                   const std::wstring& resourceType, const std::wstring& folder) {
  if (IsBlank(folder)) return false;
  HRSRC resource = ::FindResourceW(module, resourceName.c_str(), resourceType.c_str());
  HGLOBAL loaded = resource ? ::LoadResource(module, resource) : nullptr;
  // Resource memory belongs to the module and is not freed here; the view made from it below needs
  // the module to stay loaded until extraction ends.
  const char* bytes = loaded ? static_cast<const char*>(::LockResource(loaded)) : nullptr;
  if (!bytes) return false;
  std::wstring error;
  auto archive = zip::Archive::Open(std::make_unique<zip::MemorySource>(std::string_view(
                                        bytes, ::SizeofResource(module, resource))),
                                    &zip::DecodeCodePage936, &error);
  auto sink = archive ? zip::MakeFolderSink(folder) : nullptr;
  if (archive && sink && zip::ExtractAll(*archive, *sink, {}, &error)) return true;
  TraceRefusal(L"ExtractZipRes", error);
  return false;
}

bool DecompressGZip(const std::wstring& source, const std::wstring& target) {
  std::string content;
  if (!cryptofile::ReadWholeFile(source, content)) content.clear();
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(content[i]); };
  if (content.size() >= kMinGzipSize && byte(0) == 0x1F && byte(1) == 0x8B) {
    const size_t end = content.size();
    // The last four bytes of a gzip stream hold the unpacked length modulo 2^32, lowest byte
    // first: 00 01 00 00 is 256. The top byte is widened to unsigned before the shift, since a
    // value from 80 up would reach the sign bit of an int.
    const std::uint32_t storedLength = byte(end - 4) | byte(end - 3) << 8 | byte(end - 2) << 16 |
                                       std::uint32_t(byte(end - 1)) << 24;
    if (storedLength != 0 &&
        zip::GunzipInPlace(content, kMaxGunzipSize) != zip::GunzipResult::Unpacked) {
      // Thrown before the target is deleted, so a damaged stream leaves an existing target as it
      // was.
      throw OperationError(L"Error in gzip header!");
    }
  }
  ::DeleteFileW(target.c_str());
  return win::WriteFileAtomic(target, content);
}

}  // namespace nimbrel::machine
