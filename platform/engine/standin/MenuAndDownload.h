#pragma once
// Context menus and downloads as a user would raise them. Thread: UI.
#include <string>
#include <vector>

#include "engine/CefBrowser.h"

namespace standin {

// Builds the default menu, lets the client change it, records its labels and, when
// commandToChoose is not 0, runs that command.
void RunContextMenu(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int commandToChoose,
                    std::vector<std::wstring>* labels);
// Asks the client where to save, then fetches the URL through the pipeline into that file.
void StartDownloadFlow(CefRefPtr<CefBrowser> browser, const std::wstring& url,
                       const std::wstring& suggestedName);

}  // namespace standin
