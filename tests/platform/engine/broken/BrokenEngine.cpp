// An engine library of another build, for the application's refusal and failure paths: it
// exports the engine's interface (or all of it but one function, libcef_missing.def), starts,
// and then answers null for every object the application asks for. The global command line it
// hands out is a structure of an older branch: its size ends after is_read_only, and the members
// beyond hold an address no code lies at, so reading past the declared size would crash.
#include <cstdint>
#include <cstring>
#include <memory>

#include "engine/capi/CefExportsCapi.h"

extern "C" {
// The export list calls this once per entry with a name, a return type and a parenthesised
// parameter list, and each call becomes a prototype. The definitions below share those names and C
// linkage, so one that disagrees with the list in its return type or parameters is a compile error
// instead of a mismatch met at run time.
#define BROKEN_DECLARE_EXPORT(name, ret, params) ret name params;
CEF_CAPI_EXPORTS(BROKEN_DECLARE_EXPORT)
#undef BROKEN_DECLARE_EXPORT
}

namespace {

// Gives back the reference that came with an argument: under the engine's C interface the callee
// owns a structure passed to it, so a stub that just ignored it would leak the application's
// object. The cast from void* works because each of these structures begins with its cef_base_t.
// Null is accepted, since optional arguments may be absent.
void Drop(void* structure) {
  if (!structure) return;
  auto* base = static_cast<cef_base_t*>(structure);
  base->release(base);
}

// Stands in for add_ref, release and get_refct alike. The constant 1 means that no count moves and
// no release ever frees the shared structure.
int CEF_CALLBACK StaticRef(cef_base_t*) { return 1; }

int CEF_CALLBACK AnswerTrue(cef_command_line_t*) { return 1; }

cef_command_line_t* OlderCommandLine() {
  // The lambda runs on the first call only; later calls return the same pointer.
  static const auto made = [] {
    auto line = std::make_unique<cef_command_line_t>();
    // The fill has to come before the assignments below, as it overwrites the whole structure,
    // base included.
    std::memset(line.get(), 0xEE, sizeof(cef_command_line_t));  // no code at 0xEEEEEEEE
    // Offset plus size of the last member that counts as present. With 4-byte pointers and
    // is_read_only at offset 20, for example, the declared size is 24, and the bytes from 24 on
    // keep the fill.
    line->base.size = offsetof(cef_command_line_t, is_read_only) + sizeof(line->is_read_only);
    line->base.add_ref = &StaticRef;
    line->base.release = &StaticRef;
    line->base.get_refct = &StaticRef;
    line->is_valid = &AnswerTrue;
    line->is_read_only = &AnswerTrue;
    // Ownership is given up here and nothing deletes the structure, so the pointer stays valid
    // until the process ends.
    return line.release();
  }();
  return made;
}

}  // namespace

extern "C" {

// A result of -1 tells the caller that this is the browser process, so it carries on with its
// startup instead of exiting with a code.
int cef_execute_process(const cef_main_args_t*, cef_app_t* application) {
  Drop(application);
  return -1;
}
// Reports success, so that the application gets past startup and meets the failures later, when it
// asks for objects.
int cef_initialize(const cef_main_args_t*, const cef_settings_t*, cef_app_t* application) {
  Drop(application);
  return 1;
}
void cef_shutdown() {}
void cef_do_message_loop_work() {}
// Success is reported although the factory is released at once and will never be asked for a
// handler.
int cef_register_scheme_handler_factory(const cef_string_t*, const cef_string_t*,
                                        cef_scheme_handler_factory_t* factory) {
  Drop(factory);
  return 1;
}
int cef_register_extension(const cef_string_t*, const cef_string_t*, cef_v8handler_t* handler) {
  Drop(handler);
  return 1;
}
void cef_add_web_plugin_directory(const cef_string_t*) {}
// The task is released without being run, and 0 says that it was not posted.
int cef_post_task(cef_thread_id_t, cef_task_t* task) {
  Drop(task);
  return 0;
}
// Denies every thread, even the one that called cef_initialize.
int cef_currently_on(cef_thread_id_t) { return 0; }
int cef_browser_host_create_browser(const cef_window_info_t*, cef_client_t* client,
                                    const cef_string_t*, const cef_browser_settings_t*,
                                    cef_request_context_t* context) {
  // Both references are consumed before the failure is returned, so a refused browser leaves the
  // caller nothing to release.
  Drop(client);
  Drop(context);
  return 0;
}
cef_browser_t* cef_browser_host_create_browser_sync(const cef_window_info_t*, cef_client_t* client,
                                                    const cef_string_t*,
                                                    const cef_browser_settings_t*,
                                                    cef_request_context_t* context) {
  Drop(client);
  Drop(context);
  return nullptr;
}
cef_command_line_t* cef_command_line_create() { return nullptr; }
// The one getter here that returns an object. Callers may add and release references freely, as
// the counting functions do nothing.
cef_command_line_t* cef_command_line_get_global() { return OlderCommandLine(); }
cef_cookie_manager_t* cef_cookie_manager_get_global_manager() { return nullptr; }
// A failed creation still takes over the request and the client, as a successful one would.
cef_urlrequest_t* cef_urlrequest_create(cef_request_t* request, cef_urlrequest_client_t* client) {
  Drop(request);
  Drop(client);
  return nullptr;
}
cef_request_t* cef_request_create() { return nullptr; }
cef_post_data_t* cef_post_data_create() { return nullptr; }
cef_post_data_element_t* cef_post_data_element_create() { return nullptr; }
cef_response_t* cef_response_create() { return nullptr; }
cef_process_message_t* cef_process_message_create(const cef_string_t*) { return nullptr; }
cef_binary_value_t* cef_binary_value_create(const void*, size_t) { return nullptr; }
cef_dictionary_value_t* cef_dictionary_value_create() { return nullptr; }
cef_list_value_t* cef_list_value_create() { return nullptr; }
cef_v8context_t* cef_v8context_get_current_context() { return nullptr; }
cef_v8context_t* cef_v8context_get_entered_context() { return nullptr; }
// Agrees with the two null contexts above.
int cef_v8context_in_context() { return 0; }
cef_v8value_t* cef_v8value_create_undefined() { return nullptr; }
cef_v8value_t* cef_v8value_create_null() { return nullptr; }
cef_v8value_t* cef_v8value_create_bool(int) { return nullptr; }
cef_v8value_t* cef_v8value_create_int(int32) { return nullptr; }
cef_v8value_t* cef_v8value_create_uint(uint32) { return nullptr; }
cef_v8value_t* cef_v8value_create_double(double) { return nullptr; }
cef_v8value_t* cef_v8value_create_date(const cef_time_t*) { return nullptr; }
cef_v8value_t* cef_v8value_create_string(const cef_string_t*) { return nullptr; }
cef_v8value_t* cef_v8value_create_object(cef_v8accessor_t* accessor) {
  Drop(accessor);
  return nullptr;
}
cef_v8value_t* cef_v8value_create_array(int) { return nullptr; }
cef_v8value_t* cef_v8value_create_function(const cef_string_t*, cef_v8handler_t* handler) {
  Drop(handler);
  return nullptr;
}

}  // extern "C"
