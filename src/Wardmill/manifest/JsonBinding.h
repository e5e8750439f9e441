#pragma once
// Typed bindings over nodes of the JSON object model: a binding holds one node (or none) and
// reads its keys as texts; a list binding wraps an array and hands out item bindings. Bindings
// share the nodes, so what a binding changes is seen in the document. Pure code.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "Json/JsonIntf.h"
#include "manifest/InterfaceIds.h"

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
  // Holds the node parsed from the text; a text that is not JSON of the binding's kind (an
  // object; an array for a list) gives an empty one.
  void LoadFromString(std::wstring_view text);
  // The same for a file's text (by its byte-order mark UTF-8 or UTF-16, else the ANSI code
  // page); with `strict` only strict JSON (no comments, no unquoted keys) counts. False, with
  // an empty node held, when the file cannot be read or its text does not count.
  bool LoadFromFile(const std::wstring& fileName, bool strict);
  // The node's JSON text ("" when there is none).
  std::wstring AsString();
  // The node's JSON text, formatted with `indent`; with `escape` every character beyond ASCII
  // is written as "\uXXXX".
  std::wstring AsJson(bool indent, bool escape);
  // Writes AsJson(indent, escape) as the whole file: ASCII when escaped, else UTF-8 with its
  // byte-order mark. True when bytes were written.
  bool SaveToFile(const std::wstring& fileName, bool indent, bool escape);
  // The held node; an empty one of the binding's kind is made and held when there is none.
  json::IJsonValuePtr Json();
  // The held node or nullptr; nothing is made.
  const json::IJsonValuePtr& HeldNode() const { return node_; }

  // What answers a query for an interface identity: the binding itself for its own
  // interfaces; for any other identity its node, when the node is of that interface (IJsonBase
  // and IJsonValue always, IJsonObject or IJsonArray by its kind).
  struct Answer {
    JsonDataBinding* binding = nullptr;
    json::IJsonValuePtr node;
    explicit operator bool() const { return binding || node; }
  };
  Answer Query(const InterfaceId& id);
  // Whether the binding itself answers for the identity.
  virtual bool Implements(const InterfaceId& id) const { return id == ids::kJsonDataBinding; }

 protected:
  // The kind of node the binding wraps.
  virtual json::JsonKind NodeKind() const { return json::jvObject; }
  // The value of a key as text ("" when missing or when the node is not an object).
  std::wstring ReadText(const std::wstring& key);
  void WriteText(const std::wstring& key, std::wstring value);
  // The child under the key; a missing one is made (an array or an object) and stored.
  json::IJsonValuePtr ChildNode(const std::wstring& key, bool array);
  // The held node as an object, or nullptr.
  json::IJsonObjectPtr AsObject();

 private:
  // Holds the node when it is of the binding's kind, else an empty one; true when it was.
  bool HoldParsed(json::IJsonValuePtr node);
  json::IJsonValuePtr EmptyNode() const;

  json::IJsonValuePtr node_;
};

// An array with item bindings made by a factory (plain bindings when none is given). Elements
// are matched "as Find does": the first whose key reads equal to the text, case ignored.
class JsonDataBindingList : public JsonDataBinding {
 public:
  using Factory = std::function<std::shared_ptr<JsonDataBinding>(json::IJsonValuePtr)>;
  explicit JsonDataBindingList(json::IJsonValuePtr node, Factory factory = nullptr);
  bool Implements(const InterfaceId& id) const override;

  int Count();
  // The item at the index, or nullptr when there is none.
  std::shared_ptr<JsonDataBinding> Item(int index);
  std::shared_ptr<JsonDataBinding> Find(const std::wstring& key, const std::wstring& text);
  // Puts the binding's node (a null value for none) at the index; outside the list nothing
  // happens.
  void SetItem(int index, const JsonDataBinding* binding);
  void SetItemByValue(const std::wstring& key, const std::wstring& text,
                      const JsonDataBinding* binding);
  std::shared_ptr<JsonDataBinding> Wrap(json::IJsonValuePtr node);
  std::shared_ptr<JsonDataBinding> First() { return Item(0); }
  std::shared_ptr<JsonDataBinding> Last() { return Item(Count() - 1); }
  // Appends an empty object and returns its binding.
  std::shared_ptr<JsonDataBinding> Add();
  // Inserts an empty object at the index (0 to Count) and returns its binding; nullptr
  // outside.
  std::shared_ptr<JsonDataBinding> Insert(int index);
  void Delete(int index);
  // The index of the element that is that very node (the binding's), -1 when none.
  int IndexOf(const JsonDataBinding* binding);
  int IndexOfJson(const json::IJsonValuePtr& node);
  int IndexOfValue(const std::wstring& key, const std::wstring& text);
  // Delete the element found as IndexOf, IndexOfJson or IndexOfValue finds it and return its
  // index (-1 when none).
  int Remove(const JsonDataBinding* binding);
  int RemoveJson(const json::IJsonValuePtr& node);
  int RemoveByValue(const std::wstring& key, const std::wstring& text);

 protected:
  json::JsonKind NodeKind() const override { return json::jvArray; }

 private:
  json::IJsonArrayPtr Array();
  int RemoveAt(int index);
  Factory factory_;
};

}  // namespace wardmill
