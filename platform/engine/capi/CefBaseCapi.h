#pragma once
// The engine's C interface, common part: the calling convention of its structures' function
// pointers, reference counting (cef_base_t), the Windows-specific structures and the names of
// every structure that the declared ones mention.
//
// Every structure the engine and the application exchange begins with cef_base_t. A pointer to
// a structure that crosses the boundary (argument, return value or out-parameter) carries one
// reference that the receiver takes over and releases; `self` carries none. `base.size` is the
// size of the structure its maker knew: a member beyond it does not exist (another branch of
// the engine), and a null function pointer is a member its maker left out.
#include <windows.h>

#include "CefStringCapi.h"
#include "CefTypesCapi.h"

// The structures' function pointers: stdcall on 32-bit Windows. The exports are plain cdecl.
#define CEF_CALLBACK __stdcall

extern "C" {

struct cef_base_t {
  size_t size;
  int(CEF_CALLBACK* add_ref)(cef_base_t* self);
  int(CEF_CALLBACK* release)(cef_base_t* self);
  int(CEF_CALLBACK* get_refct)(cef_base_t* self);
};

using cef_window_handle_t = HWND;
using cef_cursor_handle_t = HCURSOR;
using cef_event_handle_t = MSG*;
using cef_text_input_context_t = void*;

struct cef_main_args_t {
  HINSTANCE instance;
};

// Where a browser's window goes. `window` is set by the engine.
struct cef_window_info_t {
  DWORD ex_style;
  cef_string_t window_name;
  DWORD style;
  int x;
  int y;
  int width;
  int height;
  cef_window_handle_t parent_window;
  HMENU menu;
  BOOL window_rendering_disabled;
  BOOL transparent_painting;
  cef_window_handle_t window;
};

// Declared whole in the files of their group.
struct cef_app_t;
struct cef_before_download_callback_t;
struct cef_binary_value_t;
struct cef_browser_host_t;
struct cef_browser_process_handler_t;
struct cef_browser_t;
struct cef_callback_t;
struct cef_client_t;
struct cef_command_line_t;
struct cef_completion_handler_t;
struct cef_context_menu_handler_t;
struct cef_context_menu_params_t;
struct cef_cookie_manager_t;
struct cef_dictionary_value_t;
struct cef_display_handler_t;
struct cef_download_handler_t;
struct cef_download_item_callback_t;
struct cef_download_item_t;
struct cef_frame_t;
struct cef_jsdialog_callback_t;
struct cef_jsdialog_handler_t;
struct cef_life_span_handler_t;
struct cef_list_value_t;
struct cef_load_handler_t;
struct cef_menu_model_t;
struct cef_post_data_element_t;
struct cef_post_data_t;
struct cef_process_message_t;
struct cef_render_process_handler_t;
struct cef_request_handler_t;
struct cef_request_t;
struct cef_resource_handler_t;
struct cef_response_t;
struct cef_run_file_dialog_callback_t;
struct cef_scheme_handler_factory_t;
struct cef_scheme_registrar_t;
struct cef_string_visitor_t;
struct cef_task_t;
struct cef_urlrequest_client_t;
struct cef_urlrequest_t;
struct cef_v8context_t;
struct cef_v8exception_t;
struct cef_v8handler_t;
struct cef_v8value_t;

// Mentioned by members the project never calls or fills: never declared whole here.
struct cef_allow_certificate_error_callback_t;
struct cef_auth_callback_t;
struct cef_cookie_t;
struct cef_cookie_visitor_t;
struct cef_dialog_handler_t;
struct cef_domnode_t;
struct cef_domvisitor_t;
struct cef_drag_handler_t;
struct cef_focus_handler_t;
struct cef_geolocation_handler_t;
struct cef_key_event_t;
struct cef_keyboard_handler_t;
struct cef_mouse_event_t;
struct cef_quota_callback_t;
struct cef_rect_t;
struct cef_render_handler_t;
struct cef_request_context_t;
struct cef_resource_bundle_handler_t;
struct cef_task_runner_t;
struct cef_v8accessor_t;
struct cef_v8stack_trace_t;
struct cef_web_plugin_info_t;

}  // extern "C"
