#pragma once
// The local fixture server (tests/public/base/Http/fixture_server.py, named by the benchmark's
// HTTP_FIXTURE_SCRIPT) for the Windows benchmarks: started for the benchmark's life and stopped
// at its end. Wine runs the Linux python3 directly; its process handle does not tell when the
// script ends, so the ports file the script writes (and removes) is watched instead.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Text/Utf.h"
#include "Win/FileText.h"
#include "Win/Handle.h"

namespace bench {

class FixtureServer {
 public:
  // The server's files (its ports file, and the sites it serves from "fixture-site" beside it)
  // lie in a folder of this process below /tmp, removed at the end.
  FixtureServer()
      : folder_("/tmp/corvane_bench_" + std::to_string(::GetCurrentProcessId())),
        portsFile_(folder_ + "/ports.json") {
    ::CreateDirectoryW(WindowsPath(folder_).c_str(), nullptr);
    if (!Run("start") || !WaitForPortsFile(true)) return;
    ::Sleep(100);  // the file is renamed into place whole; let the rename settle
    text_ = ReadAll(WindowsPath(portsFile_));
  }
  ~FixtureServer() {
    if (!text_.empty() && Run("stop")) WaitForPortsFile(false);
    win::DeleteFolderTree(WindowsPath(folder_));
  }
  FixtureServer(const FixtureServer&) = delete;
  FixtureServer& operator=(const FixtureServer&) = delete;

  // The port of one listener ("http", "https", "dual"); 0 when the server did not start.
  int Port(const char* listener) const {
    const std::string key = std::string("\"") + listener + "\": ";
    const std::size_t at = text_.find(key);
    return at == std::string::npos ? 0 : std::atoi(text_.c_str() + at + key.size());
  }
  // The folder the server serves /site/<site>/ from, as a Windows path with a trailing "\".
  std::wstring SiteFolder(const std::wstring& site) const {
    const std::wstring root = WindowsPath(folder_ + "/fixture-site") + L"\\";
    ::CreateDirectoryW(root.c_str(), nullptr);
    ::CreateDirectoryW((root + site).c_str(), nullptr);
    return root + site + L"\\";
  }

 private:
  static std::wstring WindowsPath(const std::string& linuxPath) {
    std::wstring path = L"Z:" + text::Utf8ToWide(linuxPath);
    for (wchar_t& c : path) c = c == L'/' ? L'\\' : c;
    return path;
  }
  static std::string ReadAll(const std::wstring& path) {
    std::string bytes;
    if (FILE* f = _wfopen(path.c_str(), L"rb")) {
      char buf[4096];
      std::size_t n;
      while ((n = fread(buf, 1, sizeof(buf), f)) > 0) bytes.append(buf, n);
      fclose(f);
    }
    return bytes;
  }
  bool Run(const char* command) const {
    std::wstring line = L"Z:\\usr\\bin\\python3 " + text::Utf8ToWide(HTTP_FIXTURE_SCRIPT) + L" " +
                        text::Utf8ToWide(command) + L" " + text::Utf8ToWide(portsFile_);
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                          &pi))
      return false;
    win::UniqueHandle process(pi.hProcess), thread(pi.hThread);
    return true;
  }
  // Waits until the ports file exists (or no longer exists); false after 20 s.
  bool WaitForPortsFile(bool exists) const {
    const std::wstring path = WindowsPath(portsFile_);
    for (int i = 0; i < 400; ++i) {
      if ((::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) == exists) return true;
      ::Sleep(50);
    }
    return false;
  }

  std::string folder_;
  std::string portsFile_;
  std::string text_;
};

}  // namespace bench
