#include "manifest/JsonBinding.h"

#include "Text/Utf.h"

namespace wardmill {

void JsonDataBinding::SetJson(json::IJsonValuePtr node) {
  Clear();
  node_ = std::move(node);
}

void JsonDataBinding::LoadFromString(std::wstring_view text) {
  Clear();
  json::IJsonValuePtr node;
  try {
    node = json::JsonValueFromText(std::wstring(text));
    if (node->Kind() != json::jvObject) node.reset();
  } catch (const json::EJsonException&) {
    node.reset();  // not JSON: read as a document without members
  }
  node_ = node ? std::move(node) : json::JsonValueFromText(L"{}");
}

std::wstring JsonDataBinding::AsString() { return node_ ? node_->AsString() : std::wstring(); }

json::IJsonValuePtr JsonDataBinding::Json() {
  if (!node_) node_ = json::JsonValueFromText(L"{}");
  return node_;
}

json::IJsonObjectPtr JsonDataBinding::AsObject() {
  if (!node_ || node_->Kind() != json::jvObject) return nullptr;
  return node_->AsObject();
}

std::wstring JsonDataBinding::ReadText(const std::wstring& key) {
  const json::IJsonObjectPtr object = AsObject();
  if (!object) return {};
  const json::IJsonValuePtr value = object->Values(key);
  return value ? value->AsString() : std::wstring();
}

void JsonDataBinding::WriteText(const std::wstring& key, std::wstring value) {
  Json()->AsObject()->SetString(key, std::move(value));
}

json::IJsonValuePtr JsonDataBinding::ChildNode(const std::wstring& key, bool array) {
  const json::IJsonObjectPtr object = Json()->AsObject();
  if (json::IJsonValuePtr child = object->Values(key)) return child;
  if (array) {
    object->SetArray(key, json::NewJsonArray());
  } else {
    object->SetObject(key, json::NewJsonObject());
  }
  return object->Values(key);
}

JsonDataBindingList::JsonDataBindingList(json::IJsonValuePtr node, Factory factory)
    : JsonDataBinding(std::move(node)), factory_(std::move(factory)) {}

json::IJsonArrayPtr JsonDataBindingList::Array() {
  const json::IJsonValuePtr node = Json();
  if (node->Kind() != json::jvArray) return nullptr;
  return node->AsArray();
}

std::shared_ptr<JsonDataBinding> JsonDataBindingList::Wrap(json::IJsonValuePtr node) {
  if (factory_) return factory_(std::move(node));
  return std::make_shared<JsonDataBinding>(std::move(node));
}

int JsonDataBindingList::Count() {
  const json::IJsonArrayPtr array = Array();
  return array ? array->Count() : 0;
}

std::shared_ptr<JsonDataBinding> JsonDataBindingList::Item(int index) {
  if (index < 0 || index >= Count()) return nullptr;
  return Wrap(Array()->Items(index));
}

int JsonDataBindingList::IndexOfValue(const std::wstring& key, const std::wstring& text) {
  const int count = Count();
  for (int i = 0; i < count; ++i) {
    const json::IJsonValuePtr element = Array()->Items(i);
    if (element->Kind() != json::jvObject) continue;
    const json::IJsonValuePtr value = element->AsObject()->Values(key);
    if (value && text::WideEqualsNoCase(value->AsString(), text)) return i;
  }
  return -1;
}

std::shared_ptr<JsonDataBinding> JsonDataBindingList::Find(const std::wstring& key,
                                                           const std::wstring& text) {
  return Item(IndexOfValue(key, text));
}

std::shared_ptr<JsonDataBinding> JsonDataBindingList::Add() {
  const json::IJsonArrayPtr array = Array();
  if (!array) return nullptr;
  const int index = array->AddObject(json::NewJsonObject());
  return Wrap(array->Items(index));
}

void JsonDataBindingList::Delete(int index) {
  if (index >= 0 && index < Count()) Array()->Delete(index);
}

}  // namespace wardmill
