#pragma once
// An object that a Variant holds and that scripts reach by name at run time (v.Add('a', 1),
// v.Count, v.Item['k'] := x): the names are looked up when the call runs, not when the script is
// compiled. The framework's automation objects (CreateOleObject) are of this kind. Arguments and
// results are Variant values; a failure is a script::Error whose text the script sees as a
// run-time error at the call. The thread that runs scripts.
#include <string>
#include <vector>

#include "script/Errors.h"
#include "script/Value.h"

namespace script {

class LateBound : public Object {
 public:
  using Object::Object;
  // Get: a property's value or a function's result (`x := v.Name(...)`); Call: a method called
  // as a statement; Put: a property assignment, its value last in `args`.
  enum class Mode { Get, Call, Put };
  virtual Value Invoke(const std::string& name, Mode mode, std::vector<Value>& args) = 0;
};

}  // namespace script
