#pragma once
// TCorvane: the main program's binder of the framework library. One wrapper per export the
// program uses; each resolves its export by name on first use (FrameworkLibrary.h) and keeps
// the address for the life of the process. No wrapper catches: a resolution failure
// (EFrameworkLoad) reaches the caller, and an export that is missing fails only its own
// wrapper. The cached addresses are atomic, so any thread may call a wrapper; the framework's
// own rules decide which exports may run off the main thread (the program calls WriteLog,
// GetControlParams, SetControlParams and GetAppContext from its worker threads).
#include <windows.h>

#include <string>
#include <string_view>

#include "corvane/ContextIntf.h"
#include "corvane/HostHandler.h"
#include "framework/AppContext.h"
#include "framework/BinderCalls.h"
#include "framework/ContextRefs.h"
#include "framework/JsCaller.h"
#include "framework/ProcSlot.h"

namespace velmont::framework {

class TCorvane final : public IBinderCalls {
 public:
  // Size of the reply buffer of GetControlParams (the longest value the program accepts).
  static constexpr std::size_t kControlParamsReplyBytes = 5 * 1024 * 1024;

  // Starts the framework with the manifest text (ANSI). bAutoInitAppcation: the framework gets
  // the program's application window, else 0.
  bool InitWebCore(const std::string& manifest, bool bAppSetMainForm, bool bAutoInitAppcation);
  // Opens the main browser window; answers its handle.
  HWND InitMainForm(bool bNeedShowMain, void* userContext, corvane::TProcWebBrowserEventEx handler,
                    const std::string& params);
  // Runs the framework's message loop until it ends.
  void AppRun();
  // The value (ANSI), or "" when the configuration does not exist (the default is applied by
  // the framework, not here).
  std::string GetControlParams(const std::string& config, const std::string& section,
                               const std::string& key, const std::string& def);
  bool SetControlParams(const std::string& config, const std::string& section,
                        const std::string& key, const std::string& value);
  // A new context with the defaults of new windows; caller number and web ID 0.
  ComPtr<IAppContext> GetAppContext() override;
  // One line in the framework's day log (ANSI text; the wide form converts).
  void WriteLog(std::string_view ansiText) override;
  void WriteLogW(std::wstring_view text);
  bool UpdateApp(const std::string& entryNames, int installType);
  bool UrlRequest(const std::string& url, int timeoutMs, std::string& reply);
  int FormShowModal(void* userContext, bool bUseIE, const std::string& url,
                    corvane::TProcWebBrowserEventEx handler, IAppContext* context);

  TAppContext& AppContext() { return appContext_; }
  TJsCaller& JsCaller() { return jsCaller_; }

 private:
  ProcSlot initWebCore_, initMainForm_, appRun_, getControlParams_, setControlParams_,
      getAppContext_, formShowModal_, writeLog_, updateApp_, urlRequest_;
  TAppContext appContext_;
  TJsCaller jsCaller_{*this};
};

// The process's binder, made on first use and never freed.
TCorvane& Corvane();

}  // namespace velmont::framework
