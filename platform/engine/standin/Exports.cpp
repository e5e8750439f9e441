// The engine library's exports (libcef.def): the engine's C interface of its branch, and nothing
// of the stand-in's own. Each turns the application's structures into face objects (taking over
// the references they carry) and answers with structures of its own objects.
//
// No exception leaves the library: the application's hooks called from here may throw, and so
// may the engine's own start-up (threads, memory). The boundary guard logs it and the export
// answers its failure value.
#include "Engine.h"
#include "StandinExports.h"
#include "Win/BoundaryGuard.h"
#include "engine/values/ValueObjects.h"
#include "engine/wrap/WrapConvert.h"
#include "engine/wrap/WrapSettings.h"

using standin::Engine;

namespace {

// The application's structures become face objects before any work, so their references are
// released whatever the work does.
template <class R, class F>
R Answer(const char* where, R failed, F&& body) {
  // R is deduced from the failure value and from the body's result, so callers returning a pointer
  // cast nullptr to the exact structure type; a bare nullptr would give R a type of its own and
  // the call would not compile.
  return win::Guarded(where, failed, std::forward<F>(body));
}

// The stand-in's own strings go through its own exports.
const bool kExportsSet = (wrap::SetExports(standin::OwnExports()), true);

}  // namespace

namespace standin {

// Builds the table by running the export list through a macro, one assignment per listed name, so
// an entry added to the list is picked up here without an edit. The leading :: takes the address
// of the global C function, and a listed name with no declaration stops the build.
CefCapiExports OwnExports() {
  CefCapiExports e;
#define STANDIN_OWN_EXPORT(name, ret, params) e.name = &::name;
  CEF_CAPI_EXPORTS(STANDIN_OWN_EXPORT)
#undef STANDIN_OWN_EXPORT
  return e;
}

}  // namespace standin

