/*
 * Wraps nodes of a shared JSON tree in bindings that read, change, load and save them. A load
 * first clears the binding, then parses, and HoldParsed settles what is held: the parsed node if
 * its kind fits, else an empty one, so a binding is usable after a failed load. Reading a key
 * makes nothing, while Json, and with it ChildNode and the list methods, makes and holds an empty
 * node when there is none. List methods search by key text or by node identity, and pass -1 on for
 * "not found", which the index checks turn into no action.
 */
#include "manifest/JsonBinding.h"

#include <cstdint>
#include <cwchar>

#include "Json/JsonPlatform.h"
#include "Text/JsonMembers.h"
#include "Text/Utf.h"

namespace wardmill {
namespace {

// "\uXXXX" for every UTF-16 unit beyond ASCII (a pair of them beyond the first plane).
std::wstring EscapedBeyondAscii(std::wstring_view text) {
  std::wstring out;
  out.reserve(text.size());
  const auto put = [&](std::uint32_t unit) {
    // Eight places hold the backslash, the "u", four hex digits and the closing null.
    wchar_t escaped[8];
    std::swprintf(escaped, 8, L"\\u%04x", unsigned(unit));
    out += escaped;
  };
  for (const wchar_t c : text) {
    std::uint32_t code = static_cast<std::uint32_t>(c);
    if (code < 0x80) {
      out += c;
    } else if (code > 0xFFFF) {
      // Example: 0x1F600 less 0x10000 is 0xF600; its upper bits give 0xD800 + 0x3D = 0xD83D, its
      // low ten bits 0xDC00 + 0x200 = 0xDE00. Where wchar_t has 16 bits, the text already holds
      // the two halves, and each goes through the branch below.
      code -= 0x10000;
      put(0xD800 + (code >> 10));
      put(0xDC00 + (code & 0x3FF));
    } else {
      put(code);
    }
  }
  return out;
}

}  // namespace

// Clear is virtual and comes first, so a derived binding also drops the children it cached from
// the old node.
void JsonDataBinding::SetJson(json::IJsonValuePtr node) {
  Clear();
  node_ = std::move(node);
}

json::IJsonValuePtr JsonDataBinding::EmptyNode() const {
  return json::JsonValueFromText(NodeKind() == json::jvArray ? L"[]" : L"{}");
}

// The only place that decides between a parsed node and an empty one. Asking for the kind can
// itself raise for a text that is not JSON, so that case is treated like a wrong kind.
bool JsonDataBinding::HoldParsed(json::IJsonValuePtr node) {
  try {
    if (node && node->Kind() != NodeKind()) node.reset();
  } catch (const json::EJsonException&) {
    node.reset();  // not JSON: read as a document without members
  }
  const bool held = node != nullptr;
  node_ = held ? std::move(node) : EmptyNode();
  return held;
}

void JsonDataBinding::LoadFromString(std::wstring_view text) {
  Clear();
  json::IJsonValuePtr node;
  // A failed parse leaves the node null, which HoldParsed replaces with an empty one; the caller
  // is not told.
  try {
    node = json::JsonValueFromText(std::wstring(text));
  } catch (const json::EJsonException&) {
  }
  HoldParsed(std::move(node));
}

bool JsonDataBinding::LoadFromFile(const std::wstring& fileName, bool strict) {
  Clear();
  json::IJsonValuePtr node = json::NewJsonValue();
  // An unreadable file, a text refused by the strict reader and a document of the wrong kind all
  // end alike: an empty node is held and false returned.
  try {
    node->LoadFromFile(fileName, false);
    // An untouched node's text is the file's text: the strict reader judges it as it is.
    if (strict && !text::IsStrictJson(node->ToString())) node.reset();
  } catch (const std::exception&) {
    node.reset();  // a file that cannot be read, or a text that cannot be
  }
  return HoldParsed(std::move(node));
}

std::wstring JsonDataBinding::AsString() { return node_ ? node_->ToString() : std::wstring(); }

// Goes through Json, so a binding without a node makes and holds an empty one here, while AsString
// would return "" and make nothing. The node may be shared with other bindings, so its own
// formatting flag is put back after the text is taken.
std::wstring JsonDataBinding::AsJson(bool indent, bool escape) {
  const json::IJsonValuePtr node = Json();
  const bool formatted = node->Formatted();
  node->SetFormatted(indent);
  const std::wstring text = node->ToString();
  node->SetFormatted(formatted);
  return escape ? EscapedBeyondAscii(text) : text;
}

bool JsonDataBinding::SaveToFile(const std::wstring& fileName, bool indent, bool escape) {
  // Without a byte-order mark the reader takes a file for the ANSI code page: escaped text is
  // ASCII and reads the same in any, anything else is marked UTF-8.
  std::string bytes = text::WideToUtf8(AsJson(indent, escape));
  if (!escape) bytes.insert(0, "\xEF\xBB\xBF");
  try {
    json::jsonplatform::WriteFileBytes(fileName, bytes);
  } catch (const std::exception&) {
    return false;
  }
  return !bytes.empty();
}

json::IJsonValuePtr JsonDataBinding::Json() {
  if (!node_) node_ = EmptyNode();
  return node_;
}

// The binding's own interfaces come first, and derived types widen them through Implements. That
// answer carries a plain pointer, valid only while the binding lives; the other carries the node
// itself.
JsonDataBinding::Answer JsonDataBinding::Query(const InterfaceId& id) {
  if (Implements(id)) return {this, nullptr};
  // Without a node nothing answers; the kind is read only from a node that is there.
  const bool answers = node_ && (id == ids::kJsonBase || id == ids::kJsonValue ||
                                 (id == ids::kJsonObject && node_->Kind() == json::jvObject) ||
                                 (id == ids::kJsonArray && node_->Kind() == json::jvArray));
  return answers ? Answer{nullptr, node_} : Answer{};
}

// Unlike Json this makes nothing, so reading a key of an empty binding leaves it without a node.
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

// Makes the object when no node is held. The held node must otherwise be an object: the kind is
// not checked here, as it is in ReadText.
void JsonDataBinding::WriteText(const std::wstring& key, std::wstring value) {
  Json()->AsObject()->SetString(key, std::move(value));
}

json::IJsonValuePtr JsonDataBinding::ChildNode(const std::wstring& key, bool array) {
  const json::IJsonObjectPtr object = Json()->AsObject();
  // A child that is there is returned whatever its kind; `array` matters only for a missing one.
  if (json::IJsonValuePtr child = object->Values(key)) return child;
  if (array) {
    object->SetArray(key, json::NewJsonArray());
  } else {
    object->SetObject(key, json::NewJsonObject());
  }
  // Read back from the object, so that the caller gets the node as the document holds it and its
  // changes land there.
  return object->Values(key);
}

JsonDataBindingList::JsonDataBindingList(json::IJsonValuePtr node, Factory factory)
    : JsonDataBinding(std::move(node)), factory_(std::move(factory)) {}

bool JsonDataBindingList::Implements(const InterfaceId& id) const {
  return id == ids::kJsonDataBindingList || JsonDataBinding::Implements(id);
}

// Null only when the held node is of another kind. Count turns that into 0, so code that has
// checked an index against Count may use the array without a further check.
json::IJsonArrayPtr JsonDataBindingList::Array() {
  const json::IJsonValuePtr node = Json();
  if (node->Kind() != json::jvArray) return nullptr;
  return node->AsArray();
}

// Makes a new binding on each call, so asking twice for one index gives two bindings over the same
// node. That is why IndexOf compares nodes and not bindings.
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
    // Elements that are not objects are passed over but still counted, so the result is an index
    // into the whole array. An object without the key does not match, even when the text sought is
    // empty.
    if (element->Kind() != json::jvObject) continue;
    const json::IJsonValuePtr value = element->AsObject()->Values(key);
    if (value && text::WideEqualsNoCase(value->AsString(), text)) return i;
  }
  return -1;
}

