/*
 * Holds start-up steps that the program can do without. StartEmergencyHelper needs just the folder
 * and can run first, while CheckSoftReg and InitFinished read settings and use the framework.
 * Failures do not come back to the caller as results: registry errors are passed over, and the
 * outcome of the service registration goes to the log.
 */
#include "startup/StartupSteps.h"

#include <windows.h>
#include <shellapi.h>

#include "actions/Settings.h"
#include "Binders/KQSvcAPIHelper.h"
#include "context/VeskContext.h"
#include "framework/Application.h"
#include "framework/Corvane.h"
#include "Win/Ansi.h"
#include "Win/FileSystem.h"
#include "Win/Handle.h"
#include "Win/ModulePath.h"

namespace velmont::startup {
namespace {

// The application ID under which the help program is registered as a service.
const wchar_t kHelpServiceAppId[] = L"SH_VESK_YQHS";

void Log(const std::wstring& text) { framework::Corvane().WriteLogW(text); }

// The size is in bytes and includes the closing zero: "1.0" is stored as (3 + 1) * 2 = 8 bytes.
bool WriteString(HKEY key, const wchar_t* name, const std::wstring& value) {
  return ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          DWORD((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

}  // namespace

void StartEmergencyHelper(const std::wstring& appPath) {
  const std::wstring program = appPath + L"ZQEmergency.exe";
  if (win::FileExists(program)) {
    ::ShellExecuteW(nullptr, L"open", program.c_str(), nullptr, nullptr, SW_HIDE);
  }
}

void CheckSoftReg(const std::wstring& appPath) {
  const std::wstring product = actions::Setting("DyncConfig", "DyncParams", "ProductCode", L"NULL");
  if (product.empty()) return;
  win::UniqueRegKey key;
  // An existing key is opened rather than refused, so each start refreshes the values.
  if (::RegCreateKeyExW(HKEY_CURRENT_USER, (L"SOFTWARE\\Tamberk\\" + product).c_str(), 0, nullptr,
                        0, KEY_WRITE, nullptr, key.put(), nullptr) != ERROR_SUCCESS) {
    return;
  }
  std::wstring file = win::ModulePath(nullptr);
  // Keeps the file name alone: in "C:\App\Run.exe" the last backslash is at 6, so 7 characters go.
  // Without a backslash, npos + 1 wraps to 0 and nothing is removed.
  file.erase(0, file.find_last_of(L'\\') + 1);
  WriteString(key.get(), L"InstalledPath", appPath);
  WriteString(key.get(), L"PID", product);
  WriteString(key.get(), L"Name", framework::Application().Title());
  WriteString(key.get(), L"Version", actions::Setting("Quillon", "System", "ver", L"1.0"));
  WriteString(key.get(), L"FileName", file);
}

void RegisterHelpService(const std::wstring& helpProgram, const std::wstring& appId,
                         binders::TKQSvcAPIHelper& serviceHost) {
  try {
    // For example "SvcBin=C:\App\ZQTamberkHelp.exe;EventPlan=180;". The semicolons separate the
    // entries, so the path must not contain one.
    const std::wstring args = L"SvcBin=" + helpProgram + L";EventPlan=180;";
    if (serviceHost.AddService(win::WideToAnsi(appId), win::WideToAnsi(args))) {
      Log(L"帮助服务部署成功");
    } else {
      Log(L"帮助服务部署失败!");
    }
  } catch (const std::exception& e) {
    Log(L"帮助服务部署异常：" + win::AnsiToWide(e.what()));
  }
}

void InitFinished(context::TVeskContext& context, const std::wstring& appId,
                  binders::TKQSvcAPIHelper* serviceHost) {
  // Set for every application ID, unlike the service below.
  context.SetPopFormUrl(actions::Setting("Quillon", "System", "PopForm"));
  const std::wstring help = context.AppPath() + L"ZQTamberkHelp.exe";
  if (appId == kHelpServiceAppId && win::FileExists(help)) {
    // A caller can pass its own service host; the process's binder is asked for only without one.
    RegisterHelpService(help, appId, serviceHost ? *serviceHost : binders::ServiceHost());
  }
}

}  // namespace velmont::startup
