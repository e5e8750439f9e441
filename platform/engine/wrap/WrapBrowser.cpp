// Browsers, their hosts and frames across the engine boundary.
#include <vector>

#include "engine/wrap/WrapConvert.h"

namespace wrap {
namespace {

// Carries calls on browsers, their hosts, frames, string visitors and file dialog callbacks across
// the engine's C boundary in both directions. The CToCpp classes turn face calls into calls of C
// structure members, and the FillCppToC overloads point C members at thunks that call face
// objects. Most members use the generic macros; frame identifiers travel as a count and an array,
// so both directions of that call are written by hand. Results such as a host, a frame or a
// browser are wrapped in turn, which lets a caller walk from one object to the next without seeing
// a C structure.
class BrowserCToCpp final : public CToCpp<cef_browser_t> {
 public:
  using CToCpp::CToCpp;
  CefRefPtr<CefBrowserHost> GetHost() override {
    return WRAP_CALL(CefRefPtr<CefBrowserHost>, get_host);
  }
  bool CanGoBack() override { return WRAP_CALL(bool, can_go_back); }
  void GoBack() override { WRAP_CALL(void, go_back); }
  bool CanGoForward() override { return WRAP_CALL(bool, can_go_forward); }
  void GoForward() override { WRAP_CALL(void, go_forward); }
  bool IsLoading() override { return WRAP_CALL(bool, is_loading); }
  void Reload() override { WRAP_CALL(void, reload); }
  void ReloadIgnoreCache() override { WRAP_CALL(void, reload_ignore_cache); }
  void StopLoad() override { WRAP_CALL(void, stop_load); }
  int GetIdentifier() override { return WRAP_CALL(int, get_identifier); }
  // The other browser crosses as a structure pointer, and the callee takes over the reference made
  // for it.
  bool IsSame(CefRefPtr<CefBrowser> that) override { return WRAP_CALL(bool, is_same, that); }
  bool IsPopup() override { return WRAP_CALL(bool, is_popup); }
  bool HasDocument() override { return WRAP_CALL(bool, has_document); }
  CefRefPtr<CefFrame> GetMainFrame() override {
    return WRAP_CALL(CefRefPtr<CefFrame>, get_main_frame);
  }
  CefRefPtr<CefFrame> GetFocusedFrame() override {
    return WRAP_CALL(CefRefPtr<CefFrame>, get_focused_frame);
  }
  // The two face overloads go to two differently named C members, get_frame_byident for a number
  // and get_frame for a name.
  CefRefPtr<CefFrame> GetFrame(int64 identifier) override {
    return WRAP_CALL(CefRefPtr<CefFrame>, get_frame_byident, identifier);
  }
  CefRefPtr<CefFrame> GetFrame(const CefString& name) override {
    return WRAP_CALL(CefRefPtr<CefFrame>, get_frame, name);
  }
  size_t GetFrameCount() override { return WRAP_CALL(size_t, get_frame_count); }
  void GetFrameIdentifiers(std::vector<int64>& identifiers) override {
    // Cleared first so that an absent member or a browser without frames leaves an empty list, not
    // the caller's old entries.
    identifiers.clear();
    // The member is fetched by hand because WRAP_CALL has no conversion for a vector of int64.
    const auto fn = Member<&cef_browser_t::get_frame_identifiers>(Raw(), "get_frame_identifiers");
    // A separate call into the engine, made to size the array before the identifiers are asked
    // for.
    const size_t count = GetFrameCount();
    if (!fn || count == 0) return;
    // The number of frames may differ between the two calls. ReadArray passes the array's size in
    // and trims to the count that comes back: with room for 5, a returned 3 leaves 3 identifiers,
    // and a returned 7 is held to 5.
    identifiers = ReadArray<int64>(count, [&](size_t* n, int64* ids) { fn(Raw(), n, ids); });
  }
  void GetFrameNames(std::vector<CefString>& names) override {
    // The names are read back from a temporary engine list when this statement ends, so they are
    // in place before the method returns.
    WRAP_CALL(void, get_frame_names, Out(names));
  }
  bool SendProcessMessage(CefProcessId target_process,
                          CefRefPtr<CefProcessMessage> message) override {
    return WRAP_CALL(bool, send_process_message, target_process, message);
  }
};

// The C member behind OnFileDialogDismissed is named cont, so the two names have to be matched by
// hand here and in FillCppToC.
class RunFileDialogCallbackCToCpp final : public CToCpp<cef_run_file_dialog_callback_t> {
 public:
  using CToCpp::CToCpp;
  void OnFileDialogDismissed(CefRefPtr<CefBrowserHost> browser_host,
                             const std::vector<CefString>& file_paths) override {
    // The paths are copied into an engine list that lives only for this call. An empty vector
    // still gets a list of its own, so the callee sees an empty list, not a null one, unless the
    // allocation fails.
    WRAP_CALL(void, cont, browser_host, file_paths);
  }
};

class BrowserHostCToCpp final : public CToCpp<cef_browser_host_t> {
 public:
  using CToCpp::CToCpp;
  CefRefPtr<CefBrowser> GetBrowser() override {
    return WRAP_CALL(CefRefPtr<CefBrowser>, get_browser);
  }
  void ParentWindowWillClose() override { WRAP_CALL(void, parent_window_will_close); }
  void CloseBrowser(bool force_close) override { WRAP_CALL(void, close_browser, force_close); }
  void SetFocus(bool enable) override { WRAP_CALL(void, set_focus, enable); }
  // An absent member gives a null handle, so the result needs a check before it is used as a
  // window.
  HWND GetWindowHandle() override { return WRAP_CALL(HWND, get_window_handle); }
  HWND GetOpenerWindowHandle() override { return WRAP_CALL(HWND, get_opener_window_handle); }
  CefRefPtr<CefClient> GetClient() override { return WRAP_CALL(CefRefPtr<CefClient>, get_client); }
  CefString GetDevToolsURL(bool http_scheme) override {
    return WRAP_CALL(CefString, get_dev_tools_url, http_scheme);
  }
  // An absent member gives 0.0, which cannot be told from a real zoom level of 0.0.
  double GetZoomLevel() override { return WRAP_CALL(double, get_zoom_level); }
  void SetZoomLevel(double zoomLevel) override { WRAP_CALL(void, set_zoom_level, zoomLevel); }
  void RunFileDialog(cef_file_dialog_mode_t mode, const CefString& title,
                     const CefString& default_file_name, const std::vector<CefString>& accept_types,
                     CefRefPtr<CefRunFileDialogCallback> callback) override {
    // The list made from accept_types is freed as soon as run_file_dialog returns, so the callee
    // has to read it during the call. The callback crosses with a reference of its own and can
    // outlive it.
    WRAP_CALL(void, run_file_dialog, mode, title, default_file_name, accept_types, callback);
  }
  void StartDownload(const CefString& url) override { WRAP_CALL(void, start_download, url); }
  void Print() override { WRAP_CALL(void, print); }
};

class FrameCToCpp final : public CToCpp<cef_frame_t> {
 public:
  using CToCpp::CToCpp;
  bool IsValid() override { return WRAP_CALL(bool, is_valid); }
  void ViewSource() override { WRAP_CALL(void, view_source); }
  // The text does not come back as a result. The visitor crosses as a C structure, and its visit
  // member leads back to the face visitor's Visit.
  void GetSource(CefRefPtr<CefStringVisitor> visitor) override {
    WRAP_CALL(void, get_source, visitor);
  }
  void GetText(CefRefPtr<CefStringVisitor> visitor) override { WRAP_CALL(void, get_text, visitor); }
  void LoadRequest(CefRefPtr<CefRequest> request) override {
    WRAP_CALL(void, load_request, request);
  }
  void LoadURL(const CefString& url) override { WRAP_CALL(void, load_url, url); }
  void LoadString(const CefString& string_val, const CefString& url) override {
    WRAP_CALL(void, load_string, string_val, url);
  }
  void ExecuteJavaScript(const CefString& code, const CefString& script_url,
                         int start_line) override {
    WRAP_CALL(void, execute_java_script, code, script_url, start_line);
  }
  bool IsMain() override { return WRAP_CALL(bool, is_main); }
  bool IsFocused() override { return WRAP_CALL(bool, is_focused); }
  CefString GetName() override { return WRAP_CALL(CefString, get_name); }
  int64 GetIdentifier() override { return WRAP_CALL(int64, get_identifier); }
  CefRefPtr<CefFrame> GetParent() override { return WRAP_CALL(CefRefPtr<CefFrame>, get_parent); }
  CefString GetURL() override { return WRAP_CALL(CefString, get_url); }
  CefRefPtr<CefBrowser> GetBrowser() override {
    return WRAP_CALL(CefRefPtr<CefBrowser>, get_browser);
  }
  CefRefPtr<CefV8Context> GetV8Context() override {
    return WRAP_CALL(CefRefPtr<CefV8Context>, get_v8context);
  }
};

class StringVisitorCToCpp final : public CToCpp<cef_string_visitor_t> {
 public:
  using CToCpp::CToCpp;
  // Lends the string's own cef_string_t without a copy, so the receiver can rely on the text only
  // until visit returns.
  void Visit(const CefString& string) override { WRAP_CALL(void, visit, string); }
};

// Hand-written because one face vector stands for two C parameters, a count and an array, and
// ThunkOf pairs them one to one.
void CEF_CALLBACK BrowserGetFrameIdentifiers(cef_browser_t* self, size_t* count, int64* ids) {
  win::GuardedVoid("get_frame_identifiers", [&] {
    // Without count there is neither a capacity to read nor a place for the result. With a null
    // self, count keeps its old value.
    if (!self || !count) return;
    std::vector<int64> list;
    CppToC<cef_browser_t>::ObjectOf(self)->GetFrameIdentifiers(list);
    // On entry *count is the room in ids, on return the number written. With 4 frames and room for
    // 3, the first 3 are stored and *count stays 3; with room for 10 it becomes 4. A null ids
    // stores nothing and sets *count to 0.
    FillArray(list, count, ids, [](int64 id) { return id; });
  });
}

}  // namespace

// Overload resolution on the structure pointer picks the wrapper, so each structure type needs
// exactly one overload.
CefRefPtr<CefBrowser> NewCToCpp(cef_browser_t* s) { return new BrowserCToCpp(s); }
CefRefPtr<CefRunFileDialogCallback> NewCToCpp(cef_run_file_dialog_callback_t* s) {
  return new RunFileDialogCallbackCToCpp(s);
}
CefRefPtr<CefBrowserHost> NewCToCpp(cef_browser_host_t* s) { return new BrowserHostCToCpp(s); }
CefRefPtr<CefFrame> NewCToCpp(cef_frame_t* s) { return new FrameCToCpp(s); }
CefRefPtr<CefStringVisitor> NewCToCpp(cef_string_visitor_t* s) {
  return new StringVisitorCToCpp(s);
}

void FillCppToC(cef_browser_t& s) {
  using F = CefBrowser;
  WRAP_THUNK(s, get_host, F, GetHost);
  WRAP_THUNK(s, can_go_back, F, CanGoBack);
  WRAP_THUNK(s, go_back, F, GoBack);
  WRAP_THUNK(s, can_go_forward, F, CanGoForward);
  WRAP_THUNK(s, go_forward, F, GoForward);
  WRAP_THUNK(s, is_loading, F, IsLoading);
  WRAP_THUNK(s, reload, F, Reload);
  WRAP_THUNK(s, reload_ignore_cache, F, ReloadIgnoreCache);
  WRAP_THUNK(s, stop_load, F, StopLoad);
  WRAP_THUNK(s, get_identifier, F, GetIdentifier);
  WRAP_THUNK(s, is_same, F, IsSame);
  WRAP_THUNK(s, is_popup, F, IsPopup);
  WRAP_THUNK(s, has_document, F, HasDocument);
  WRAP_THUNK(s, get_main_frame, F, GetMainFrame);
  WRAP_THUNK(s, get_focused_frame, F, GetFocusedFrame);
  // GetFrame is overloaded, so its address alone is ambiguous to WRAP_THUNK; the signature given
  // here and on the next line selects the int64 and the string version.
  WRAP_THUNK_AS(s, get_frame_byident, CefRefPtr<CefFrame>(F::*)(int64), &F::GetFrame);
  WRAP_THUNK_AS(s, get_frame, CefRefPtr<CefFrame>(F::*)(const CefString&), &F::GetFrame);
  WRAP_THUNK(s, get_frame_count, F, GetFrameCount);
  // The count and array pair needs the hand-written function above in place of a generated thunk.
  s.get_frame_identifiers = &BrowserGetFrameIdentifiers;
  WRAP_THUNK(s, get_frame_names, F, GetFrameNames);
  WRAP_THUNK(s, send_process_message, F, SendProcessMessage);
}

void FillCppToC(cef_run_file_dialog_callback_t& s) {
  // The caller's path list is read into a vector for the face call, so the method never touches
  // the engine's list itself.
  WRAP_THUNK(s, cont, CefRunFileDialogCallback, OnFileDialogDismissed);
}

void FillCppToC(cef_browser_host_t& s) {
  using F = CefBrowserHost;
  WRAP_THUNK(s, get_browser, F, GetBrowser);
  WRAP_THUNK(s, parent_window_will_close, F, ParentWindowWillClose);
  WRAP_THUNK(s, close_browser, F, CloseBrowser);
  WRAP_THUNK(s, set_focus, F, SetFocus);
  WRAP_THUNK(s, get_window_handle, F, GetWindowHandle);
  WRAP_THUNK(s, get_opener_window_handle, F, GetOpenerWindowHandle);
  WRAP_THUNK(s, get_client, F, GetClient);
  WRAP_THUNK(s, get_dev_tools_url, F, GetDevToolsURL);
  WRAP_THUNK(s, get_zoom_level, F, GetZoomLevel);
  WRAP_THUNK(s, set_zoom_level, F, SetZoomLevel);
  // The title and file name arrive as views of the caller's text, while the accept types are read
  // into a vector that lasts for the call.
  WRAP_THUNK(s, run_file_dialog, F, RunFileDialog);
  WRAP_THUNK(s, start_download, F, StartDownload);
  WRAP_THUNK(s, print, F, Print);
}

void FillCppToC(cef_frame_t& s) {
  using F = CefFrame;
  WRAP_THUNK(s, is_valid, F, IsValid);
  WRAP_THUNK(s, view_source, F, ViewSource);
  WRAP_THUNK(s, get_source, F, GetSource);
  WRAP_THUNK(s, get_text, F, GetText);
  WRAP_THUNK(s, load_request, F, LoadRequest);
  WRAP_THUNK(s, load_url, F, LoadURL);
  WRAP_THUNK(s, load_string, F, LoadString);
  WRAP_THUNK(s, execute_java_script, F, ExecuteJavaScript);
  WRAP_THUNK(s, is_main, F, IsMain);
  WRAP_THUNK(s, is_focused, F, IsFocused);
  WRAP_THUNK(s, get_name, F, GetName);
  // A frame's identifier is an int64, unlike the int of a browser, and it is the value
  // get_frame_byident takes.
  WRAP_THUNK(s, get_identifier, F, GetIdentifier);
  WRAP_THUNK(s, get_parent, F, GetParent);
  WRAP_THUNK(s, get_url, F, GetURL);
  WRAP_THUNK(s, get_browser, F, GetBrowser);
  WRAP_THUNK(s, get_v8context, F, GetV8Context);
}

// The face visitor receives a view of the caller's text, not a copy.
void FillCppToC(cef_string_visitor_t& s) { WRAP_THUNK(s, visit, CefStringVisitor, Visit); }

}  // namespace wrap
