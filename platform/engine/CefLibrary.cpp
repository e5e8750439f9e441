// Binding of the engine library's exports and the port's entry points that forward to it.
#include "CefLibrary.h"

#include <mutex>

#include "Win/Ansi.h"
#include "Win/Handle.h"
#include "Win/SystemMessage.h"

namespace {

struct Bindings {
  win::UniqueModule module;
  cef_execute_process_t execute_process = nullptr;
  cef_initialize_t initialize = nullptr;
  cef_do_message_loop_work_t do_message_loop_work = nullptr;
  cef_shutdown_t shutdown = nullptr;
  cef_register_scheme_handler_factory_t register_scheme_handler_factory = nullptr;
  cef_register_extension_t register_extension = nullptr;
  cef_add_web_plugin_directory_t add_web_plugin_directory = nullptr;
  CefEngineObjects* objects = nullptr;
};

// At process exit the library stays loaded: objects of it may still be released by other
// static destructors (the system unloads it afterwards).
struct ProcessBindings {
  Bindings b;
  ~ProcessBindings() { b.module.release(); }
};

Bindings& Bound() {
  static ProcessBindings holder;
  return holder.b;
}

std::string SystemErrorText(DWORD code) {
  std::wstring text = win::SystemText(code);
  if (text.empty()) text = L"System Error.  Code: " + std::to_wstring(code);
  while (!text.empty() && text.back() == L'.') text.pop_back();
  return win::WideToAnsi(text);
}

template <class F>
void Bind(HMODULE m, const char* name, F& out) {
  out = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(m, name)));
  if (!out) throw cef_library::LoadError("Invalid CEF Library version");
}

CefEngineObjects* Objects() { return Bound().objects; }

}  // namespace

namespace cef_library {

void Load(const std::wstring& fullPath) {
  Bindings& b = Bound();
  if (b.module) return;
  win::UniqueModule m(LoadLibraryExW(fullPath.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
  if (!m) throw LoadError(SystemErrorText(GetLastError()));
  Bindings n;
  cef_port_abi_version_t version = nullptr;
  cef_engine_objects_t objects = nullptr;
  Bind(m.get(), "cef_port_abi_version", version);
  Bind(m.get(), "cef_execute_process", n.execute_process);
  Bind(m.get(), "cef_initialize", n.initialize);
  Bind(m.get(), "cef_do_message_loop_work", n.do_message_loop_work);
  Bind(m.get(), "cef_shutdown", n.shutdown);
  Bind(m.get(), "cef_register_scheme_handler_factory", n.register_scheme_handler_factory);
  Bind(m.get(), "cef_register_extension", n.register_extension);
  Bind(m.get(), "cef_add_web_plugin_directory", n.add_web_plugin_directory);
  Bind(m.get(), "cef_engine_objects", objects);
  if (version() != kCefPortAbiVersion) throw LoadError("Invalid CEF Library version");
  n.objects = objects();
  n.module = std::move(m);
  b = std::move(n);
}

bool IsLoaded() { return static_cast<bool>(Bound().module); }
HMODULE Module() { return Bound().module.get(); }
void Unload() { Bound() = Bindings{}; }

}  // namespace cef_library

int CefExecuteProcess(const CefMainArgs& args, CefRefPtr<CefApp> application) {
  auto f = Bound().execute_process;
  return f ? f(&args, application.get()) : -1;
}
bool CefInitialize(const CefMainArgs& args, const CefSettings& settings,
                   CefRefPtr<CefApp> application) {
  auto f = Bound().initialize;
  return f && f(&args, &settings, application.get()) != 0;
}
void CefDoMessageLoopWork() {
  if (auto f = Bound().do_message_loop_work) f();
}
void CefShutdown() {
  if (auto f = Bound().shutdown) f();
}
bool CefRegisterSchemeHandlerFactory(const CefString& scheme_name, const CefString& domain_name,
                                     CefRefPtr<CefSchemeHandlerFactory> factory) {
  auto f = Bound().register_scheme_handler_factory;
  return f && f(&scheme_name, &domain_name, factory.get()) != 0;
}
bool CefRegisterExtension(const CefString& extension_name, const CefString& javascript_code,
                          CefRefPtr<CefV8Handler> handler) {
  auto f = Bound().register_extension;
  return f && f(&extension_name, &javascript_code, handler.get()) != 0;
}
void CefAddWebPluginDirectory(const CefString& dir) {
  if (auto f = Bound().add_web_plugin_directory) f(&dir);
}
bool CefPostTask(CefThreadId threadId, CefRefPtr<CefTask> task) {
  return Objects() && Objects()->PostTask(threadId, task);
}
bool CefCurrentlyOn(CefThreadId threadId) { return Objects() && Objects()->CurrentlyOn(threadId); }

bool CefBrowserHost::CreateBrowser(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client,
                                   const CefString& url, const CefBrowserSettings& settings) {
  return Objects() && Objects()->CreateBrowser(windowInfo, client, url, settings);
}
CefRefPtr<CefBrowser> CefBrowserHost::CreateBrowserSync(const CefWindowInfo& windowInfo,
                                                        CefRefPtr<CefClient> client,
                                                        const CefString& url,
                                                        const CefBrowserSettings& settings) {
  return Objects() ? Objects()->CreateBrowserSync(windowInfo, client, url, settings) : nullptr;
}
CefRefPtr<CefCookieManager> CefCookieManager::GetGlobalManager() {
  return Objects() ? Objects()->GetGlobalCookieManager() : nullptr;
}
CefRefPtr<CefURLRequest> CefURLRequest::Create(CefRefPtr<CefRequest> request,
                                               CefRefPtr<CefURLRequestClient> client) {
  return Objects() ? Objects()->CreateURLRequest(request, client) : nullptr;
}
CefRefPtr<CefCommandLine> CefCommandLine::CreateCommandLine() {
  return Objects() ? Objects()->CreateCommandLine() : nullptr;
}
CefRefPtr<CefCommandLine> CefCommandLine::GetGlobalCommandLine() {
  return Objects() ? Objects()->GetGlobalCommandLine() : nullptr;
}
CefRefPtr<CefV8Context> CefV8Context::GetCurrentContext() {
  return Objects() ? Objects()->GetCurrentContext() : nullptr;
}
CefRefPtr<CefV8Context> CefV8Context::GetEnteredContext() {
  return Objects() ? Objects()->GetEnteredContext() : nullptr;
}
bool CefV8Context::InContext() { return Objects() && Objects()->InContext(); }

#define CEF_V8_CREATE(Name, Params, Args)                        \
  CefRefPtr<CefV8Value> CefV8Value::Create##Name Params {        \
    return Objects() ? Objects()->CreateV8##Name Args : nullptr; \
  }
CEF_V8_CREATE(Undefined, (), ())
CEF_V8_CREATE(Null, (), ())
CEF_V8_CREATE(Bool, (bool value), (value))
CEF_V8_CREATE(Int, (int32 value), (value))
CEF_V8_CREATE(UInt, (uint32 value), (value))
CEF_V8_CREATE(Double, (double value), (value))
CEF_V8_CREATE(Date, (const CefTime& date), (date))
CEF_V8_CREATE(String, (const CefString& value), (value))
CEF_V8_CREATE(Object, (), ())
CEF_V8_CREATE(Array, (int length), (length))
CEF_V8_CREATE(Function, (const CefString& name, CefRefPtr<CefV8Handler> handler), (name, handler))
#undef CEF_V8_CREATE
