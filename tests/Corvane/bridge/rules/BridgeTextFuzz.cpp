// Parsers of the page bridge on arbitrary input: reply event names, command URLs, result texts
// and page-call layouts must neither crash nor read out of bounds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "bridge/FrameText.h"
#include "bridge/PageCall.h"
#include "bridge/ReplyProtocol.h"
#include "bridge/TamberkUrl.h"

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
  bridge::PageCall call{L"Show", {}};
  for (size_t i = 0; i < size && i < 12; ++i) {
    switch (data[i] % 4) {
      case 0: call.args.emplace_back(std::int32_t(data[i])); break;
      case 1: call.args.emplace_back(bool(data[i] & 4)); break;
      case 2: call.args.emplace_back(wide.substr(0, i)); break;
      default: call.args.emplace_back(std::monostate{}); break;
    }
  }
  bridge::ReadShowRequest(call, size % 2 == 0);
  return 0;
}
