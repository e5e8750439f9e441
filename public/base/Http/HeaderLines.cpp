#include "Http/HeaderLines.h"

#include "Text/Utf.h"
#include "Text/ValueText.h"

#include <cstdint>

namespace http {

bool IsNonAsciiUtf8(std::string_view bytes) {
  bool nonAscii = false;
  for (size_t i = 0; i < bytes.size();) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    nonAscii = true;
    size_t extra;
    uint32_t code;
    if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
      code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      code = c & 0x07;
    } else {
      return false;
    }
    for (size_t k = 1; k <= extra; ++k) {
      if (i + k >= bytes.size()) return false;
      const unsigned char t = static_cast<unsigned char>(bytes[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      code = (code << 6) | (t & 0x3F);
    }
    // Overlong forms, surrogates and values beyond U+10FFFF are not UTF-8.
    if ((extra == 2 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
        (extra == 3 && (code < 0x10000 || code > 0x10FFFF)))
      return false;
    i += extra + 1;
  }
  return nonAscii;
}

namespace {

std::wstring_view NamePart(const std::wstring& line) {
  const size_t colon = line.find(L':');
  return colon == std::wstring::npos ? std::wstring_view()
                                     : std::wstring_view(line).substr(0, colon);
}

std::wstring_view ValuePart(const std::wstring& line) {
  const size_t colon = line.find(L':');
  return colon == std::wstring::npos ? std::wstring_view()
                                     : std::wstring_view(line).substr(colon + 1);
}

}  // namespace

std::wstring HeaderLines::Name(int index) const {
  if (index < 0 || index >= Count()) return {};
  return text::TrimControl(NamePart(lines_[index]));
}

std::wstring HeaderLines::Value(std::wstring_view name) const {
  const int i = IndexOfName(name);
  return i < 0 ? std::wstring() : ValueAt(i);
}

std::wstring HeaderLines::ValueAt(int index) const {
  if (index < 0 || index >= Count()) return {};
  return text::TrimControl(ValuePart(lines_[index]));
}

void HeaderLines::Set(std::wstring_view name, std::wstring_view value) {
  const std::wstring v = text::TrimControl(value);
  const int i = IndexOfName(name);
  if (v.empty()) {
    if (i >= 0) Delete(i);
    return;
  }
  std::wstring line = text::TrimControl(name) + L":" + v;
  if (i >= 0)
    lines_[i] = std::move(line);
  else
    lines_.push_back(std::move(line));
}

void HeaderLines::SetAt(int index, std::wstring_view value) {
  if (index < 0 || index >= Count()) return;
  lines_[index] = std::wstring(NamePart(lines_[index])) + L":" + text::TrimControl(value);
}

int HeaderLines::IndexOfName(std::wstring_view name) const {
  const std::wstring wanted = text::TrimControl(name);
  for (int i = 0; i < Count(); ++i) {
    if (lines_[i].find(L':') == std::wstring::npos) continue;
    if (text::WideEqualsNoCase(text::TrimControl(NamePart(lines_[i])), wanted)) return i;
  }
  return -1;
}

void HeaderLines::Delete(int index) {
  if (index >= 0 && index < Count()) lines_.erase(lines_.begin() + index);
}

int HeaderLines::Remove(std::wstring_view name) {
  const int i = IndexOfName(name);
  Delete(i);
  return i;
}

void HeaderLines::SetText(std::wstring_view text, wchar_t delimiter) {
  lines_.clear();
  size_t i = 0;
  const size_t n = text.size();
  if (delimiter == 0) {
    while (i < n) {
      size_t e = i;
      while (e < n && text[e] != L'\r' && text[e] != L'\n') ++e;
      if (e > i) lines_.emplace_back(text.substr(i, e - i));
      i = e;
      if (i < n && text[i] == L'\r') ++i;
      if (i < n && text[i] == L'\n') ++i;
    }
    return;
  }
  auto skipBlanks = [&] {
    while (i < n && text[i] <= L' ' && text[i] != delimiter) ++i;
  };
  skipBlanks();
  while (i < n) {
    std::wstring item;
    if (text[i] == L'"') {
      ++i;
      while (i < n) {
        if (text[i] == L'"') {
          if (i + 1 < n && text[i + 1] == L'"') {
            item += L'"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += text[i++];
      }
    }
    while (i < n && text[i] > L' ' && text[i] != delimiter) item += text[i++];
    lines_.push_back(std::move(item));
    skipBlanks();
    if (i < n && text[i] == delimiter) {
      ++i;
      skipBlanks();
      if (i == n) lines_.emplace_back();  // a trailing delimiter leaves an empty item
    }
  }
}

std::wstring HeaderLines::Text() const {
  std::wstring out;
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (i) out += L"\r\n";
    out += lines_[i];
  }
  return out;
}

}  // namespace http
