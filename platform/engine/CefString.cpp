/*
 * Manages the text behind CefString, which is either owned or borrowed, and the release function
 * in the structure tells the two apart. Constructors and copies go through Assign, which allocates
 * text of its own and records FreeText for it, while Adopt can take over text together with a
 * foreign release function. Releasing always goes through clear.
 */
#include "CefString.h"

#include <cstring>
#include <utility>

#include "Text/Utf.h"

namespace {
// Must match the new[] in Assign; its address travels with the text, so another module can release
// it correctly.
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
CefString::CefString(const CefString& o) { Assign(o.c_str(), o.length()); }
CefString::CefString(CefString&& o) noexcept {
  // A moved view would outlive the call that lent its text: it becomes a copy.
  if (o.Borrowed()) {
    Assign(o.c_str(), o.length());
  } else {
    s_ = std::exchange(o.s_, cef_string_t{});
  }
}
CefString& CefString::operator=(const CefString& o) {
  if (this != &o) {
    // The copy is complete before the old text is released, so a view of this string's own text
    // can be assigned to it.
    CefString copy(o);
    *this = std::move(copy);
  }
  return *this;
}
CefString& CefString::operator=(CefString&& o) noexcept {
  if (this != &o) {
    clear();
    if (o.Borrowed()) {
      Assign(o.c_str(), o.length());
    } else {
      s_ = std::exchange(o.s_, cef_string_t{});
    }
  }
  return *this;
}
CefString::~CefString() { clear(); }

// Returned as a prvalue: a move would turn the view into a copy.
CefString CefString::Borrow(const cef_string_t* s) { return CefString(BorrowTag{}, s); }

CefString::CefString(BorrowTag, const cef_string_t* s) {
  if (s && s->str && s->length) {
    s_.str = s->str;
    s_.length = s->length;
  }
}

CefString CefString::Adopt(cef_string_t& s) {
  CefString owner;
  if (s.str && !s.dtor) {
    owner.Assign(s.str, s.length);  // text without a release function stays its owner's
    s = cef_string_t{};
  } else {
    owner.s_ = std::exchange(s, cef_string_t{});
  }
  return owner;
}

// A view has no release function, so its text is left alone and only the pointer is forgotten.
void CefString::clear() {
  if (s_.str && s_.dtor) s_.dtor(s_.str);
  s_ = cef_string_t{};
}

// Empty text is stored as a null pointer, which c_str turns into L"". For "abc" four characters
// are allocated and the length is 3.
void CefString::Assign(const wchar_t* s, size_t n) {
  clear();
  if (n == 0) return;
  auto* p = new wchar_t[n + 1];
  std::memcpy(p, s, n * sizeof(wchar_t));
  p[n] = 0;
  s_ = {p, n, &FreeText};
}

std::string CefString::ToString() const { return text::WideToUtf8(ToWString()); }
