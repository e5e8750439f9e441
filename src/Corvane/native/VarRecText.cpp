/*
 * Reads tagged argument values for two uses, a status-text format and the script of a page call.
 * FormatArgOf and ScriptArgOf both ask VarRecText first, so characters and strings are settled in
 * one place, and then switch over the remaining tags. They differ at the end: FormatArgOf marks an
 * unknown tag as Other, ScriptArgOf throws.
 */
#include "native/VarRecText.h"

#include <cstring>

#include "native/ScriptText.h"
#include "native/WebCall.h"
#include "Win/Ansi.h"

namespace native {
namespace {

// A counted text: its 32-bit count lies right before its first character.
std::uint32_t CountBefore(const void* p) {
  std::uint32_t n = 0;
  // Copied byte by byte, so the count needs no particular alignment.
  std::memcpy(&n, static_cast<const char*>(p) - 4, 4);
  return n;
}

}  // namespace

// A null string pointer counts as an empty text and still answers true. When the answer is false,
// the text is left untouched.
bool VarRecText(const TWebVarRec& v, std::wstring& text) {
  switch (v.VType) {
    case vtChar: text = win::AnsiToWide(std::string_view(&v.VChar, 1)); return true;
    case vtWideChar: text.assign(1, v.VWideChar); return true;
    case vtString:
      // The first byte holds the length and the characters follow it, so a text of this kind has
      // at most 255 characters and needs no terminator.
      text = v.VString ? win::AnsiToWide(std::string_view(
                             reinterpret_cast<const char*>(v.VString + 1), v.VString[0]))
                       : L"";
      return true;
    case vtPChar: text = v.VPChar ? win::AnsiToWide(v.VPChar) : L""; return true;
    case vtPWideChar: text = v.VPWideChar ? v.VPWideChar : L""; return true;
    case vtAnsiString:
      // The stored count is used instead of a search for the terminator, so a text with embedded
      // zero characters arrives whole.
      text = v.VAnsiString
                 ? win::AnsiToWide(std::string_view(v.VAnsiString, CountBefore(v.VAnsiString)))
                 : L"";
      return true;
    case vtWideString: text = web::TextOf(v.VWideString); return true;
    case vtUnicodeString:
      text = v.VUnicodeString ? std::wstring(v.VUnicodeString, CountBefore(v.VUnicodeString)) : L"";
      return true;
    default: return false;
  }
}

// Values held behind a pointer count as zero when that pointer is null. Booleans and interfaces
// end up as Other.
FormatArg FormatArgOf(const TWebVarRec& v) {
  FormatArg a;
  using K = FormatArg::Kind;
  if (VarRecText(v, a.text)) {
    a.kind = K::Text;
    return a;
  }
  switch (v.VType) {
    case vtInteger: a.kind = K::Integer, a.integer = v.VInteger; break;
    case vtInt64: a.kind = K::Integer, a.integer = v.VInt64 ? *v.VInt64 : 0; break;
    case vtExtended: a.kind = K::Float, a.number = v.VExtended ? double(*v.VExtended) : 0; break;
    case vtCurrency:
      // The stored integer is the amount times 10,000, so 12345 gives 1.2345.
      a.kind = K::Float, a.number = v.VCurrency ? double(*v.VCurrency) / 10000 : 0;
      break;
    case vtPointer:
    case vtObject:
    case vtClass:
      // Going through the unsigned pointer type keeps a 32-bit address with its top bit set from
      // turning into a negative number.
      a.kind = K::Pointer, a.integer = std::int64_t(reinterpret_cast<std::uintptr_t>(v.VPointer));
      break;
    default: a.kind = K::Other;
  }
  return a;
}

// A break out of the switch leads to the throw at the end, so a null pointer behind an Int64,
// Extended or Currency value is reported as an unsupported type, and so is a vtPointer that is not
// null.
std::wstring ScriptArgOf(const TWebVarRec& v) {
  std::wstring text;
  if (VarRecText(v, text)) return JsQuote(text);
  switch (v.VType) {
    case vtInteger: return std::to_wstring(v.VInteger);
    case vtInt64:
      if (v.VInt64) return std::to_wstring(*v.VInt64);
      break;
    case vtBoolean: return v.VBoolean ? L"true" : L"false";
    case vtExtended:
      if (v.VExtended) return ShortestNumberText(double(*v.VExtended));
      break;
    case vtCurrency:
      if (v.VCurrency) return CurrencyText(*v.VCurrency);
      break;
    case vtPointer:
      if (!v.VPointer) return L"null";
      break;
    case vtInterface: {
      IWebScript* script = nullptr;
      if (v.VInterface &&
          SUCCEEDED(v.VInterface->QueryInterface(__uuidof(IWebScript),
                                                 reinterpret_cast<void**>(&script))) &&
          script) {
        web::Bstr code;
        const HRESULT hr = script->GetText(code.put());
        // The reference gained from QueryInterface is given back before the result is checked, so
        // a failing GetText does not leak it.
        script->Release();
        if (FAILED(hr)) throw WebError(web::TakeErrorText(hr));
        // Script text goes into the call unquoted, so the page evaluates it as an expression.
        return code.str();
      }
      throw WebError(L"not support interface: " + std::to_wstring(int(v.VType)));
    }
    default: break;
  }
  throw WebError(L"not support type: " + std::to_wstring(int(v.VType)));
}

}  // namespace native
