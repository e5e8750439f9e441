/*
 * Merges several sources into one TControlParams, so the order of calls decides which source wins.
 * SetStartupDefaults comes first because it resets the record, and ApplyProgramIni overwrites its
 * fields even for absent keys, so it has to precede ApplyCommandLine, whose list mostly replaces a
 * field only when it carries a value. FinishStartupParams then fills what is still empty and
 * derives modes from the merged result. QuillonSummary turns the record into rows for publishing.
 */
#include "rules/StartupParams.h"

#include "Text/KvList.h"
#include "Text/Utf.h"
#include "Text/ValueText.h"

namespace rules {

const wchar_t kDefaultTitle[] = L"Tamberk浏览器";
const wchar_t kDefaultStatusInfo[] = L"Tamberk 桌面客户端平台";

// A quote only toggles grouping, so it may open or close inside an argument: app "a b"c "" gives
// app, a bc and an empty third argument. An unclosed quote runs to the end of the text.
std::vector<std::wstring> SplitCommandLine(std::wstring_view s) {
  std::vector<std::wstring> out;
  size_t i = 0;
  for (;;) {
    while (i < s.size() && s[i] <= L' ') ++i;
    if (i >= s.size()) break;
    std::wstring arg;
    bool quoted = false;
    while (i < s.size() && (quoted || s[i] > L' ')) {
      if (s[i] == L'"') {
        quoted = !quoted;
      } else {
        arg += s[i];
      }
      ++i;
    }
    out.push_back(std::move(arg));
  }
  return out;
}

bool IsSubProcessArguments(const std::vector<std::wstring>& params) {
  // The empty test comes first because back() on an empty vector is undefined.
  return !params.empty() && params.back().find(L"prefetch:") != std::wstring::npos;
}

void SetStartupDefaults(TControlParams& p) {
  // Saved before the assignment below, which would otherwise lose it.
  std::wstring manifest = std::move(p.sMainFestContent);
  p = TControlParams{};
  p.sMainFestContent = std::move(manifest);
}

// Expects the core at index 0, so the program element from SplitCommandLine must already be
// dropped. Other counts leave the record as it was.
void ApplyTwoArgumentForm(TControlParams& p, const std::vector<std::wstring>& params) {
  if (params.size() != 2) return;
  p.gIsUseCef = params[0] != L"IE";
  p.bIsPreRun = text::WideEqualsNoCase(params[1], L"PreRun");
}

void ApplyProgramIni(TControlParams& p, const IniReader& read) {
  auto text = [&](const wchar_t* key) { return read(key, L""); };
  // An absent key comes back as def in decimal and is parsed again, so absent and unreadable
  // values end the same.
  auto integer = [&](const wchar_t* key, int def) {
    return text::StrToIntDef(read(key, std::to_wstring(def)), def);
  };
  auto boolean = [&](const wchar_t* key, bool def) { return integer(key, def ? 1 : 0) != 0; };

  // Compared as text: an absent key counts as "0" and selects CEF, while "00" selects the other
  // core.
  p.gIsUseCef = read(L"Core", L"0") == L"0";
  p.surl = text(L"url");
  p.FormParam.bHidePageControl = boolean(L"HidePageControl", false);
  p.FormParam.bHideToolBar = boolean(L"HideToolBar", false);
  p.FormParam.bHideBoard = boolean(L"HideBoard", false);
  p.FormParam.bHideActionButton = std::uint32_t(integer(L"HideActionButton", 0));
  // The cast keeps the low eight bits: 300 is stored as 44.
  p.FormParam.gHideWebBoard = std::uint8_t(integer(L"HideWebBoard", 0));
  p.aOpenMode = TOpenState(integer(L"OpenMode", 2));
  p.bOpenAlony = boolean(L"OpenAlony", false);
  p.sGlobalTitle = text(L"Title");
  p.gsFrameCode = text(L"FrameCode");
  p.sGroup = text(L"Group");
  p.TamberkClassRoomMutex = text(L"TamberkClassRoomMutex");
  p.bNeedShow = boolean(L"NeedShow", true);
  p.FormParam.bHideHeadBar = boolean(L"HideHeadBar", true);
  p.FormParam.bHideStatusBar = boolean(L"HideStatusBar", true);
  p.ProductCode = text(L"ProductCode");
  p.AreaCode = text(L"AreaCode");
  p.ico = text(L"ico");
  p.version = text(L"version");
  p.FormParam.statusInfo = text(L"statusInfo");
  p.FormParam.FullScreen = boolean(L"FullScreen", false);
}

bool ApplyCommandLine(TControlParams& p, const std::vector<std::wstring>& params) {
  if (params.size() == 1) {
    p.gIsUseCef = params[0] != L"IE";
  } else if (params.size() == 3) {
    p.gIsUseCef = params[0] != L"IE";
    p.surl = params[1];
    // Each search resumes behind the blank just written; other escapes stay as they are.
    for (size_t pos = p.surl.find(L"%20"); pos != std::wstring::npos;
         pos = p.surl.find(L"%20", pos + 1)) {
      p.surl.replace(pos, 3, L" ");
    }
    p.sparams = params[2];
    p.bOpenAlony = true;
  }
  // Read from the record, not from params, so with two arguments it reports the core an earlier
  // step left there.
  const bool logIeMode = !p.gIsUseCef && !params.empty();

  // KvList look-ups work on bytes; UTF-8 keeps every character intact.
  const std::string list = text::WideToUtf8(p.sparams);
  auto value = [&](const char* name) { return text::Utf8ToWide(text::GetKvValue(list, name)); };
  // An empty value counts as absent, so the list cannot blank a text set earlier.
  auto setText = [&](const char* name, std::wstring& target) {
    std::wstring v = value(name);
    if (!v.empty()) target = std::move(v);
  };
  // Text that is present but unreadable stores the given fallback, not the earlier value.
  auto setBool = [&](const char* name, bool& target, bool unreadable) {
    const std::wstring v = value(name);
    if (!v.empty()) target = text::StrToBoolDef(v, unreadable);
  };
  auto setInt = [&](const char* name, int unreadable, auto& target) {
    const std::wstring v = value(name);
    if (!v.empty())
      target =
          static_cast<std::remove_reference_t<decltype(target)>>(text::StrToIntDef(v, unreadable));
  };

  TFormParams& f = p.FormParam;
  setText("Title", p.sGlobalTitle);
  setBool("HidePageControl", f.bHidePageControl, false);
  setBool("HideToolBar", f.bHideToolBar, false);
  setBool("HideBoard", f.bHideBoard, false);
  setBool("FullScreen", f.FullScreen, false);
  setInt("HideActionButton", 0, f.bHideActionButton);
  setInt("OpenMode", 2, p.aOpenMode);
  setInt("HideWebBoarder", 0, f.gHideWebBoard);
  // Set before the look-ups below, so both stay true unless the list says otherwise, even if the
  // INI file gave 0.
  f.bHideHeadBar = true;
  f.bHideStatusBar = true;
  setBool("HideHeadBar", f.bHideHeadBar, true);
  setBool("HideStatusBar", f.bHideStatusBar, true);
  setText("productCode", p.ProductCode);
  setText("ICO", p.ico);
  setText("AreaCode", p.AreaCode);
  setText("Version", p.version);
  setText("statusInfo", f.statusInfo);
  setText("framecode", p.gsFrameCode);
  setText("group", p.sGroup);
  setText("TamberkClassRoomMutex", p.TamberkClassRoomMutex);
  const std::wstring needShow = value("NeedShow");
  // Everything but "false" sets the flag, so 0 means true here but false in the INI file.
  if (!needShow.empty()) p.bNeedShow = !text::WideEqualsNoCase(needShow, L"false");
  return logIeMode;
}

void FinishStartupParams(TControlParams& p) {
  if (p.gsFrameCode.empty()) p.gsFrameCode = L"A01";
  if (text::WideEqualsNoCase(p.sGroup, L"TamberkClassRoom")) p.gUserTamberkClassRoom = true;
  // Needs the merged values, since the two settings may come from different sources.
  if (p.FormParam.bHidePageControl && p.aOpenMode == OSInTAB) p.aOpenMode = OSInSelf;
  if (!p.TamberkClassRoomMutex.empty()) p.gUseMutex = true;
  if (p.version.empty()) p.version = GetProducrVer();
  if (p.sGlobalTitle.empty()) p.sGlobalTitle = kDefaultTitle;
  if (p.FormParam.statusInfo.empty()) p.FormParam.statusInfo = kDefaultStatusInfo;
  p.bInSubProc = false;
}

std::vector<PublishedValue> QuillonSummary(const TControlParams& p, const std::wstring& machineId,
                                           bool workbenchTab) {
  return {
      {L"Net", L"Mac", machineId},
      {L"System", L"ver", p.version},
      {L"System", L"AppID", p.AppID},
      {L"System", L"Root", p.sEXERootPath},
      {L"System", L"Title", p.sGlobalTitle},
      {L"System", L"IndexPage", p.surl},
      {L"System", L"PopForm", p.PopForm},
      {L"System", L"Core", p.gIsUseCef ? L"CEF" : L"IE"},
      {L"System", L"Debug", p.Browser.EnableDebugLog ? L"1" : L"0"},
      {L"System", L"RunMode", workbenchTab ? L"WorkbenchTab" : L"Application"},
  };
}

std::wstring GetProducrVer() { return L"0.0.0"; }

// The padding lets even an empty code reach 11 characters: "12" gives "11200000000". Codes over
// ten characters lose their tail.
std::wstring GetAreaOfficeCode(const std::wstring& areaCode) {
  return (L"1" + areaCode + std::wstring(30, L'0')).substr(0, 11);
}

}  // namespace rules
