/*
 * Splits "tamberk" URLs into a command and its operands by text rules alone, without acting on
 * them. ParseTamberkUrl picks the command; the caller then passes the whole URL to OpeUrlTarget,
 * ParseOpenApp or ParseSetParams, or the rest to SplitDllItems. The first three find their text by
 * fixed character positions, so these numbers must change together with the prefixes in the table.
 */
#include "bridge/TamberkUrl.h"

#include "Text/KvList.h"
#include "Text/Utf.h"
#include "Text/ValueText.h"

namespace bridge {
namespace {

using text::Trim;

bool BeginsExactly(const std::wstring& url, const std::wstring& prefix) {
  return url.compare(0, prefix.size(), prefix) == 0;
}

// The text from 1-based character `from` on ("" when the URL is shorter).
std::wstring From(const std::wstring& url, size_t from) {
  return url.size() >= from ? url.substr(from - 1) : std::wstring();
}

}  // namespace

bool StartsWithCut(const std::wstring& url, const std::wstring& prefix, std::wstring* rest) {
  if (url.size() < prefix.size() ||
      !text::WideEqualsNoCase(std::wstring_view(url).substr(0, prefix.size()), prefix))
    return false;
  // The cut applies to the text after the prefix, and rest stays untouched when the prefix does
  // not match.
  if (rest) *rest = url.substr(prefix.size(), kMaxTamberkRest);
  return true;
}

TamberkAction ParseTamberkUrl(const std::wstring& url) {
  struct Prefix {
    const wchar_t* text;
    TamberkCommand command;
    bool exact;
  };
  // In the order they are tested.
  static const Prefix kPrefixes[] = {
      {L"tamberk://refresh", TamberkCommand::Refresh, false},
      {L"tamberk://Close", TamberkCommand::Close, false},
      {L"tamberk://Min", TamberkCommand::Min, false},
      {L"tamberk://Restore", TamberkCommand::Restore, false},
      {L"tamberk://Max", TamberkCommand::Max, false},
      {L"tamberk://MoveWindow", TamberkCommand::MoveWindow, false},
      {L"tamberk://NewMsgRecive", TamberkCommand::NewMsgRecive, false},
      {L"tamberk://OpeURL", TamberkCommand::OpeURL, true},
      {L"tamberk://OpenApp", TamberkCommand::OpenApp, true},
      {L"tamberk://SetParams", TamberkCommand::SetParams, true},
      {L"tamberk://DLL/", TamberkCommand::Dll, false},
  };
  TamberkAction action;
  for (const Prefix& p : kPrefixes) {
    if (p.exact) {
      if (!BeginsExactly(url, p.text)) continue;
      // The exact commands keep their full rest, without the length limit of StartsWithCut.
      action.rest = url.substr(std::wstring_view(p.text).size());
    } else if (!StartsWithCut(url, p.text, &action.rest)) {
      continue;
    }
    action.command = p.command;
    return action;
  }
  return action;
}

std::wstring OpeUrlTarget(const std::wstring& url) {
  // The prefix has 16 characters, so starting at the 18th skips one separator.
  return text::GetKvValueW(From(url, 18), L"zqUrl");
}

OpenAppCommand ParseOpenApp(const std::wstring& url) {
  std::wstring s = url;
  for (size_t pos = 0; (pos = s.find(L"%20", pos)) != std::wstring::npos; ++pos)
    s.replace(pos, 3, L" ");
  s = Trim(From(s, 19));
  OpenAppCommand cmd;
  const size_t blank = s.find(L' ');
  if (blank == std::wstring::npos || blank == 0) {
    cmd.program = s;
  } else {
    cmd.program = Trim(s.substr(0, blank));
    cmd.parameters = Trim(s.substr(blank + 1));
  }
  return cmd;
}

std::optional<SetParamsCommand> ParseSetParams(const std::wstring& url) {
  const std::wstring rest = From(url, 20);
  const size_t q = rest.find(L'?');
  // The rest still begins with the separator, so q below 2 means an empty key. For "/lang?en" q is
  // 5, the key is the 4 characters "lang" and the value is "en"; further question marks stay in
  // the value.
  if (q == std::wstring::npos || q < 2) return std::nullopt;
  return SetParamsCommand{rest.substr(1, q - 1), rest.substr(q + 1)};
}

std::vector<std::wstring> SplitDllItems(const std::wstring& rest) {
  std::vector<std::wstring> items;
  std::wstring cur;
  bool quoted = false;
  auto flush = [&] {
    std::wstring t = Trim(cur);
    if (!t.empty()) items.push_back(t);
    cur.clear();
  };
  for (wchar_t c : rest) {
    if (c == L'"') {
      // Quotation marks are dropped and only protect blanks; a "/" splits even between them. An
      // unclosed mark lasts to the end of the text.
      quoted = !quoted;
    } else if (c == L'/' || (!quoted && c == L' ')) {
      flush();
    } else {
      cur += c;
    }
  }
  // The last item has no separator after it. As empty items are dropped, an argument given as ""
  // vanishes and later ones move up.
  flush();
  return items;
}

// Items from SplitDllItems hold no "/", so a subfolder arrives with a backslash, as in
// "bin\x.dll", which passes. The search for ".." also refuses a name such as "a..b.dll".
bool IsRelativeLibraryName(const std::wstring& item) {
  if (item.empty() || item.find(L':') != std::wstring::npos) return false;
  if (item.front() == L'\\' || item.front() == L'/') return false;
  return item.find(L"..") == std::wstring::npos;
}

}  // namespace bridge
