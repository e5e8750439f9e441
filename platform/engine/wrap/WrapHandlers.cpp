// The client and its per-browser handlers, with the objects and callbacks they receive, across
// the engine boundary.
#include "engine/wrap/WrapConvert.h"
#include "engine/wrap/WrapSettings.h"

namespace wrap {
namespace {

// Its methods reach a client of the other module through the function pointers of its structure.
// The CToCpp base matters beyond sharing code: ToC recognises it by dynamic_cast and hands the
// original structure back, whereas a class deriving from CefClient alone would be wrapped a second
// time on its way home. The object holds nothing but the structure pointer and its own count, so
// no handler a getter returns is remembered between calls.
class ClientCToCpp final : public CToCpp<cef_client_t> {
 public:
  using CToCpp::CToCpp;
  // WRAP_CALL is given the C++ result type, the name of the structure member and then the
  // arguments. A client without such a handler answers null, which crosses as null: ToC gives a
  // null structure for a null object and FromC gives a null object back.
  CefRefPtr<CefContextMenuHandler> GetContextMenuHandler() override {
    return WRAP_CALL(CefRefPtr<CefContextMenuHandler>, get_context_menu_handler);
  }
  CefRefPtr<CefDisplayHandler> GetDisplayHandler() override {
    return WRAP_CALL(CefRefPtr<CefDisplayHandler>, get_display_handler);
  }
  CefRefPtr<CefDownloadHandler> GetDownloadHandler() override {
    return WRAP_CALL(CefRefPtr<CefDownloadHandler>, get_download_handler);
  }
  CefRefPtr<CefJSDialogHandler> GetJSDialogHandler() override {
    return WRAP_CALL(CefRefPtr<CefJSDialogHandler>, get_jsdialog_handler);
  }
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override {
    return WRAP_CALL(CefRefPtr<CefLifeSpanHandler>, get_life_span_handler);
  }
  CefRefPtr<CefLoadHandler> GetLoadHandler() override {
    return WRAP_CALL(CefRefPtr<CefLoadHandler>, get_load_handler);
  }
  CefRefPtr<CefRequestHandler> GetRequestHandler() override {
    return WRAP_CALL(CefRefPtr<CefRequestHandler>, get_request_handler);
  }
  // The browser and the message cross as structures that carry a reference of their own for the
  // receiver, so the caller's CefRefPtrs stay valid whatever the receiver does with its copies.
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefProcessId source_process,
                                CefRefPtr<CefProcessMessage> message) override {
    return WRAP_CALL(bool, on_process_message_received, browser, source_process, message);
  }
};

// Browser and frame arguments go over as structures, const strings as input, and the tooltip text
// in both directions.
class DisplayHandlerCToCpp final : public CToCpp<cef_display_handler_t> {
 public:
  using CToCpp::CToCpp;
  void OnAddressChange(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                       const CefString& url) override {
    WRAP_CALL(void, on_address_change, browser, frame, url);
  }
  void OnTitleChange(CefRefPtr<CefBrowser> browser, const CefString& title) override {
    WRAP_CALL(void, on_title_change, browser, title);
  }
  bool OnTooltip(CefRefPtr<CefBrowser> browser, CefString& text) override {
    // The text is a non-const reference that the handler may change, so it goes through Out()
    // instead of being passed as plain input like the strings of the neighbouring methods.
    return WRAP_CALL(bool, on_tooltip, browser, Out(text));
  }
  void OnStatusMessage(CefRefPtr<CefBrowser> browser, const CefString& value) override {
    WRAP_CALL(void, on_status_message, browser, value);
  }
  bool OnConsoleMessage(CefRefPtr<CefBrowser> browser, const CefString& message,
                        const CefString& source, int line) override {
    return WRAP_CALL(bool, on_console_message, browser, message, source, line);
  }
};

// Most of these events are plain forwards; OnBeforePopup is written out by hand because its window
// information, client, settings and script flag must come back to the caller after the call.
// LifeSpanBeforePopup is its counterpart on the receiving side, and a change to the argument
// handling of one usually needs the same change in the other.
class LifeSpanHandlerCToCpp final : public CToCpp<cef_life_span_handler_t> {
 public:
  using CToCpp::CToCpp;
  bool OnBeforePopup(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                     const CefString& target_url, const CefString& target_frame_name,
                     const CefPopupFeatures& popupFeatures, CefWindowInfo& windowInfo,
                     CefRefPtr<CefClient>& client, CefBrowserSettings& settings,
                     bool* no_javascript_access) override {
    // The member is looked up by hand because the call below does not go through WRAP_CALL. Member
    // answers null, after logging the name once, when the pointer lies beyond the declared size of
    // the structure or is unset.
    const auto fn = Member<&cef_life_span_handler_t::on_before_popup>(Raw(), "on_before_popup");
    // Without the member the pop-up is not cancelled, and windowInfo, client, settings and the
    // script flag keep the values the caller gave them. Leaving here also avoids making structures
    // and text that nobody would release.
    if (!fn) return false;
    // Value initialisation zeroes the whole structure, so a member that is not assigned below
    // reaches the handler as zero and not as stack garbage.
    cef_popup_features_t features{};
    features.x = popupFeatures.x;
    // The flags are brought to 0 or 1 on the way, while the coordinates and sizes are copied as
    // they are. A position counts together with its flag: x = 0 with xSet = 1 differs from x = 0
    // with xSet = 0.
    features.xSet = popupFeatures.xSet != 0;
    features.y = popupFeatures.y;
    features.ySet = popupFeatures.ySet != 0;
    features.width = popupFeatures.width;
    features.widthSet = popupFeatures.widthSet != 0;
    features.height = popupFeatures.height;
    features.heightSet = popupFeatures.heightSet != 0;
    features.menuBarVisible = popupFeatures.menuBarVisible != 0;
    features.statusBarVisible = popupFeatures.statusBarVisible != 0;
    features.toolBarVisible = popupFeatures.toolBarVisible != 0;
    features.locationBarVisible = popupFeatures.locationBarVisible != 0;
    features.scrollbarsVisible = popupFeatures.scrollbarsVisible != 0;
    features.resizable = popupFeatures.resizable != 0;
    features.fullscreen = popupFeatures.fullscreen != 0;
    features.dialog = popupFeatures.dialog != 0;
    // The handler works on C copies of the window information and the settings. Both may own text,
    // which is why they are released by ReleaseText further down.
    cef_window_info_t window = ToCWindowInfo(windowInfo);
    cef_browser_settings_t browserSettings = ToCBrowserSettings(settings);
    // The C side uses an int where the face uses a bool. The pointer may be null: the handler then
    // sees 0 and still gets a valid address to write to, and its answer is dropped after the call.
    int noScript = no_javascript_access && *no_javascript_access ? 1 : 0;
    bool cancel = false;
    {
      // The inner block ends the life of clientSlot straight after the call, so the slot is
      // finished with before the other results are read back and their text is released.
      RefOut<CefClient> clientSlot(client);
      // Raw() is passed without a new reference, since the structure is kept alive by this object.
      // Browser and frame are different: ToC makes one reference for each, and the receiver takes
      // it over. The two strings are lent for the length of the call, and any non-zero answer
      // means cancel.
      cancel =
          fn(Raw(), ToC(browser), ToC(frame), target_url.GetStruct(), target_frame_name.GetStruct(),
             &features, &window, clientSlot, &browserSettings, &noScript) != 0;
    }
    // Both structures are read back before their text is released; in the opposite order the
    // conversion would read freed strings. This happens for a cancelled pop-up too, so the caller
    // sees the handler's changes either way.
    windowInfo = FromCWindowInfo(window);
    settings = FromCBrowserSettings(browserSettings);
    ReleaseText(window);
    ReleaseText(browserSettings);
    if (no_javascript_access) *no_javascript_access = noScript != 0;
    return cancel;
  }
  void OnAfterCreated(CefRefPtr<CefBrowser> browser) override {
    WRAP_CALL(void, on_after_created, browser);
  }
  bool RunModal(CefRefPtr<CefBrowser> browser) override {
    return WRAP_CALL(bool, run_modal, browser);
  }
  bool DoClose(CefRefPtr<CefBrowser> browser) override {
    return WRAP_CALL(bool, do_close, browser);
  }
  void OnBeforeClose(CefRefPtr<CefBrowser> browser) override {
    WRAP_CALL(void, on_before_close, browser);
  }
};

// Load events for a handler on the other side. A frame argument is a separate structure with its
// own reference, independent of the browser passed with it.
class LoadHandlerCToCpp final : public CToCpp<cef_load_handler_t> {
 public:
  using CToCpp::CToCpp;
  void OnLoadingStateChange(CefRefPtr<CefBrowser> browser, bool isLoading, bool canGoBack,
                            bool canGoForward) override {
    WRAP_CALL(void, on_loading_state_change, browser, isLoading, canGoBack, canGoForward);
  }
  void OnLoadStart(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame) override {
    WRAP_CALL(void, on_load_start, browser, frame);
  }
  void OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                 int httpStatusCode) override {
    WRAP_CALL(void, on_load_end, browser, frame, httpStatusCode);
  }
  void OnLoadError(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                   cef_errorcode_t errorCode, const CefString& errorText,
                   const CefString& failedUrl) override {
    WRAP_CALL(void, on_load_error, browser, frame, errorCode, errorText, failedUrl);
  }
};

