#pragma once
// The data behind the context interfaces: a bag of named window parameters and the typed
// argument list of one page call. Texts are ANSI; every value is kept as text. Pure code.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace rules {

// Named parameters; keys compared exactly. Every setter appends the key to the key list, so a
// key set twice is listed twice there while it is counted once.
class ParamBag {
 public:
  void Clear();
  void Set(std::string_view key, std::string_view value);
  void SetInt(std::string_view key, std::int32_t value);
  void SetFloat(std::string_view key, double value);
  void SetBool(std::string_view key, bool value);  // "-1" or "0"

  const std::string& Get(std::string_view key) const;  // "" when absent
  std::int32_t GetInt(std::string_view key, std::int32_t def) const;
  double GetFloat(std::string_view key, double def) const;
  bool GetBool(std::string_view key, bool def) const;

  const std::string& AllKeys() const { return keys_; }
  int KeyCount() const { return int(values_.size()); }
  // Key number `index` in the bag's own (sorted) order; nullptr outside 0 .. count-1.
  const std::string* KeyAt(int index) const;

 private:
  std::map<std::string, std::string, std::less<>> values_;
  std::string keys_;
  std::string null_;
};

// One call's arguments, each a text with the type code its adder gave.
class JsCallArgs {
 public:
  void Clear() { args_.clear(); }
  void Add(int type, std::string text) { args_.push_back({std::move(text), type}); }
  int Count() const { return int(args_.size()); }
  bool Valid(int index) const { return index >= 0 && index < Count(); }
  // Callers check Valid first.
  const std::string& Text(int index) const { return args_[size_t(index)].text; }
  int Type(int index) const { return args_[size_t(index)].type; }

 private:
  struct Arg {
    std::string text;
    int type;
  };
  std::vector<Arg> args_;
};

}  // namespace rules
