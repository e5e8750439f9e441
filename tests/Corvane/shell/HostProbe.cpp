// A host program for the tests: loads Corvane.dll from its own folder, starts it with
// InitWebCore and writes what the library then answers, one "name=value" line each (ANSI),
// into the file named by CORVANE_PROBE_OUT.
//   CORVANE_PROBE_MANIFEST  manifest text given to InitWebCore (absent: none)
//   CORVANE_PROBE_QUERY     "config|section|key;..." read with GetControlParams after start
//   CORVANE_PROBE_READY     event set once the answers are written
//   CORVANE_PROBE_HOLD      event waited for before the program ends
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Win/Ansi.h"
#include "Win/Handle.h"
#include "corvane/CorvaneApi.h"

namespace {

// Read as wide text and converted: the ANSI form of the call miscounts double-byte texts.
std::string Env(const wchar_t* name, bool* present = nullptr) {
  std::vector<wchar_t> buf(1 << 16);
  ::SetLastError(0);
  const DWORD n = ::GetEnvironmentVariableW(name, buf.data(), DWORD(buf.size()));
  if (present) *present = n > 0 || ::GetLastError() != ERROR_ENVVAR_NOT_FOUND;
  return n < buf.size() ? win::WideToAnsi(std::wstring_view(buf.data(), n)) : std::string();
}

template <typename Fn>
Fn Export(HMODULE lib, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(lib, name)));
}

std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t pos; (pos = s.find(sep, start)) != std::string::npos; start = pos + 1) {
    out.push_back(s.substr(start, pos - start));
  }
  out.push_back(s.substr(start));
  return out;
}

}  // namespace

int main() {
  HMODULE lib = ::LoadLibraryW(L"Corvane.dll");
  if (!lib) return 3;
  auto initWebCore = Export<decltype(&::InitWebCore)>(lib, "InitWebCore");
  auto getControlParams = Export<decltype(&::GetControlParams)>(lib, "GetControlParams");
  if (!initWebCore || !getControlParams) return 4;

  bool hasManifest = false;
  const std::string manifest = Env(L"CORVANE_PROBE_MANIFEST", &hasManifest);
  const corvane::DBool started = initWebCore(nullptr, 0, ::GetModuleHandleW(nullptr),
                                             hasManifest ? manifest.c_str() : nullptr);

  std::string out = "InitWebCore=" + std::to_string(int(started)) + "\n";
  std::vector<char> buf(corvane::kControlParamsBufferSize);
  const std::string query = Env(L"CORVANE_PROBE_QUERY");
  for (const std::string& item : Split(query, ';')) {
    const auto parts = Split(item, '|');
    if (parts.size() != 3) continue;
    buf[0] = '\0';
    const int found = getControlParams(parts[0].c_str(), parts[1].c_str(), parts[2].c_str(),
                                       "<default>", buf.data());
    out += item + "=" + (found ? std::string(buf.data()) : std::string("<none>")) + "\n";
  }
  {
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(Env(L"CORVANE_PROBE_OUT").c_str(), "wb"),
                                            &std::fclose);
    if (!f) return 5;
    std::fwrite(out.data(), 1, out.size(), f.get());
  }

  const std::string ready = Env(L"CORVANE_PROBE_READY");
  const std::string hold = Env(L"CORVANE_PROBE_HOLD");
  if (!ready.empty()) {
    win::UniqueHandle e(::OpenEventA(EVENT_MODIFY_STATE, FALSE, ready.c_str()));
    if (e) ::SetEvent(e.get());
  }
  if (!hold.empty()) {
    win::UniqueHandle e(::OpenEventA(SYNCHRONIZE, FALSE, hold.c_str()));
    if (e) ::WaitForSingleObject(e.get(), 60000);
  }
  return 0;
}
