/*
 * Reads a whole file and hands its bytes to DecryptOrvoContent; a failed read and a thrown
 * exception both give kOrvoReadError.
 */
#include "CryptoFile/OrvoDesFile.h"

#include "CryptoFile/FileReading.h"

namespace crypto {

std::int32_t DecryptOrvoFile(const std::wstring& fileName, std::wstring_view keyText,
                             std::string& plain) {
  try {
    std::string bytes;
    if (!ReadWholeFile(fileName, bytes)) return kOrvoReadError;
    return DecryptOrvoContent(bytes, keyText, plain);
  } catch (...) {
    return kOrvoReadError;
  }
}

}  // namespace crypto
