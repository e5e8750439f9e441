#include "manifest/JsonBinding.h"

#include "Text/Utf.h"

namespace wardmill {

using nimbrel::IJsonValuePtr;

void JsonDataBinding::SetJson(IJsonValuePtr node) {
  Clear();
  node_ = std::move(node);
}

void JsonDataBinding::LoadFromString(std::wstring_view text) {
  Clear();
  IJsonValuePtr node;
  try {
    node = nimbrel::JsonValueFromText(std::wstring(text));
    if (node->Kind() != nimbrel::jvObject) node.reset();
  } catch (const nimbrel::EJsonException&) {
    node.reset();  // not JSON: read as a document without members
  }
  node_ = node ? std::move(node) : nimbrel::JsonValueFromText(L"{}");
}

std::wstring JsonDataBinding::AsString() { return node_ ? node_->AsString() : std::wstring(); }

IJsonValuePtr JsonDataBinding::Json() {
  if (!node_) node_ = nimbrel::JsonValueFromText(L"{}");
  return node_;
}

nimbrel::IJsonObjectPtr JsonDataBinding::AsObject() {
  if (!node_ || node_->Kind() != nimbrel::jvObject) return nullptr;
  return node_->AsObject();
}

std::wstring JsonDataBinding::ReadText(const std::wstring& key) {
  const nimbrel::IJsonObjectPtr object = AsObject();
  if (!object) return {};
  const IJsonValuePtr value = object->Values(key);
  return value ? value->AsString() : std::wstring();
}

void JsonDataBinding::WriteText(const std::wstring& key, std::wstring value) {
  Json()->AsObject()->SetString(key, std::move(value));
}

IJsonValuePtr JsonDataBinding::ChildNode(const std::wstring& key, bool array) {
  const nimbrel::IJsonObjectPtr object = Json()->AsObject();
  if (IJsonValuePtr child = object->Values(key)) return child;
  if (array) {
    object->SetArray(key, nimbrel::NewJsonArray());
  } else {
    object->SetObject(key, nimbrel::NewJsonObject());
  }
  return object->Values(key);
}

JsonDataBindingList::JsonDataBindingList(IJsonValuePtr node, Factory factory)
    : JsonDataBinding(std::move(node)), factory_(std::move(factory)) {}

nimbrel::IJsonArrayPtr JsonDataBindingList::Array() {
  const IJsonValuePtr node = Json();
  if (node->Kind() != nimbrel::jvArray) return nullptr;
  return node->AsArray();
}

std::shared_ptr<JsonDataBinding> JsonDataBindingList::Wrap(IJsonValuePtr node) {
  if (factory_) return factory_(std::move(node));
  return std::make_shared<JsonDataBinding>(std::move(node));
}

int JsonDataBindingList::Count() {
  const nimbrel::IJsonArrayPtr array = Array();
  return array ? array->Count() : 0;
}

std::shared_ptr<JsonDataBinding> JsonDataBindingList::Item(int index) {
  if (index < 0 || index >= Count()) return nullptr;
  return Wrap(Array()->Items(index));
}

int JsonDataBindingList::IndexOfValue(const std::wstring& key, const std::wstring& text) {
  const int count = Count();
  for (int i = 0; i < count; ++i) {
    const IJsonValuePtr element = Array()->Items(i);
    if (element->Kind() != nimbrel::jvObject) continue;
    const IJsonValuePtr value = element->AsObject()->Values(key);
    if (value && text::WideEqualsNoCase(value->AsString(), text)) return i;
  }
  return -1;
}

std::shared_ptr<JsonDataBinding> JsonDataBindingList::Find(const std::wstring& key,
                                                           const std::wstring& text) {
  return Item(IndexOfValue(key, text));
}

std::shared_ptr<JsonDataBinding> JsonDataBindingList::Add() {
  const nimbrel::IJsonArrayPtr array = Array();
  if (!array) return nullptr;
  const int index = array->AddObject(nimbrel::NewJsonObject());
  return Wrap(array->Items(index));
}

void JsonDataBindingList::Delete(int index) {
  if (index >= 0 && index < Count()) Array()->Delete(index);
}

}  // namespace wardmill
