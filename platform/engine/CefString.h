#pragma once
// The engine's string: UTF-16 text in a fixed C layout (pointer, length, release function), so a
// string made in one module is released by the module that allocated it. Pure, no windows.h.
#include <cstddef>
#include <string>
#include <string_view>

class CefString {
 public:
  CefString() = default;
  CefString(const wchar_t* s);         // NOLINT: implicit like the engine's
  CefString(const std::wstring& s);    // NOLINT
  CefString(std::wstring_view s);      // NOLINT
  CefString(const char* utf8);         // NOLINT
  CefString(const std::string& utf8);  // NOLINT
  CefString(const CefString& o);
  CefString(CefString&& o) noexcept;
  CefString& operator=(const CefString& o);
  CefString& operator=(CefString&& o) noexcept;
  ~CefString();

  const wchar_t* c_str() const { return str_ ? str_ : L""; }
  size_t length() const { return length_; }
  bool empty() const { return length_ == 0; }
  std::wstring ToWString() const { return std::wstring(c_str(), length_); }
  std::string ToString() const;  // UTF-8
  std::wstring_view view() const { return {c_str(), length_}; }
  void clear();

  friend bool operator==(const CefString& a, const CefString& b) { return a.view() == b.view(); }
  friend bool operator<(const CefString& a, const CefString& b) { return a.view() < b.view(); }

 private:
  void Assign(const wchar_t* s, size_t n);
  wchar_t* str_ = nullptr;
  size_t length_ = 0;
  void (*dtor_)(wchar_t*) = nullptr;  // the allocating module's release function
};
