#pragma once
// What the bridge's browser side needs of a browser frame: its window and host handler for web
// events, the window operations that page calls and command URLs drive, its page scripts and
// the engine browser of its page. The browser frame implements it. Main thread only, except
// where noted.
#include <windows.h>

#include <cstdint>
#include <string>

#include "bridge/PageCall.h"
#include "bridge/PageHost.h"
#include "corvane/HostHandler.h"
#include "engine/CefProcessMessage.h"

namespace shell {
class TShareMem;
}  // namespace shell

namespace bridge {

// Where a frame's web events go; each event's context carries the window parameters of the
// page host.
class IEventHost : public IPageHost {
 public:
  // The host's event handler (code 0: none) and what it is called with.
  virtual corvane::TProcWebBrowserEventEx EventHandler() = 0;
  virtual HWND EventSender() = 0;  // the root form's window
  virtual void* EventUserContext() = 0;
  // A window-process child without a handler sends its events to this window of its parent
  // process through the cross-process block; the answer may set the open state.
  virtual HWND CallerHd() = 0;
  virtual shell::TShareMem& CrossProcessBlock() = 0;
  virtual void SetOpenState(std::uint8_t state) = 0;
};

// What a frame answers for a script it ran for a page call.
struct ScriptOutcome {
  bool ok = false;
  std::string text;  // ANSI: the error message or the returned text
};

class IPageFrame : public IEventHost {
 public:
  virtual bool IsNeedEvent() = 0;
  virtual bool IsIncSubProcForm() = 0;
  virtual bool HasRootForm() = 0;

  // Window operations on the root form.
  virtual void RootMoveWindow() = 0;
  virtual void RootToggleMax() = 0;  // a non-normal window becomes normal, a normal one maximised
  virtual void RootMin() = 0;
  virtual void RootRestore() = 0;
  virtual void CloseFromPage() = 0;
  virtual void FlashRoot() = 0;
  virtual std::string RootWindowState() = 0;  // "wsNormal", "wsMinimized", "wsMaximized"
  virtual std::string FormData() = 0;
  virtual void SetFormData(const std::string& ansi) = 0;
  virtual void OpenWindow(const ShowRequest& request) = 0;
  virtual void ModalResult(const PageCall& call) = 0;

  // Page scripts of the frame's script host.
  virtual ScriptOutcome LoadScript(const std::string& ansiScript) = 0;
  virtual ScriptOutcome RunScript(const std::string& ansiScript) = 0;
  // Calls a procedure of the page scripts; the results as a typed list (JSON text).
  virtual std::wstring CallScript(const std::string& procedure, const PageCall& call) = 0;

  // The offline cache's network test.
  virtual bool NetworkReachable() = 0;
  // Posts the page health result (message 2044) to the frame.
  virtual void PostHealthResult(int loaded) = 0;
  // Loads the frame's URL again (message 2026 with 200).
  virtual void PostReloadUrl() = 0;
  // Runs script in the page's main frame.
  virtual void ExcuteScript(const std::string& ansiScript) = 0;
};

}  // namespace bridge
