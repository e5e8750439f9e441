/*
 * Chains the whole-file read to the decryption and turns exceptions, a failed allocation included,
 * into the same code as a failed read.
 */
#include "CryptoFile/OrvoDesFile.h"

#include "CryptoFile/FileReading.h"

namespace nimbrel::cryptofile {

std::int32_t DecryptOrvoFile(const std::wstring& fileName, std::wstring_view keyText,
                             std::string& plain) {
  try {
    std::string bytes;
    if (!ReadWholeFile(fileName, bytes)) return crypto::kOrvoReadError;
    return crypto::DecryptOrvoContent(bytes, keyText, plain);
  } catch (...) {
    return crypto::kOrvoReadError;
  }
}

}  // namespace nimbrel::cryptofile
