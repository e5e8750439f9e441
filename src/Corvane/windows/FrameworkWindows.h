#pragma once
// The framework's windows as the library's exports and start-up drive them: the application
// window, the hidden framework main window, the main browser window, the message loop and the
// host's window requests. Main thread only.
#include <windows.h>

#include <string>

#include "corvane/ContextIntf.h"
#include "corvane/HostHandler.h"

namespace windows {

// Binds the application object to the host's window; sets the application icon; returns the
// window.
HWND InitApplicationWindow(HWND appWindow, HINSTANCE mainInstance);
// The application icon (the configured file, else the main instance's "MAINICON") for the
// application window, its own or the host's, and so for the tray; sets the library's main
// instance value while it is still 0. Without a host window the library's own one gets it.
void ApplyApplicationIcon(HINSTANCE mainInstance);
// The library's main instance value (set by InitApplicationWindow while it is still 0).
HINSTANCE LibraryMainInstance();
// Creates the hidden framework main window when missing (as the application's main form when
// bAppSetMainForm); the application will not show its main form on run.
void CreateFrameworkMainWindow(bool bAppSetMainForm);
// Handle of the framework main window, or 0.
HWND FrameworkMainHandle();
// Opens the main browser window; its handle, or 0.
HWND OpenMainBrowserWindow(bool bNeedShowMain, void* userContext,
                           corvane::TProcWebBrowserEventEx handler);
// Runs the message loop (handing the main browser window to a workbench first when needed).
void RunApplication();
void TerminateApplication();
// A secondary window shown modally; its modal result. Throws forms::EWindowCreateError when no
// window could be made.
int ShowWebFormModal(void* userContext, bool bUseIE, const std::string& ansiUrl,
                     corvane::TProcWebBrowserEventEx handler, IAppContext* context);
// A secondary window; its handle. Throws forms::EWindowCreateError when no window could be made.
HWND OpenWebCoreForm(HWND caller, void* userContext, bool bUseIE, const std::string& ansiUrl,
                     corvane::TProcWebBrowserEventEx handler, IControlParamsInf* options);
// The program runs inside a workbench in tab mode.
bool IsWorkbenchTabMode();
// Forgets the windows of this process (tests).
void ResetFrameworkWindows();

}  // namespace windows
