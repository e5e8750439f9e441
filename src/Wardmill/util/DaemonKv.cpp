#include "util/DaemonKv.h"

#include "Text/KvList.h"
#include "Text/Utf.h"

// The shared ANSI routines do the work on UTF-8 text: ";", "=" and the escapes are ASCII, and
// UTF-8 never uses ASCII bytes inside a multi-byte character.
namespace wardmill {
namespace {

bool ExactEquals(std::string_view a, std::string_view b) { return a == b; }

std::string U8(std::wstring_view w) { return text::WideToUtf8(w); }

}  // namespace

std::wstring KvEscape(std::wstring_view value) { return text::EncodeKvValueW(value); }

std::wstring KvUnescape(std::wstring_view value) {
  return text::Utf8ToWide(text::DecodeKvValue(U8(value)));
}

std::wstring KvGet(std::wstring_view text, std::wstring_view name) {
  return text::Utf8ToWide(text::GetKvValue(U8(text), U8(name), ExactEquals));
}

std::wstring KvSet(std::wstring_view text, std::wstring_view name, std::wstring_view value) {
  return text::Utf8ToWide(text::SetKvValue(U8(text), U8(name), U8(value), ExactEquals));
}

}  // namespace wardmill
