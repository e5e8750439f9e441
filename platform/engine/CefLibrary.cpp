// Binding of the engine library's exports, and the face's entry points that call them.
#include "CefLibrary.h"

#include "Win/Ansi.h"
#include "Win/Handle.h"
#include "Win/SystemMessage.h"
#include "engine/wrap/WrapConvert.h"
#include "engine/wrap/WrapSettings.h"

namespace {

// At process exit the library stays loaded: objects of it may still be released by other
// static destructors (the system unloads it afterwards).
struct ProcessModule {
  // The handle is given up before this member's own destructor runs, which then has nothing to
  // unload.
  win::UniqueModule module;
  ~ProcessModule() { module.release(); }
};

// Holds the one module in use; an empty value means that no library is bound. The static is
// created on the first call, so it needs no start-up order.
win::UniqueModule& Bound() {
  static ProcessModule holder;
  return holder.module;
}

// Makes the text of a LoadError from a Windows error code. Full stops at the end are dropped, so
// "Access is denied." becomes "Access is denied". When the system has no text for the code, the
// fallback ends in the number, as in "System Error.  Code: 126", and keeps its inner stop.
std::string SystemErrorText(DWORD code) {
  std::wstring text = win::SystemText(code);
  if (text.empty()) text = L"System Error.  Code: " + std::to_wstring(code);
  while (!text.empty() && text.back() == L'.') text.pop_back();
  return win::WideToAnsi(text);
}

// Looks up one export and stores it in the table field passed as out, whose type F supplies the
// signature. GetProcAddress matches by name alone, so a field type that disagrees with the library
// goes unnoticed here.
template <class F>
void Bind(HMODULE m, const char* name, F& out) {
  out = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(m, name)));
  // One missing name ends the whole load. At this point the local m in Load still owns the module
  // and SetExports has not run, so the half-filled table is dropped and the library is unloaded.
  if (!out) throw cef_library::LoadError("Invalid CEF Library version");
}

// Shortcut to the table that Load hands to the boundary layer. Unload replaces it with an empty
// one, so the functions below test a pointer before they call through it.
const CefCapiExports& E() { return wrap::Exports(); }

}  // namespace