// Compares identity, not content: of two elements with equal text only the very node given is
// found. A null node finds nothing.
int JsonDataBindingList::IndexOfJson(const json::IJsonValuePtr& node) {
  const int count = node ? Count() : 0;
  for (int i = 0; i < count; ++i) {
    if (Array()->Items(i) == node) return i;
  }
  return -1;
}

int JsonDataBindingList::IndexOf(const JsonDataBinding* binding) {
  return binding ? IndexOfJson(binding->HeldNode()) : -1;
}

std::shared_ptr<JsonDataBinding> JsonDataBindingList::Find(const std::wstring& key,
                                                           const std::wstring& text) {
  return Item(IndexOfValue(key, text));
}

void JsonDataBindingList::SetItem(int index, const JsonDataBinding* binding) {
  if (index < 0 || index >= Count()) return;
  // Held in a local across the Delete below, so the node stays alive even when it is the element
  // being replaced.
  json::IJsonValuePtr node = binding ? binding->HeldNode() : nullptr;
  // An array holds no gaps: "nothing" is a null value.
  if (!node) node = json::NewJsonValue();
  const json::IJsonArrayPtr array = Array();
  // Deleting first keeps the positions: in [a, b, c], index 1 leaves [a, c], and inserting there
  // gives [a, n, c]. For the last index the insert becomes an append.
  array->Delete(index);
  array->Insert(index, node);
}

void JsonDataBindingList::SetItemByValue(const std::wstring& key, const std::wstring& text,
                                         const JsonDataBinding* binding) {
  SetItem(IndexOfValue(key, text), binding);
}

std::shared_ptr<JsonDataBinding> JsonDataBindingList::Add() { return Insert(Count()); }

std::shared_ptr<JsonDataBinding> JsonDataBindingList::Insert(int index) {
  const json::IJsonArrayPtr array = Array();
  // An index equal to the count is allowed and appends, which Add relies on. A held node that is
  // not an array gives nullptr.
  if (!array || index < 0 || index > array->Count()) return nullptr;
  json::IJsonValuePtr node = json::NewJsonValue();
  // Turned into an object before it goes in, so that WriteText works on the returned binding at
  // once.
  node->SetAsObject(json::NewJsonObject());
  array->Insert(index, node);
  return Wrap(std::move(node));
}

void JsonDataBindingList::Delete(int index) { RemoveAt(index); }

// Accepts the -1 of a failed search and returns it unchanged, so the Remove methods can hand over
// a search result unchecked.
int JsonDataBindingList::RemoveAt(int index) {
  if (index < 0 || index >= Count()) return -1;
  Array()->Delete(index);
  return index;
}

int JsonDataBindingList::Remove(const JsonDataBinding* binding) {
  return RemoveAt(IndexOf(binding));
}

int JsonDataBindingList::RemoveJson(const json::IJsonValuePtr& node) {
  return RemoveAt(IndexOfJson(node));
}

int JsonDataBindingList::RemoveByValue(const std::wstring& key, const std::wstring& text) {
  return RemoveAt(IndexOfValue(key, text));
}

}  // namespace wardmill