extern "C" {

// The process arguments may be null, in which case the engine gets default-constructed ones. The
// engine's own result is returned unchanged as the exit code, so a 1 can come from the guard or
// from the engine itself.
int cef_execute_process(const cef_main_args_t* args, cef_app_t* application) {
  CefRefPtr<CefApp> app = wrap::FromC(application);
  // 1: a sub-process whose work failed ends with a failure code.
  return Answer("cef_execute_process", 1, [&] {
    return Engine::Get().ExecuteProcess(args ? wrap::FromCMainArgs(*args) : CefMainArgs{}, app);
  });
}

int cef_initialize(const cef_main_args_t* args, const cef_settings_t* settings,
                   cef_app_t* application) {
  // Taken over before the settings check on purpose: when settings is null the function returns 0,
  // and the application's reference is still released as app goes out of scope. Checking first
  // would leak it.
  CefRefPtr<CefApp> app = wrap::FromC(application);
  if (!settings) return 0;
  return Answer("cef_initialize", 0, [&] {
    return Engine::Get().Initialize(args ? wrap::FromCMainArgs(*args) : CefMainArgs{},
                                    wrap::FromCSettings(*settings), app)
               ? 1
               : 0;
  });
}

void cef_do_message_loop_work() {
  // Nothing is returned here, so a stopped exception shows up in the log alone and the caller
  // cannot tell that this round of work was cut short.
  win::GuardedVoid("cef_do_message_loop_work", [] { Engine::Get().DoMessageLoopWork(); });
}

void cef_shutdown() {
  win::GuardedVoid("cef_shutdown", [] { Engine::Get().Shutdown(); });
}

int cef_register_scheme_handler_factory(const cef_string_t* scheme_name,
                                        const cef_string_t* domain_name,
                                        cef_scheme_handler_factory_t* factory) {
  // The factory's reference is taken over ahead of the scheme name check, so the early 0 releases
  // it too. A null factory is not refused here; it goes on to the engine as it is, and so does the
  // domain name.
  CefRefPtr<CefSchemeHandlerFactory> f = wrap::FromC(factory);
  if (!scheme_name) return 0;
  return Answer("cef_register_scheme_handler_factory", 0, [&] {
    const std::wstring domain = CefString::Borrow(domain_name).ToWString();
    return Engine::Get().RegisterSchemeHandlerFactory(CefString::Borrow(scheme_name).ToWString(),
                                                      domain, f)
               ? 1
               : 0;
  });
}

// Answers 1 when the engine accepts the extension: the call must come on the render thread while
// the render side is in its WebKit initialisation, with a name that is neither empty nor
// registered already. Registering "a" twice gives 1, then 0, and the first code and handler stay
// in place.
int cef_register_extension(const cef_string_t* extension_name, const cef_string_t* javascript_code,
                           cef_v8handler_t* handler) {
  CefRefPtr<CefV8Handler> h = wrap::FromC(handler);
  if (!extension_name || !javascript_code) return 0;
  return Answer("cef_register_extension", 0, [&] {
    return Engine::Get().RegisterExtension({CefString::Borrow(extension_name).ToWString(),
                                            CefString::Borrow(javascript_code).ToWString(), h})
               ? 1
               : 0;
  });
}

// The directory is appended to the engine's records and nothing else is done with it here. The
// string is converted before WithRecords is entered, so the callback does no more than the append.
void cef_add_web_plugin_directory(const cef_string_t* dir) {
  if (!dir) return;
  win::GuardedVoid("cef_add_web_plugin_directory", [&] {
    std::wstring d = CefString::Borrow(dir).ToWString();
    Engine::Get().WithRecords([&](standin::Records& r) { r.pluginDirs.push_back(d); });
  });
}

int cef_post_task(cef_thread_id_t threadId, cef_task_t* task) {
  CefRefPtr<CefTask> t = wrap::FromC(task);
  // The task moves from the C structure to a counted reference first, so a post that is refused or
  // throws still gives the reference back. The bool becomes the 1 or 0 of the C interface.
  return Answer("cef_post_task", 0, [&] { return CefPostTask(threadId, t) ? 1 : 0; });
}

int cef_currently_on(cef_thread_id_t threadId) {
  return Answer("cef_currently_on", 0, [&] { return CefCurrentlyOn(threadId) ? 1 : 0; });
}

// Starts the creation of a browser and answers whether that was accepted, not the browser itself;
// cef_browser_host_create_browser_sync is the variant that hands one back. Null window info or
// settings give 0, as both are dereferenced below.
int cef_browser_host_create_browser(const cef_window_info_t* windowInfo, cef_client_t* client,
                                    const cef_string_t* url, const cef_browser_settings_t* settings,
                                    cef_request_context_t* request_context) {
  CefRefPtr<CefClient> c = wrap::FromC(client);
  // The caller passed a reference along with the request context, and nothing below reads the
  // object, so the reference is dropped here. This has to come before the null checks, or their
  // early return would skip it.
  wrap::ReleaseUnread(request_context);
  if (!windowInfo || !settings) return 0;
  return Answer("cef_browser_host_create_browser", 0, [&] {
    return CefBrowserHost::CreateBrowser(wrap::FromCWindowInfo(*windowInfo), c,
                                         CefString::Borrow(url),
                                         wrap::FromCBrowserSettings(*settings))
               ? 1
               : 0;
  });
}

// Same preparation as the export above, in the same order: take over the client, release the
// context, then check the pointers. The result is the browser turned into a C structure, or null
// when an argument is missing or the creation throws.
cef_browser_t* cef_browser_host_create_browser_sync(const cef_window_info_t* windowInfo,
                                                    cef_client_t* client, const cef_string_t* url,
                                                    const cef_browser_settings_t* settings,
                                                    cef_request_context_t* request_context) {
  CefRefPtr<CefClient> c = wrap::FromC(client);
  wrap::ReleaseUnread(request_context);
  if (!windowInfo || !settings) return nullptr;
  return Answer("cef_browser_host_create_browser_sync", static_cast<cef_browser_t*>(nullptr), [&] {
    return wrap::ToC(CefBrowserHost::CreateBrowserSync(wrap::FromCWindowInfo(*windowInfo), c,
                                                       CefString::Borrow(url),
                                                       wrap::FromCBrowserSettings(*settings)));
  });
}

// The arguments are a type, a name and a parameter list: none can stand in parentheses.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define STANDIN_MAKE(Struct, name, params, ...)                                                  \
  Struct* name params {                                                                          \
    return Answer(#name, static_cast<Struct*>(nullptr), [&] { return wrap::ToC(__VA_ARGS__); }); \
  }
// Each line below expands to a complete exported function: the name is also the label the guard
// logs, and the last argument is the expression evaluated inside the guard. The lambda captures by
// reference, so that expression can use the parameters, as in the bool case, where a value of 2
// becomes 2 != 0 and so true. When the expression throws, the function returns a null structure
// pointer.
STANDIN_MAKE(cef_command_line_t, cef_command_line_create, (), CefCommandLine::CreateCommandLine())
STANDIN_MAKE(cef_command_line_t, cef_command_line_get_global, (),
             CefCommandLine::GetGlobalCommandLine())
STANDIN_MAKE(cef_cookie_manager_t, cef_cookie_manager_get_global_manager, (),
             CefCookieManager::GetGlobalManager())
STANDIN_MAKE(cef_request_t, cef_request_create, (), values::NewRequest())
STANDIN_MAKE(cef_post_data_t, cef_post_data_create, (), values::NewPostData())
STANDIN_MAKE(cef_post_data_element_t, cef_post_data_element_create, (),
             values::NewPostDataElement())
STANDIN_MAKE(cef_response_t, cef_response_create, (), values::NewResponse())
STANDIN_MAKE(cef_process_message_t, cef_process_message_create, (const cef_string_t* name),
             values::NewProcessMessage(CefString::Borrow(name)))
STANDIN_MAKE(cef_binary_value_t, cef_binary_value_create, (const void* data, size_t data_size),
             values::NewBinaryValue(data, data_size))
STANDIN_MAKE(cef_dictionary_value_t, cef_dictionary_value_create, (), values::NewDictionaryValue())
STANDIN_MAKE(cef_list_value_t, cef_list_value_create, (), values::NewListValue())
STANDIN_MAKE(cef_v8context_t, cef_v8context_get_current_context, (),
             CefV8Context::GetCurrentContext())
STANDIN_MAKE(cef_v8context_t, cef_v8context_get_entered_context, (),
             CefV8Context::GetEnteredContext())
STANDIN_MAKE(cef_v8value_t, cef_v8value_create_undefined, (), CefV8Value::CreateUndefined())
STANDIN_MAKE(cef_v8value_t, cef_v8value_create_null, (), CefV8Value::CreateNull())
STANDIN_MAKE(cef_v8value_t, cef_v8value_create_bool, (int value),
             CefV8Value::CreateBool(value != 0))
STANDIN_MAKE(cef_v8value_t, cef_v8value_create_int, (int32 value), CefV8Value::CreateInt(value))
STANDIN_MAKE(cef_v8value_t, cef_v8value_create_uint, (uint32 value), CefV8Value::CreateUInt(value))
STANDIN_MAKE(cef_v8value_t, cef_v8value_create_double, (double value),
             CefV8Value::CreateDouble(value))
STANDIN_MAKE(cef_v8value_t, cef_v8value_create_string, (const cef_string_t* value),
             CefV8Value::CreateString(CefString::Borrow(value)))
STANDIN_MAKE(cef_v8value_t, cef_v8value_create_array, (int length), CefV8Value::CreateArray(length))
#undef STANDIN_MAKE
// NOLINTEND(bugprone-macro-parentheses)

cef_urlrequest_t* cef_urlrequest_create(cef_request_t* request, cef_urlrequest_client_t* client) {
  // Both references are taken over before the request is created, so neither is lost if the
  // creation throws. The locals hold them until the function returns; anything needed for longer
  // must keep its own reference.
  CefRefPtr<CefRequest> r = wrap::FromC(request);
  CefRefPtr<CefURLRequestClient> c = wrap::FromC(client);
  return Answer("cef_urlrequest_create", static_cast<cef_urlrequest_t*>(nullptr),
                [&] { return wrap::ToC(CefURLRequest::Create(r, c)); });
}

// Lets native code ask whether a context is entered before it uses the calls that need one. A
// failure reads as 0, the same as being outside a context.
int cef_v8context_in_context() {
  return Answer("cef_v8context_in_context", 0, [] { return CefV8Context::InContext() ? 1 : 0; });
}

cef_v8value_t* cef_v8value_create_date(const cef_time_t* date) {
  // The lambda dereferences the date, so a null pointer has to be turned away before it. The
  // caller then gets null, the same answer as for a creation that throws.
  if (!date) return nullptr;
  return Answer("cef_v8value_create_date", static_cast<cef_v8value_t*>(nullptr),
                [&] { return wrap::ToC(CefV8Value::CreateDate(wrap::FromCTime(*date))); });
}

// Objects with accessors are not supported: the accessor's reference is released.
cef_v8value_t* cef_v8value_create_object(cef_v8accessor_t* accessor) {
  wrap::ReleaseUnread(accessor);
  return Answer("cef_v8value_create_object", static_cast<cef_v8value_t*>(nullptr),
                [] { return wrap::ToC(CefV8Value::CreateObject()); });
}

cef_v8value_t* cef_v8value_create_function(const cef_string_t* name, cef_v8handler_t* handler) {
  // Taken over outside the guard, so the handler's reference is given back even when building the
  // function value throws. The name is only borrowed for the call and stays the caller's.
  CefRefPtr<CefV8Handler> h = wrap::FromC(handler);
  return Answer("cef_v8value_create_function", static_cast<cef_v8value_t*>(nullptr),
                [&] { return wrap::ToC(CefV8Value::CreateFunction(CefString::Borrow(name), h)); });
}

}  // extern "C"
