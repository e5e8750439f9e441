/*
 * Declares the engine's browser and frame objects, each guarding shared state with its own mutex.
 * A browser keeps its main frame in main_ and its frames by identifier in frames_, while each
 * frame points back at its browser. A load enters through Navigate, and CommitDocument and
 * DocumentLoaded take the frame on from there on the UI thread. The client hears of it through
 * handlers that are looked up from client_ at each use.
 */
#pragma once
// Browser-side browsers and frames of the stand-in. The same objects serve the render side,
// which runs in-process on the render thread.
#include <windows.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "ResourceLoader.h"
#include "TextView.h"
#include "engine/CefClient.h"

namespace standin {

// Declared ahead because frames and browsers refer to each other: FrameImpl holds a BrowserImpl,
// whose definition follows below.
class BrowserImpl;

// One frame of a browser, main or child. Its identity is fixed at construction, while its URL and
// source change as documents load, so engine code goes through the accessors rather than the
// fields.
class FrameImpl : public CefFrame {
 public:
  FrameImpl(CefRefPtr<BrowserImpl> browser, int64 id, int64 parentId, std::wstring name);
  bool IsValid() override;
  void ViewSource() override {}
  void GetSource(CefRefPtr<CefStringVisitor> visitor) override;
  void GetText(CefRefPtr<CefStringVisitor> visitor) override;
  void LoadRequest(CefRefPtr<CefRequest> request) override;
  void LoadURL(const CefString& url) override;
  void LoadString(const CefString& string_val, const CefString& url) override;
  void ExecuteJavaScript(const CefString& code, const CefString& script_url,
                         int start_line) override;
  // A parent id of 0 marks the main frame. Engine::NextFrameId increments before it returns, so
  // the ids it hands out start at 1 and 0 cannot name a real parent.
  bool IsMain() override { return parentId_ == 0; }
  // Focus is not tracked per frame: the main frame always reports it and a child never does, in
  // step with BrowserImpl::GetFocusedFrame.
  bool IsFocused() override { return IsMain(); }
  CefString GetName() override { return name_; }
  int64 GetIdentifier() override { return id_; }
  CefRefPtr<CefFrame> GetParent() override;
  CefString GetURL() override { return Url(); }
  CefRefPtr<CefBrowser> GetBrowser() override;
  CefRefPtr<CefV8Context> GetV8Context() override;

  CefRefPtr<BrowserImpl> Browser();
  std::wstring Url();
  void SetUrl(const std::wstring& url);
  std::wstring Source();
  void SetSource(const std::wstring& source);
  int64 ParentId() const { return parentId_; }
  void Detach();  // the browser closed

  // Navigation state. Thread: UI.
  int navSeq = 0;
  // Belongs to the UI thread like the fields beside it, and has no lock of its own, so another
  // thread must post to the UI thread to reach it.
  LoadJobPtr job;
  std::wstring pendingUrl;

 private:
  std::mutex m_;
  // A strong reference back to the browser, which itself holds its frames through main_ and
  // frames_. The two form a cycle, so neither side can be freed until one of these references is
  // dropped.
  CefRefPtr<BrowserImpl> browser_;
  // The ids and the name are const, so they can be read on any thread without taking m_.
  const int64 id_;
  const int64 parentId_;
  const std::wstring name_;
  std::wstring url_;
  std::wstring source_;
  IMPLEMENT_REFCOUNTING(FrameImpl)
};

// Travels with a load from Navigate to CommitDocument, together with a history index, so that the
// commit still knows how the navigation began.
enum class NavKind { Normal, Reload, History };

// Browser and host in one object: GetHost and GetBrowser both return this, so a reference to
// either interface keeps the same object alive.
class BrowserImpl : public CefBrowser, public CefBrowserHost {
 public:
  BrowserImpl(int id, CefRefPtr<CefClient> client, const CefBrowserSettings& settings, bool popup,
              HWND opener);

  // CefBrowser
  CefRefPtr<CefBrowserHost> GetHost() override { return this; }
  bool CanGoBack() override;
  void GoBack() override;
  bool CanGoForward() override;
  void GoForward() override;
  bool IsLoading() override;
  void Reload() override;
  // Takes the same path as Reload, so callers see no difference between the two.
  void ReloadIgnoreCache() override { Reload(); }
  void StopLoad() override;
  int GetIdentifier() override { return id_; }
  // Compares identifiers rather than pointers, and gives false for a null browser.
  bool IsSame(CefRefPtr<CefBrowser> that) override { return that && that->GetIdentifier() == id_; }
  bool IsPopup() override { return popup_; }
  bool HasDocument() override;
  CefRefPtr<CefFrame> GetMainFrame() override { return main_; }
  // Agrees with FrameImpl::IsFocused: the main frame counts as the focused one whatever the user
  // last clicked.
  CefRefPtr<CefFrame> GetFocusedFrame() override { return main_; }
  CefRefPtr<CefFrame> GetFrame(int64 identifier) override;
  CefRefPtr<CefFrame> GetFrame(const CefString& name) override;
  size_t GetFrameCount() override;
  void GetFrameIdentifiers(std::vector<int64>& identifiers) override;
  void GetFrameNames(std::vector<CefString>& names) override;
  bool SendProcessMessage(CefProcessId target_process,
                          CefRefPtr<CefProcessMessage> message) override;

