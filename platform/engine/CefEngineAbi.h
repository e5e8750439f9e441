#pragma once
// The contract between the engine library (libcef.dll) and the modules that use it: the plain C
// exports (stdcall, undecorated names) and the object factory behind the port's static Create
// functions. The factory's methods are virtual in a fixed order: append, never reorder.
#include "CefApp.h"
#include "CefClient.h"
#include "CefCookie.h"
#include "CefUrlRequest.h"
#include "CefV8.h"

// Answered by the export "cef_port_abi_version"; a library with another value is refused.
constexpr int kCefPortAbiVersion = 1650001;

class CefEngineObjects {
 public:
  // Thread: UI.
  virtual bool CreateBrowser(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client,
                             const CefString& url, const CefBrowserSettings& settings) = 0;
  virtual CefRefPtr<CefBrowser> CreateBrowserSync(const CefWindowInfo& windowInfo,
                                                  CefRefPtr<CefClient> client, const CefString& url,
                                                  const CefBrowserSettings& settings) = 0;
  virtual CefRefPtr<CefCookieManager> GetGlobalCookieManager() = 0;
  virtual CefRefPtr<CefURLRequest> CreateURLRequest(CefRefPtr<CefRequest> request,
                                                    CefRefPtr<CefURLRequestClient> client) = 0;
  virtual CefRefPtr<CefV8Context> GetCurrentContext() = 0;
  virtual CefRefPtr<CefV8Context> GetEnteredContext() = 0;
  virtual bool InContext() = 0;
  virtual CefRefPtr<CefV8Value> CreateV8Undefined() = 0;
  virtual CefRefPtr<CefV8Value> CreateV8Null() = 0;
  virtual CefRefPtr<CefV8Value> CreateV8Bool(bool value) = 0;
  virtual CefRefPtr<CefV8Value> CreateV8Int(int32 value) = 0;
  virtual CefRefPtr<CefV8Value> CreateV8UInt(uint32 value) = 0;
  virtual CefRefPtr<CefV8Value> CreateV8Double(double value) = 0;
  virtual CefRefPtr<CefV8Value> CreateV8Date(const CefTime& date) = 0;
  virtual CefRefPtr<CefV8Value> CreateV8String(const CefString& value) = 0;
  virtual CefRefPtr<CefV8Value> CreateV8Object() = 0;
  virtual CefRefPtr<CefV8Value> CreateV8Array(int length) = 0;
  virtual CefRefPtr<CefV8Value> CreateV8Function(const CefString& name,
                                                 CefRefPtr<CefV8Handler> handler) = 0;
  virtual bool PostTask(CefThreadId threadId, CefRefPtr<CefTask> task) = 0;
  virtual bool CurrentlyOn(CefThreadId threadId) = 0;
  virtual CefRefPtr<CefCommandLine> CreateCommandLine() = 0;
  virtual CefRefPtr<CefCommandLine> GetGlobalCommandLine() = 0;

 protected:
  ~CefEngineObjects() = default;
};

// Export signatures (names in quotes are the exported names).
extern "C" {
using cef_port_abi_version_t = int(__stdcall*)();  // "cef_port_abi_version"
using cef_execute_process_t = int(__stdcall*)(const CefMainArgs*,
                                              CefApp*);  // "cef_execute_process"
using cef_initialize_t = int(__stdcall*)(const CefMainArgs*, const CefSettings*,
                                         CefApp*);      // "cef_initialize"
using cef_do_message_loop_work_t = void(__stdcall*)();  // "cef_do_message_loop_work"
using cef_shutdown_t = void(__stdcall*)();              // "cef_shutdown"
using cef_register_scheme_handler_factory_t =
    int(__stdcall*)(const CefString*, const CefString*,
                    CefSchemeHandlerFactory*);  // "cef_register_scheme_handler_factory"
using cef_register_extension_t = int(__stdcall*)(const CefString*, const CefString*,
                                                 CefV8Handler*);  // "cef_register_extension"
using cef_add_web_plugin_directory_t =
    void(__stdcall*)(const CefString*);                        // "cef_add_web_plugin_directory"
using cef_engine_objects_t = CefEngineObjects*(__stdcall*)();  // "cef_engine_objects"
}
