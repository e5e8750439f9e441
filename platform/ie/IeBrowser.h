#pragma once
// The Internet Explorer control as the browser frames use it: its navigation events and the
// operations they call. Every call and event happens on the thread that created the control.
// The stand-in module implements the same two interfaces (built by the same compiler from this
// header): change them only together with kIeStandinAbiVersion (IeStandinAbi.h).
#include <windows.h>

#include <memory>
#include <string>

namespace ie {

class IIeBrowser;

// Command identifiers of CommandStateChange.
enum IeCommand { CSC_UPDATECOMMANDS = -1, CSC_NAVIGATEFORWARD = 1, CSC_NAVIGATEBACK = 2 };

class IIeBrowserEvents {
 public:
  // Before a navigation; cancel stops it.
  virtual void BeforeNavigate2(const std::wstring& url, bool& cancel) = 0;
  virtual void NavigateComplete2(const std::wstring& url) = 0;
  virtual void DocumentComplete(const std::wstring& url) = 0;
  virtual void TitleChange(const std::wstring& text) = 0;
  // A page opens a new window: set target to a control that shows it, or cancel it.
  virtual void NewWindow2(IIeBrowser*& target, bool& cancel) = 0;
  // statusCode: the HTTP status, or a negative system error; cancel keeps the error page away.
  virtual void NavigateError(const std::wstring& url, int statusCode, bool& cancel) = 0;
  virtual void StatusTextChange(const std::wstring& text) = 0;
  virtual void CommandStateChange(int command, bool enabled) = 0;
  // A page script closes its window.
  virtual void WindowClosing(bool isChildWindow, bool& cancel) = 0;
  // A navigation's download begins and ends (also when it failed).
  virtual void DownloadBegin() {}
  virtual void DownloadComplete() {}

 protected:
  ~IIeBrowserEvents() = default;
};

class IIeBrowser {
 public:
  virtual ~IIeBrowser() = default;
  virtual HWND Window() = 0;
  virtual void SetBounds(const RECT& rect) = 0;
  virtual void Navigate(const std::wstring& url) = 0;
  virtual void Refresh() = 0;
  virtual void Stop() = 0;
  virtual void GoBack() = 0;
  virtual void GoForward() = 0;
  virtual std::wstring LocationURL() = 0;
  virtual std::wstring LocationName() = 0;  // the title, or the URL without one
  virtual bool Busy() = 0;
  virtual bool HasDocument() = 0;  // false once a page closed itself
  virtual void SetSilent(bool silent) = 0;
  virtual bool Silent() = 0;
  // For the end of the module, when no thread can be joined: closes the control and its window
  // and leaves what cannot end now (the stand-in's loading thread) to the system. The object is
  // then let go without being deleted.
  virtual void Abandon() = 0;
  // Runs script in the document's window (execScript) in the given language.
  virtual void ExecScript(const std::wstring& code, const std::wstring& language) = 0;
};

// The page control of the Internet Explorer core, made in `parent` (the window that holds it;
// OLE initialised on the calling thread): the stand-in's control when the stand-in module lies
// beside the program (IeStandinModule.h), else the system's WebBrowser control. nullptr when
// neither can be made (the reason and its error code are in the day log). `events` outlives the
// control.
std::unique_ptr<IIeBrowser> CreateIeBrowser(HWND parent, IIeBrowserEvents* events);

}  // namespace ie
