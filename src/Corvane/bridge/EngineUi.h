#pragma once
// What both page hosts (the browser frames and the web-core forms' event sink) do alike with the
// engine's user interface: the context menu, JavaScript dialogs, the file types of pop-ups,
// saving a text file a page opened, and where downloads go. Main thread.
#include <windows.h>

#include <string>
#include <vector>

#include "engine/CefClient.h"

namespace bridge {

// The engine's menu stays as it is when an entry's label holds "复制" or "copy" (any case);
// otherwise it is replaced by the configured items ("name=command": "分隔线" adds a separator,
// a command that is no number is 0).
void BuildContextMenu(CefRefPtr<CefMenuModel> model, const std::vector<std::wstring>& items);

// Commands of the configured menu that the library takes itself.
inline constexpr int kMenuReload = 1001;
inline constexpr int kMenuPrint = 1002;

// A JavaScript dialog: an alert is shown in a message box (the application's title, information
// icon) and not answered; a confirm (question icon, OK and Cancel) answers "true" only for OK;
// a prompt shows nothing. Every dialog counts as handled.
bool AnswerJsDialog(HWND owner, cef_jsdialog_type_t type, const std::wstring& message,
                    CefRefPtr<CefJSDialogCallback> callback);

// The pop-up rules both hosts apply before their own: a web-chat link is handed to Internet
// Explorer, an empty URL opens nothing (both after the log line "cefBrowserBeforePopup " +
// URL), a text file is remembered in `textUrl` and saved later (shell::kWmSaveTextFile posted to
// `textSaver`), another listed file type is loaded in `browser` (the engine downloads it).
// False for a page the host opens itself.
bool TakeFilePopup(const std::wstring& url, CefRefPtr<CefBrowser> browser, HWND textSaver,
                   std::string& textUrl);

// Fetches the text file with an HTTP GET, asks where to save it (the part after the last "/"
// proposed), asks before overwriting and writes the server's bytes unchanged.
void SaveTextFromUrl(HWND owner, const std::wstring& url);

// Where a download is saved: the library folder and the file-name part of the name the engine
// suggests (a suggested path cannot lead out of the folder).
std::wstring DownloadTarget(const std::wstring& suggestedName);
// The progress a download shows: its percentage (0..99) while it runs, -1 when the progress
// panel is hidden (finished, stopped or at 100).
int DownloadProgress(CefRefPtr<CefDownloadItem> item);

}  // namespace bridge
