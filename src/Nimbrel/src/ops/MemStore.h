#pragma once
// The process-wide memory store of page values: texts at dotted paths in one JSON object. It
// lives as long as the operations object; nothing is persisted. Main thread.
#include <string>

#include "Json/JsonIntf.h"

namespace nimbrel::ops {

class TMemStore {
 public:
  TMemStore();
  // The text at the dotted path (missing members are made on the way, the last one null);
  // an empty text gives { "type": "undefined" }.
  std::wstring Get(const std::wstring& key);
  // A non-empty value is stored as a text at the dotted path; an empty value removes the
  // top-level member named by the whole key. False only for an empty key.
  bool Set_(const std::wstring& key, const std::wstring& value);

 private:
  json::IJsonObjectPtr store_;
};

}  // namespace nimbrel::ops
