/*
 * Plays the user's part for context menus and downloads, asking the browser's client at each
 * point. A menu run is synchronous: build the model, let the client edit it, record the labels,
 * run the chosen command, report the dismissal. A download hops between threads: the client's
 * Continue posts to the UI thread, the load's callback writes the file, and a second UI task
 * updates the item and tells the client. The item's changing fields are written in those UI tasks,
 * while the cancel flag is atomic because the load callback reads it.
 */
#include "MenuAndDownload.h"

#include <atomic>

#include "Engine.h"
#include "ResourceLoader.h"
#include "Win/AtomicFile.h"
#include "Win/Handle.h"
#include "engine/CefClient.h"

namespace standin {
namespace {

// The client of a browser (its host's).
CefRefPtr<CefClient> ClientOf(const CefRefPtr<CefBrowser>& browser) {
  CefRefPtr<CefBrowserHost> host = browser->GetHost();
  return host ? host->GetClient() : nullptr;
}

class MenuModelImpl : public CefMenuModel {
 public:
  bool Clear() override {
    items_.clear();
    return true;
  }
  int GetCount() override { return int(items_.size()); }
  bool AddSeparator() override {
    // A separator takes a place in the list like any item, with id -1 and an empty label, so it
    // counts in GetCount and shifts the indexes after it.
    items_.push_back({-1, L""});
    return true;
  }
  bool AddItem(int command_id, const CefString& label) override {
    items_.push_back({command_id, label.ToWString()});
    return true;
  }
  // An index out of range gives -1, which is also what a separator gives; compare with GetCount to
  // tell them apart.
  int GetCommandIdAt(int index) override { return InRange(index) ? items_[index].first : -1; }
  CefString GetLabelAt(int index) override { return InRange(index) ? items_[index].second : L""; }
  // Removes the first entry with this id and stops, so a second entry with the same id stays.
  // Returning right after the erase matters, as the iterator is no longer valid.
  bool Remove(int command_id) override {
    for (auto it = items_.begin(); it != items_.end(); ++it) {
      if (it->first == command_id) {
        items_.erase(it);
        return true;
      }
    }
    return false;
  }
  bool Has(int command_id) const {
    for (auto& i : items_)
      if (i.first == command_id) return true;
    return false;
  }

 private:
  bool InRange(int i) const { return i >= 0 && i < int(items_.size()); }
  std::vector<std::pair<int, std::wstring>> items_;
  IMPLEMENT_REFCOUNTING(MenuModelImpl)
};

class MenuParamsImpl : public CefContextMenuParams {
 public:
  explicit MenuParamsImpl(std::wstring url) : url_(std::move(url)) {}
  int GetXCoord() override { return 10; }
  int GetYCoord() override { return 10; }
  CefString GetLinkUrl() override { return L""; }
  CefString GetSourceUrl() override { return L""; }
  CefString GetPageUrl() override { return url_; }
  CefString GetFrameUrl() override { return url_; }
  CefString GetSelectionText() override { return L""; }
  bool IsEditable() override { return false; }

 private:
  std::wstring url_;
  IMPLEMENT_REFCOUNTING(MenuParamsImpl)
};

class DownloadItemImpl : public CefDownloadItem {
 public:
  DownloadItemImpl(uint32 id, std::wstring url, std::wstring name)
      : id_(id), url_(std::move(url)), name_(std::move(name)) {}
  bool IsValid() override { return true; }
  bool IsInProgress() override { return !complete && !canceled; }
  bool IsComplete() override { return complete; }
  bool IsCanceled() override { return canceled; }
  int64 GetCurrentSpeed() override { return 0; }
  int GetPercentComplete() override {
    // With 50 of 200 bytes this gives 25. While the total is unknown (-1) it gives -1, and a
    // finished empty file, with a total of 0, gives 100 instead of dividing by zero. The product
    // is 64-bit, so large files do not overflow it.
    return total > 0 ? int(received * 100 / total) : (complete ? 100 : -1);
  }
  int64 GetTotalBytes() override { return total; }
  int64 GetReceivedBytes() override { return received; }
  CefString GetFullPath() override { return path; }
  uint32 GetId() override { return id_; }
  CefString GetURL() override { return url_; }
  CefString GetSuggestedFileName() override { return name_; }
  CefString GetContentDisposition() override { return L""; }
  CefString GetMimeType() override { return mime; }

  // Thread: UI.
  bool complete = false, canceled = false;
  int64 total = -1, received = 0;
  std::wstring path, mime;

