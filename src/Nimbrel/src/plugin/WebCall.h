#pragma once
// What a native class publishes to pages: a table of handler rows. Each row names a page method,
// its arguments (request headers) in order with how each is read, the kind of value it answers
// and the handler that serves it. The row is the one source of a method's contract: a handler
// reads its arguments through HandlerCall by position as the row declares them and can only
// answer the row's kind; the page-side client is checked against the same rows.
//
// Argument conventions: a missing argument reads as the empty text; a Boolean is true only for
// the exact text "true"; an integer is the text as a whole number, else the row's default; a
// callback is a page function name ("", "null" and "undefined" name none).
// Answer conventions: exactly one typed value then OK; "none" answers only OK; a refused call
// answers Error with its message; an exception becomes Error("[" + method + "]" + message).
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "WebApi.h"

namespace nimbrel::plugin {

enum class AnswerKind : std::uint8_t { None, Text, Boolean, Integer, Float, DateTime, Json };

enum class ArgKind : std::uint8_t {
  Text,
  Boolean,
  Integer,    // with the row's default for a text that is no number
  Json,       // a JSON text (objects are sent as their JSON text by the client)
  Callback,   // a page function called with one value
  Callback2,  // a page function called with two values
};

struct ArgSpec {
  const wchar_t* name = nullptr;
  ArgKind kind = ArgKind::Text;
  std::int32_t intDefault = 0;
};
constexpr ArgSpec Text(const wchar_t* name) { return {name, ArgKind::Text, 0}; }
constexpr ArgSpec Bool(const wchar_t* name) { return {name, ArgKind::Boolean, 0}; }
constexpr ArgSpec Int(const wchar_t* name, std::int32_t byDefault) {
  return {name, ArgKind::Integer, byDefault};
}
constexpr ArgSpec Json(const wchar_t* name) { return {name, ArgKind::Json, 0}; }
constexpr ArgSpec Callback(const wchar_t* name) { return {name, ArgKind::Callback, 0}; }
constexpr ArgSpec Callback2(const wchar_t* name) { return {name, ArgKind::Callback2, 0}; }

constexpr int kMaxArgs = 5;

// Base of the objects that serve a class's handlers (one kept instance, or one per request).
class WebObject {
 public:
  virtual ~WebObject() = default;
};

class HandlerCall;
using HandlerFn = void (*)(WebObject& self, HandlerCall& call);

struct MethodRow {
  const wchar_t* name;
  std::array<ArgSpec, kMaxArgs> args;
  AnswerKind answer;
  HandlerFn handler;         // nullptr: declared for the client, not served yet ("not found")
  bool clientMember = true;  // false: the page-side client has no member for it
  int ArgCount() const;
};

// A native class: how its objects are made and the handlers it publishes.
class WebClass {
 public:
  using Factory = std::unique_ptr<WebObject> (*)();
  WebClass(const wchar_t* name, std::span<const MethodRow> methods, Factory create)
      : name_(name), methods_(methods), create_(create) {}
  const wchar_t* Name() const { return name_; }
  std::span<const MethodRow> Methods() const { return methods_; }
  std::unique_ptr<WebObject> Create() const { return create_(); }
  // The row of that name, compared without regard to letter case; nullptr when none.
  const MethodRow* FindMethod(std::string_view ansiName) const;

 private:
  const wchar_t* name_;
  std::span<const MethodRow> methods_;
  Factory create_;
};

// One call of a handler: its arguments as the row declares them, its answer of the row's kind.
// Main thread (or the I/O thread for a class registered as asynchronous).
class HandlerCall {
 public:
  HandlerCall(const MethodRow& row, const std::wstring& method, IWebContext* context,
              IWebRequest* request, IWebResponse* response);

  const MethodRow& Row() const { return row_; }
  const std::wstring& Method() const { return method_; }  // as the request wrote it
  IWebContext* Context() const { return context_; }
  IWebRequest* Request() const { return request_; }
  IWebResponse* Response() const { return response_; }

  // Argument `index` of the row (raises for an index or kind that the row does not declare).
  std::wstring Text(int index) const;  // any kind, as sent
  bool Bool(int index) const;
  std::int32_t Int(int index) const;

  void AnswerNone();
  void AnswerText(const std::wstring& value);
  void AnswerBool(bool value);
  // 64-bit values beyond 32 bits go as their decimal text with the integer MIME type.
  void AnswerInt(std::int64_t value);
  void AnswerFloat(double value);
  void AnswerDateTime(double oleDate);
  // An empty text answers "null".
  void AnswerJson(const std::wstring& value);
  // Refuses the call with a message (Error answer).
  void Refuse(const std::wstring& message);

 private:
  const ArgSpec& Arg(int index, ArgKind kind, bool anyKind) const;
  void CheckAnswer(AnswerKind kind) const;

  const MethodRow& row_;
  std::wstring method_;
  IWebContext* context_;
  IWebRequest* request_;
  IWebResponse* response_;
};

// Whole-number text as Delphi reads it: optional sign, decimal digits, or hexadecimal after "$"
// or "0x"; within 32 bits. Pure.
bool ParseInt32(std::wstring_view text, std::int32_t& value);

}  // namespace nimbrel::plugin
