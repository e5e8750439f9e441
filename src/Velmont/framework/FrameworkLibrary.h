#pragma once
// Where the main program finds the framework library "Corvane.dll" and how it resolves the
// library's exports at run time (the program does not link against it). Any thread.
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmont::framework {

// The library or one of its exports cannot be had. The message is ANSI text: the path tried +
// "未找到！", or the path + "的函数" + export name + "未找到！". Raised to the caller of the
// wrapper that needed it: a failure during start-up ends the program with this message.
class EFrameworkLoad : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The places searched, in order: the program's folder, "C:\Tamberk\CommonFiles\CefLib\",
// the program's folder + "CefLib\", "C:\Tamberk\CefLib\" (each + "Corvane.dll").
std::vector<std::wstring> FrameworkLibraryCandidates(const std::wstring& programFolder);
// The first candidate that exists.
std::optional<std::wstring> FindFrameworkLibrary(const std::wstring& programFolder);

// The path of the library: cached once a candidate that exists has been found; while none
// exists the last candidate is answered and the search runs again at the next call.
std::wstring FrameworkLibraryPath();

// Loads the library (a loaded one only gains a reference; it is never freed) and answers the
// export's address; throws EFrameworkLoad.
void* LoadFrameworkProc(const std::wstring& path, const char* exportName);

}  // namespace velmont::framework
