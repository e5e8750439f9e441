// Exports of the frame object: start-up, contexts and the configuration store.
#include <cstring>

#include "ConfigFiles.h"
#include "CorvaneApi.h"
#include "CorvaneContext.h"
#include "DayLog.h"
#include "Quillon.h"
#include "Win/Ansi.h"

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

// The configuration and context exports report failures through their results only: an error
// (a file that cannot be written, memory) is logged and answered with `failed`, never thrown
// into the host.
template <typename T, typename F>
T Guarded(const char* what, T failed, F&& body) {
  try {
    return body();
  } catch (const std::exception& e) {
    WriteLogMsg(std::string(what) + ": " + e.what());
  } catch (...) {
    WriteLogMsg(std::string(what) + ": unknown error");
  }
  return failed;
}

}  // namespace

extern "C" {

corvane::DBool __stdcall InitWebCore(HWND appWindow, corvane::DBool bAppSetMainForm,
                                     HINSTANCE mainInstance, const char* manifest) {
  TQuillon& quillon = GetQuillon();
  quillon.ControlParams.sMainFestContent = Wide(manifest);
  if (!quillon.initsystem()) return 0;
  quillon.LoadOfflineBuffer();
  if (appWindow) InitApplication(appWindow, mainInstance);
  quillon.Windows().CreateFrameworkMainWindow(bAppSetMainForm != 0);
  return 1;
}

corvane::DBool __stdcall RegContext(const char* name, void* context) {
  return Guarded<corvane::DBool>("RegContext", 0, [&] {
    return GetQuillon().RegContext(Ansi(name), context) ? 1 : 0;
  });
}

corvane::DBool __stdcall UnRegContext(const char* name, void* context) {
  return Guarded<corvane::DBool>("UnRegContext", 0, [&] {
    return GetQuillon().UnRegContext(Ansi(name), context) ? 1 : 0;
  });
}

void* __stdcall GetContext(const char* name) {
  return Guarded<void*>("GetContext", nullptr, [&] { return GetQuillon().GetContext(Ansi(name)); });
}

int __stdcall GetControlParams(const char* configName, const char* section, const char* key,
                               const char* defaultValue, char* out) {
  return Guarded("GetControlParams", 0, [&] {
    TBaseConfigSection* config = GetConfigsManage().GetConfig(Wide(configName));
    if (!config) return 0;
    const std::wstring value =
        config->GetParamsValue(Wide(section), Wide(key), Wide(defaultValue));
    if (out) CopyOut(win::WideToAnsi(value), out, corvane::kControlParamsBufferSize);
    return 1;
  });
}

int __stdcall SetControlParams(const char* configName, const char* section, const char* key,
                               const char* value) {
  return Guarded("SetControlParams", 0, [&] {
    return GetConfigsManage().GetConfigEx(Wide(configName))->SetParamsValue(
               Wide(section), Wide(key), Wide(value))
               ? 1
               : 0;
  });
}

void __stdcall GetAppContext(IAppContext** out) {
  if (!out) return;
  auto context = corvane::TAppcontext::Create();
  corvane::SetDefaultControlParams(context->FControlParamsInf());
  *out = context.detach();
}

}  // extern "C"