  // CefBrowserHost
  CefRefPtr<CefBrowser> GetBrowser() override { return this; }
  void ParentWindowWillClose() override {}
  void CloseBrowser(bool force_close) override;
  void SetFocus(bool) override {}
  HWND GetWindowHandle() override { return hwnd_; }
  HWND GetOpenerWindowHandle() override { return opener_; }
  CefRefPtr<CefClient> GetClient() override { return client_; }
  CefString GetDevToolsURL(bool http_scheme) override;
  double GetZoomLevel() override { return zoom_; }
  // Stores the level as given, without a range check; GetZoomLevel reads the same value back, and
  // it is 0 until first set.
  void SetZoomLevel(double zoomLevel) override { zoom_ = zoomLevel; }
  void RunFileDialog(cef_file_dialog_mode_t mode, const CefString& title,
                     const CefString& default_file_name, const std::vector<CefString>& accept_types,
                     CefRefPtr<CefRunFileDialogCallback> callback) override;
  void StartDownload(const CefString& url) override;
  void Print() override;

  // Thread: UI.
  bool CreateHostWindow(const CefWindowInfo& info);
  void Navigate(CefRefPtr<FrameImpl> frame, CefRefPtr<CefRequest> request, NavKind kind,
                int historyIndex = -1);
  void CommitDocument(CefRefPtr<FrameImpl> frame, const std::wstring& url, const std::wstring& text,
                      int status, NavKind kind, int historyIndex);
  void DocumentLoaded(CefRefPtr<FrameImpl> frame, int seq, int status);
  void TitleChanged(CefRefPtr<FrameImpl> frame, const std::wstring& title);
  void LoadChildFrame(CefRefPtr<FrameImpl> parent, const std::wstring& name,
                      const std::wstring& url);
  void Download(const std::wstring& url, const std::wstring& suggestedName);
  void ShowContextMenu(int commandToChoose, std::vector<std::wstring>* labels);
  void Popup(CefRefPtr<FrameImpl> frame, const std::wstring& url,
             const std::wstring& frameName);  // any thread
  void FinishClose();
  void DestroyNow();  // engine shutdown: no callbacks

  std::vector<CefRefPtr<FrameImpl>> Frames();
  // Gives the concrete type, so engine code can reach members such as SetUrl or navSeq without a
  // cast; GetMainFrame hands out the same frame as the public interface.
  CefRefPtr<FrameImpl> MainFrameImpl() { return main_; }
  bool Closed();

  // The plain text view painted into the browser window. Thread: UI.
  TextView& View() { return view_; }

  // This and the four accessors below ask the client anew at each call and give null when there is
  // no client. A client may also supply no handler, so callers test the result before using it.
  CefRefPtr<CefDisplayHandler> Display() {
    return client_ ? client_->GetDisplayHandler() : nullptr;
  }
  CefRefPtr<CefLoadHandler> Load() { return client_ ? client_->GetLoadHandler() : nullptr; }
  CefRefPtr<CefLifeSpanHandler> LifeSpan() {
    return client_ ? client_->GetLifeSpanHandler() : nullptr;
  }
  CefRefPtr<CefRequestHandler> Requests() {
    return client_ ? client_->GetRequestHandler() : nullptr;
  }
  CefRefPtr<CefJSDialogHandler> Dialogs() {
    return client_ ? client_->GetJSDialogHandler() : nullptr;
  }

 private:
  // The browser window procedure's member (win::MemberWindowProc).
  LRESULT WindowMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  void GoToOffset(int offset);  // in the history
  void AbortPending(CefRefPtr<FrameImpl> frame);
  void SetLoading(bool loading);

  const int id_;
  // May be null, which is why the handler accessors test it first.
  CefRefPtr<CefClient> client_;
  CefBrowserSettings settings_;
  const bool popup_;
  HWND opener_;
  // Null until the window exists, and GetWindowHandle passes that null on.
  HWND hwnd_ = nullptr;
  double zoom_ = 0;
  CefRefPtr<FrameImpl> main_;
  // Separate from the mutex in each FrameImpl, so holding it does not protect a frame's URL or
  // source.
  std::mutex m_;
  // Keyed by frame identifier, so iteration runs in ascending id order.
  std::map<int64, CefRefPtr<FrameImpl>> frames_;
  std::vector<std::wstring> history_;
  // The starting -1 matches the empty history_: no entry has that index, so test it before using
  // it as a subscript.
  int historyIndex_ = -1;
  bool loading_ = false;
  bool closing_ = false;
  bool closed_ = false;
  TextView view_;
  IMPLEMENT_REFCOUNTING(BrowserImpl)
};

// Thread: UI. Creates a browser with its window and main frame; OnAfterCreated is queued.
CefRefPtr<BrowserImpl> CreateBrowserNow(const CefWindowInfo& info, CefRefPtr<CefClient> client,
                                        const CefString& url, const CefBrowserSettings& settings,
                                        bool popup);

}  // namespace standin
