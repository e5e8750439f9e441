/*
 * Opens a secondary browser window in two stages: window options become a record, then the record,
 * completed with caller, engine choice and URL, goes to CreateSubBrowser, and the finished form
 * gets its owner, caption, context and URL. The record has to be complete before the form is made,
 * since the setters that follow act on the form itself.
 */
#include "windows/CreateWebCorForm.h"

#include "Win/HandleFields.h"
#include "forms/Application.h"
#include "windows/MainForm.h"
#include "windows/SubBrowser.h"
#include "windows/WindowServices.h"

namespace windows {

WindowOptions ReadWindowOptions(IControlParamsInf* options) {
  rules::TControlParams& params = WindowServices().ControlParams();
  WindowOptions out;
  TOpenNewFormSet& rec = out.record;
  rec = EmptyOpenNewFormSet();
  rec.RunMode = RMAsAppForm;
  if (options) {
    rec.bNeedShow = options->GetParamAsBoolean("NeedShow", 0) != 0;
    rec.iOpenStat = static_cast<std::uint8_t>(options->GetParamAsInteger("OpenMode", 3));
    rec.bHideHeadBar = options->GetParamAsBoolean("HideHeadBar", 1) != 0;
    rec.bHideBoard = options->GetParamAsBoolean("HideBoard", 1) != 0;
    rec.bHidePageControl = options->GetParamAsBoolean("HidePageControl", 1) != 0;
    rec.bHideToolBar = options->GetParamAsBoolean("HideToolBar", 1) != 0;
    rec.bFixed = options->GetParamAsBoolean("Fixed", 0) != 0;
    rec.bHideWebBoarder =
        static_cast<std::uint8_t>(options->GetParamAsInteger("HideWebBoarder", 1));
    rec.bHideActionButton =
        static_cast<std::uint32_t>(options->GetParamAsInteger("HideActionButton", 1));
    rec.popMax = options->GetParamAsBoolean("popMax", 0) != 0;
    const int width = options->GetParamAsInteger("Width", 0);
    const int height = options->GetParamAsInteger("Height", 0);
    // A zero or negative size keeps what EmptyOpenNewFormSet gave; 1024 x 768 belongs only to the
    // branch without options.
    if (width > 0) rec.iWidth = width;
    if (height > 0) rec.iHeight = height;
    if (options->GetParamAsInteger("AsPopBubble", 0) == 1) rec.RunMode = RMAsPopBubble;
    const char* stay = options->GetParamValue("StayOnTop");
    out.stayOnTop = stay ? stay : "";
  } else {
    rec.bNeedShow = 0;
    rec.bHideHeadBar = 1;
    rec.iOpenStat = 3;
    rec.bHideBoard = rec.bHidePageControl = rec.bHideToolBar = 1;
    rec.bFixed = params.FormParam.bFixed;
    rec.bHideWebBoarder = 1;
    rec.bHideActionButton = 1;
    rec.popMax = 0;
    rec.iWidth = 1024;
    rec.iHeight = 768;
  }
  return out;
}

TMainForm* CreateWebCorForm(HWND caller, void* userContext, bool bUseIE, const std::string& ansiUrl,
                            corvane::TProcWebBrowserEventEx handler, IControlParamsInf* options) {
  rules::TControlParams& params = WindowServices().ControlParams();
  WindowOptions read = ReadWindowOptions(options);
  TOpenNewFormSet& rec = read.record;
  const std::string& stayOnTop = read.stayOnTop;
  rec.CallerHd = win::HandleField(caller);
  rec.bUseIE = bUseIE;
  rec.SetUrl(ansiUrl);
  // A caller turns the default mode into RMSingleProcInc, but a bubble stays a bubble even with a
  // caller.
  if (caller && rec.RunMode != RMAsPopBubble) rec.RunMode = RMSingleProcInc;
  TMainForm* form = CreateSubBrowser(handler, rec);
  if (!form) return nullptr;
  // Only the exact text "0" opts out, so an absent option still ties the window to the main form.
  // Windows keeps an owned window above its owner; the comparison below stops a window from owning
  // itself.
  if (stayOnTop != "0") {
    if (forms::TForm* main = forms::Application().MainForm()) {
      if (main != form) form->SetOwner(main->Handle());
    }
  }
  form->SetCaption(params.sGlobalTitle);
  form->SetUserContext(userContext);
  form->SetCanClose(false);
  form->SetUrl(ansiUrl);
  form->SetParentHD(caller);
  if (rec.popMax) form->SetWindowState(forms::TWindowState::wsMaximized);
  // A window opened for a caller keeps the refusal set above.
  if (!caller) form->SetCanClose(true);
  return form;
}

}  // namespace windows