// Besides plain answers, some of these methods report through a reference argument, and
// GetResourceHandler returns an object whose structure brings along the reference that the result
// takes over.
class RequestHandlerCToCpp final : public CToCpp<cef_request_handler_t> {
 public:
  using CToCpp::CToCpp;
  bool OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                      CefRefPtr<CefRequest> request, bool is_redirect) override {
    return WRAP_CALL(bool, on_before_browse, browser, frame, request, is_redirect);
  }
  bool OnBeforeResourceLoad(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                            CefRefPtr<CefRequest> request) override {
    return WRAP_CALL(bool, on_before_resource_load, browser, frame, request);
  }
  CefRefPtr<CefResourceHandler> GetResourceHandler(CefRefPtr<CefBrowser> browser,
                                                   CefRefPtr<CefFrame> frame,
                                                   CefRefPtr<CefRequest> request) override {
    return WRAP_CALL(CefRefPtr<CefResourceHandler>, get_resource_handler, browser, frame, request);
  }
  void OnResourceRedirect(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                          const CefString& old_url, CefString& new_url) override {
    // old_url is input, while new_url may be replaced by the handler and therefore goes through
    // Out().
    WRAP_CALL(void, on_resource_redirect, browser, frame, old_url, Out(new_url));
  }
  void OnProtocolExecution(CefRefPtr<CefBrowser> browser, const CefString& url,
                           bool& allow_os_execution) override {
    // The face has a bool& here, and Out() carries the handler's decision back into it. Passing
    // the flag by value would compile into a decision that is lost.
    WRAP_CALL(void, on_protocol_execution, browser, url, Out(allow_os_execution));
  }
  void OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser,
                                 cef_termination_status_t status) override {
    WRAP_CALL(void, on_render_process_terminated, browser, status);
  }
};

