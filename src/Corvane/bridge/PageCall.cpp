/*
 * Reads the loosely typed arguments of a page call and converts them to the types the browser side
 * works with. Positions are resolved from the end of the list, because the reply name and caller
 * number follow however many arguments the page gave. The Value functions turn one argument into
 * text, integer or Boolean and fall back to a default instead of throwing, and ReadShowRequest
 * builds on them to lay out a window request. CallJsParamArgs goes the other way, from a result
 * text to typed values for the page.
 */
#include "bridge/PageCall.h"

#include <cmath>
#include <cstdio>

#include "Text/JsonMembers.h"
#include "Text/Utf.h"

namespace bridge {

// The shared null is static, so the returned reference stays valid after the call; a reference to
// a real argument lasts only while `args` is unchanged.
const MsgValue& PageCall::Arg(size_t i) const {
  static const MsgValue kNull;
  return i < args.size() ? args[i] : kNull;
}

const MsgValue& PageCall::PageArg(size_t i) const {
  // The index args.size() is out of range by definition, which makes Arg answer its shared null.
  return i < PageArgCount() ? args[i] : Arg(args.size());
}

// With five arguments the page owns 0 to 2, the reply name is at 3 and the caller number at 4.
// Fewer than two arguments cannot hold both trailing values, so the name is then empty.
std::wstring PageCall::ReplyEventName() const {
  return args.size() >= kPageCallTrailingArgs
             ? ValueText(args[PageCallReplyNameIndex(PageArgCount())])
             : std::wstring();
}

// The caller number is the last argument (PageCallCallerNoIndex of a whole call).
std::int32_t PageCall::CallerNo() const { return args.empty() ? 0 : ValueInt(args.back(), 0); }

std::wstring ValueText(const MsgValue& v) {
  if (auto* s = std::get_if<std::wstring>(&v)) return *s;
  if (auto* i = std::get_if<std::int32_t>(&v)) return std::to_wstring(*i);
  if (auto* b = std::get_if<bool>(&v)) return *b ? L"True" : L"False";
  if (auto* d = std::get_if<double>(&v)) {
    char buf[40];
    // Fifteen significant digits hide binary rounding: 0.1 is written as "0.1" and 3.0 as "3".
    std::snprintf(buf, sizeof buf, "%.15g", *d);
    return text::Utf8ToWide(buf);
  }
  return {};
}

std::int32_t ValueInt(const MsgValue& v, std::int32_t def) {
  if (auto* i = std::get_if<std::int32_t>(&v)) return *i;
  if (auto* d = std::get_if<double>(&v)) {
    // The range is checked before the cast, because converting a double that does not fit an
    // integer is undefined. 2.0 gives 2, while 2.5, NaN and infinity give `def`.
    if (std::isfinite(*d) && *d >= -2147483648.0 && *d <= 2147483647.0 && std::trunc(*d) == *d)
      return std::int32_t(*d);
    return def;
  }
  if (auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
  if (auto* s = std::get_if<std::wstring>(&v)) {
    // Eleven characters hold a sign and ten digits, as in "-2147483648"; the limit also keeps `n`
    // far from overflowing before the range check below.
    if (s->empty() || s->size() > 11) return def;
    size_t i = (*s)[0] == L'-' || (*s)[0] == L'+' ? 1 : 0;
    if (i == s->size()) return def;
    long long n = 0;
    for (size_t k = i; k < s->size(); ++k) {
      if ((*s)[k] < L'0' || (*s)[k] > L'9') return def;
      n = n * 10 + ((*s)[k] - L'0');
    }
    if ((*s)[0] == L'-') n = -n;
    if (n < -2147483648LL || n > 2147483647LL) return def;
    return std::int32_t(n);
  }
  return def;
}

bool ValueBool(const MsgValue& v, bool def) {
  if (auto* b = std::get_if<bool>(&v)) return *b;
  if (auto* i = std::get_if<std::int32_t>(&v)) return *i != 0;
  if (auto* d = std::get_if<double>(&v)) return *d != 0;
  if (auto* s = std::get_if<std::wstring>(&v)) {
    if (text::WideEqualsNoCase(*s, L"true") || *s == L"1" || *s == L"-1") return true;
    if (text::WideEqualsNoCase(*s, L"false") || *s == L"0") return false;
  }
  return def;
}

text::JsParam ToJsParam(const MsgValue& v) {
  if (auto* b = std::get_if<bool>(&v)) return *b;
  if (auto* i = std::get_if<std::int32_t>(&v)) return std::int64_t(*i);
  if (auto* d = std::get_if<double>(&v)) return *d;
  if (auto* s = std::get_if<std::wstring>(&v)) return *s;
  return std::wstring();
}

std::vector<MsgValue> CallJsParamArgs(const std::wstring& text) {
  auto json = text::ParseJsonText(text);
  const text::ojson* types =
      json && json->is_object() ? text::FindMemberNoCase(*json, L"paramTypes") : nullptr;
  const text::ojson* values =
      json && json->is_object() ? text::FindMemberNoCase(*json, L"paramValues") : nullptr;
  // One missing key is enough to treat the text as an ordinary string, even when it is valid JSON.
  if (!types || !values) return {MsgValue(text)};
  std::vector<MsgValue> out;
  if (!types->is_array() || !values->is_array() || types->size() != values->size()) return out;
  for (size_t i = 0; i < types->size(); ++i) {
    const text::ojson& t = (*types)[i];
    const text::ojson& v = (*values)[i];
    const int type = t.is_number_integer() ? t.get<int>() : -1;
    switch (type) {
      case text::kParamInteger: out.emplace_back(std::int32_t(text::JsonInt(v))); break;
      case text::kParamBoolean: out.emplace_back(text::JsonBool(v)); break;
      case text::kParamFloat:
        out.emplace_back(v.is_number() ? v.get<double>()
                                       : std::wcstod(text::JsonText(v).c_str(), nullptr));
        break;
      case text::kParamString: out.emplace_back(text::JsonText(v)); break;
      // The null holds the place, so later values keep their index.
      default: out.emplace_back(std::monostate{}); break;
    }
  }
  return out;
}

// The meaning of the later arguments depends on how many there are, so the trailing ones must be
// taken off before counting.
ShowRequest ReadShowRequest(const PageCall& call, bool popBubble) {
  ShowRequest r;
  r.popBubble = popBubble;
  r.callerNo = call.CallerNo();
  r.modal = r.callerNo >= 1;
  // A modal call's page arguments end with the callback's name, which is no page argument here.
  const size_t n = call.args.size();
  // A modal call with seven arguments leaves four page arguments: URL, IE flag, width and height.
  const size_t tail = r.modal ? 3 : 2;
  const size_t count = n > tail ? n - tail : 0;
  // Indexes from `count` on read as null, so a callback or reply name is never taken for a title
  // or option.
  auto arg = [&](size_t i) -> const MsgValue& { return i < count ? call.args[i] : call.Arg(n); };
  r.url = ValueText(arg(0));
  r.useIE = ValueBool(arg(1), false);
  r.width = ValueInt(arg(2), 0);
  r.height = ValueInt(arg(3), 0);
  // Six or more arguments put a title at index 4 and move the options behind it; exactly five have
  // no title, and index 4 holds the options.
  if (count > 5) {
    r.hasTitle = true;
    r.title = ValueText(arg(4));
    if (popBubble) {
      r.autoCloseMs = ValueInt(arg(5), 0);
      r.options = ValueText(arg(6));
    } else {
      r.options = ValueText(arg(5));
      r.windowName = ValueText(arg(6));
      r.windowData = ValueText(arg(7));
    }
  } else if (count == 5) {
    r.options = ValueText(arg(4));
  }
  return r;
}

}  // namespace bridge
