#include "CefString.h"

#include <cstring>
#include <utility>

#include "Text/Utf.h"

namespace {
void FreeText(wchar_t* p) { delete[] p; }
}  // namespace

CefString::CefString(const wchar_t* s) {
  if (s) Assign(s, std::wcslen(s));
}
CefString::CefString(const std::wstring& s) { Assign(s.data(), s.size()); }
CefString::CefString(std::wstring_view s) { Assign(s.data(), s.size()); }
CefString::CefString(const char* utf8) {
  if (utf8) {
    std::wstring w = text::Utf8ToWide(utf8);
    Assign(w.data(), w.size());
  }
}
CefString::CefString(const std::string& utf8) {
  std::wstring w = text::Utf8ToWide(utf8);
  Assign(w.data(), w.size());
}
CefString::CefString(const CefString& o) { Assign(o.c_str(), o.length_); }
CefString::CefString(CefString&& o) noexcept
    : str_(std::exchange(o.str_, nullptr)),
      length_(std::exchange(o.length_, 0)),
      dtor_(std::exchange(o.dtor_, nullptr)) {}
CefString& CefString::operator=(const CefString& o) {
  if (this != &o) {
    CefString copy(o);
    *this = std::move(copy);
  }
  return *this;
}
CefString& CefString::operator=(CefString&& o) noexcept {
  if (this != &o) {
    clear();
    str_ = std::exchange(o.str_, nullptr);
    length_ = std::exchange(o.length_, 0);
    dtor_ = std::exchange(o.dtor_, nullptr);
  }
  return *this;
}
CefString::~CefString() { clear(); }

void CefString::clear() {
  if (str_ && dtor_) dtor_(str_);
  str_ = nullptr;
  length_ = 0;
  dtor_ = nullptr;
}

void CefString::Assign(const wchar_t* s, size_t n) {
  clear();
  if (n == 0) return;
  str_ = new wchar_t[n + 1];
  std::memcpy(str_, s, n * sizeof(wchar_t));
  str_[n] = 0;
  length_ = n;
  dtor_ = &FreeText;
}

std::string CefString::ToString() const { return text::WideToUtf8(ToWString()); }