// Holds its own reference to the callback structure, so the receiver of OnJSDialog can keep this
// object after that method has returned and continue the dialog later. Dropping the last CefRefPtr
// releases the structure.
class JSDialogCallbackCToCpp final : public CToCpp<cef_jsdialog_callback_t> {
 public:
  using CToCpp::CToCpp;
  void Continue(bool success, const CefString& user_input) override {
    // The structure member is called cont because continue is a keyword in C.
    WRAP_CALL(void, cont, success, user_input);
  }
};

// Dialog requests for a handler on the other side. The callback argument goes over with a
// reference of its own, so it can outlive the call that delivered it.
class JSDialogHandlerCToCpp final : public CToCpp<cef_jsdialog_handler_t> {
 public:
  using CToCpp::CToCpp;
  bool OnJSDialog(CefRefPtr<CefBrowser> browser, const CefString& origin_url,
                  const CefString& accept_lang, cef_jsdialog_type_t dialog_type,
                  const CefString& message_text, const CefString& default_prompt_text,
                  CefRefPtr<CefJSDialogCallback> callback, bool& suppress_message) override {
    // The bool result and suppress_message are two separate answers of the handler, and both have
    // to come back: the first as the return value, the second through Out().
    return WRAP_CALL(bool, on_jsdialog, browser, origin_url, accept_lang, dialog_type, message_text,
                     default_prompt_text, callback, Out(suppress_message));
  }
  bool OnBeforeUnloadDialog(CefRefPtr<CefBrowser> browser, const CefString& message_text,
                            bool is_reload, CefRefPtr<CefJSDialogCallback> callback) override {
    return WRAP_CALL(bool, on_before_unload_dialog, browser, message_text, is_reload, callback);
  }
  void OnResetDialogState(CefRefPtr<CefBrowser> browser) override {
    WRAP_CALL(void, on_reset_dialog_state, browser);
  }
};

