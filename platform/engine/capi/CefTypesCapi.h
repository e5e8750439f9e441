/*
 * Defines the plain values that cross the boundary to the engine: fixed-width integers,
 * enumerations, a calendar time and the settings structures. They hold no behaviour; the function
 * tables of the other headers pass them as arguments and results. The engine reads them by number
 * and by byte offset, so changing an enumerator's value, a member's type or the order of members
 * breaks the match with the engine binary without a compile error. The two settings structures
 * begin with their own size, which the host fills in before handing them over.
 */
#pragma once
// The engine's plain types: integer names, enumerations with the engine's values, the broken-down
// time and the settings structures handed to the engine. Pure: no windows.h.
#include <cstdint>

#include "CefStringCapi.h"

extern "C" {

using int32 = std::int32_t;
using uint32 = std::uint32_t;
using int64 = std::int64_t;
using uint64 = std::uint64_t;
using cef_color_t = uint32;

// Names threads for posting work and for asking which thread is current. The values up to TID_IO
// belong to the browser process; TID_RENDERER is the main thread of a render process.
enum cef_thread_id_t {
  TID_UI = 0,
  TID_DB,
  TID_FILE,
  TID_FILE_USER_BLOCKING,
  TID_PROCESS_LAUNCHER,
  TID_CACHE,
  TID_IO,
  TID_RENDERER,
};

enum cef_process_id_t { PID_BROWSER = 0, PID_RENDERER };

// Numbers run on from 0, so VTYPE_LIST is 8; a new name in the middle would shift those after it.
enum cef_value_type_t {
  VTYPE_INVALID = 0,
  VTYPE_NULL,
  VTYPE_BOOL,
  VTYPE_INT,
  VTYPE_DOUBLE,
  VTYPE_STRING,
  VTYPE_BINARY,
  VTYPE_DICTIONARY,
  VTYPE_LIST,
};

// Three states, not a bool: with 0 as the default, zeroed browser settings leave the engine's own
// choice in place.
enum cef_state_t { STATE_DEFAULT = 0, STATE_ENABLED, STATE_DISABLED };

enum cef_urlrequest_status_t { UR_UNKNOWN = 0, UR_SUCCESS, UR_IO_PENDING, UR_CANCELED, UR_FAILED };

// Bits to be combined with |, in the form taken by cef_request_t's set_flags.
enum cef_urlrequest_flags_t {
  UR_FLAG_NONE = 0,
  UR_FLAG_SKIP_CACHE = 1 << 0,
  UR_FLAG_ALLOW_CACHED_CREDENTIALS = 1 << 1,
  UR_FLAG_ALLOW_COOKIES = 1 << 2,
  UR_FLAG_REPORT_UPLOAD_PROGRESS = 1 << 3,
  UR_FLAG_REPORT_LOAD_TIMING = 1 << 4,
  UR_FLAG_REPORT_RAW_HEADERS = 1 << 5,
  UR_FLAG_NO_DOWNLOAD_DATA = 1 << 6,
  UR_FLAG_NO_RETRY_ON_5XX = 1 << 7,
};

// 0 is success and failures are negative, grouped by range: connection errors from -100,
// certificate errors from -200, URL and HTTP errors from -300.
enum cef_errorcode_t {
  ERR_NONE = 0,
  ERR_FAILED = -2,
  ERR_ABORTED = -3,
  ERR_INVALID_ARGUMENT = -4,
  ERR_INVALID_HANDLE = -5,
  ERR_FILE_NOT_FOUND = -6,
  ERR_TIMED_OUT = -7,
  ERR_FILE_TOO_BIG = -8,
  ERR_UNEXPECTED = -9,
  ERR_ACCESS_DENIED = -10,
  ERR_NOT_IMPLEMENTED = -11,
  ERR_CONNECTION_CLOSED = -100,
  ERR_CONNECTION_RESET = -101,
  ERR_CONNECTION_REFUSED = -102,
  ERR_CONNECTION_ABORTED = -103,
  ERR_CONNECTION_FAILED = -104,
  ERR_NAME_NOT_RESOLVED = -105,
  ERR_INTERNET_DISCONNECTED = -106,
  ERR_SSL_PROTOCOL_ERROR = -107,
  ERR_ADDRESS_INVALID = -108,
  ERR_ADDRESS_UNREACHABLE = -109,
  ERR_SSL_CLIENT_AUTH_CERT_NEEDED = -110,
  ERR_TUNNEL_CONNECTION_FAILED = -111,
  ERR_NO_SSL_VERSIONS_ENABLED = -112,
  ERR_SSL_VERSION_OR_CIPHER_MISMATCH = -113,
  ERR_SSL_RENEGOTIATION_REQUESTED = -114,
  ERR_CERT_COMMON_NAME_INVALID = -200,
  ERR_CERT_DATE_INVALID = -201,
  ERR_CERT_AUTHORITY_INVALID = -202,
  ERR_CERT_CONTAINS_ERRORS = -203,
  ERR_CERT_NO_REVOCATION_MECHANISM = -204,
  ERR_CERT_UNABLE_TO_CHECK_REVOCATION = -205,
  ERR_CERT_REVOKED = -206,
  ERR_CERT_INVALID = -207,
  // Marks the end of the certificate range and is not an error itself: a certificate error
  // satisfies code <= -200 and code > -208.
  ERR_CERT_END = -208,
  ERR_INVALID_URL = -300,
  ERR_DISALLOWED_URL_SCHEME = -301,
  ERR_UNKNOWN_URL_SCHEME = -302,
  ERR_TOO_MANY_REDIRECTS = -310,
  ERR_UNSAFE_REDIRECT = -311,
  ERR_UNSAFE_PORT = -312,
  ERR_INVALID_RESPONSE = -320,
  ERR_INVALID_CHUNKED_ENCODING = -321,
  ERR_METHOD_NOT_SUPPORTED = -322,
  ERR_UNEXPECTED_PROXY_AUTH = -323,
  ERR_EMPTY_RESPONSE = -324,
  ERR_RESPONSE_HEADERS_TOO_BIG = -325,
  ERR_CACHE_MISS = -400,
  ERR_INSECURE_RESPONSE = -501,
};

enum cef_resource_type_t {
  RT_MAIN_FRAME = 0,
  RT_SUB_FRAME,
  RT_STYLESHEET,
  RT_SCRIPT,
  RT_IMAGE,
  RT_FONT_RESOURCE,
  RT_SUB_RESOURCE,
  RT_OBJECT,
  RT_MEDIA,
  RT_WORKER,
  RT_SHARED_WORKER,
  RT_PREFETCH,
  RT_FAVICON,
  RT_XHR,
};

// The engine may add qualifier bits above the low byte, so mask a received value with 0xFF before
// comparing it with these names.
enum cef_transition_type_t {
  TT_LINK = 0,
  TT_EXPLICIT = 1,
  TT_AUTO_SUBFRAME = 3,
  TT_FORM_SUBMIT = 7,
  TT_RELOAD = 8
};

enum cef_postdataelement_type_t { PDE_TYPE_EMPTY = 0, PDE_TYPE_BYTES, PDE_TYPE_FILE };

enum cef_jsdialog_type_t { JSDIALOGTYPE_ALERT = 0, JSDIALOGTYPE_CONFIRM, JSDIALOGTYPE_PROMPT };

enum cef_file_dialog_mode_t { FILE_DIALOG_OPEN = 0, FILE_DIALOG_OPEN_MULTIPLE, FILE_DIALOG_SAVE };

enum cef_v8_propertyattribute_t {
  V8_PROPERTY_ATTRIBUTE_NONE = 0,
  V8_PROPERTY_ATTRIBUTE_READONLY = 1 << 0,
  V8_PROPERTY_ATTRIBUTE_DONTENUM = 1 << 1,
  V8_PROPERTY_ATTRIBUTE_DONTDELETE = 1 << 2,
};

// The gaps are engine commands without a name here, so an id outside this list can still turn up
// in a menu.
enum cef_menu_id_t {
  MENU_ID_BACK = 100,
  MENU_ID_FORWARD = 101,
  MENU_ID_RELOAD = 102,
  MENU_ID_STOPLOAD = 104,
  MENU_ID_COPY = 113,
  MENU_ID_PRINT = 131,
  MENU_ID_VIEW_SOURCE = 132,
  // Both ends are included, which leaves 2001 ids for the host's own items.
  MENU_ID_USER_FIRST = 26500,
  MENU_ID_USER_LAST = 28500,
};

enum cef_termination_status_t {
  TS_ABNORMAL_TERMINATION = 0,
  TS_PROCESS_WAS_KILLED,
  TS_PROCESS_CRASHED
};

// Verbosity falls as the value rises, and 99 turns logging off.
enum cef_log_severity_t {
  LOGSEVERITY_DEFAULT,
  LOGSEVERITY_VERBOSE,
  LOGSEVERITY_INFO,
  LOGSEVERITY_WARNING,
  LOGSEVERITY_ERROR,
  LOGSEVERITY_ERROR_REPORT,
  LOGSEVERITY_DISABLE = 99
};

enum cef_v8_accesscontrol_t {
  V8_ACCESS_CONTROL_DEFAULT = 0,
  V8_ACCESS_CONTROL_ALL_CAN_READ = 1,
  V8_ACCESS_CONTROL_ALL_CAN_WRITE = 1 << 1,
  V8_ACCESS_CONTROL_PROHIBITS_OVERWRITING = 1 << 2
};

// Enumerations the project only passes through (members of structures it declares whole but
// never calls): their values do not matter here, only their size.
enum cef_paint_element_type_t : int;
// The fixed int type makes the enumeration complete without its enumerators, so function
// signatures can pass it by value.
enum cef_mouse_button_type_t : int;
enum cef_event_flags_t : int;
enum cef_menu_item_type_t : int;
enum cef_context_menu_type_flags_t : int;
enum cef_context_menu_media_type_t : int;
enum cef_context_menu_media_state_flags_t : int;
enum cef_context_menu_edit_state_flags_t : int;
enum cef_navigation_type_t : int;

struct cef_time_t {
  int year;          // four digits
  int month;         // 1-12
  int day_of_week;   // 0 = Sunday
  int day_of_month;  // 1-31
  int hour;
  int minute;
  int second;
  int millisecond;
};

// Process-wide settings given to cef_initialize; `size` is sizeof(cef_settings_t).
struct cef_settings_t {
  // Set before the call, since the engine uses it to judge how much of the structure it may read.
  size_t size;
  // A bool takes one byte and is followed by padding. In a 64-bit build this one is at offset 8
  // and the next string at 16; in a 32-bit build they are at 4 and 8.
  bool single_process;
  cef_string_t browser_subprocess_path;
  bool multi_threaded_message_loop;
  bool command_line_args_disabled;
  cef_string_t cache_path;
  // Has an effect when cache_path is set as well, because session cookies need a place on disk.
  bool persist_session_cookies;
  cef_string_t user_agent;
  // Goes into the default user agent string and is ignored when user_agent is set.
  cef_string_t product_version;
  cef_string_t locale;
  cef_string_t log_file;
  cef_log_severity_t log_severity;
  bool release_dcheck_enabled;
  cef_string_t javascript_flags;
  cef_string_t resources_dir_path;
  cef_string_t locales_dir_path;
  bool pack_loading_disabled;
  // 0 leaves remote debugging off; a port number turns it on.
  int remote_debugging_port;
  int uncaught_exception_stack_size;
  int context_safety_implementation;
  bool ignore_certificate_errors;
  cef_color_t background_color;
};

// Per-browser settings; `size` is sizeof(cef_browser_settings_t).
struct cef_browser_settings_t {
  size_t size;
  cef_string_t standard_font_family;
  cef_string_t fixed_font_family;
  cef_string_t serif_font_family;
  cef_string_t sans_serif_font_family;
  cef_string_t cursive_font_family;
  cef_string_t fantasy_font_family;
  // Font sizes are plain integers, in which 0 keeps the engine's default.
  int default_font_size;
  int default_fixed_font_size;
  int minimum_font_size;
  int minimum_logical_font_size;
  cef_string_t default_encoding;
  cef_string_t user_style_sheet_location;
  cef_state_t remote_fonts;
  cef_state_t javascript;
  cef_state_t javascript_open_windows;
  cef_state_t javascript_close_windows;
  cef_state_t javascript_access_clipboard;
  cef_state_t javascript_dom_paste;
  cef_state_t caret_browsing;
  cef_state_t java;
  cef_state_t plugins;
  cef_state_t universal_access_from_file_urls;
  cef_state_t file_access_from_file_urls;
  cef_state_t web_security;
  cef_state_t image_loading;
  cef_state_t image_shrink_standalone_to_fit;
  cef_state_t text_area_resize;
  cef_state_t tab_to_links;
  cef_state_t author_and_user_styles;
  cef_state_t local_storage;
  cef_state_t databases;
  cef_state_t application_cache;
  cef_state_t webgl;
  cef_state_t accelerated_compositing;
};

// What a page asked for in window.open.
struct cef_popup_features_t {
  int x;
  // Tells whether the page gave x at all. With it false, x must not be read as a request for
  // position 0; the same pairing holds for y, width and height.
  bool xSet;
  int y;
  bool ySet;
  int width;
  bool widthSet;
  int height;
  bool heightSet;
  bool menuBarVisible;
  bool statusBarVisible;
  bool toolBarVisible;
  bool locationBarVisible;
  bool scrollbarsVisible;
  bool resizable;
  bool fullscreen;
  bool dialog;
  // Opaque list handle, read through the engine's string list functions.
  cef_string_list_t additionalFeatures;
};

}  // extern "C"