 private:
  uint32 id_;
  std::wstring url_, name_;
  IMPLEMENT_REFCOUNTING(DownloadItemImpl)
};

class DownloadCancelImpl : public CefDownloadItemCallback {
 public:
  // Only raises a flag; the running load is not interrupted. The flag is read once the load has
  // ended, and if it is set by then the file is not written.
  void Cancel() override { cancelled = true; }
  std::atomic<bool> cancelled{false};
  IMPLEMENT_REFCOUNTING(DownloadCancelImpl)
};

void Updated(CefRefPtr<CefBrowser> b, CefRefPtr<DownloadItemImpl> item,
             CefRefPtr<DownloadCancelImpl> cancel) {
  auto client = ClientOf(b);
  if (auto h = client ? client->GetDownloadHandler() : nullptr)
    h->OnDownloadUpdated(b, item, cancel);
}

class BeforeDownloadImpl : public CefBeforeDownloadCallback {
 public:
  BeforeDownloadImpl(CefRefPtr<CefBrowser> b, CefRefPtr<DownloadItemImpl> item)
      : b_(b), item_(item) {}
  void Continue(const CefString& download_path, bool /*show_dialog*/) override {
    // The first call starts the download and later ones are ignored, so a client that calls
    // Continue twice does not fetch and write the file twice.
    if (used_.exchange(true)) return;
    auto b = b_;
    auto item = item_;
    // An empty path from the client falls back to the suggested name alone, which is relative and
    // so lands in the current directory.
    std::wstring path = download_path.empty() ? item->GetSuggestedFileName().ToWString()
                                              : download_path.ToWString();
    Engine::Get().PostUi([b, item, path] {
      item->path = path;
      CefRefPtr<DownloadCancelImpl> cancel = new DownloadCancelImpl;
      // A first report goes out before the request is made: the item is in progress with its path
      // set, and the client receives the cancel callback early enough to stop the file from being
      // written.
      Updated(b, item, cancel);
      CefRefPtr<CefRequest> req = CefRequest::Create();
      req->SetURL(item->GetURL());
      StartLoad(b, b->GetMainFrame(), req, [b, item, cancel, path](pageload::LoadResult&& r) {
        bool ok = r.error == ERR_NONE && !cancel->cancelled;
        if (ok) {
          ok = win::WriteFileAtomic(path, r.body);
        }
        // Size and type are copied out because the result belongs to this callback and the UI task
        // runs later. The body itself is not carried over.
        int64 size = int64(r.body.size());
        std::wstring mime = r.response ? r.response->GetMimeType().ToWString() : L"";
        Engine::Get().PostUi([b, item, cancel, ok, size, mime, path] {
          item->total = item->received = size;
          item->mime = mime;
          item->complete = ok;
          // A failed load, a failed write and a cancel by the client all end up as canceled, so
          // the item leaves the in-progress state in every case.
          item->canceled = !ok;
          if (ok)
            Engine::Get().WithRecords([&](Records& rec) {
              rec.downloads.push_back(item->GetURL().ToWString() + L"|" + path);
            });
          Updated(b, item, cancel);
        });
      });
    });
  }

 private:
  CefRefPtr<CefBrowser> b_;
  CefRefPtr<DownloadItemImpl> item_;
  std::atomic<bool> used_{false};
  IMPLEMENT_REFCOUNTING(BeforeDownloadImpl)
};

// Incremented before use, so the first download gets id 1.
std::atomic<uint32> gNextDownload{0};

}  // namespace

void RunContextMenu(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int commandToChoose,
                    std::vector<std::wstring>* labels) {
  CefRefPtr<MenuModelImpl> model = new MenuModelImpl;
  model->AddItem(MENU_ID_BACK, L"Back");
  model->AddItem(MENU_ID_FORWARD, L"Forward");
  model->AddSeparator();
  model->AddItem(MENU_ID_RELOAD, L"Reload");
  model->AddItem(MENU_ID_VIEW_SOURCE, L"View source");
  CefRefPtr<CefContextMenuParams> params =
      new MenuParamsImpl(frame ? frame->GetURL().ToWString() : L"");
  auto client = ClientOf(browser);
  auto handler = client ? client->GetContextMenuHandler() : nullptr;
  if (handler) handler->OnBeforeContextMenu(browser, frame, params, model);
  std::vector<std::wstring> shown;
  // Read after the client's changes, so the labels are those a user would see; the untouched menu
  // gives five, the third one empty for the separator.
  for (int i = 0; i < model->GetCount(); ++i) shown.push_back(model->GetLabelAt(i).ToWString());
  Engine::Get().WithRecords([&](Records& r) { r.lastMenuLabels = shown; });
  if (labels) *labels = shown;
  // A command the client has removed from the model is not run, just as a user could not pick it.
  // The client is asked first, and the built-in action follows only if it returns false or there
  // is no handler.
  if (commandToChoose != 0 && model->Has(commandToChoose)) {
    bool handled =
        handler && handler->OnContextMenuCommand(browser, frame, params, commandToChoose, 0);
    if (!handled) {
      if (commandToChoose == MENU_ID_BACK) browser->GoBack();
      if (commandToChoose == MENU_ID_FORWARD) browser->GoForward();
      if (commandToChoose == MENU_ID_RELOAD) browser->Reload();
    }
  }
  if (handler) handler->OnContextMenuDismissed(browser, frame);
}

void StartDownloadFlow(CefRefPtr<CefBrowser> browser, const std::wstring& url,
                       const std::wstring& suggestedName) {
  auto client = ClientOf(browser);
  auto handler = client ? client->GetDownloadHandler() : nullptr;
  if (!handler) return;  // no handler: the download is cancelled
  std::wstring name = suggestedName;
  if (name.empty()) {
    // The query and fragment are cut off before the last slash is looked for, as they may contain
    // slashes too. "/files/a.pdf?v=1/2" becomes "/files/a.pdf" and then "a.pdf"; a path ending in
    // a slash leaves nothing and becomes "download".
    std::wstring path = url.substr(0, url.find_first_of(L"?#"));
    name = path.substr(path.rfind(L'/') == std::wstring::npos ? 0 : path.rfind(L'/') + 1);
    if (name.empty()) name = L"download";
  }
  CefRefPtr<DownloadItemImpl> item = new DownloadItemImpl(++gNextDownload, url, name);
  // Nothing is fetched yet: the load starts when the client calls Continue on the callback, and if
  // it drops the callback instead, the download ends here.
  handler->OnBeforeDownload(browser, item, name, new BeforeDownloadImpl(browser, item));
}

}  // namespace standin
