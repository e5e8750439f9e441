#pragma once
// The engine's plain types as the application uses them: the enumerations (capi/CefTypesCapi.h)
// and the settings and feature structures with owning strings, which the boundary layer turns
// into the engine's structures.
#include "CefString.h"
#include "engine/capi/CefTypesCapi.h"

using CefThreadId = cef_thread_id_t;
using CefProcessId = cef_process_id_t;
using CefValueType = cef_value_type_t;
using CefErrorCode = cef_errorcode_t;

// A broken-down time as the engine passes it (UTC).
struct CefTime {
  int year = 0;
  int month = 0;  // 1-12
  int day_of_week = 0;
  int day_of_month = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
  // Seconds since 1970-01-01 UTC, with fractions.
  double GetDoubleT() const;
  void SetDoubleT(double t);
};

// Process-wide settings given to CefInitialize (the engine's cef_settings_t).
struct CefSettings {
  int single_process = 0;
  CefString browser_subprocess_path;
  int multi_threaded_message_loop = 0;
  int command_line_args_disabled = 0;
  CefString cache_path;
  int persist_session_cookies = 0;
  CefString user_agent;
  CefString product_version;
  CefString locale;
  CefString log_file;
  int log_severity = 0;
  int release_dcheck_enabled = 0;
  CefString javascript_flags;
  CefString resources_dir_path;
  CefString locales_dir_path;
  int pack_loading_disabled = 0;
  int remote_debugging_port = 0;
  int uncaught_exception_stack_size = 0;
  int context_safety_implementation = 0;
  int ignore_certificate_errors = 0;
  uint32 background_color = 0;
};

// Per-browser settings: the members of cef_browser_settings_t the application sets (the others
// stay at their defaults).
struct CefBrowserSettings {
  CefString standard_font_family;
  CefString default_encoding;
  cef_state_t javascript = STATE_DEFAULT;
  cef_state_t javascript_open_windows = STATE_DEFAULT;
  cef_state_t javascript_close_windows = STATE_DEFAULT;
  cef_state_t javascript_access_clipboard = STATE_DEFAULT;
  cef_state_t plugins = STATE_DEFAULT;
  cef_state_t universal_access_from_file_urls = STATE_DEFAULT;
  cef_state_t file_access_from_file_urls = STATE_DEFAULT;
  cef_state_t web_security = STATE_DEFAULT;
  cef_state_t image_loading = STATE_DEFAULT;
  cef_state_t local_storage = STATE_DEFAULT;
  cef_state_t databases = STATE_DEFAULT;
  cef_state_t webgl = STATE_DEFAULT;
};

// Features a page asked for in window.open.
struct CefPopupFeatures {
  int x = 0, xSet = 0, y = 0, ySet = 0, width = 0, widthSet = 0, height = 0, heightSet = 0;
  int menuBarVisible = 1, statusBarVisible = 1, toolBarVisible = 1, locationBarVisible = 1;
  int scrollbarsVisible = 1, resizable = 1, fullscreen = 0, dialog = 0;
};

// Arguments of the process entry (the module instance handle).
struct CefMainArgs {
  void* instance = nullptr;  // HINSTANCE
};
