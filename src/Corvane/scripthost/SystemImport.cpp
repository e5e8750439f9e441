// The run-time library's access to the process and the system on Windows (ParamStr,
// GetEnvironmentVariable, SysErrorMessage, UTF8Encode, Utf8ToAnsi, AnsiCompareText). Script texts
// are ANSI texts of the system code page.
#include <windows.h>

#include "Text/Utf.h"
#include "Win/Ansi.h"
#include "Win/ModulePath.h"
#include "Win/SystemMessage.h"
#include "script/CommandLine.h"
#include "scripthost/Units.h"

namespace scripthost {
namespace {

class WinSystem final : public script::HostSystem {
 public:
  std::string ParamStr(std::int64_t index) override {
    if (index == 0) return win::WideToAnsi(win::ModulePath(nullptr));
    return script::CommandLineParam(win::WideToAnsi(::GetCommandLineW()), index);
  }
  std::string EnvironmentVariable(const std::string& name) override {
    const std::wstring wide = win::AnsiToWide(name);
    std::wstring value(256, L'\0');
    for (;;) {
      const DWORD n =
          ::GetEnvironmentVariableW(wide.c_str(), value.data(), static_cast<DWORD>(value.size()));
      if (n == 0) return std::string();  // not set (or set to nothing)
      if (n < value.size()) {
        value.resize(n);
        return win::WideToAnsi(value);
      }
      value.resize(n);  // n counts the terminating zero when the buffer was too small
    }
  }
  std::string ErrorMessage(std::int64_t code) override {
    std::string text = win::WideToAnsi(win::SystemText(static_cast<DWORD>(code)));
    while (!text.empty() &&
           (text.back() == '.' || static_cast<unsigned char>(text.back()) <= ' ')) {
      text.pop_back();
    }
    return text;
  }
  std::string AnsiToUtf8(const std::string& text) override {
    return text::WideToUtf8(win::AnsiToWide(text));
  }
  std::string Utf8ToAnsi(const std::string& text) override { return win::Utf8ToAnsi(text); }
  int CompareText(const std::string& a, const std::string& b) override {
    const std::wstring wa = win::AnsiToWide(a), wb = win::AnsiToWide(b);
    const int order =
        ::CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, wa.data(),
                         static_cast<int>(wa.size()), wb.data(), static_cast<int>(wb.size()));
    return order == 0 ? a.compare(b) : order - CSTR_EQUAL;
  }
};

}  // namespace

std::shared_ptr<script::HostSystem> MakeWinSystem() { return std::make_shared<WinSystem>(); }

}  // namespace scripthost
