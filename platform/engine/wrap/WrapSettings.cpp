// Settings, window and main-argument structures across the engine boundary.
#include "engine/wrap/WrapSettings.h"

#include <cstddef>

#include "engine/wrap/WrapConvert.h"

namespace wrap {
namespace {

cef_string_t View(const CefString& s) { return *s.GetStruct(); }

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

template <class S>
void ReadText(const S& s, const cef_string_t S::*m, CefString& out) {
  if (Has(s, m)) out = CefString(CefString::Borrow(&(s.*m)).view());
}

}  // namespace

cef_settings_t ToCSettings(const CefSettings& s) {
  cef_settings_t c{};
  c.size = sizeof(c);
  c.single_process = s.single_process != 0;
  c.browser_subprocess_path = View(s.browser_subprocess_path);
  c.multi_threaded_message_loop = s.multi_threaded_message_loop != 0;
  c.command_line_args_disabled = s.command_line_args_disabled != 0;
  c.cache_path = View(s.cache_path);
  c.persist_session_cookies = s.persist_session_cookies != 0;
  c.user_agent = View(s.user_agent);
  c.product_version = View(s.product_version);
  c.locale = View(s.locale);
  c.log_file = View(s.log_file);
  c.log_severity = static_cast<cef_log_severity_t>(s.log_severity);
  c.release_dcheck_enabled = s.release_dcheck_enabled != 0;
  c.javascript_flags = View(s.javascript_flags);
  c.resources_dir_path = View(s.resources_dir_path);
  c.locales_dir_path = View(s.locales_dir_path);
  c.pack_loading_disabled = s.pack_loading_disabled != 0;
  c.remote_debugging_port = s.remote_debugging_port;
  c.uncaught_exception_stack_size = s.uncaught_exception_stack_size;
  c.context_safety_implementation = s.context_safety_implementation;
  c.ignore_certificate_errors = s.ignore_certificate_errors != 0;
  c.background_color = s.background_color;
  return c;
}

CefSettings FromCSettings(const cef_settings_t& c) {
  CefSettings s;
  using C = cef_settings_t;
  ReadIf(c, &C::single_process, s.single_process);
  ReadText(c, &C::browser_subprocess_path, s.browser_subprocess_path);
  ReadIf(c, &C::multi_threaded_message_loop, s.multi_threaded_message_loop);
  ReadIf(c, &C::command_line_args_disabled, s.command_line_args_disabled);
  ReadText(c, &C::cache_path, s.cache_path);
  ReadIf(c, &C::persist_session_cookies, s.persist_session_cookies);
  ReadText(c, &C::user_agent, s.user_agent);
  ReadText(c, &C::product_version, s.product_version);
  ReadText(c, &C::locale, s.locale);
  ReadText(c, &C::log_file, s.log_file);
  ReadIf(c, &C::log_severity, s.log_severity);
  ReadIf(c, &C::release_dcheck_enabled, s.release_dcheck_enabled);
  ReadText(c, &C::javascript_flags, s.javascript_flags);
  ReadText(c, &C::resources_dir_path, s.resources_dir_path);
  ReadText(c, &C::locales_dir_path, s.locales_dir_path);
  ReadIf(c, &C::pack_loading_disabled, s.pack_loading_disabled);
  ReadIf(c, &C::remote_debugging_port, s.remote_debugging_port);
  ReadIf(c, &C::uncaught_exception_stack_size, s.uncaught_exception_stack_size);
  ReadIf(c, &C::context_safety_implementation, s.context_safety_implementation);
  ReadIf(c, &C::ignore_certificate_errors, s.ignore_certificate_errors);
  ReadIf(c, &C::background_color, s.background_color);
  return s;
}

cef_browser_settings_t ToCBrowserSettings(const CefBrowserSettings& s) {
  cef_browser_settings_t c{};
  c.size = sizeof(c);
  c.standard_font_family = View(s.standard_font_family);
  c.default_encoding = View(s.default_encoding);
  c.javascript = s.javascript;
  c.javascript_open_windows = s.javascript_open_windows;
  c.javascript_close_windows = s.javascript_close_windows;
  c.javascript_access_clipboard = s.javascript_access_clipboard;
  c.plugins = s.plugins;
  c.universal_access_from_file_urls = s.universal_access_from_file_urls;
  c.file_access_from_file_urls = s.file_access_from_file_urls;
  c.web_security = s.web_security;
  c.image_loading = s.image_loading;
  c.local_storage = s.local_storage;
  c.databases = s.databases;
  c.webgl = s.webgl;
  return c;
}

CefBrowserSettings FromCBrowserSettings(const cef_browser_settings_t& c) {
  CefBrowserSettings s;
  using C = cef_browser_settings_t;
  ReadText(c, &C::standard_font_family, s.standard_font_family);
  ReadText(c, &C::default_encoding, s.default_encoding);
  ReadIf(c, &C::javascript, s.javascript);
  ReadIf(c, &C::javascript_open_windows, s.javascript_open_windows);
  ReadIf(c, &C::javascript_close_windows, s.javascript_close_windows);
  ReadIf(c, &C::javascript_access_clipboard, s.javascript_access_clipboard);
  ReadIf(c, &C::plugins, s.plugins);
  ReadIf(c, &C::universal_access_from_file_urls, s.universal_access_from_file_urls);
  ReadIf(c, &C::file_access_from_file_urls, s.file_access_from_file_urls);
  ReadIf(c, &C::web_security, s.web_security);
  ReadIf(c, &C::image_loading, s.image_loading);
  ReadIf(c, &C::local_storage, s.local_storage);
  ReadIf(c, &C::databases, s.databases);
  ReadIf(c, &C::webgl, s.webgl);
  return s;
}

cef_window_info_t ToCWindowInfo(const CefWindowInfo& w) {
  cef_window_info_t c{};
  c.ex_style = w.ex_style;
  c.window_name = View(w.window_name);
  c.style = w.style;
  c.x = w.x;
  c.y = w.y;
  c.width = w.width;
  c.height = w.height;
  c.parent_window = w.parent_window;
  c.menu = w.menu;
  c.window = w.window;
  return c;
}

CefWindowInfo FromCWindowInfo(const cef_window_info_t& c) {
  CefWindowInfo w;
  w.ex_style = c.ex_style;
  w.window_name = CefString(CefString::Borrow(&c.window_name).view());
  w.style = c.style;
  w.x = c.x;
  w.y = c.y;
  w.width = c.width;
  w.height = c.height;
  w.parent_window = c.parent_window;
  w.menu = c.menu;
  w.window = c.window;
  return w;
}

cef_main_args_t ToCMainArgs(const CefMainArgs& a) { return {static_cast<HINSTANCE>(a.instance)}; }
CefMainArgs FromCMainArgs(const cef_main_args_t& a) {
  CefMainArgs out;
  out.instance = a.instance;
  return out;
}

void WriteBack(const CefWindowInfo& from, cef_window_info_t& to) {
  to.ex_style = from.ex_style;
  SetString(&to.window_name, from.window_name);
  to.style = from.style;
  to.x = from.x;
  to.y = from.y;
  to.width = from.width;
  to.height = from.height;
  to.parent_window = from.parent_window;
  to.menu = from.menu;
  to.window = from.window;
}

void WriteBack(const CefBrowserSettings& from, cef_browser_settings_t& to) {
  using C = cef_browser_settings_t;
  if (Has(to, &C::standard_font_family))
    SetString(&to.standard_font_family, from.standard_font_family);
  if (Has(to, &C::default_encoding)) SetString(&to.default_encoding, from.default_encoding);
  if (Has(to, &C::javascript)) to.javascript = from.javascript;
  if (Has(to, &C::javascript_open_windows))
    to.javascript_open_windows = from.javascript_open_windows;
  if (Has(to, &C::javascript_close_windows))
    to.javascript_close_windows = from.javascript_close_windows;
  if (Has(to, &C::javascript_access_clipboard))
    to.javascript_access_clipboard = from.javascript_access_clipboard;
  if (Has(to, &C::plugins)) to.plugins = from.plugins;
  if (Has(to, &C::universal_access_from_file_urls))
    to.universal_access_from_file_urls = from.universal_access_from_file_urls;
  if (Has(to, &C::file_access_from_file_urls))
    to.file_access_from_file_urls = from.file_access_from_file_urls;
  if (Has(to, &C::web_security)) to.web_security = from.web_security;
  if (Has(to, &C::image_loading)) to.image_loading = from.image_loading;
  if (Has(to, &C::local_storage)) to.local_storage = from.local_storage;
  if (Has(to, &C::databases)) to.databases = from.databases;
  if (Has(to, &C::webgl)) to.webgl = from.webgl;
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

}  // namespace wrap
