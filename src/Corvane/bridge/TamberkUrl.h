#pragma once
// Command URLs of the "tamberk" scheme: which command a URL names and the text it carries. The
// browser frame acts on them (TamberkActions). Pure code: builds natively too.
#include <optional>
#include <string>
#include <vector>

namespace bridge {

enum class TamberkCommand {
  None,
  Refresh,
  Close,
  Min,
  Restore,
  Max,
  MoveWindow,
  NewMsgRecive,
  OpeURL,
  OpenApp,
  SetParams,
  Dll,
};

// The URL's command and the text after its prefix (at most kMaxRest characters for the prefix
// tests). Prefix tests ignore case; OpeURL, OpenApp and SetParams must begin the URL exactly.
struct TamberkAction {
  TamberkCommand command = TamberkCommand::None;
  std::wstring rest;
};
inline constexpr size_t kMaxTamberkRest = 1000;
TamberkAction ParseTamberkUrl(const std::wstring& url);

// True when `url` begins with `prefix` (any case); *rest then gets the text after it, at most
// kMaxTamberkRest characters.
bool StartsWithCut(const std::wstring& url, const std::wstring& prefix, std::wstring* rest);

// OpeURL: the "zqUrl" value of the KvList after the prefix and one more character.
std::wstring OpeUrlTarget(const std::wstring& url);

// OpenApp: program and parameters ("%20" read as a blank).
struct OpenAppCommand {
  std::wstring program;
  std::wstring parameters;
};
OpenAppCommand ParseOpenApp(const std::wstring& url);

// SetParams: "/key?value". nullopt without "?" or with an empty key: nothing is written.
struct SetParamsCommand {
  std::wstring key;
  std::wstring value;
};
std::optional<SetParamsCommand> ParseSetParams(const std::wstring& url);

// DLL: the items of the text after "tamberk://DLL/", split at "/" and blanks (double quotation
// marks enclose an item with blanks), trimmed, empty ones dropped.
std::vector<std::wstring> SplitDllItems(const std::wstring& rest);

// A library named by a page may only be a path below the folder it is looked up in: not empty,
// no drive or stream (":"), not rooted or UNC (leading "\" or "/"), no ".." anywhere.
bool IsRelativeLibraryName(const std::wstring& item);

}  // namespace bridge
