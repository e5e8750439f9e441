/*
 * Turns the window layer's requests for windows into concrete form objects: the framework main
 * window comes straight from the application object, while browser and web-core windows are built
 * by the creation functions it forwards to. The opener keeps no state of its own, so one shared
 * instance is enough.
 */
#include "windows/BrowserWindowOpener.h"

#include "forms/Application.h"
#include "windows/CreateWebCorForm.h"
#include "windows/MainForm.h"
#include "windows/SubBrowser.h"

namespace windows {

namespace {

class TBrowserWindowOpener final : public IWindowOpener {
 public:
  TMainForm* OpenFrameworkMainWindow(bool asAppMainForm) override {
    return asAppMainForm ? forms::Application().CreateMainForm<TMainForm>()
                         : forms::Application().CreateForm<TMainForm>();
  }
  TMainForm* OpenBrowserWindow(corvane::TProcWebBrowserEventEx handler,
                               const TOpenNewFormSet& record, bool asAppMainForm) override {
    return CreateSubBrowser(handler, record, asAppMainForm);
  }
  TMainForm* OpenWebCoreForm(HWND caller, void* userContext, bool bUseIE,
                             const std::string& ansiUrl, corvane::TProcWebBrowserEventEx handler,
                             IControlParamsInf* options) override {
    return CreateWebCorForm(caller, userContext, bUseIE, ansiUrl, handler, options);
  }
  TMainForm* OpenModalWebCoreForm(void* userContext, bool bUseIE, const std::string& ansiUrl,
                                  corvane::TProcWebBrowserEventEx handler,
                                  IControlParamsInf* options) override {
    TMainForm* form = CreateWebCorForm(nullptr, userContext, bUseIE, ansiUrl, handler, options);
    // The cast is null both after a failed creation and for a form of another class, so the flag
    // reaches only a TfrmSubBrowser and a null form passes on to the caller.
    if (auto* sub = dynamic_cast<TfrmSubBrowser*>(form)) sub->SetDisableCaFree(true);
    return form;
  }
};

}  // namespace

IWindowOpener& BrowserWindowOpener() {
  static TBrowserWindowOpener opener;
  return opener;
}

}  // namespace windows
