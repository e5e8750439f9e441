/*
 * Gathers the entry points by which the application starts the engine, creates its objects and
 * manages its strings. cef_execute_process comes first: in a child process it runs that process
 * and returns its exit code, while in the browser process it returns -1 and startup goes on to
 * cef_initialize; cef_shutdown comes last. The create functions hand back objects with a reference
 * for the caller. Lists, multimaps and returned strings must go back through the matching free
 * functions, because the engine's heap may differ from the application's.
 */
#pragma once
// The engine library's exports that the application binds: plain C functions (cdecl,
// undecorated names). CEF_CAPI_EXPORTS lists each as X(name, return type, parameter list), so the
// binder and the stand-in engine library work from one list; a library without any of them is
// not an engine of this branch.
#include "CefAppCapi.h"
#include "CefBrowserCapi.h"
#include "CefHandlersCapi.h"
#include "CefRequestCapi.h"
#include "CefV8Capi.h"
#include "CefValuesCapi.h"

// clang-format off
#define CEF_CAPI_EXPORTS(X)                                                                     \
  /* process */                                                                                 \
  X(cef_execute_process, int, (const cef_main_args_t* args, cef_app_t* application))            \
  X(cef_initialize, int, (const cef_main_args_t* args, const cef_settings_t* settings,          \
                          cef_app_t* application))                                              \
  X(cef_shutdown, void, ())                                                                     \
  X(cef_do_message_loop_work, void, ())                                                         \
  X(cef_register_scheme_handler_factory, int, (const cef_string_t* scheme_name,                 \
      const cef_string_t* domain_name, cef_scheme_handler_factory_t* factory))                  \
  X(cef_register_extension, int, (const cef_string_t* extension_name,                           \
      const cef_string_t* javascript_code, cef_v8handler_t* handler))                           \
  X(cef_add_web_plugin_directory, void, (const cef_string_t* dir))                              \
  X(cef_post_task, int, (cef_thread_id_t threadId, cef_task_t* task))                           \
  X(cef_currently_on, int, (cef_thread_id_t threadId))                                          \
  /* browsers */                                                                                \
  X(cef_browser_host_create_browser, int, (const cef_window_info_t* windowInfo,                 \
      cef_client_t* client, const cef_string_t* url, const cef_browser_settings_t* settings,    \
      cef_request_context_t* request_context))                                                  \
  X(cef_browser_host_create_browser_sync, cef_browser_t*, (const cef_window_info_t* windowInfo, \
      cef_client_t* client, const cef_string_t* url, const cef_browser_settings_t* settings,    \
      cef_request_context_t* request_context))                                                  \
  /* objects */                                                                                 \
  X(cef_command_line_create, cef_command_line_t*, ())                                           \
  X(cef_command_line_get_global, cef_command_line_t*, ())                                       \
  X(cef_cookie_manager_get_global_manager, cef_cookie_manager_t*, ())                           \
  X(cef_urlrequest_create, cef_urlrequest_t*, (cef_request_t* request,                          \
      cef_urlrequest_client_t* client))                                                         \
  X(cef_request_create, cef_request_t*, ())                                                     \
  X(cef_post_data_create, cef_post_data_t*, ())                                                 \
  X(cef_post_data_element_create, cef_post_data_element_t*, ())                                 \
  X(cef_response_create, cef_response_t*, ())                                                   \
  X(cef_process_message_create, cef_process_message_t*, (const cef_string_t* name))             \
  X(cef_binary_value_create, cef_binary_value_t*, (const void* data, size_t data_size))         \
  X(cef_dictionary_value_create, cef_dictionary_value_t*, ())                                   \
  X(cef_list_value_create, cef_list_value_t*, ())                                               \
  /* script values of the render side */                                                        \
  X(cef_v8context_get_current_context, cef_v8context_t*, ())                                   \
  X(cef_v8context_get_entered_context, cef_v8context_t*, ())                                    \
  X(cef_v8context_in_context, int, ())                                                          \
  X(cef_v8value_create_undefined, cef_v8value_t*, ())                                           \
  X(cef_v8value_create_null, cef_v8value_t*, ())                                                \
  X(cef_v8value_create_bool, cef_v8value_t*, (int value))                                       \
  X(cef_v8value_create_int, cef_v8value_t*, (int32 value))                                      \
  X(cef_v8value_create_uint, cef_v8value_t*, (uint32 value))                                    \
  X(cef_v8value_create_double, cef_v8value_t*, (double value))                                  \
  X(cef_v8value_create_date, cef_v8value_t*, (const cef_time_t* date))                          \
  X(cef_v8value_create_string, cef_v8value_t*, (const cef_string_t* value))                     \
  X(cef_v8value_create_object, cef_v8value_t*, (cef_v8accessor_t* accessor))                    \
  X(cef_v8value_create_array, cef_v8value_t*, (int length))                                     \
  X(cef_v8value_create_function, cef_v8value_t*, (const cef_string_t* name,                     \
      cef_v8handler_t* handler))                                                                \
  /* strings, string lists and multimaps: memory the engine allocates is freed by it */        \
  X(cef_string_utf16_set, int, (const char16* src, size_t src_len, cef_string_utf16_t* output,  \
                                int copy))                                                      \
  X(cef_string_utf16_clear, void, (cef_string_utf16_t* str))                                    \
  X(cef_string_userfree_utf16_alloc, cef_string_userfree_utf16_t, ())                           \
  X(cef_string_userfree_utf16_free, void, (cef_string_userfree_utf16_t str))                   \
  X(cef_string_list_alloc, cef_string_list_t, ())                                               \
  X(cef_string_list_size, int, (cef_string_list_t list))                                        \
  X(cef_string_list_value, int, (cef_string_list_t list, int index, cef_string_t* value))       \
  X(cef_string_list_append, void, (cef_string_list_t list, const cef_string_t* value))          \
  X(cef_string_list_free, void, (cef_string_list_t list))                                       \
  X(cef_string_multimap_alloc, cef_string_multimap_t, ())                                       \
  X(cef_string_multimap_size, int, (cef_string_multimap_t map))                                 \
  X(cef_string_multimap_key, int, (cef_string_multimap_t map, int index, cef_string_t* key))    \
  X(cef_string_multimap_value, int, (cef_string_multimap_t map, int index,                      \
                                     cef_string_t* value))                                      \
  X(cef_string_multimap_append, int, (cef_string_multimap_t map, const cef_string_t* key,       \
                                      const cef_string_t* value))                               \
  X(cef_string_multimap_free, void, (cef_string_multimap_t map))
// clang-format on

// The bound exports, one pointer each.
struct CefCapiExports {
// The arguments are a name, a type and a parameter list: none can stand in parentheses.
// NOLINTNEXTLINE(bugprone-macro-parentheses)
#define CEF_CAPI_EXPORT_POINTER(name, ret, params) ret(*name) params = nullptr;
  // Turns each line of the list into a member: X(cef_currently_on, int, (cef_thread_id_t
  // threadId)) becomes int(*cef_currently_on)(cef_thread_id_t threadId) = nullptr, so a new line
  // in the list adds its pointer here without further edits. The pointers start null, and calling
  // one before it is bound is a call through null. They carry no CEF_CALLBACK, as the exports are
  // cdecl; with stdcall on 32-bit Windows the caller and the function would disagree on who
  // removes the arguments from the stack.
  CEF_CAPI_EXPORTS(CEF_CAPI_EXPORT_POINTER)
#undef CEF_CAPI_EXPORT_POINTER
};
