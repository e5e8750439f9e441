/*
 * Puts a filled copy of the loading page on disk: the template is read whole, filled, written to
 * the temp folder and given its picture. An empty path means that reading or writing failed; the
 * picture copy does not affect the answer, and a picture already there is kept.
 */
#include "windows/LoadingPageFile.h"

#include <windows.h>

#include "Win/AtomicFile.h"
#include "Win/FileSystem.h"
#include "Win/Handle.h"
#include "windows/LoadingPage.h"

namespace windows {

namespace {

bool ReadWhole(const std::wstring& path, std::string& out) {
  win::UniqueFile f(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
  if (!f) return false;
  LARGE_INTEGER size{};
  // The 64 MB limit also keeps the size within the DWORD that ReadFile takes.
  if (!::GetFileSizeEx(f.get(), &size) || size.QuadPart > 64LL * 1024 * 1024) return false;
  out.resize(static_cast<size_t>(size.QuadPart));
  DWORD read = 0;
  if (!out.empty() && !::ReadFile(f.get(), out.data(), DWORD(out.size()), &read, nullptr)) {
    return false;
  }
  // An empty file skips ReadFile and leaves `read` at 0, which counts as success.
  out.resize(read);
  return true;
}

}  // namespace

std::wstring SaveLoadingPage(const std::wstring& libraryFolder, const std::string& ansiUrl,
                             const std::wstring& stamp) {
  std::string page;
  if (!ReadWhole(libraryFolder + L"Loading.html", page)) return {};
  // The folder is joined without a separator, so it must end in a backslash.
  const std::wstring temp = libraryFolder + L"Temp\\";
  win::CreateFolderTree(temp);
  const std::wstring saved = temp + L"Loading_" + stamp + L".html";
  if (!win::WriteFileAtomic(saved, FillLoadingPage(page, ansiUrl))) return {};
  ::CopyFileW((libraryFolder + L"loading.gif").c_str(), (temp + L"loading.gif").c_str(), TRUE);
  return saved;
}

}  // namespace windows
