/*
 * Wraps an Extractor so that a missing archive, a refusal and a standard exception all end as an
 * UnzipResult, the last two under the same leading text.
 */
#include "zip/Unzip.h"

#include "Win/Ansi.h"
#include "Win/FileSystem.h"

namespace wardmill {

UnzipResult ForgeUnZipFile(Extractor& extractor, const std::wstring& archive,
                           const std::wstring& folder, const std::wstring& mask) {
  if (!win::FileExists(archive)) return {false, L"压缩文件[" + archive + L"不存在。"};
  try {
    std::wstring error;
    if (extractor.Extract(archive, folder, mask, error)) return {true, {}};
    return {false, L"解压文件出现异常: " + error};
  } catch (const std::exception& e) {
    return {false, L"解压文件出现异常: " + win::AnsiToWide(e.what())};
  }
}

}  // namespace wardmill
