#pragma once
// Test-control interface of the stand-in engine library. Tests use it to read back what the
// application did with the engine and to raise what a user or a page would. It is not part of
// the engine's interface: the library exports nothing of its own, and publishes the control
// through the process-wide window class kStandinControlClass instead, whose class record's
// window-procedure field holds the control's address (no window of the class is ever made).
// The application never reads it. Methods marked "UI" must be called on the
// thread that initialised the engine; their effects arrive through CefDoMessageLoopWork.
#include <windows.h>

#include <vector>

#include "CefBrowser.h"

class CefStandinControl {
 public:
  // Recorded state; any thread.
  virtual CefString GetSettingsText() = 0;  // "name=value" lines
  virtual CefString GetCommandLineString() = 0;
  virtual void GetCustomSchemes(
      std::vector<CefString>& out) = 0;  // "name standard local display_isolated"
  virtual void GetSchemeFactories(std::vector<CefString>& out) = 0;  // "scheme|domain"
  virtual void GetExtensions(std::vector<CefString>& out) = 0;
  virtual void GetPluginDirectories(std::vector<CefString>& out) = 0;
  virtual void GetLoadedUrls(std::vector<CefString>& out) = 0;  // every URL through the pipeline
  virtual void GetExecutedScripts(
      std::vector<CefString>& out) = 0;  // code, script URLs, "error: ..."
  virtual CefString GetCookieStoragePath() = 0;
  virtual bool GetCookiePersistSessionCookies() = 0;
  virtual int GetCookieFlushCount() = 0;
  virtual void GetFileDialogs(std::vector<CefString>& out) = 0;  // "mode|title|default name|types"
  virtual void SetFileDialogAnswer(const std::vector<CefString>& paths) = 0;
  virtual void GetDownloads(std::vector<CefString>& out) = 0;  // "url|path"
  virtual int GetPrintCount() = 0;
  // Completed shutdowns of an initialised engine; any thread.
  virtual int GetShutdownCount() = 0;
  // A file the engine makes when it shuts down: a record that outlives a process ended
  // without shutting down. Any thread.
  virtual void SetShutdownNoteFile(const CefString& path) = 0;

  // Raised events. UI.
  virtual void RaisePopup(int browserId, const CefString& url, const CefString& frameName) = 0;
  // Shows the context menu (the client may change it) and chooses commandId unless it is 0;
  // answers the labels shown.
  virtual void RaiseContextMenu(int browserId, int commandId, std::vector<CefString>& labels) = 0;
  virtual void RaiseDownload(int browserId, const CefString& url,
                             const CefString& suggestedName) = 0;
  // The user closes the browser's window (DoClose is asked first).
  virtual void RaiseClose(int browserId) = 0;
  // Runs code in a frame (0 = main frame); the visitor gets the result as text, or
  // "error: ..." (on the UI thread).
  virtual void EvalInFrame(int browserId, int64 frameId, const CefString& code,
                           CefRefPtr<CefStringVisitor> visitor) = 0;

 protected:
  ~CefStandinControl() = default;
};

inline constexpr wchar_t kStandinControlClass[] = L"cef.standin.control";

// The loaded stand-in's control, or null when no stand-in engine is loaded. Any thread.
inline CefStandinControl* FindStandinControl() {
  WNDCLASSW wc{};
  if (!::GetClassInfoW(::GetModuleHandleW(nullptr), kStandinControlClass, &wc)) return nullptr;
  return reinterpret_cast<CefStandinControl*>(wc.lpfnWndProc);
}
