#pragma once
// Reads every node of a JSON tree, so that a fuzz target meets the parse errors of lazily parsed
// members where it reads, not later.
#include <stdexcept>

#include "Json/JsonIntf.h"

namespace jsonwalk {

// Reads every node below v, at most `budget` of them (so a fuzz run stays short).
inline void Walk(const json::IJsonValuePtr& v, int& budget) {
  if (--budget < 0) return;
  switch (v->Kind()) {
    case json::jvObject: {
      const json::IJsonObjectPtr o = v->AsObject();
      for (int i = 0; i < o->Count(); ++i) {
        o->IndexOf(o->Keys(i));
        Walk(o->ValueAt(i), budget);
      }
      break;
    }
    case json::jvArray: {
      const json::IJsonArrayPtr a = v->AsArray();
      for (int i = 0; i < a->Count(); ++i) Walk(a->Items(i), budget);
      break;
    }
    default:
      v->AsString();
      v->AsBoolean();
      break;
  }
}

// Reads the whole tree; false when it holds more nodes than a fuzz run should spend on.
inline bool WalkWhole(const json::IJsonValuePtr& v) {
  int budget = 100000;
  Walk(v, budget);
  return budget >= 0;
}

// Runs `read`: false when it ends in a JSON error (a text that is no JSON, or that is not a
// number read as one), the way a reader refuses its input.
template <typename F>
bool ReadsWithoutJsonError(F&& read) {
  try {
    read();
    return true;
  } catch (const json::EJsonException&) {
  } catch (const std::invalid_argument&) {
  } catch (const std::range_error&) {
  }
  return false;
}

}  // namespace jsonwalk