namespace cef_library {

void Load(const std::wstring& fullPath) {
  // The path is not compared: a second Load with a different path keeps the first library until
  // Unload is called.
  if (Bound()) return;
  // With this flag Windows looks for the library's own dependencies in the folder of fullPath
  // instead of the program's folder. It needs an absolute path; the result for a relative one is
  // undefined.
  win::UniqueModule m(LoadLibraryExW(fullPath.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
  if (!m) throw LoadError(SystemErrorText(GetLastError()));
  CefCapiExports exports;
// Expands once for each entry of the export list: for cef_initialize it looks up the text
// "cef_initialize" and fills exports.cef_initialize. Adding an entry to the list therefore also
// makes that export a condition for loading.
#define CEF_BIND_EXPORT(name, ret, params) Bind(m.get(), #name, exports.name);
  CEF_CAPI_EXPORTS(CEF_BIND_EXPORT)
#undef CEF_BIND_EXPORT
  wrap::SetExports(exports);
  // Ownership passes on last, so IsLoaded turns true only once every listed export has been found
  // and published.
  Bound() = std::move(m);
}

bool IsLoaded() { return static_cast<bool>(Bound()); }
HMODULE Module() { return Bound().get(); }
// The table is emptied before the module goes, so later calls find null pointers and give their
// fallback answers instead of jumping into unmapped code. Objects made by the library must be
// released before this, because their code leaves with it. Load can bind a library again
// afterwards.
void Unload() {
  wrap::SetExports({});
  Bound().reset();
}

}  // namespace cef_library

// The engine answers -1 at once in the main process and otherwise runs the sub-process and returns
// its exit code. Without a library the answer is also -1, so a caller carries on as the main
// process.
int CefExecuteProcess(const CefMainArgs& args, CefRefPtr<CefApp> application) {
  if (!E().cef_execute_process) return -1;
  const cef_main_args_t a = wrap::ToCMainArgs(args);
  return E().cef_execute_process(&a, wrap::ToC(application));
}
// The converted arguments and settings are locals whose addresses are passed on, so they last
// exactly as long as the engine's call. False means either that no library is bound or that the
// engine refused to start.
bool CefInitialize(const CefMainArgs& args, const CefSettings& settings,
                   CefRefPtr<CefApp> application) {
  if (!E().cef_initialize) return false;
  const cef_main_args_t a = wrap::ToCMainArgs(args);
  const cef_settings_t s = wrap::ToCSettings(settings);
  return E().cef_initialize(&a, &s, wrap::ToC(application)) != 0;
}
void CefDoMessageLoopWork() {
  if (E().cef_do_message_loop_work) E().cef_do_message_loop_work();
}
// Stops the engine but leaves the module and its bindings in place; Unload comes after it.
void CefShutdown() {
  if (E().cef_shutdown) E().cef_shutdown();
}
// The && keeps an unbound export from being called and turns that case into false. The strings go
// across as pointers to the caller's own text, without a copy made here.
bool CefRegisterSchemeHandlerFactory(const CefString& scheme_name, const CefString& domain_name,
                                     CefRefPtr<CefSchemeHandlerFactory> factory) {
  return E().cef_register_scheme_handler_factory &&
         E().cef_register_scheme_handler_factory(scheme_name.GetStruct(), domain_name.GetStruct(),
                                                 wrap::ToC(factory)) != 0;
}
bool CefRegisterExtension(const CefString& extension_name, const CefString& javascript_code,
                          CefRefPtr<CefV8Handler> handler) {
  return E().cef_register_extension &&
         E().cef_register_extension(extension_name.GetStruct(), javascript_code.GetStruct(),
                                    wrap::ToC(handler)) != 0;
}
void CefAddWebPluginDirectory(const CefString& dir) {
  if (E().cef_add_web_plugin_directory) E().cef_add_web_plugin_directory(dir.GetStruct());
}
bool CefPostTask(CefThreadId threadId, CefRefPtr<CefTask> task) {
  return E().cef_post_task && E().cef_post_task(threadId, wrap::ToC(task)) != 0;
}
bool CefCurrentlyOn(CefThreadId threadId) {
  return E().cef_currently_on && E().cef_currently_on(threadId) != 0;
}

// True means that the request was accepted, not that the browser exists yet: creation finishes
// later and is reported to the client. The final nullptr selects the global request context.
bool CefBrowserHost::CreateBrowser(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client,
                                   const CefString& url, const CefBrowserSettings& settings) {
  if (!E().cef_browser_host_create_browser) return false;
  const cef_window_info_t w = wrap::ToCWindowInfo(windowInfo);
  const cef_browser_settings_t s = wrap::ToCBrowserSettings(settings);
  return E().cef_browser_host_create_browser(&w, wrap::ToC(client), url.GetStruct(), &s, nullptr) !=
         0;
}
// Unlike CreateBrowser, this hands back the browser itself. Null comes back without any engine
// call when the export is unbound; otherwise the result passes through Required with a label
// naming its source.
CefRefPtr<CefBrowser> CefBrowserHost::CreateBrowserSync(const CefWindowInfo& windowInfo,
                                                        CefRefPtr<CefClient> client,
                                                        const CefString& url,
                                                        const CefBrowserSettings& settings) {
  if (!E().cef_browser_host_create_browser_sync) return nullptr;
  const cef_window_info_t w = wrap::ToCWindowInfo(windowInfo);
  const cef_browser_settings_t s = wrap::ToCBrowserSettings(settings);
  return wrap::Required(wrap::FromC(E().cef_browser_host_create_browser_sync(
                            &w, wrap::ToC(client), url.GetStruct(), &s, nullptr)),
                        "browser from cef_browser_host_create_browser_sync");
}

// Defines one static Create function: null when the export is unbound, otherwise the wrapped
// result of calling it with the remaining arguments. Parentheses protect the commas inside a
// parameter list, so a whole declaration counts as one macro argument. For cef_request_create the
// label becomes "object from cef_request_create".
#define CEF_FACE_MAKE(Result, Declaration, Export, ...)                                  \
  Result Declaration {                                                                   \
    if (!E().Export) return nullptr;                                                     \
    return wrap::Required(wrap::FromC(E().Export(__VA_ARGS__)), "object from " #Export); \
  }
CEF_FACE_MAKE(CefRefPtr<CefCookieManager>, CefCookieManager::GetGlobalManager(),
              cef_cookie_manager_get_global_manager)
CEF_FACE_MAKE(CefRefPtr<CefURLRequest>,
              CefURLRequest::Create(CefRefPtr<CefRequest> request,
                                    CefRefPtr<CefURLRequestClient> client),
              cef_urlrequest_create, wrap::ToC(request), wrap::ToC(client))
CEF_FACE_MAKE(CefRefPtr<CefCommandLine>, CefCommandLine::CreateCommandLine(),
              cef_command_line_create)
CEF_FACE_MAKE(CefRefPtr<CefCommandLine>, CefCommandLine::GetGlobalCommandLine(),
              cef_command_line_get_global)
CEF_FACE_MAKE(CefRefPtr<CefRequest>, CefRequest::Create(), cef_request_create)
CEF_FACE_MAKE(CefRefPtr<CefPostData>, CefPostData::Create(), cef_post_data_create)
CEF_FACE_MAKE(CefRefPtr<CefPostDataElement>, CefPostDataElement::Create(),
              cef_post_data_element_create)
CEF_FACE_MAKE(CefRefPtr<CefResponse>, CefResponse::Create(), cef_response_create)
CEF_FACE_MAKE(CefRefPtr<CefProcessMessage>, CefProcessMessage::Create(const CefString& name),
              cef_process_message_create, name.GetStruct())
CEF_FACE_MAKE(CefRefPtr<CefBinaryValue>, CefBinaryValue::Create(const void* data, size_t size),
              cef_binary_value_create, data, size)
CEF_FACE_MAKE(CefRefPtr<CefDictionaryValue>, CefDictionaryValue::Create(),
              cef_dictionary_value_create)
CEF_FACE_MAKE(CefRefPtr<CefListValue>, CefListValue::Create(), cef_list_value_create)
CEF_FACE_MAKE(CefRefPtr<CefV8Value>, CefV8Value::CreateUndefined(), cef_v8value_create_undefined)
CEF_FACE_MAKE(CefRefPtr<CefV8Value>, CefV8Value::CreateNull(), cef_v8value_create_null)
CEF_FACE_MAKE(CefRefPtr<CefV8Value>, CefV8Value::CreateBool(bool value), cef_v8value_create_bool,
              value ? 1 : 0)
CEF_FACE_MAKE(CefRefPtr<CefV8Value>, CefV8Value::CreateInt(int32 value), cef_v8value_create_int,
              value)
CEF_FACE_MAKE(CefRefPtr<CefV8Value>, CefV8Value::CreateUInt(uint32 value), cef_v8value_create_uint,
              value)
CEF_FACE_MAKE(CefRefPtr<CefV8Value>, CefV8Value::CreateDouble(double value),
              cef_v8value_create_double, value)
CEF_FACE_MAKE(CefRefPtr<CefV8Value>, CefV8Value::CreateString(const CefString& value),
              cef_v8value_create_string, value.GetStruct())
CEF_FACE_MAKE(CefRefPtr<CefV8Value>, CefV8Value::CreateObject(), cef_v8value_create_object, nullptr)
CEF_FACE_MAKE(CefRefPtr<CefV8Value>, CefV8Value::CreateArray(int length), cef_v8value_create_array,
              length)
CEF_FACE_MAKE(CefRefPtr<CefV8Value>,
              CefV8Value::CreateFunction(const CefString& name, CefRefPtr<CefV8Handler> handler),
              cef_v8value_create_function, name.GetStruct(), wrap::ToC(handler))
#undef CEF_FACE_MAKE

CefRefPtr<CefV8Value> CefV8Value::CreateDate(const CefTime& date) {
  // Written out by hand because the export takes the time by address, which needs a converted
  // local that the macro has no place for.
  if (!E().cef_v8value_create_date) return nullptr;
  const cef_time_t t = wrap::ToCTime(date);
  return wrap::Required(wrap::FromC(E().cef_v8value_create_date(&t)),
                        "object from cef_v8value_create_date");
}

// Null without a context is an answer, not a failure: no line.
CefRefPtr<CefV8Context> CefV8Context::GetCurrentContext() {
  return E().cef_v8context_get_current_context
             ? wrap::FromC(E().cef_v8context_get_current_context())
             : nullptr;
}
CefRefPtr<CefV8Context> CefV8Context::GetEnteredContext() {
  return E().cef_v8context_get_entered_context
             ? wrap::FromC(E().cef_v8context_get_entered_context())
             : nullptr;
}
// Without a library the answer is false, in line with the null contexts above.
bool CefV8Context::InContext() {
  return E().cef_v8context_in_context && E().cef_v8context_in_context() != 0;
}
