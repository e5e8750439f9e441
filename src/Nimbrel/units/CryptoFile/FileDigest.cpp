/*
 * Both public functions instantiate one template that feeds a file through a hash context in
 * chunks. The size taken at the start bounds the loop, even if the file changes meanwhile.
 */
#include "CryptoFile/FileDigest.h"

#include <vector>

#include "CryptoFile/FileReading.h"
#include "Text/Utf.h"

namespace nimbrel::cryptofile {
namespace {

[[noreturn]] void Fail(const char* what, const std::wstring& fileName) {
  // Read first, because building the message can change the thread's last error.
  const DWORD error = ::GetLastError();
  throw FileDigestError(std::string(what) + " \"" + text::WideToUtf8(fileName) + "\" (error " +
                        std::to_string(error) + ")");
}

template <typename Context>
bool DigestFile(const std::wstring& fileName, typename Context::Digest& digest,
                const DigestProgress& progress) {
  const win::UniqueFile file = OpenForReading(fileName);
  if (!file) Fail("Cannot open file", fileName);
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file.get(), &size)) Fail("Cannot read file", fileName);
  const auto total = static_cast<std::uint64_t>(size.QuadPart);

  // Small files get a buffer of just their size. A 10 MiB file is read as 4, 4 and 2 MiB; an empty
  // one skips the loop.
  std::vector<std::uint8_t> buffer(total < kFileDigestChunk ? static_cast<std::size_t>(total)
                                                            : kFileDigestChunk);
  Context context;
  std::uint64_t done = 0;
  while (done < total) {
    DWORD read = 0;
    if (!::ReadFile(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr)) {
      Fail("Cannot read file", fileName);
    }
    if (read == 0) break;  // shortened meanwhile: hash what was there
    // If 5 MiB were measured and the file grew, the second read can return 4 MiB, of which only 1
    // MiB is hashed.
    if (read > total - done) read = static_cast<DWORD>(total - done);  // grown meanwhile
    context.Update(buffer.data(), read);
    done += read;
    if (progress) {
      bool cancel = false;
      progress(total, done, cancel);
      // Cancelling after the last chunk also counts: the result is false and no digest is written.
      if (cancel) return false;
    }
  }
  digest = context.Final();
  return true;
}

}  // namespace

bool MD5File(const std::wstring& fileName, crypto::Md5Digest& digest,
             const DigestProgress& progress) {
  return DigestFile<crypto::Md5Context>(fileName, digest, progress);
}

bool SHA1File(const std::wstring& fileName, crypto::Sha1Digest& digest,
              const DigestProgress& progress) {
  return DigestFile<crypto::Sha1Context>(fileName, digest, progress);
}

}  // namespace nimbrel::cryptofile
