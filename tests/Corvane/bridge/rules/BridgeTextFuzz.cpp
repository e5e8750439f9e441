// Parsers of the page bridge on arbitrary input: reply event names, command URLs, result texts
// and page-call layouts must neither crash nor read out of bounds. Beyond that:
//  - a page call's head: a call the page waits on names its reply event, its description carries
//    the arguments between the called name and the last two, and the library answers
//    "core.loadResult" alone;
//  - Show's window options: StayOnTop and OpenMode always, every window key the page's options
//    name with their value, and no key a page cannot set;
//  - the host's Boolean answers read back from their own spelling, in any case;
//  - a frame URL splits at its offline marker into two pieces that give the URL back, and a
//    listed file type is one of the list, as the URL ends, whatever its case.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "Text/KvList.h"
#include "Text/ValueText.h"
#include "bridge/FrameText.h"
#include "bridge/PageCall.h"
#include "bridge/ReplyProtocol.h"
#include "bridge/RouterRules.h"
#include "bridge/TamberkUrl.h"
#include "fuzzinput/FuzzInput.h"

namespace {

void CheckHostCall(const bridge::PageCall& call) {
  const bridge::HostCallHead head = bridge::ReadHostCallHead(call);
  if (head.sync && (head.replyName.empty() || !text::WideEqualsNoCase(call.name, L"SyncCallFun")))
    __builtin_trap();
  const text::CallerDescription desc = bridge::DescribeHostCall(call, head, 7);
  if (desc.params.size() != (call.args.size() > 3 ? call.args.size() - 3 : 0) ||
      desc.funName != head.name)
    __builtin_trap();
  const auto reply = bridge::LoadResultReply(call.name, call);
  if (reply.has_value() != text::WideEqualsNoCase(call.name, L"core.loadResult") ||
      (reply && (*reply == "true") != (call.args.size() > 3)))
    __builtin_trap();
  if (bridge::ReadControlParams(call).has_value() != (call.PageArgCount() >= 4)) __builtin_trap();
}

void CheckShowOptions(const bridge::ShowRequest& request, std::string_view options) {
  static const std::set<std::string, std::less<>> kWindowKeys = {
      "HideHeadBar",    "OpenMode",         "HideBoard",  "HidePageControl", "HideToolBar", "Fixed",
      "HideWebBoarder", "HideActionButton", "FullScreen", "StayOnTop",       "KeepSession"};
  rules::ParamBag bag;
  bridge::ApplyShowOptions(bag, request, options);
  auto given = [&](const char* key, const char* otherwise) {
    const std::string v = text::GetKvValue(options, key);
    return v.empty() ? std::string(otherwise) : v;
  };
  if (bag.Get("StayOnTop") != given("StayOnTop", "1") ||
      bag.Get("OpenMode") != given("OpenMode", "3"))
    __builtin_trap();
  for (const std::string& key : kWindowKeys)
    if (bag.Get(key) != given(key.c_str(), bag.Get(key).c_str())) __builtin_trap();
  for (int i = 0; i < bag.KeyCount(); ++i) {
    const std::string& key = *bag.KeyAt(i);
    if (!kWindowKeys.count(key) && key != "Width" && key != "Height" && key != "AsPopBubble")
      __builtin_trap();
  }
  if (!bag.Get("AsPopBubble").empty() != request.popBubble) __builtin_trap();
  if (!bag.Get("Width").empty() != (request.width > 0)) __builtin_trap();
}

void CheckBooleanAnswer(std::string_view value) {
  const auto answer = bridge::BooleanAnswer(value);
  if (answer && bridge::BooleanAnswer(*answer ? "TRUE" : "False") != answer) __builtin_trap();
  // Case folds outside double-byte characters only: compare on ASCII texts.
  bool ascii = true;
  for (unsigned char c : value) ascii = ascii && c < 0x80;
  if (ascii && bridge::BooleanAnswer(fuzzinput::AsciiCaseSwapped(std::string(value))) != answer)
    __builtin_trap();
}

void CheckFrameUrl(const std::wstring& url) {
  static constexpr std::wstring_view kMarker = L"#KQ_OffLinePage=";
  const bridge::FrameUrl split = bridge::SplitOfflineMarker(url);
  const bool marked = url.find(kMarker) != std::wstring::npos;
  if (split.url.find(kMarker) != std::wstring::npos ||
      (marked ? split.url + std::wstring(kMarker) + split.offlinePage
              : split.url + split.offlinePage) != url)
    __builtin_trap();
  std::wstring ext;
  if (!bridge::IsListedFileUrl(url, &ext)) return;
  const std::wstring lower = text::LowerText(text::Trim(url));
  if (ext.empty() || ext.find(L'.') != std::wstring::npos || text::LowerText(ext) != ext ||
      std::wstring_view(L".png.jpg.jpeg.bmp.doc.docx.xls.xlsx.txt.zip.rar.ini.")
              .find(L"." + ext + L".") == std::wstring_view::npos ||
      lower.size() <= ext.size() ||
      lower.compare(lower.size() - ext.size() - 1, std::wstring::npos, L"." + ext) != 0)
    __builtin_trap();
  std::wstring extAgain;
  if (!bridge::IsListedFileUrl(fuzzinput::AsciiCaseSwapped(url), &extAgain) || extAgain != ext)
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  if (auto t = bridge::ParseReplyEventName(bytes)) {
    if (bridge::ReplyEventName(t->blockName, t->seq ? t->seq : 1).empty()) __builtin_trap();
  }
  const size_t cap = size ? data[0] : 0;
  if (bridge::Cp936CutLength(bytes, cap) > cap) __builtin_trap();
  std::wstring wide(bytes.begin(), bytes.end());
  for (auto& c : wide) c = wchar_t(static_cast<unsigned char>(c));
  bridge::ParseTamberkUrl(wide);
  bridge::ParseOpenApp(wide);
  bridge::ParseSetParams(wide);
  bridge::OpeUrlTarget(wide);
  for (const auto& item : bridge::SplitDllItems(wide)) bridge::IsRelativeLibraryName(item);
  bridge::CallJsParamArgs(wide);
  bridge::JsStringLiteral(wide);
  bridge::CheckPageSource(wide);
  CheckBooleanAnswer(bytes);
  CheckFrameUrl(wide);
  static const wchar_t* const kNames[] = {L"Show", L"SyncCallFun", L"core.LoadResult", L"CallFun"};
  bridge::PageCall call{kNames[size % 4], {}};
  for (size_t i = 0; i < size && i < 12; ++i) {
    switch (data[i] % 4) {
      case 0: call.args.emplace_back(std::int32_t(data[i])); break;
      case 1: call.args.emplace_back(bool(data[i] & 4)); break;
      case 2: call.args.emplace_back(wide.substr(0, i)); break;
      default: call.args.emplace_back(std::monostate{}); break;
    }
  }
  CheckHostCall(call);
  const bridge::ShowRequest request = bridge::ReadShowRequest(call, size % 2 == 0);
  CheckShowOptions(request, bytes);
  return 0;
}
