// Settings, window and main-argument structures across the engine boundary.
#include "engine/wrap/WrapSettings.h"

#include <cstddef>

#include "engine/wrap/WrapConvert.h"

namespace wrap {
namespace {

// A view of the face's text for a structure the engine reads or changes: no release function, so
// the engine replacing or clearing the member never frees the face's own text.
cef_string_t View(const CefString& s) {
  const cef_string_t* own = s.GetStruct();
  return {own->str, own->length, nullptr};
}

// True when member `m` lies within the structure's declared size.
template <class S, class M>
bool Has(const S& s, const M S::*m) {
  const auto at =
      size_t(reinterpret_cast<const char*>(&(s.*m)) - reinterpret_cast<const char*>(&s));
  return at + sizeof(M) <= s.size;
}

template <class S, class M, class T>
void ReadIf(const S& s, const M S::*m, T& out) {
  if (Has(s, m)) out = static_cast<T>(s.*m);
}

// A copy of an engine structure's text, the face's own.
CefString Copied(const cef_string_t& s) { return CefString(CefString::Borrow(&s).view()); }

template <class S>
void ReadText(const S& s, const cef_string_t S::*m, CefString& out) {
  if (Has(s, m)) out = Copied(s.*m);
}

// The members the face keeps of each settings structure: numbers, flags and states first, then
// texts. One list serves every direction, so the directions cannot disagree.
// clang-format off
#define WRAP_SETTINGS_VALUES(X)                                                                  \
  X(single_process) X(multi_threaded_message_loop) X(command_line_args_disabled)                 \
  X(persist_session_cookies) X(log_severity) X(release_dcheck_enabled) X(pack_loading_disabled)  \
  X(remote_debugging_port) X(uncaught_exception_stack_size) X(context_safety_implementation)      \
  X(ignore_certificate_errors) X(background_color)
#define WRAP_SETTINGS_TEXTS(X)                                                                   \
  X(browser_subprocess_path) X(cache_path) X(user_agent) X(product_version) X(locale)            \
  X(log_file) X(javascript_flags) X(resources_dir_path) X(locales_dir_path)
#define WRAP_BROWSER_SETTINGS_VALUES(X)                                                          \
  X(javascript) X(javascript_open_windows) X(javascript_close_windows)                           \
  X(javascript_access_clipboard) X(plugins) X(universal_access_from_file_urls)                   \
  X(file_access_from_file_urls) X(web_security) X(image_loading) X(local_storage) X(databases)   \
  X(webgl)
#define WRAP_BROWSER_SETTINGS_TEXTS(X) X(standard_font_family) X(default_encoding)
// The window structure has no size and one text, window_name, which each direction handles.
#define WRAP_WINDOW_VALUES(X)                                                                    \
  X(ex_style) X(style) X(x) X(y) X(width) X(height) X(parent_window) X(menu) X(window)
// clang-format on

#define WRAP_VALUE_TO_C(m) c.m = static_cast<decltype(c.m)>(s.m);
#define WRAP_TEXT_TO_C(m) c.m = View(s.m);
#define WRAP_VALUE_FROM_C(m) ReadIf(c, &C::m, s.m);
#define WRAP_TEXT_FROM_C(m) ReadText(c, &C::m, s.m);
#define WRAP_COPY_VALUE(m) to.m = from.m;

}  // namespace

cef_settings_t ToCSettings(const CefSettings& s) {
  cef_settings_t c{};
  c.size = sizeof(c);
  WRAP_SETTINGS_VALUES(WRAP_VALUE_TO_C)
  WRAP_SETTINGS_TEXTS(WRAP_TEXT_TO_C)
  return c;
}

CefSettings FromCSettings(const cef_settings_t& c) {
  using C = cef_settings_t;
  CefSettings s;
  WRAP_SETTINGS_VALUES(WRAP_VALUE_FROM_C)
  WRAP_SETTINGS_TEXTS(WRAP_TEXT_FROM_C)
  return s;
}

cef_browser_settings_t ToCBrowserSettings(const CefBrowserSettings& s) {
  cef_browser_settings_t c{};
  c.size = sizeof(c);
  WRAP_BROWSER_SETTINGS_VALUES(WRAP_VALUE_TO_C)
  WRAP_BROWSER_SETTINGS_TEXTS(WRAP_TEXT_TO_C)
  return c;
}

CefBrowserSettings FromCBrowserSettings(const cef_browser_settings_t& c) {
  using C = cef_browser_settings_t;
  CefBrowserSettings s;
  WRAP_BROWSER_SETTINGS_VALUES(WRAP_VALUE_FROM_C)
  WRAP_BROWSER_SETTINGS_TEXTS(WRAP_TEXT_FROM_C)
  return s;
}

cef_window_info_t ToCWindowInfo(const CefWindowInfo& from) {
  cef_window_info_t to{};
  WRAP_WINDOW_VALUES(WRAP_COPY_VALUE)
  to.window_name = View(from.window_name);
  return to;
}

CefWindowInfo FromCWindowInfo(const cef_window_info_t& from) {
  CefWindowInfo to;
  WRAP_WINDOW_VALUES(WRAP_COPY_VALUE)
  to.window_name = Copied(from.window_name);
  return to;
}

cef_main_args_t ToCMainArgs(const CefMainArgs& a) { return {static_cast<HINSTANCE>(a.instance)}; }
CefMainArgs FromCMainArgs(const cef_main_args_t& a) {
  CefMainArgs out;
  out.instance = a.instance;
  return out;
}

void WriteBack(const CefWindowInfo& from, cef_window_info_t& to) {
  WRAP_WINDOW_VALUES(WRAP_COPY_VALUE)
  SetString(&to.window_name, from.window_name);
}

void WriteBack(const CefBrowserSettings& from, cef_browser_settings_t& to) {
  using C = cef_browser_settings_t;
#define WRAP_VALUE_BACK(m) \
  if (Has(to, &C::m)) to.m = from.m;
#define WRAP_TEXT_BACK(m) \
  if (Has(to, &C::m)) SetString(&to.m, from.m);
  WRAP_BROWSER_SETTINGS_VALUES(WRAP_VALUE_BACK)
  WRAP_BROWSER_SETTINGS_TEXTS(WRAP_TEXT_BACK)
#undef WRAP_VALUE_BACK
#undef WRAP_TEXT_BACK
}

void ReleaseText(cef_window_info_t& w) {
  if (w.window_name.dtor) Exports().cef_string_utf16_clear(&w.window_name);
}

void ReleaseText(cef_browser_settings_t& s) {
  for (cef_string_t* t : {&s.standard_font_family, &s.fixed_font_family, &s.serif_font_family,
                          &s.sans_serif_font_family, &s.cursive_font_family, &s.fantasy_font_family,
                          &s.default_encoding, &s.user_style_sheet_location}) {
    if (t->dtor) Exports().cef_string_utf16_clear(t);
  }
}

#undef WRAP_SETTINGS_VALUES
#undef WRAP_SETTINGS_TEXTS
#undef WRAP_BROWSER_SETTINGS_VALUES
#undef WRAP_BROWSER_SETTINGS_TEXTS
#undef WRAP_WINDOW_VALUES
#undef WRAP_COPY_VALUE
#undef WRAP_VALUE_TO_C
#undef WRAP_TEXT_TO_C
#undef WRAP_VALUE_FROM_C
#undef WRAP_TEXT_FROM_C

}  // namespace wrap
