// A JSON array: parsing one level of its text and the list operations.
#include <algorithm>
#include <stdexcept>
#include <string>

#include "JsonNodes.h"

namespace json {

using namespace jsontext;

// Splits only this level. Each item becomes a value that still refers to its stretch of the shared
// text, so nested arrays and objects are not parsed here. Old items and state are dropped first,
// so a parse error leaves the array empty.
void TJsonArray::ParseText(PendingText text) {
  items_.Reset();
  ResetState();
  const std::wstring_view t = text.View();
  if (t.size() < 2 || t.front() != L'[' || t.back() != L']') RaiseParseError(ClassName(), t);
  PieceList pieces;
  GatherPieces(text, false, ClassName(), pieces);
  // "[]" ends here with an empty list and no block.
  if (pieces.Size() == 0) return;
  const std::size_t n = pieces.Size();
  // One block for the values and the list (blocks of items and a list apart when very long).
  const bool oneBlock = n <= ValueSlab::kMaxValues;
  if (!oneBlock) items_.reserve(n);
  // Long arrays are cut into blocks: if the limit were 100, 250 items would give blocks of 100,
  // 100 and 50. When everything fits in one block, the loop runs once and count equals n.
  for (std::size_t first = 0; first < n; first += ValueSlab::kMaxValues) {
    const std::size_t count = std::min(n - first, ValueSlab::kMaxValues);
    const JsonPtr<ValueSlab> slab =
        ValueSlab::Create(count, oneBlock ? n * sizeof(IJsonValuePtr) : 0, text.buffer);
    // The list borrows its memory from the block, so the array takes hold of the block first;
    // otherwise the memory would go when slab leaves the scope.
    if (oneBlock) {
      HoldListBlock(slab.get());
      items_.Borrow(static_cast<IJsonValuePtr*>(slab->Room(count)), n);
    }
    // NewValue counts within the block, while pieces and the list count over the whole array.
    for (std::size_t i = first; i < first + count; ++i)
      items_.emplace_back(slab->NewValue(i - first, pieces[i].begin, pieces[i].end));
    slab->PendingDone();
  }
}

// Parses pending text before checking the index, since the size is not known earlier. The
// reference points into the list and must not be kept across an insertion or removal.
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
  // Zero and negative values are ignored, so this cannot be used to shrink the list.
  if (value > 0) items_.reserve(std::size_t(value));
}

// Changes the content of the existing item instead of replacing it, so other holders of that item
// see the new content.
void TJsonArray::SetItems(int index, const IJsonValuePtr& value) { At(index)->Assign(value); }

int TJsonArray::Append(IJsonValuePtr value) {
  // Parsing has to come first: ParseText resets the list, and an item added before it would be
  // lost.
  EnsureParsed();
  items_.push_back(std::move(value));
  return int(items_.size()) - 1;
}

// Destroy works out the node's offset from the same three constants; change them in both places or
// the offset no longer matches.
TJsonArray* TJsonArray::MakeBuilt() {
  return MakeBuiltWithList(kHomeSlots, kHomeChars, kHomeList, &TJsonArray::items_);
}

void TJsonArray::Destroy() noexcept {
  DestroyNode(HomeNodeOffset(kHomeSlots, kHomeChars, kHomeList * sizeof(IJsonValuePtr)));
}

TJsonValue* TJsonArray::NewItem(std::size_t roomChars, wchar_t*& room) {
  // Items need room only for strings, which are seldom short: none in advance.
  return NewListMember(items_, roomChars, 0, room);
}

int TJsonArray::Add(IJsonValuePtr* newItem) {
  wchar_t* room;
  IJsonValuePtr v(NewItem(0, room));
  // The caller and the list share one item, so content set through newItem afterwards appears in
  // the array.
  if (newItem) *newItem = v;
  return Append(std::move(v));
}

