/*
 * Runs a web-core form on the Internet Explorer control, which the first navigation creates after
 * OLE is initialised. Completed documents come back through DocumentComplete, which either reports
 * a load failure or raises web event 0.
 */
#include "webcore/FrmIEWebCore.h"

#include <ole2.h>

#include "Win/Ansi.h"
#include "bridge/FrameText.h"
#include "forms/Application.h"
#include "forms/Seams.h"
#include "webcore/WebCoreMessages.h"

namespace webcore {

TfrmIEWebCore::TfrmIEWebCore() : TFrmBaseWebCore(L"TfrmIEWebCore") {}

TfrmIEWebCore::~TfrmIEWebCore() {
  if (forms::Application().Ending() && ieWebBrowser) {
    // The module unloads: the control's loading thread cannot be joined now.
    ieWebBrowser->Abandon();
    static_cast<void>(ieWebBrowser.release());
  }
  // The control must go before OleUninitialize, which is called only if this form's own
  // OleInitialize succeeded.
  ieWebBrowser.reset();
  if (oleInitialized_) ::OleUninitialize();
}

void TfrmIEWebCore::OpenUrl(const std::string& ansiUrl) {
  TFrmBaseWebCore::OpenUrl(ansiUrl);
  if (!ieWebBrowser) {
    // The flag stays false after a failure, so the next navigation that finds no control tries
    // again.
    if (!oleInitialized_) oleInitialized_ = SUCCEEDED(::OleInitialize(nullptr));
    ieWebBrowser = ie::CreateIeBrowser(PageParent(), this);
    // A system without the control leaves the form empty (the port logged why).
    if (!ieWebBrowser) return;
    PageResized();
  }
  ieWebBrowser->SetSilent(true);
  ieWebBrowser->Navigate(win::AnsiToWide(ansiUrl));
  ieWebBrowser->SetSilent(true);
}

void TfrmIEWebCore::ShowDebug() {
  forms::MessageBoxTopmost(Handle(), L"无法打开调试，当前不支持调试！", L"提示", MB_ICONWARNING);
}

void TfrmIEWebCore::PageResized() {
  if (ieWebBrowser) ieWebBrowser->SetBounds(PageBounds());
}

// An error page also completes as a document, so it is sorted out by URL and posted as reason 2
// instead of being reported as loaded.
void TfrmIEWebCore::DocumentComplete(const std::wstring& url) {
  if (bridge::IsIeErrorPage(url)) {
    ::PostMessageW(Handle(), kWmLoadFailed, 2, 0);
    return;
  }
  OnWebEventComplete(0, win::WideToAnsi(url));
}

}  // namespace webcore