// A live view of a download: nothing is cached, so each getter asks the structure again. Two
// readings, such as received and total bytes, come from two calls and need not belong to the same
// moment.
class DownloadItemCToCpp final : public CToCpp<cef_download_item_t> {
 public:
  using CToCpp::CToCpp;
  bool IsValid() override { return WRAP_CALL(bool, is_valid); }
  bool IsInProgress() override { return WRAP_CALL(bool, is_in_progress); }
  bool IsComplete() override { return WRAP_CALL(bool, is_complete); }
  bool IsCanceled() override { return WRAP_CALL(bool, is_canceled); }
  int64 GetCurrentSpeed() override { return WRAP_CALL(int64, get_current_speed); }
  int GetPercentComplete() override { return WRAP_CALL(int, get_percent_complete); }
  int64 GetTotalBytes() override { return WRAP_CALL(int64, get_total_bytes); }
  int64 GetReceivedBytes() override { return WRAP_CALL(int64, get_received_bytes); }
  CefString GetFullPath() override { return WRAP_CALL(CefString, get_full_path); }
  uint32 GetId() override { return WRAP_CALL(uint32, get_id); }
  CefString GetURL() override { return WRAP_CALL(CefString, get_url); }
  CefString GetSuggestedFileName() override {
    return WRAP_CALL(CefString, get_suggested_file_name);
  }
  CefString GetContentDisposition() override {
    return WRAP_CALL(CefString, get_content_disposition);
  }
  CefString GetMimeType() override { return WRAP_CALL(CefString, get_mime_type); }
};

// The answer to OnBeforeDownload, given through an object that keeps its structure alive until the
// receiver lets go of it.
class BeforeDownloadCallbackCToCpp final : public CToCpp<cef_before_download_callback_t> {
 public:
  using CToCpp::CToCpp;
  void Continue(const CefString& download_path, bool show_dialog) override {
    WRAP_CALL(void, cont, download_path, show_dialog);
  }
};

class DownloadItemCallbackCToCpp final : public CToCpp<cef_download_item_callback_t> {
 public:
  using CToCpp::CToCpp;
  void Cancel() override { WRAP_CALL(void, cancel); }
};

// Hands download events over. The item and the callback are independent structures with separate
// references, so keeping the callback does not keep the item's wrapper.
class DownloadHandlerCToCpp final : public CToCpp<cef_download_handler_t> {
 public:
  using CToCpp::CToCpp;
  void OnBeforeDownload(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> download_item,
                        const CefString& suggested_name,
                        CefRefPtr<CefBeforeDownloadCallback> callback) override {
    WRAP_CALL(void, on_before_download, browser, download_item, suggested_name, callback);
  }
  void OnDownloadUpdated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> download_item,
                         CefRefPtr<CefDownloadItemCallback> callback) override {
    WRAP_CALL(void, on_download_updated, browser, download_item, callback);
  }
};

