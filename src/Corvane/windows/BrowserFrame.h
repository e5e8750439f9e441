#pragma once
// The page frame inside a browser window, as the window sees it. The window creates its frame
// through the installed factory and talks to it only through this interface. Main thread only.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "corvane/HostHandler.h"

namespace ie {
class IIeBrowser;
}  // namespace ie

namespace windows {

class TMainForm;

class IBrowserFrame {
 public:
  virtual ~IBrowserFrame() = default;
  // The frame's own window (the page's web ID); a child of the window's container.
  virtual HWND Handle() = 0;
  // Creates the page control for the frame's core (nothing when it exists).
  virtual void CreateBrowser() = 0;
  // Whether the frame may serve listed hosts from the offline cache.
  virtual void SetCanPreLoad(bool canPreLoad) = 0;
  // Loads the URL (ANSI).
  virtual void LoadUrl(const std::string& ansiUrl) = 0;
  virtual void Reload() = 0;
  // Runs script (ANSI) in the page's main frame.
  virtual void ExecuteScript(const std::string& ansiScript) = 0;
  // Raises the window-close web event of the frame.
  virtual void SendWindowCloseEvent() = 0;
  // Forgets the page's registered functions.
  virtual void UnRegFun() = 0;
  // Gives the keyboard focus to the page control.
  virtual void Focus() = 0;
  // Detaches the page control before the window goes.
  virtual void Detach() = 0;
  // The page engine's debug window (the debug buttons of a browser window).
  virtual void ShowDebugForm() {}
  // Whether the debug switch is on ("config.ini", [system] Debug=1).
  virtual bool IsDebugEnable() { return false; }
  // The Internet Explorer control of a frame with that core, which a page's new IE window is
  // handed to; nullptr otherwise.
  virtual ie::IIeBrowser* IeBrowser() { return nullptr; }
  // Enables or disables the frame's window (a page's modal window disables its opener).
  virtual void SetEnabled(bool enabled) = 0;
};

struct BrowserFrameOptions {
  TMainForm* Form = nullptr;  // the window that hosts the frame
  HWND Parent = nullptr;      // the container the frame's window is a child of
  bool UseIE = false;
  bool HideToolBar = false;
  std::string Name;  // "NewWeb_" + counter
  corvane::TProcWebBrowserEventEx Handler;
};

using BrowserFrameFactory =
    std::function<std::unique_ptr<IBrowserFrame>(const BrowserFrameOptions& options)>;

// Replaces the factory (an empty one restores the built-in frame, a blank child window).
void SetBrowserFrameFactory(BrowserFrameFactory factory);
std::unique_ptr<IBrowserFrame> CreateBrowserFrame(const BrowserFrameOptions& options);

}  // namespace windows