// The Add functions: a new item whose content is set before the list holds it.
int TJsonArray::AddBoolean(bool value) {
  wchar_t* room;
  IJsonValuePtr item(NewItem(0, room));
  static_cast<TJsonValue*>(item.get())->SetAsBoolean(value);
  return Append(std::move(item));
}
int TJsonArray::AddInteger(std::int64_t value) {
  wchar_t* room;
  IJsonValuePtr item(NewItem(0, room));
  static_cast<TJsonValue*>(item.get())->SetAsInteger(value);
  return Append(std::move(item));
}
int TJsonArray::AddFloat(double value) {
  wchar_t* room;
  IJsonValuePtr item(NewItem(0, room));
  static_cast<TJsonValue*>(item.get())->SetAsFloat(value);
  return Append(std::move(item));
}
int TJsonArray::AddString(std::wstring value) {
  wchar_t* room;
  // Asks for room for the characters together with the item, and SetRoomString then fills that
  // room.
  IJsonValuePtr item(NewItem(value.size(), room));
  static_cast<TJsonValue*>(item.get())->SetRoomString(room, value);
  return Append(std::move(item));
}
int TJsonArray::AddMethod(JsonMethod value) {
  wchar_t* room;
  IJsonValuePtr item(NewItem(0, room));
  static_cast<TJsonValue*>(item.get())->SetAsMethod(value);
  return Append(std::move(item));
}
int TJsonArray::AddArray(IJsonArrayPtr value) {
  wchar_t* room;
  IJsonValuePtr item(NewItem(0, room));
  static_cast<TJsonValue*>(item.get())->SetAsArray(std::move(value));
  return Append(std::move(item));
}
int TJsonArray::AddObject(IJsonObjectPtr value) {
  wchar_t* room;
  IJsonValuePtr item(NewItem(0, room));
  static_cast<TJsonValue*>(item.get())->SetAsObject(std::move(value));
  return Append(std::move(item));
}

int TJsonArray::AddValue(const IJsonValuePtr& value) {
  // Other methods use the items without a null test, so null is refused here. The value itself
  // goes into the list, not a copy.
  if (!value) throw std::invalid_argument("AddValue needs a value");
  return Append(value);
}

int TJsonArray::AddJson(std::wstring_view text, IJsonValuePtr* value) {
  wchar_t* room;
  IJsonValuePtr v(NewItem(0, room));
  // Parsed before it is appended: if the text is bad and this throws, the array and the caller's
  // pointer stay unchanged.
  v->Parse(text);
  if (value) *value = v;
  return Append(std::move(v));
}

// An empty array gives null, whereas Items(0) throws.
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
  // An index equal to the size is allowed and adds at the end.
  if (index < 0 || std::size_t(index) > items_.size())
    throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
  items_.insert(std::size_t(index), IJsonValuePtr(value));
}

void TJsonArray::Delete(int index) {
  // Called for its parsing and its range check; the result is not needed.
  At(index);
  items_.erase(std::size_t(index));
}

// Swaps the pointers, not the contents. Both indexes are checked before anything moves.
void TJsonArray::Exchange(int index1, int index2) { std::swap(At(index1), At(index2)); }

void TJsonArray::Reverse() {
  EnsureParsed();
  // Runs to the middle: of five items, 0 and 4 then 1 and 3 change places, and item 2 stays.
  for (std::size_t i = 0, n = items_.size(); i < n / 2; ++i)
    std::swap(items_[i], items_[n - 1 - i]);
}

void TJsonArray::CallMethod(int index, const IJsonValuePtr& param, void* arg1, void* arg2) {
  // Works on a copy of the method, so the call does not depend on the item staying in the array.
  const JsonMethod m = At(index)->AsMethod();
  if (m.IsEmpty())
    Raise(ClassName(), L"Method [" + std::to_wstring(index) + L"] not exist in JsonArray!");
  m.Code(m.Data, arg1, param, arg2);
}

void TJsonArray::CallMethodText(int index, std::wstring_view paramText, void* arg1, void* arg2) {
  // The parameter text is parsed first, so bad text is reported even if the index is wrong too.
  CallMethod(index, JsonValueFromText(paramText), arg1, arg2);
}

}  // namespace json
