/*
 * Keeps page texts in one JSON object that starts empty: Set_ writes or removes an entry and Get
 * reads it back, answering with a fixed JSON text when the lookup gives no value or an empty one.
 */
#include "MemStore.h"

namespace nimbrel::ops {

TMemStore::TMemStore() : store_(json::JsonObjectFromText(L"{}")) {}

std::wstring TMemStore::Get(const std::wstring& key) {
  const json::IJsonValuePtr value = store_->ValueByPath(key);
  std::wstring text = value ? value->AsString() : std::wstring();
  if (text.empty()) return L"{ \"type\": \"undefined\" }";
  return text;
}

bool TMemStore::Set_(const std::wstring& key, const std::wstring& value) {
  if (key.empty()) return false;
  if (value.empty()) {
    store_->Remove(key);
  } else {
    json::IJsonValuePtr text = json::NewJsonValue();
    text->SetAsString(value);
    store_->SetValueByPath(key, text);
  }
  return true;
}

}  // namespace nimbrel::ops
