/*
 * Keeps a set of header lines and one modification time, and exposes both through a COM interface.
 * Calls about names, values, indexes and text go straight to the HeaderLines member, which holds
 * the lines and their order. The modification time lives beside the lines in a number of its own,
 * so setting it adds no line and a Last-Modified line does not change it.
 */
#pragma once
// THttpHeader: the header list behind IHttpHeader. Not locked: one list belongs to one request
// at a time, on the thread that makes it.
#include <atomic>

#include "Http/HeaderLines.h"
#include "Win/ComObject.h"
#include "Http/HttpClientIntf.h"

namespace http {

class THttpHeader final : public win::ComObject<IHttpHeader> {
 public:
  int STDMETHODCALLTYPE Count() override { return lines_.Count(); }
  std::wstring STDMETHODCALLTYPE Names(int Index) override { return lines_.Name(Index); }
  std::wstring STDMETHODCALLTYPE Values(const std::wstring& Name) override {
    return lines_.Value(Name);
  }
  std::wstring STDMETHODCALLTYPE ValueFromIndex(int Index) override {
    return lines_.ValueAt(Index);
  }
  // The content type is an ordinary line, so it also shows up in Count, Names and Text.
  std::wstring STDMETHODCALLTYPE ContentType() override { return lines_.Value(L"Content-Type"); }
  double STDMETHODCALLTYPE LastModified() override { return lastModified_; }
  void STDMETHODCALLTYPE SetValues(const std::wstring& Name, const std::wstring& Value) override {
    lines_.Set(Name, Value);
  }
  void STDMETHODCALLTYPE SetValueFromIndex(int Index, const std::wstring& Value) override {
    lines_.SetAt(Index, Value);
  }
  void STDMETHODCALLTYPE SetContentType(const std::wstring& Value) override {
    lines_.Set(L"Content-Type", Value);
  }
  void STDMETHODCALLTYPE SetLastModified(double Value) override { lastModified_ = Value; }
  // Leaves lastModified_ as it was; a list that is used again needs SetLastModified(0) as well.
  void STDMETHODCALLTYPE Clear() override { lines_.Clear(); }
  int STDMETHODCALLTYPE IndexOfName(const std::wstring& Name) override {
    return lines_.IndexOfName(Name);
  }
  void STDMETHODCALLTYPE Delete(int Index) override { lines_.Delete(Index); }
  int STDMETHODCALLTYPE Remove(const std::wstring& Name) override { return lines_.Remove(Name); }
  void STDMETHODCALLTYPE SetText(const std::wstring& Text, wchar_t Delimiter) override {
    lines_.SetText(Text, Delimiter);
  }
  // A null pointer is taken as empty text.
  void STDMETHODCALLTYPE SetTextUtf8(const char* Bytes, wchar_t Delimiter) override;
  std::wstring STDMETHODCALLTYPE Text() override { return lines_.Text(); }

 private:
  HeaderLines lines_;
  // 0 stands for "not set"; SystemTimeToDateTime gives the same value when a conversion fails.
  double lastModified_ = 0;
};

// A Delphi/OLE date-time (days since 1899-12-30) from a UTC system time.
double SystemTimeToDateTime(const SYSTEMTIME& time);

}  // namespace http
