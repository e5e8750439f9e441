#pragma once
// TfrmIEWebCore: the web-core form on the Internet Explorer control (made on the first
// navigation). It has no page objects: it runs no script, answers no page function and has no
// debug window; its pages reach it through command URLs and navigation events. Main thread.
#include <memory>

#include "ie/IeBrowser.h"
#include "webcore/FrmBaseWebCore.h"

namespace webcore {

class TfrmIEWebCore final : public TFrmBaseWebCore, public ie::IIeBrowserEvents {
 public:
  TfrmIEWebCore();
  ~TfrmIEWebCore() override;

  void OpenUrl(const std::string& ansiUrl) override;
  void ShowDebug() override;
  void ExecuteScript(const std::string&) override {}
  bool CallJsParamFun(std::int32_t, const std::string&) override { return false; }
  void StopLoad() override {}
  bool UseIE() const override { return true; }
  ie::IIeBrowser* IeBrowser() const { return ieWebBrowser.get(); }

  // ---- ie::IIeBrowserEvents: the form takes document completes and title changes ----
  void BeforeNavigate2(const std::wstring&, bool&) override {}
  void NavigateComplete2(const std::wstring&) override {}
  void DocumentComplete(const std::wstring& url) override;
  void TitleChange(const std::wstring& text) override { ChangeTitle(text); }
  void NewWindow2(ie::IIeBrowser*&, bool&) override {}
  void NavigateError(const std::wstring&, int, bool&) override {}
  void StatusTextChange(const std::wstring&) override {}
  void CommandStateChange(int, bool) override {}
  void WindowClosing(bool, bool&) override {}

 protected:
  void PageResized() override;

 private:
  std::unique_ptr<ie::IIeBrowser> ieWebBrowser;
  bool oleInitialized_ = false;
};

}  // namespace webcore
