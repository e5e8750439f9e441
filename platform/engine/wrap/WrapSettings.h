#pragma once
// The engine's settings and window structures and their face counterparts. Structures made for
// the engine hold views of the face's text (valid while the face structure lives); structures
// read from the engine are read only as far as their `size` says they reach.
#include "engine/capi/CefExportsCapi.h"
#include "engine/CefBrowser.h"

namespace wrap {

// For a call into the engine: views of `s`'s text, `size` set.
cef_settings_t ToCSettings(const CefSettings& s);
cef_browser_settings_t ToCBrowserSettings(const CefBrowserSettings& s);
cef_window_info_t ToCWindowInfo(const CefWindowInfo& from);
cef_main_args_t ToCMainArgs(const CefMainArgs& a);

// From a structure the engine or the application handed over: copies of its text.
CefSettings FromCSettings(const cef_settings_t& s);
CefBrowserSettings FromCBrowserSettings(const cef_browser_settings_t& s);
CefWindowInfo FromCWindowInfo(const cef_window_info_t& from);
CefMainArgs FromCMainArgs(const cef_main_args_t& a);

// Writes a face structure back into one the engine owns (its text replaced through the engine).
void WriteBack(const CefWindowInfo& from, cef_window_info_t& to);
void WriteBack(const CefBrowserSettings& from, cef_browser_settings_t& to);
// Releases the text the engine may have put into a structure this module made.
void ReleaseText(cef_window_info_t& w);
void ReleaseText(cef_browser_settings_t& s);

}  // namespace wrap
