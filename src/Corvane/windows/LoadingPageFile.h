#pragma once
// The class-room loading page on disk: "Loading.html" of the library's folder, filled with the
// target URL, saved as "Temp\Loading_<stamp>.html" beside "Temp\loading.gif". Main thread.
#include <string>

namespace windows {

// The saved page's path, or "" when the folder has no "Loading.html".
std::wstring SaveLoadingPage(const std::wstring& libraryFolder, const std::string& ansiUrl,
                             const std::wstring& stamp);

}  // namespace windows
