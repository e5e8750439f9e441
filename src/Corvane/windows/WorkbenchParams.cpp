/*
 * Splits the first matching argument at its semicolons and fills the parameter struct field by
 * field. Bad input raises no error: an unusable number becomes 0 and an unknown mode OMShow, so
 * callers see a zero handle rather than a failure. Later matching arguments are ignored.
 */
#include "windows/WorkbenchParams.h"

#include "Text/Utf.h"

namespace windows {

namespace {

// Decimal number; 0 when the text is not one.
std::int64_t NumberOr0(const std::wstring& text) {
  if (text.empty()) return 0;
  size_t i = 0;
  bool negative = false;
  if (text[0] == L'-' || text[0] == L'+') {
    negative = text[0] == L'-';
    i = 1;
  }
  if (i == text.size()) return 0;
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < L'0' || text[i] > L'9') return 0;
    value = value * 10 + (text[i] - L'0');
    // Checked after each digit, so a long run of digits stops before the 64-bit value can
    // overflow; 4294967296 gives 0.
    if (value > 0xFFFFFFFFLL) return 0;
  }
  return negative ? -value : value;
}

}  // namespace

TWorkbenchParams ParseWorkbenchParams(const std::vector<std::wstring>& args) {
  static const std::wstring kPrefix = L"wbparams=";
  TWorkbenchParams p;
  for (const auto& arg : args) {
    if (arg.size() < kPrefix.size() ||
        !text::WideEqualsNoCase(std::wstring_view(arg).substr(0, kPrefix.size()), kPrefix)) {
      continue;
    }
    std::vector<std::wstring> fields;
    std::wstring rest = arg.substr(kPrefix.size());
    size_t start = 0;
    for (;;) {
      const size_t semi = rest.find(L';', start);
      fields.push_back(rest.substr(start, semi == std::wstring::npos ? semi : semi - start));
      if (semi == std::wstring::npos) break;
      start = semi + 1;
    }
    // Exactly four fields from here on: missing ones become empty and read as 0 or OMShow, and the
    // empty fifth one after a closing semicolon is dropped.
    fields.resize(4);
    p.ParentHD = static_cast<std::uint32_t>(NumberOr0(fields[0]));
    const std::wstring& mode = fields[1];
    p.OpenMode = text::WideEqualsNoCase(mode, L"tab")         ? OMInTab
                 : text::WideEqualsNoCase(mode, L"showmodal") ? showmodal
                                                              : OMShow;
    p.MgnAddr = static_cast<std::int32_t>(NumberOr0(fields[2]));
    p.WorkbenchMainHD = static_cast<std::uint32_t>(NumberOr0(fields[3]));
    break;
  }
  return p;
}

}  // namespace windows
