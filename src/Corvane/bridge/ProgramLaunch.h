#pragma once
// Programs that pages start: OpenApp (page call and command URL), OpeURL, the stand-alone
// browser of OpenZqbrowser and a web-chat URL handed to Internet Explorer. Every start is a
// ShellExecute "open"; success is a result above 32. Main thread.
#include <string>

namespace bridge {

// ShellExecute "open" with the desktop window as parent.
bool ShellOpen(const std::wstring& file, const std::wstring& parameters, const std::wstring& folder,
               int showCommand);

// OpenApp page call: the program is taken from the library folder when it lies there; it runs
// in its own folder.
bool OpenAppFromPage(const std::wstring& program, const std::wstring& parameters, int showCommand);

// OpenZqbrowser: "IE"/"CEF" + URL + " show" (+ ";" + extra) for the first stand-alone browser
// found on the system drive, then drive C:, else beside the library.
bool OpenZqbrowser(const std::wstring& url, bool useIE, const std::wstring* extra);
// Where the stand-alone browser is looked for, in order.
std::wstring FindZqbrowser();

}  // namespace bridge
