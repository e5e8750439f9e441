// JSON files written by other programs: whatever the bytes (a UTF-16LE or UTF-8 byte-order mark
// or none, then anything), reading ends in a tree or a JSON error, never a crash. A tree that was
// read, saved to a file in each of the writer's encodings and read back, writes the same text
// as a tree read from its text in memory: the mark written is the mark read.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "Json/JsonIntf.h"
#include "Json/JsonStreams.h"
#include "fuzzinput/FuzzInput.h"
#include "jsonwalk/JsonWalk.h"
#include "Text/Utf.h"

using namespace json;

namespace {

// What reading back a saved text gives: UTF-8 cannot hold a surrogate half (natively wide
// characters are 32 bits, so each half is alone), it reads back as U+FFFD; UTF-16 joins adjacent
// halves into one character.
std::wstring ReadBackForm(const std::wstring& text, bool utf8) {
  std::wstring out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    if (utf8) {
      out += c >= 0xD800 && c <= 0xDFFF ? wchar_t(0xFFFD) : c;
    } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
               text[i + 1] <= 0xDFFF) {
      out += wchar_t(0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  JsonMemoryStream stream(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  const IJsonValuePtr read = JsonValueFromText(L"{}");
  std::wstring written;
  bool whole = false;
  const bool readable = jsonwalk::ReadsWithoutJsonError([&] {
    read->LoadFromStream(stream, (data[0] & 1) != 0);
    whole = jsonwalk::WalkWhole(read);
    if (whole) written = read->ToString();
  });
  if (!readable || !whole) return 0;
  // Read the way a file is: into a tree that holds "{}" (a text under two characters leaves it).
  const IJsonValuePtr fromText = JsonValueFromText(L"{}");
  fromText->Parse(written);
  const std::wstring inMemory = fromText->ToString();
  for (const wchar_t* encoding : {L"", L"utf-8", L"unicode"}) {
    const bool utf8 = std::wstring_view(encoding) != L"unicode";
    read->SaveToFile(fuzzinput::ScratchFile(), encoding);
    const std::wstring again = JsonValueFromFile(fuzzinput::ScratchFile())->ToString();
    if (ReadBackForm(again, utf8) != ReadBackForm(inMemory, utf8)) __builtin_trap();
  }
  return 0;
}
