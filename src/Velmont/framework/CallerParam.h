#pragma once
// TCallerParam: a read-only view of one caller description JSON ("FunName", "WebID",
// "CallerNo", "paramTypes", "paramValues"). Any thread; not shared between threads.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace velmont::framework {

// A value by its type code: 0 a 64-bit integer, 1 a Boolean, 3 a double, 4 a text; any other
// code leaves it empty (monostate).
using CallerValue = std::variant<std::monostate, std::int64_t, bool, double, std::wstring>;

class TCallerParam {
 public:
  // Reads the description; the argument lists stay empty unless "paramTypes" and "paramValues"
  // are both arrays of one length. A text that is not JSON gives an empty view.
  explicit TCallerParam(const std::wstring& description);

  const std::wstring& FunName() const { return funName_; }
  std::int32_t webId() const { return webId_; }
  std::int32_t CallerID() const { return callerId_; }
  int Count() const { return static_cast<int>(types_.size()); }
  // Both throw std::out_of_range outside 0 .. Count()-1 with the message (ANSI)
  // "TCallerParam.ParamType[<name>]下载越界<i>/<count>" (ParamValue alike).
  int ParamType(int index) const;
  const CallerValue& ParamValue(int index) const;

 private:
  void Check(const wchar_t* what, int index) const;

  std::int32_t callerId_ = 0;
  std::int32_t webId_ = 0;
  std::wstring funName_;
  std::vector<int> types_;
  std::vector<CallerValue> values_;
};

}  // namespace velmont::framework