// Changes made here act on the model behind the structure and not on a copy, so what a handler
// adds or removes needs no writing back. Items are read by index but removed by command id; mixing
// the two up compiles, because both are int.
class MenuModelCToCpp final : public CToCpp<cef_menu_model_t> {
 public:
  using CToCpp::CToCpp;
  bool Clear() override { return WRAP_CALL(bool, clear); }
  int GetCount() override { return WRAP_CALL(int, get_count); }
  bool AddSeparator() override { return WRAP_CALL(bool, add_separator); }
  bool AddItem(int command_id, const CefString& label) override {
    return WRAP_CALL(bool, add_item, command_id, label);
  }
  int GetCommandIdAt(int index) override { return WRAP_CALL(int, get_command_id_at, index); }
  CefString GetLabelAt(int index) override { return WRAP_CALL(CefString, get_label_at, index); }
  bool Remove(int command_id) override { return WRAP_CALL(bool, remove, command_id); }
};

class ContextMenuParamsCToCpp final : public CToCpp<cef_context_menu_params_t> {
 public:
  using CToCpp::CToCpp;
  int GetXCoord() override { return WRAP_CALL(int, get_xcoord); }
  int GetYCoord() override { return WRAP_CALL(int, get_ycoord); }
  CefString GetLinkUrl() override { return WRAP_CALL(CefString, get_link_url); }
  CefString GetSourceUrl() override { return WRAP_CALL(CefString, get_source_url); }
  CefString GetPageUrl() override { return WRAP_CALL(CefString, get_page_url); }
  CefString GetFrameUrl() override { return WRAP_CALL(CefString, get_frame_url); }
  CefString GetSelectionText() override { return WRAP_CALL(CefString, get_selection_text); }
  bool IsEditable() override { return WRAP_CALL(bool, is_editable); }
};

// Menu events for a handler on the other side, with the parameters and the model passed as
// structures that the receiver wraps or unwraps again.
class ContextMenuHandlerCToCpp final : public CToCpp<cef_context_menu_handler_t> {
 public:
  using CToCpp::CToCpp;
  void OnBeforeContextMenu(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                           CefRefPtr<CefContextMenuParams> params,
                           CefRefPtr<CefMenuModel> model) override {
    WRAP_CALL(void, on_before_context_menu, browser, frame, params, model);
  }
  bool OnContextMenuCommand(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                            CefRefPtr<CefContextMenuParams> params, int command_id,
                            int event_flags) override {
    // The face declares the flags as int and the structure member takes the enumeration. C++ does
    // not convert an int to an enumeration by itself, hence the cast; the bits stay as they are.
    return WRAP_CALL(bool, on_context_menu_command, browser, frame, params, command_id,
                     static_cast<cef_event_flags_t>(event_flags));
  }
  void OnContextMenuDismissed(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame) override {
    WRAP_CALL(void, on_context_menu_dismissed, browser, frame);
  }
};

