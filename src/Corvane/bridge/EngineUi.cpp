/*
 * Holds the user-interface answers to events of the browser engine: context menu, script dialogs,
 * popups that lead to files, and downloads. A popup for a text file takes two steps: TakeFilePopup
 * stores the address and posts a message, and SaveTextFromUrl fetches the bytes and asks where to
 * save them. The functions keep no state of their own; what must outlast a call lies with the
 * caller.
 */
#include "bridge/EngineUi.h"

#include <objidl.h>

#include <algorithm>

#include "Http/HttpClientIntf.h"
#include "Win/Ansi.h"
#include "Win/AtomicFile.h"
#include "Win/DayLog.h"
#include "Win/FileSystem.h"
#include "bridge/FrameText.h"
#include "bridge/ProgramLaunch.h"
#include "bridge/SaveDialog.h"
#include "forms/Application.h"
#include "forms/Seams.h"
#include "shell/FrameMessages.h"
#include "shell/Quillon.h"
#include "engine/EngineObjects.h"

namespace bridge {
namespace {

// Reads the whole body of a GET as the server sent it.
bool HttpGetBytes(const std::wstring& url, std::string& bytes) {
  IStream* raw = nullptr;
  // TRUE ties the memory block to the stream, so the last release of the stream frees both.
  if (FAILED(::CreateStreamOnHGlobal(nullptr, TRUE, &raw))) return false;
  http::ComRef<IStream> stream;
  stream.Attach(raw);
  http::ComRef<http::IHttpClient> client = http::NewHttpClient();
  if (!client || !client->GetStream(url, nullptr, nullptr, stream.Get())) return false;
  LARGE_INTEGER zero{};
  // Writing the body moved the stream's position to its end; without going back to the start, the
  // loop would read nothing.
  stream->Seek(zero, STREAM_SEEK_SET, nullptr);
  char buf[65536];
  ULONG n = 0;
  while (SUCCEEDED(stream->Read(buf, sizeof buf, &n)) && n) bytes.append(buf, n);
  return true;
}

}  // namespace

void BuildContextMenu(CefRefPtr<CefMenuModel> model, const std::vector<std::wstring>& items) {
  // One label containing the copy word in either language is enough to keep the engine's menu as
  // it is. The return comes before Clear, so the own items replace only menus without a copy
  // entry.
  for (int i = 0; i < model->GetCount(); ++i) {
    const std::wstring label = model->GetLabelAt(i).ToWString();
    if (label.find(L"复制") != std::wstring::npos ||
        bridge::LowerCase(label).find(L"copy") != std::wstring::npos)
      return;
  }
  model->Clear();
  for (const std::wstring& item : items) {
    // An item has the form name=id: "Reload=101" adds "Reload" with command 101. Without "=",
    // substr takes the whole text as the name.
    const size_t eq = item.find(L'=');
    const std::wstring name = item.substr(0, eq);
    if (name == L"分隔线") {
      model->AddSeparator();
      continue;
    }
    const std::wstring value = eq == std::wstring::npos ? L"" : item.substr(eq + 1);
    wchar_t* end = nullptr;
    long id = std::wcstol(value.c_str(), &end, 10);
    // A value such as "12x" stops the conversion at "x", so the entire number is dropped and the
    // id becomes 0, as for a missing value.
    if (value.empty() || (end && *end)) id = 0;
    model->AddItem(int(id), name);
  }
}

bool AnswerJsDialog(HWND owner, cef_jsdialog_type_t type, const std::wstring& message,
                    CefRefPtr<CefJSDialogCallback> callback) {
  const std::wstring title = forms::Application().Title();
  if (type == JSDIALOGTYPE_ALERT) {
    forms::MessageBoxTopmost(owner, message, title, MB_ICONINFORMATION | MB_DEFBUTTON2);
  } else if (type == JSDIALOGTYPE_CONFIRM) {
    if (forms::MessageBoxTopmost(owner, message, title,
                                 MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) == IDOK)
      callback->Continue(true, L"true");
  }
  return true;
}

bool TakeFilePopup(const std::wstring& url, CefRefPtr<CefBrowser> browser, HWND textSaver,
                   std::string& textUrl) {
  // This test comes first, so such an address goes to the external program even if it also names a
  // listed file. True means the popup has been dealt with; false leaves it to the caller.
  if (bridge::OpensInInternetExplorer(url)) {
    ShellOpen(L"iexplore.exe", url, L"", SW_SHOWNORMAL);
    return true;
  }
  win::WriteLogMsgW(L"cefBrowserBeforePopup " + url);
  if (url.empty()) return true;
  std::wstring ext;
  if (!bridge::IsListedFileUrl(url, &ext)) return false;
  if (ext == L"txt") {
    // The address must be stored before the message is posted, because the receiver may handle it
    // as soon as it arrives. `textUrl` therefore has to outlive this call.
    textUrl = win::WideToAnsi(url);
    ::PostMessageW(textSaver, shell::kWmSaveTextFile, 1, 1);
  } else if (CefRefPtr<CefFrame> main = engine::MainFrame(browser)) {
    main->LoadURL(url);
  }
  return true;
}

void SaveTextFromUrl(HWND owner, const std::wstring& url) {
  std::string bytes;
  // The download comes before the dialog, so a failed request ends without asking the user for a
  // file name.
  if (!HttpGetBytes(url, bytes)) return;
  std::wstring file = bridge::LastUrlSegment(url);
  if (!RunSaveDialog(owner, file)) return;
  if (win::FileExists(file) &&
      forms::MessageBoxTopmost(owner, L"您要保存的文件已经存在，是否复盖？", L"提示",
                               MB_OKCANCEL | MB_ICONWARNING) != IDOK)
    return;
  // The server's bytes, unchanged: no re-encoding of the text.
  win::WriteFileAtomic(file, bytes);
}

std::wstring DownloadTarget(const std::wstring& suggestedName) {
  // Keeps only the part after the last separator or colon, so "a/b:c.txt" becomes "c.txt" and a
  // path in the suggestion does not choose the folder. What remains may be empty or a dot name,
  // which the next check replaces.
  const size_t cut = suggestedName.find_last_of(L"\\/:");
  std::wstring name = cut == std::wstring::npos ? suggestedName : suggestedName.substr(cut + 1);
  if (name.empty() || name == L"." || name == L"..") name = L"download";
  // The name is appended directly, so LibraryFolder has to end with a separator.
  return shell::TQuillon::LibraryFolder() + name;
}

int DownloadProgress(CefRefPtr<CefDownloadItem> item) {
  const int percent = item->GetPercentComplete();
  // -1 means there is no progress to show: the item has stopped or reached 100. A negative
  // percentage, which the engine gives for an unknown total size, is raised to 0 so that it is not
  // mistaken for that.
  return item->IsInProgress() && percent < 100 ? std::max(percent, 0) : -1;
}

}  // namespace bridge
