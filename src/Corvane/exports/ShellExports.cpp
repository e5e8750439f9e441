// Exports of the frame object: start-up, contexts and the configuration store.
#include <cstring>

#include "LibraryMain.h"
#include "Win/Ansi.h"
#include "corvane/CorvaneApi.h"
#include "forms/Form.h"
#include "shell/ConfigFiles.h"
#include "shell/CorvaneContext.h"
#include "shell/Quillon.h"
#include "windows/FrameworkWindows.h"

namespace {

std::string Ansi(const char* p) { return p ? p : ""; }
std::wstring Wide(const char* p) { return win::AnsiToWide(Ansi(p)); }

// Copies `value` with its terminator into a buffer of `size` bytes, cutting it at a character
// boundary when it does not fit.
void CopyOut(const std::string& value, char* out, std::size_t size) {
  const std::size_t limit = size - 1;
  std::size_t n = value.size();
  if (n > limit) {
    n = 0;
    for (;;) {
      const std::size_t step = ::IsDBCSLeadByte(static_cast<BYTE>(value[n])) ? 2 : 1;
      if (n + step > limit) break;
      n += step;
    }
  }
  std::memcpy(out, value.data(), n);
  out[n] = '\0';
}

}  // namespace

extern "C" {

// A broken manifest ends the process inside initsystem (message box, then TerminateProcess); a
// framework main window that cannot be made reaches the host as an exception.
corvane::DBool __stdcall InitWebCore(HWND appWindow, corvane::DBool bAppSetMainForm,
                                     HINSTANCE mainInstance, const char* manifest) {
  return win::GuardedLettingThrough<forms::EWindowCreateError>(
      "InitWebCore", corvane::DBool{0}, [&] {
        corvane::WireLibrary();
        shell::TQuillon& quillon = shell::GetQuillon();
        quillon.ControlParams.sMainFestContent = Wide(manifest);
        if (!quillon.initsystem()) return corvane::DBool{0};
        quillon.LoadOfflineBuffer();
        // Without the host's window the application icon still reaches the library's own
        // application window (and with it the tray).
        if (appWindow) {
          windows::InitApplicationWindow(appWindow, mainInstance);
        } else {
          windows::ApplyApplicationIcon(mainInstance);
        }
        quillon.Windows().CreateFrameworkMainWindow(bAppSetMainForm != 0);
        return corvane::DBool{1};
      });
}

corvane::DBool __stdcall RegContext(const char* name, void* context) {
  return corvane::GuardedExport<corvane::DBool>(
      "RegContext", 0, [&] { return shell::GetQuillon().RegContext(Ansi(name), context) ? 1 : 0; });
}

corvane::DBool __stdcall UnRegContext(const char* name, void* context) {
  return corvane::GuardedExport<corvane::DBool>("UnRegContext", 0, [&] {
    return shell::GetQuillon().UnRegContext(Ansi(name), context) ? 1 : 0;
  });
}

void* __stdcall GetContext(const char* name) {
  return corvane::GuardedExport<void*>("GetContext", nullptr,
                                       [&] { return shell::GetQuillon().GetContext(Ansi(name)); });
}

int __stdcall GetControlParams(const char* configName, const char* section, const char* key,
                               const char* defaultValue, char* out) {
  return corvane::GuardedExport("GetControlParams", 0, [&] {
    rules::TBaseConfigSection* config = shell::GetConfigsManage().GetConfig(Wide(configName));
    if (!config) return 0;
    const std::wstring value = config->GetParamsValue(Wide(section), Wide(key), Wide(defaultValue));
    if (out) CopyOut(win::WideToAnsi(value), out, corvane::kControlParamsBufferSize);
    return 1;
  });
}

int __stdcall SetControlParams(const char* configName, const char* section, const char* key,
                               const char* value) {
  return corvane::GuardedExport("SetControlParams", 0, [&] {
    return shell::GetConfigsManage()
                   .GetConfigEx(Wide(configName))
                   ->SetParamsValue(Wide(section), Wide(key), Wide(value))
               ? 1
               : 0;
  });
}

void __stdcall GetAppContext(IAppContext** out) {
  corvane::GuardedExportVoid("GetAppContext", [&] {
    if (!out) return;
    auto context = shell::TAppcontext::Create();
    shell::SetDefaultControlParams(context->FControlParamsInf());
    *out = context.detach();
  });
}

}  // extern "C"