// The pop-up's window, client and settings are the engine's: the face changes copies of them,
// written back when it returns.
int CEF_CALLBACK LifeSpanBeforePopup(cef_life_span_handler_t* self, cef_browser_t* browser,
                                     cef_frame_t* frame, const cef_string_t* target_url,
                                     const cef_string_t* target_frame_name,
                                     const cef_popup_features_t* popupFeatures,
                                     cef_window_info_t* windowInfo, cef_client_t** client,
                                     cef_browser_settings_t* settings, int* no_javascript_access) {
  // The body runs inside the guard because a C++ exception must not unwind into the C caller. The
  // 0 given to it matches the answer of the null check below: the pop-up is not cancelled.
  return win::Guarded("on_before_popup", 0, [&] {
    // Browser and frame are adopted before anything is checked. Each arrives with a reference that
    // is now ours, and the early return below would leak both if they were taken over after it.
    CefRefPtr<CefBrowser> b = FromC(browser);
    CefRefPtr<CefFrame> f = FromC(frame);
    // These four are dereferenced further down. On this path the engine's window, settings, client
    // slot and script flag are left untouched.
    if (!self || !windowInfo || !settings || !popupFeatures) return 0;
    CefWindowInfo window = FromCWindowInfo(*windowInfo);
    CefBrowserSettings browserSettings = FromCBrowserSettings(*settings);
    // A null pointer counts as false here. The face is given the address of the local below, so it
    // has a valid place to write in either case.
    bool noScript = no_javascript_access && *no_javascript_access != 0;
    bool cancel = false;
    {
      // clientSlot lets the face read and replace the engine's client pointer as a CefRefPtr. Its
      // block closes before the write-backs, so the slot is settled by then.
      RefInOut<CefClient> clientSlot(client);
      // self stands for an object of this module, which ObjectOf finds because the structure is
      // the first member of CppToC. It is borrowed: unlike browser and frame, it brings no
      // reference to release. The strings are borrowed as well, so a face that wants to keep a URL
      // needs its own copy.
      cancel = CppToC<cef_life_span_handler_t>::ObjectOf(self)->OnBeforePopup(
          b, f, CefString::Borrow(target_url), CefString::Borrow(target_frame_name),
          FromCPopupFeatures(*popupFeatures), window, clientSlot, browserSettings, &noScript);
    }
    // The copies go back whether or not the pop-up is cancelled. For the script flag, an incoming
    // 1 becomes true, and a face that sets it to false makes the engine read 0.
    WriteBack(window, *windowInfo);
    WriteBack(browserSettings, *settings);
    if (no_javascript_access) *no_javascript_access = noScript ? 1 : 0;
    return cancel ? 1 : 0;
  });
}

}  // namespace

// FromC comes here for structures this module did not make. The constructor adds no reference to
// the structure but adopts the one it carries, and the destructor releases it. The object's own
// count starts at 0 and the returned CefRefPtr raises it to 1. A structure that crosses twice gets
// two objects with separate counts, so comparing their pointers does not tell whether they mean
// the same client.
CefRefPtr<CefClient> NewCToCpp(cef_client_t* s) { return new ClientCToCpp(s); }
CefRefPtr<CefDisplayHandler> NewCToCpp(cef_display_handler_t* s) {
  return new DisplayHandlerCToCpp(s);
}
CefRefPtr<CefLifeSpanHandler> NewCToCpp(cef_life_span_handler_t* s) {
  return new LifeSpanHandlerCToCpp(s);
}
CefRefPtr<CefLoadHandler> NewCToCpp(cef_load_handler_t* s) { return new LoadHandlerCToCpp(s); }
CefRefPtr<CefRequestHandler> NewCToCpp(cef_request_handler_t* s) {
  return new RequestHandlerCToCpp(s);
}
CefRefPtr<CefJSDialogCallback> NewCToCpp(cef_jsdialog_callback_t* s) {
  return new JSDialogCallbackCToCpp(s);
}
CefRefPtr<CefJSDialogHandler> NewCToCpp(cef_jsdialog_handler_t* s) {
  return new JSDialogHandlerCToCpp(s);
}
// The overloads differ in their parameter type alone, and FromC picks one by the structure it
// holds. WRAP_PAIRS declares one for each pair, so a pair that is used without its definition
// fails at link time.
CefRefPtr<CefDownloadItem> NewCToCpp(cef_download_item_t* s) { return new DownloadItemCToCpp(s); }
CefRefPtr<CefBeforeDownloadCallback> NewCToCpp(cef_before_download_callback_t* s) {
  return new BeforeDownloadCallbackCToCpp(s);
}
CefRefPtr<CefDownloadItemCallback> NewCToCpp(cef_download_item_callback_t* s) {
  return new DownloadItemCallbackCToCpp(s);
}
CefRefPtr<CefDownloadHandler> NewCToCpp(cef_download_handler_t* s) {
  return new DownloadHandlerCToCpp(s);
}
CefRefPtr<CefMenuModel> NewCToCpp(cef_menu_model_t* s) { return new MenuModelCToCpp(s); }
CefRefPtr<CefContextMenuParams> NewCToCpp(cef_context_menu_params_t* s) {
  return new ContextMenuParamsCToCpp(s);
}
CefRefPtr<CefContextMenuHandler> NewCToCpp(cef_context_menu_handler_t* s) {
  return new ContextMenuHandlerCToCpp(s);
}

