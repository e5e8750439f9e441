// A JSON array: parsing one level of its text and the list operations.
#include <stdexcept>
#include <string>

#include "JsonNodes.h"

namespace nimbrel {

using namespace jsontext;

void TJsonArray::ParseText(PendingText text) {
  // Set before the checks, so that a failed parse leaves an empty, parsed array and later reads do
  // not parse again.
  SetBit(kParsed, true);
  pending_ = {};
  // The items may lie in the old block's room, so they go before the block is let go.
  items_.Reset();
  listSlab_.reset();
  const std::wstring_view t = text.View();
  if (t.size() < 2 || t.front() != L'[' || t.back() != L']') RaiseParseError(ClassName(), t);
  PieceList pieces;
  GatherPieces(text, false, ClassName(), pieces);
  if (pieces.Size() == 0) return;
  const std::size_t n = pieces.Size();
  // One block holds the n values and, after them, the n pointers that items_ borrows as its list.
  const JsonPtr<ValueSlab> slab = ValueSlab::Create(n, n * sizeof(IJsonValuePtr), text.buffer);
  listSlab_ = slab;
  items_.Borrow(static_cast<IJsonValuePtr*>(slab->Room()), n);
  for (std::size_t i = 0; i < pieces.Size(); ++i)
    items_.emplace_back(slab->NewValue(i, pieces[i].begin, pieces[i].end));
  slab->PendingDone();
}

// Returns the list's own slot, which lets Exchange swap two of them; the reference holds only
// until the list changes.
IJsonValuePtr& TJsonArray::At(int index) {
  EnsureParsed();
  if (index < 0 || std::size_t(index) >= items_.size())
    throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
  return items_[std::size_t(index)];
}

IJsonValuePtr TJsonArray::Items(int index) { return At(index); }

int TJsonArray::Capacity() {
  EnsureParsed();
  return int(items_.capacity());
}

void TJsonArray::SetCapacity(int value) {
  EnsureParsed();
  // A negative value converted to size_t would ask for a huge reserve, so it is ignored, as is
  // zero.
  if (value > 0) items_.reserve(std::size_t(value));
}

// Assigns into the value already in the slot, so references handed out earlier by Items still
// belong to the array.
void TJsonArray::SetItems(int index, const IJsonValuePtr& value) { At(index)->Assign(value); }

int TJsonArray::Append(IJsonValuePtr value) {
  // Parsing comes first because a later ParseText would reset the list and lose the new item.
  EnsureParsed();
  items_.push_back(std::move(value));
  return int(items_.size()) - 1;
}

int TJsonArray::Add(IJsonValuePtr* newItem) {
  IJsonValuePtr v(TJsonValue::Make());
  if (newItem) *newItem = v;
  return Append(std::move(v));
}

namespace {

template <class Setter>
IJsonValuePtr NewValue(Setter&& set) {
  IJsonValuePtr v(TJsonValue::Make());
  set(*v);
  return v;
}

}  // namespace

int TJsonArray::AddBoolean(bool value) {
  return Append(NewValue([&](IJsonValue& v) { v.SetAsBoolean(value); }));
}
int TJsonArray::AddInteger(std::int64_t value) {
  return Append(NewValue([&](IJsonValue& v) { v.SetAsInteger(value); }));
}
int TJsonArray::AddFloat(double value) {
  return Append(NewValue([&](IJsonValue& v) { v.SetAsFloat(value); }));
}
int TJsonArray::AddString(std::wstring value) {
  // The text in the value's own room: one allocation for both.
  TJsonValue* v = TJsonValue::Make(value.size());
  IJsonValuePtr item(v);
  v->SetRoomString(0, value);
  return Append(std::move(item));
}
int TJsonArray::AddMethod(JsonMethod value) {
  return Append(NewValue([&](IJsonValue& v) { v.SetAsMethod(value); }));
}
int TJsonArray::AddArray(IJsonArrayPtr value) {
  return Append(NewValue([&](IJsonValue& v) { v.SetAsArray(std::move(value)); }));
}
int TJsonArray::AddObject(IJsonObjectPtr value) {
  return Append(NewValue([&](IJsonValue& v) { v.SetAsObject(std::move(value)); }));
}

// Stores the caller's own value, not a copy, so later changes to it show in the array too.
int TJsonArray::AddValue(const IJsonValuePtr& value) {
  if (!value) throw std::invalid_argument("AddValue needs a value");
  return Append(value);
}

int TJsonArray::AddJson(std::wstring_view text, IJsonValuePtr* value) {
  IJsonValuePtr v(TJsonValue::Make());
  // A parse that throws leaves both the list and the caller's pointer as they were.
  v->Parse(text);
  if (value) *value = v;
  return Append(std::move(v));
}

IJsonValuePtr TJsonArray::First() {
  EnsureParsed();
  return items_.empty() ? nullptr : items_.front();
}

IJsonValuePtr TJsonArray::Last() {
  EnsureParsed();
  return items_.empty() ? nullptr : items_.back();
}

void TJsonArray::Insert(int index, const IJsonValuePtr& value) {
  EnsureParsed();
  if (!value) throw std::invalid_argument("Insert needs a value");
  // An index equal to the count is allowed and appends: with 3 items, 0 to 3 are valid.
  if (index < 0 || std::size_t(index) > items_.size())
    throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
  items_.insert(std::size_t(index), IJsonValuePtr(value));
}

void TJsonArray::Delete(int index) {
  // Called for its parse and range check alone; a bad index throws before anything is erased.
  At(index);
  items_.erase(std::size_t(index));
}

void TJsonArray::Exchange(int index1, int index2) { std::swap(At(index1), At(index2)); }

void TJsonArray::Reverse() {
  EnsureParsed();
  // Swaps from both ends inwards; with five items i takes 0 and 1, and the middle one stays.
  for (std::size_t i = 0, n = items_.size(); i < n / 2; ++i)
    std::swap(items_[i], items_[n - 1 - i]);
}

void TJsonArray::CallMethod(int index, const IJsonValuePtr& param, void* arg1, void* arg2) {
  // A local copy, so the call below does not depend on the item staying in the array.
  const JsonMethod m = At(index)->AsMethod();
  if (m.IsEmpty())
    Raise(ClassName(), L"Method [" + std::to_wstring(index) + L"] not exist in JsonArray!");
  m.Code(m.Data, arg1, param, arg2);
}

void TJsonArray::CallMethodText(int index, std::wstring_view paramText, void* arg1, void* arg2) {
  CallMethod(index, JsonValueFromText(paramText), arg1, arg2);
}

}  // namespace nimbrel
