#pragma once
// The framework library's exported functions, as a host program in C++ sees them.
// Every export is stdcall with 32-bit arguments; texts are zero-terminated ANSI strings in the
// system code page, owned by the caller and read only during the call.
#include <windows.h>

#include <cstdint>
#include <string>

#include "corvane/ContextIntf.h"
#include "corvane/HostHandler.h"

struct IWebContext;
struct IWebRequest;
struct IWebResponse;

namespace corvane {

// Size the host gives the out buffer of GetControlParams (the longest value it accepts,
// terminator included).
constexpr std::size_t kControlParamsBufferSize = 5 * 1024 * 1024;

// The output buffer of window message 6036 (WM_FRAME_RUN_SCRIPT, its LParam), whose size the
// message does not pass: the host gives at least this many bytes, and the framework writes at
// most this many there, terminator included: the script's messages (ANSI), cut at the end of a
// character when they are longer.
constexpr std::size_t kRunScriptMessagesSize = 4096;

}  // namespace corvane

extern "C" {
void __stdcall WriteLog(const char* text);
HWND __stdcall InitApplication(HWND appWindow, HINSTANCE mainInstance);
HWND __stdcall GetMainHandle();
corvane::DBool __stdcall InitWebCore(HWND appWindow, corvane::DBool bAppSetMainForm,
                                     HINSTANCE mainInstance, const char* manifest);
HWND __stdcall InitMainForm(corvane::DBool bNeedShowMain, void* userContext,
                            corvane::TProcWebBrowserEventEx handler, void* reserved);
void __stdcall AppRun();
void __stdcall AppTerminate();
corvane::DBool __stdcall RegContext(const char* name, void* context);
corvane::DBool __stdcall UnRegContext(const char* name, void* context);
void* __stdcall GetContext(const char* name);
int __stdcall GetControlParams(const char* configName, const char* section, const char* key,
                               const char* defaultValue, char* out);
int __stdcall SetControlParams(const char* configName, const char* section, const char* key,
                               const char* value);
void __stdcall GetAppContext(IAppContext** out);
int __stdcall FormShowModal(void* userContext, corvane::DBool bUseIE, const char* url,
                            corvane::TProcWebBrowserEventEx handler, IAppContext* context);
HWND __stdcall GetWebCoreForm(HWND caller, void* userContext, corvane::DBool bUseIE,
                              const char* url, corvane::TProcWebBrowserEventEx handler,
                              IControlParamsInf* params);
HWND __stdcall GetWebCoreFormEx(HWND caller, void* userContext, corvane::DBool bUseIE,
                                const char* url, corvane::TProcWebBrowserEventEx handler,
                                IControlParamsInf* params);
int __stdcall UpdateApp(int reserved1, int reserved2);
void __stdcall GetUpdateRequestInfo(char* productCode, char* productCodeAndVersion, char* areaCode,
                                    int reserved);
int __stdcall UrlRequest(const char* url, int timeoutMs, std::string* result);
int __stdcall CallRegisterFun(const char* name, IJsCallerInf* args);
corvane::DBool __stdcall CallRegisterFunSim(const char* name, IJsCallerInf* args);
corvane::DBool __stdcall NativeLoadResource(IWebContext* context, IWebRequest* request,
                                            IWebResponse* response, corvane::DBool* freeModule);
corvane::DBool __stdcall NativeResourceRequire(IWebContext* context, IWebRequest* request,
                                               IWebResponse* response);
}