// ToC calls this after it has set base and the object, so base must be left alone here. The rest
// of the structure starts out zeroed: a member without a line here stays null, and a caller that
// checks with Member logs it and takes its failure value. A new face method therefore needs both a
// forward in the CToCpp class and a line here.
void FillCppToC(cef_client_t& s) {
  using F = CefClient;
  WRAP_THUNK(s, get_context_menu_handler, F, GetContextMenuHandler);
  WRAP_THUNK(s, get_display_handler, F, GetDisplayHandler);
  WRAP_THUNK(s, get_download_handler, F, GetDownloadHandler);
  WRAP_THUNK(s, get_jsdialog_handler, F, GetJSDialogHandler);
  WRAP_THUNK(s, get_life_span_handler, F, GetLifeSpanHandler);
  WRAP_THUNK(s, get_load_handler, F, GetLoadHandler);
  WRAP_THUNK(s, get_request_handler, F, GetRequestHandler);
  WRAP_THUNK(s, on_process_message_received, F, OnProcessMessageReceived);
}

void FillCppToC(cef_display_handler_t& s) {
  using F = CefDisplayHandler;
  WRAP_THUNK(s, on_address_change, F, OnAddressChange);
  WRAP_THUNK(s, on_title_change, F, OnTitleChange);
  WRAP_THUNK(s, on_tooltip, F, OnTooltip);
  WRAP_THUNK(s, on_status_message, F, OnStatusMessage);
  WRAP_THUNK(s, on_console_message, F, OnConsoleMessage);
}

void FillCppToC(cef_life_span_handler_t& s) {
  using F = CefLifeSpanHandler;
  // Assigned directly, since the copies and write-backs of this call are done by hand in
  // LifeSpanBeforePopup.
  s.on_before_popup = &LifeSpanBeforePopup;
  WRAP_THUNK(s, on_after_created, F, OnAfterCreated);
  WRAP_THUNK(s, run_modal, F, RunModal);
  WRAP_THUNK(s, do_close, F, DoClose);
  WRAP_THUNK(s, on_before_close, F, OnBeforeClose);
}

void FillCppToC(cef_load_handler_t& s) {
  using F = CefLoadHandler;
  WRAP_THUNK(s, on_loading_state_change, F, OnLoadingStateChange);
  WRAP_THUNK(s, on_load_start, F, OnLoadStart);
  WRAP_THUNK(s, on_load_end, F, OnLoadEnd);
  WRAP_THUNK(s, on_load_error, F, OnLoadError);
}

void FillCppToC(cef_request_handler_t& s) {
  using F = CefRequestHandler;
  WRAP_THUNK(s, on_before_browse, F, OnBeforeBrowse);
  WRAP_THUNK(s, on_before_resource_load, F, OnBeforeResourceLoad);
  WRAP_THUNK(s, get_resource_handler, F, GetResourceHandler);
  WRAP_THUNK(s, on_resource_redirect, F, OnResourceRedirect);
  WRAP_THUNK(s, on_protocol_execution, F, OnProtocolExecution);
  WRAP_THUNK(s, on_render_process_terminated, F, OnRenderProcessTerminated);
}

// Filled when the callback object belongs to this module; on the other side,
// JSDialogCallbackCToCpp calls through this pointer.
void FillCppToC(cef_jsdialog_callback_t& s) { WRAP_THUNK(s, cont, CefJSDialogCallback, Continue); }

void FillCppToC(cef_jsdialog_handler_t& s) {
  using F = CefJSDialogHandler;
  WRAP_THUNK(s, on_jsdialog, F, OnJSDialog);
  WRAP_THUNK(s, on_before_unload_dialog, F, OnBeforeUnloadDialog);
  WRAP_THUNK(s, on_reset_dialog_state, F, OnResetDialogState);
}

