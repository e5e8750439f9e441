#pragma once
// MD5 and SHA-1 of whole files. Files are read in chunks of 4 MiB through one buffer, whatever
// their size; an empty file gives the digest of empty input.
// Any thread may call these; each call has its own context.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "crypto/Md5.h"
#include "crypto/Sha1.h"

namespace nimbrel::cryptofile {

constexpr std::size_t kFileDigestChunk = 4u << 20;

// Called after each chunk with the file size and the bytes hashed so far; setting `cancel`
// stops the computation.
using DigestProgress =
    std::function<void(std::uint64_t total, std::uint64_t progress, bool& cancel)>;

// A file that cannot be opened or read; the message names the file (UTF-8) and the system error.
class FileDigestError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// True when the digest was written; false when the callback cancelled (the digest is then left
// as it was). Throws FileDigestError.
bool MD5File(const std::wstring& fileName, crypto::Md5Digest& digest,
             const DigestProgress& progress = {});
bool SHA1File(const std::wstring& fileName, crypto::Sha1Digest& digest,
              const DigestProgress& progress = {});

}  // namespace nimbrel::cryptofile
