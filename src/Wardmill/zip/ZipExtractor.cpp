/*
 * Passes whole-archive requests to the zip reader and refuses other masks before the archive is
 * opened, rather than extracting more than was asked.
 */
#include "zip/ZipExtractor.h"

#include "zip/ZipFiles.h"

namespace wardmill {

bool ZipExtractor::Extract(const std::wstring& archive, const std::wstring& folder,
                           const std::wstring& mask, std::wstring& error) {
  if (mask != L"*.*" && mask != L"*") {
    error = L"unsupported mask " + mask;
    return false;
  }
  return zip::ExtractArchiveFile(archive, folder, {}, &error);
}

}  // namespace wardmill
