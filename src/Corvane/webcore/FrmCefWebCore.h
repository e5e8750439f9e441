#pragma once
// TfrmCefWebCore: the web-core form on the engine. Its page control (made on the first
// navigation, with the event sink that takes its events) fills the client panel; page calls,
// pop-ups, downloads, menus and dialogs are the sink's. Main thread, except SendToRender.
#include <memory>
#include <mutex>

#include "frame/ChromiumControl.h"
#include "frame/DebugWindow.h"
#include "webcore/CoreSink.h"
#include "webcore/FrmBaseWebCore.h"

namespace webcore {

class TfrmCefWebCore final : public TFrmBaseWebCore {
 public:
  TfrmCefWebCore();
  ~TfrmCefWebCore() override;

  void OpenUrl(const std::string& ansiUrl) override;
  void ShowDebug() override;
  void ExecuteScript(const std::string& ansiScript) override;
  bool CallJsParamFun(std::int32_t callerNo, const std::string& ansiText) override;
  void StopLoad() override;
  bool UseIE() const override { return false; }
  // Any thread: to the render process of the form's page.
  bool SendToRender(CefRefPtr<CefProcessMessage> message) override;

  // The engine browser (null before the first navigation).
  CefRefPtr<CefBrowser> EngineBrowser() const;
  // Marks that no load is running.
  void SetLoadEnd(bool done) { FisLoadEnd = done; }
  // `native` requests of the form's browser are being served.
  bool InOnGetResourceHandler() const;

 protected:
  void BeforeClose() override;
  void PageResized() override;

 private:
  void MakeBrowser();

  bool FisLoadEnd = true;
  CefRefPtr<frame::TChromium> FCEF;
  mutable std::mutex cefLock_;  // FCEF for threads other than the main one
  std::unique_ptr<frame::TfrmWEBDebug> FWEBDebug;
  std::unique_ptr<ICoreSink> FCefCoreEvent;
};

}  // namespace webcore
