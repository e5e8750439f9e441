/*
 * Finds a handler row by method name, reads request headers as that row's arguments and sends back
 * the kind of value the row allows. Reads go through Arg and typed answers through CheckAnswer, so
 * a handler that disagrees with its row gets a WebError before the header is read or the response
 * changed. An answer with a value fills the response body first and calls OK last.
 */
#include "WebCall.h"

#include <limits>

#include "Text/Utf.h"
#include "Win/Ansi.h"

namespace nimbrel::plugin {
namespace {

const wchar_t* AnswerName(AnswerKind kind) {
  switch (kind) {
    case AnswerKind::None: return L"none";
    case AnswerKind::Text: return L"text";
    case AnswerKind::Boolean: return L"Boolean";
    case AnswerKind::Integer: return L"integer";
    case AnswerKind::Float: return L"float";
    case AnswerKind::DateTime: return L"date-time";
    case AnswerKind::Json: return L"JSON";
  }
  return L"?";
}

}  // namespace

int MethodRow::ArgCount() const {
  int n = 0;
  while (n < kMaxArgs && args[size_t(n)].name) ++n;
  return n;
}

const MethodRow* WebClass::FindMethod(std::string_view ansiName) const {
  const std::wstring name = win::AnsiToWide(ansiName);
  for (const MethodRow& row : methods_) {
    if (text::WideEqualsNoCase(row.name, name)) return &row;
  }
  return nullptr;
}

bool ParseInt32(std::wstring_view t, std::int32_t& value) {
  size_t i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == L'+' || t[i] == L'-')) negative = t[i++] == L'-';
  int base = 10;
  if (i < t.size() && t[i] == L'$') {
    base = 16;
    ++i;
  } else if (i + 1 < t.size() && t[i] == L'0' && (t[i + 1] == L'x' || t[i + 1] == L'X')) {
    base = 16;
    i += 2;
  }
  // Text without digits ends here: the empty text, a lone sign, "$" or "0x".
  if (i >= t.size()) return false;
  std::int64_t v = 0;
  for (; i < t.size(); ++i) {
    const int d =
        base == 16 ? text::HexDigitValue(t[i]) : (t[i] >= L'0' && t[i] <= L'9' ? t[i] - L'0' : -1);
    if (d < 0) return false;
    v = v * base + d;
    // Stopping once the value passes 32 bits keeps v from overflowing its 64 bits, however long
    // the text is.
    if (v > std::int64_t(std::numeric_limits<std::uint32_t>::max())) return false;
  }
  if (base == 16 && !negative) {
    // So "$FFFFFFFF" gives -1, while the decimal text "4294967295" passes the loop but fails the
    // range test below.
    value = std::int32_t(std::uint32_t(v));  // hexadecimal fills all 32 bits
    return true;
  }
  // The sign is applied before the range test, so "-2147483648" is accepted although "2147483648"
  // is not.
  if (negative) v = -v;
  if (v < std::numeric_limits<std::int32_t>::min() ||
      v > std::numeric_limits<std::int32_t>::max()) {
    return false;
  }
  value = std::int32_t(v);
  return true;
}

// The row is held by reference and the three host pointers are held raw, so all of them must
// outlive this object; the method text is copied.
HandlerCall::HandlerCall(const MethodRow& row, const std::wstring& method, IWebContext* context,
                         IWebRequest* request, IWebResponse* response)
    : row_(row), method_(method), context_(context), request_(request), response_(response) {}

// Only Text passes anyKind, which lets a handler read JSON and callback arguments as they were
// sent; Bool and Int insist on their own kind.
const ArgSpec& HandlerCall::Arg(int index, ArgKind kind, bool anyKind) const {
  if (index < 0 || index >= row_.ArgCount()) {
    throw WebError(std::wstring(row_.name) + L" has no argument " + std::to_wstring(index));
  }
  const ArgSpec& arg = row_.args[size_t(index)];
  if (!anyKind && arg.kind != kind) {
    throw WebError(std::wstring(row_.name) + L": argument " + arg.name + L" is of another kind");
  }
  return arg;
}

std::wstring HandlerCall::Text(int index) const {
  return GetHeader(request_, Arg(index, ArgKind::Text, true).name);
}

bool HandlerCall::Bool(int index) const {
  return GetHeader(request_, Arg(index, ArgKind::Boolean, false).name) == L"true";
}

std::int32_t HandlerCall::Int(int index) const {
  const ArgSpec& arg = Arg(index, ArgKind::Integer, false);
  std::int32_t value = 0;
  // An absent header reads as empty text and fails to parse, so it gives the default too, as does
  // a number out of range such as "3000000000".
  return ParseInt32(GetHeader(request_, arg.name), value) ? value : arg.intDefault;
}

void HandlerCall::CheckAnswer(AnswerKind kind) const {
  if (row_.answer != kind) {
    throw WebError(std::wstring(row_.name) + L" answers " + AnswerName(row_.answer) + L", not " +
                   AnswerName(kind));
  }
}

void HandlerCall::AnswerNone() {
  CheckAnswer(AnswerKind::None);
  Check(response_->OK(nullptr));
}

void HandlerCall::AnswerText(const std::wstring& value) {
  CheckAnswer(AnswerKind::Text);
  web::Bstr text(value);
  Check(GetBody(response_)->SetS(text.get()));
  Check(response_->OK(nullptr));
}

void HandlerCall::AnswerBool(bool value) {
  CheckAnswer(AnswerKind::Boolean);
  Check(GetBody(response_)->SetB(value ? 1 : 0));
  Check(response_->OK(nullptr));
}

void HandlerCall::AnswerInt(std::int64_t value) {
  CheckAnswer(AnswerKind::Integer);
  auto body = GetBody(response_);
  // 2147483647 still goes through SetI, but 2147483648 goes as text, and the MIME type is then
  // what tells it from an AnswerText answer.
  if (value >= std::numeric_limits<std::int32_t>::min() &&
      value <= std::numeric_limits<std::int32_t>::max()) {
    Check(body->SetI(std::int32_t(value)));
  } else {
    web::Bstr text(std::to_wstring(value));
    web::Bstr mime(L"application/integer");
    Check(body->SetS(text.get()));
    Check(response_->SetMimeType(mime.get()));
  }
  Check(response_->OK(nullptr));
}

void HandlerCall::AnswerFloat(double value) {
  CheckAnswer(AnswerKind::Float);
  Check(GetBody(response_)->SetD(value));
  Check(response_->OK(nullptr));
}

void HandlerCall::AnswerDateTime(double oleDate) {
  CheckAnswer(AnswerKind::DateTime);
  Check(GetBody(response_)->SetDT(oleDate));
  Check(response_->OK(nullptr));
}

void HandlerCall::AnswerJson(const std::wstring& value) {
  CheckAnswer(AnswerKind::Json);
  web::Bstr text(value.empty() ? std::wstring(L"null") : value);
  Check(GetBody(response_)->SetJSON(text.get()));
  Check(response_->OK(nullptr));
}

// Skips CheckAnswer, so a row of any answer kind can be refused.
void HandlerCall::Refuse(const std::wstring& message) { AnswerError(response_, message); }

}  // namespace nimbrel::plugin
