/*
 * Shows the developer tools in a form that is hidden rather than freed when the user closes it.
 * The constructor makes the form only; the Chromium control comes with the first DebugBrowser
 * call, and ShowTools loads the URL into it before showing the form. The control reports to an
 * Events object that declines everything, and that object must stay alive until the control is
 * closed, which the destructor does first.
 */
#include "frame/DebugWindow.h"

#include "Win/Handle.h"
#include "forms/Application.h"
#include "engine/EngineObjects.h"

namespace frame {

class TfrmWEBDebug::Form final : public forms::TForm {
 public:
  Form() : TForm(L"TfrmWEBDebug", forms::Application().Handle()) {}

 protected:
  void CreateParams(forms::TCreateParams& params) override {
    TForm::CreateParams(params);
    // This is the wanted client area; the call below grows it by the borders and caption of the
    // window's style.
    RECT r{0, 0, 1237, 441};
    ::AdjustWindowRectEx(&r, params.Style, FALSE, params.ExStyle);
    const int w = r.right - r.left, h = r.bottom - r.top;
    const RECT work = forms::ScreenWorkArea();
    // Centres the window in the work area: for a work area 1920 wide and a window 1240 wide, left
    // is (1920 - 1240) / 2 = 340 and right becomes 1580.
    params.Bounds = {work.left + (work.right - work.left - w) / 2,
                     work.top + (work.bottom - work.top - h) / 2, 0, 0};
    params.Bounds.right = params.Bounds.left + w;
    params.Bounds.bottom = params.Bounds.top + h;
  }
  void OnCreate() override {
    SetCaption(L"调试窗口");
    // SimSun of 13 pixels for the GB2312 character set, so the window's own texts are drawn in
    // a Chinese font whatever the system's default.
    LOGFONTW lf{};
    lf.lfHeight = -13;
    lf.lfCharSet = GB2312_CHARSET;
    wcscpy_s(lf.lfFaceName, L"宋体");
    font_.reset(::CreateFontIndirectW(&lf));
  }
  bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override {
    // The window reports the form's own font here, so font_ has to live as long as the form.
    if (msg == WM_GETFONT) {
      result = reinterpret_cast<LRESULT>(font_.get());
      return true;
    }
    return TForm::HandleMessage(msg, wp, lp, result);
  }
  void OnClose(forms::TCloseAction& action) override { action = forms::TCloseAction::caHide; }

 private:
  win::UniqueFont font_;
};

// The tools' page raises no events of interest.
class TfrmWEBDebug::Events final : public IChromiumEvents {
 public:
  void OnAfterCreated(CefRefPtr<CefBrowser>) override {}
  void OnAddressChange(CefRefPtr<CefFrame>, const std::wstring&) override {}
  void OnTitleChange(const std::wstring&) override {}
  void OnLoadStart(CefRefPtr<CefFrame>) override {}
  void OnLoadEnd(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, int) override {}
  void OnLoadError(CefRefPtr<CefFrame>, int, const std::wstring&, const std::wstring&) override {}
  bool OnBeforeBrowse(CefRefPtr<CefFrame>, const std::wstring&) override { return false; }
  bool OnProcessMessage(CefRefPtr<CefProcessMessage>) override { return false; }
  bool DoClose() override { return false; }
  void OnBeforeContextMenu(CefRefPtr<CefMenuModel>) override {}
  bool OnContextMenuCommand(int) override { return false; }
  bool OnJSDialog(cef_jsdialog_type_t, const std::wstring&,
                  CefRefPtr<CefJSDialogCallback>) override {
    return false;
  }
  void OnBeforeDownload(CefRefPtr<CefDownloadItem>, const std::wstring&,
                        CefRefPtr<CefBeforeDownloadCallback>) override {}
  void OnDownloadUpdated(CefRefPtr<CefDownloadItem>) override {}
  // True refuses the pop-up, so the tools' page opens no further windows.
  bool OnBeforePopup(const std::wstring&, const std::wstring&) override { return true; }
  CefRefPtr<CefResourceHandler> GetResourceHandler(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                                   CefRefPtr<CefRequest>) override {
    return nullptr;
  }
};

TfrmWEBDebug::TfrmWEBDebug() : events_(std::make_unique<Events>()) {
  form_ = forms::Application().CreateForm<Form>();
}

TfrmWEBDebug::~TfrmWEBDebug() {
  // Closing detaches the control from events_ while both that object and the parent window still
  // exist.
  if (cefBrowser) cefBrowser->Close();
  // The application object owns the form and may have freed it already, hence the check before it
  // is freed here.
  if (form_ && forms::Application().Exists(form_)) forms::Application().FreeForm(form_);
}

HWND TfrmWEBDebug::Handle() const { return form_ ? form_->Handle() : nullptr; }

CefRefPtr<CefBrowser> TfrmWEBDebug::DebugBrowser() {
  if (!cefBrowser) cefBrowser = new TChromium(events_.get(), form_->Handle(), CefBrowserSettings{});
  return cefBrowser->Browser();
}

void TfrmWEBDebug::ShowTools(const std::wstring& devToolsUrl) {
  if (CefRefPtr<CefFrame> main = engine::MainFrame(DebugBrowser())) main->LoadURL(devToolsUrl);
  form_->Show();
}

}  // namespace frame
