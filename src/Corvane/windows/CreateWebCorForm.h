#pragma once
// CreateWebCorForm: a secondary browser window built from window options (the host's
// CreateWebCoreForm and the modal window), as the framework's window opener makes it. Main
// thread only.
#include <windows.h>

#include <string>

#include "corvane/ContextIntf.h"
#include "corvane/HostHandler.h"
#include "windows/OpenNewFormSet.h"

namespace windows {

class TMainForm;

// A window's record read from window options ("NeedShow", "OpenMode", "HideHeadBar",
// "HideBoard", "HidePageControl", "HideToolBar", "Fixed", "HideWebBoarder",
// "HideActionButton", "popMax", "Width", "Height", "AsPopBubble"); without options the
// built-in defaults (1024 x 768, no title bar, no caption buttons, fixed as the start-up
// parameters say). Run mode RMAsAppForm, or RMAsPopBubble when the options ask for it.
struct WindowOptions {
  TOpenNewFormSet record;
  std::string stayOnTop;  // "StayOnTop" as given ("" when absent)
};
WindowOptions ReadWindowOptions(IControlParamsInf* options);

// Builds the record from the window options (none: the built-in defaults) and opens the window.
TMainForm* CreateWebCorForm(HWND caller, void* userContext, bool bUseIE, const std::string& ansiUrl,
                            corvane::TProcWebBrowserEventEx handler, IControlParamsInf* options);

}  // namespace windows