// The getters mirror DownloadItemCToCpp one to one. Member and method are paired by name alone, so
// two getters of the same type that were swapped here would compile and report each other's value.
void FillCppToC(cef_download_item_t& s) {
  using F = CefDownloadItem;
  WRAP_THUNK(s, is_valid, F, IsValid);
  WRAP_THUNK(s, is_in_progress, F, IsInProgress);
  WRAP_THUNK(s, is_complete, F, IsComplete);
  WRAP_THUNK(s, is_canceled, F, IsCanceled);
  WRAP_THUNK(s, get_current_speed, F, GetCurrentSpeed);
  WRAP_THUNK(s, get_percent_complete, F, GetPercentComplete);
  WRAP_THUNK(s, get_total_bytes, F, GetTotalBytes);
  WRAP_THUNK(s, get_received_bytes, F, GetReceivedBytes);
  WRAP_THUNK(s, get_full_path, F, GetFullPath);
  WRAP_THUNK(s, get_id, F, GetId);
  WRAP_THUNK(s, get_url, F, GetURL);
  WRAP_THUNK(s, get_suggested_file_name, F, GetSuggestedFileName);
  WRAP_THUNK(s, get_content_disposition, F, GetContentDisposition);
  WRAP_THUNK(s, get_mime_type, F, GetMimeType);
}

void FillCppToC(cef_before_download_callback_t& s) {
  WRAP_THUNK(s, cont, CefBeforeDownloadCallback, Continue);
}

void FillCppToC(cef_download_item_callback_t& s) {
  WRAP_THUNK(s, cancel, CefDownloadItemCallback, Cancel);
}

void FillCppToC(cef_download_handler_t& s) {
  WRAP_THUNK(s, on_before_download, CefDownloadHandler, OnBeforeDownload);
  WRAP_THUNK(s, on_download_updated, CefDownloadHandler, OnDownloadUpdated);
}

// The thunks call the model object itself, so an item that the other side adds is there for the
// next get_count.
void FillCppToC(cef_menu_model_t& s) {
  using F = CefMenuModel;
  WRAP_THUNK(s, clear, F, Clear);
  WRAP_THUNK(s, get_count, F, GetCount);
  WRAP_THUNK(s, add_separator, F, AddSeparator);
  WRAP_THUNK(s, add_item, F, AddItem);
  WRAP_THUNK(s, get_command_id_at, F, GetCommandIdAt);
  WRAP_THUNK(s, get_label_at, F, GetLabelAt);
  WRAP_THUNK(s, remove, F, Remove);
}

void FillCppToC(cef_context_menu_params_t& s) {
  using F = CefContextMenuParams;
  WRAP_THUNK(s, get_xcoord, F, GetXCoord);
  WRAP_THUNK(s, get_ycoord, F, GetYCoord);
  WRAP_THUNK(s, get_link_url, F, GetLinkUrl);
  WRAP_THUNK(s, get_source_url, F, GetSourceUrl);
  WRAP_THUNK(s, get_page_url, F, GetPageUrl);
  WRAP_THUNK(s, get_frame_url, F, GetFrameUrl);
  WRAP_THUNK(s, get_selection_text, F, GetSelectionText);
  WRAP_THUNK(s, is_editable, F, IsEditable);
}

void FillCppToC(cef_context_menu_handler_t& s) {
  using F = CefContextMenuHandler;
  WRAP_THUNK(s, on_before_context_menu, F, OnBeforeContextMenu);
  // The flags arrive as the enumeration and the face takes an int. This direction converts
  // implicitly, so no cast like the one in ContextMenuHandlerCToCpp is needed.
  WRAP_THUNK(s, on_context_menu_command, F, OnContextMenuCommand);
  WRAP_THUNK(s, on_context_menu_dismissed, F, OnContextMenuDismissed);
}

}  // namespace wrap
