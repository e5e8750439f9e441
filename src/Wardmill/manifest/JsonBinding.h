#pragma once
// Typed bindings over nodes of the JSON object model: a binding holds one node (or none) and
// reads its keys as texts; a list binding wraps an array and hands out item bindings. Bindings
// share the nodes, so what a binding changes is seen in the document. Pure code.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "Json/JsonIntf.h"

namespace wardmill {

class JsonDataBinding {
 public:
  explicit JsonDataBinding(json::IJsonValuePtr node = nullptr) : node_(std::move(node)) {}
  virtual ~JsonDataBinding() = default;
  JsonDataBinding(const JsonDataBinding&) = delete;
  JsonDataBinding& operator=(const JsonDataBinding&) = delete;

  // Releases the node and every cached child binding.
  virtual void Clear() { node_.reset(); }
  void SetJson(json::IJsonValuePtr node);
  // Holds the node parsed from the text; a text that is not a JSON object gives an empty
  // object.
  void LoadFromString(std::wstring_view text);
  // The node's JSON text ("" when there is none).
  std::wstring AsString();
  // The held node; an empty object is made and held when there is none.
  json::IJsonValuePtr Json();

 protected:
  // The value of a key as text ("" when missing or when the node is not an object).
  std::wstring ReadText(const std::wstring& key);
  void WriteText(const std::wstring& key, std::wstring value);
  // The child under the key; a missing one is made (an array or an object) and stored.
  json::IJsonValuePtr ChildNode(const std::wstring& key, bool array);
  // The held node as an object, or nullptr.
  json::IJsonObjectPtr AsObject();

 private:
  json::IJsonValuePtr node_;
};

// An array with item bindings made by a factory (plain bindings when none is given).
class JsonDataBindingList : public JsonDataBinding {
 public:
  using Factory = std::function<std::shared_ptr<JsonDataBinding>(json::IJsonValuePtr)>;
  explicit JsonDataBindingList(json::IJsonValuePtr node, Factory factory = nullptr);

  int Count();
  // The item at the index, or nullptr when there is none.
  std::shared_ptr<JsonDataBinding> Item(int index);
  // The first element whose key reads equal to the text, case ignored; nullptr when none.
  std::shared_ptr<JsonDataBinding> Find(const std::wstring& key, const std::wstring& text);
  int IndexOfValue(const std::wstring& key, const std::wstring& text);
  std::shared_ptr<JsonDataBinding> First() { return Item(0); }
  std::shared_ptr<JsonDataBinding> Last() { return Item(Count() - 1); }
  // Appends an empty object and returns its binding.
  std::shared_ptr<JsonDataBinding> Add();
  void Delete(int index);
  std::shared_ptr<JsonDataBinding> Wrap(json::IJsonValuePtr node);

 private:
  json::IJsonArrayPtr Array();
  Factory factory_;
};

}  // namespace wardmill
