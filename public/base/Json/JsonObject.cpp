// A JSON object: parsing one level of its text, members by key and position, paths.
#include <stdexcept>
#include <string>
#include <vector>

#include "JsonKeyTable.h"
#include "JsonNodes.h"

namespace json {

using namespace jsontext;

namespace {

// Objects up to this size are searched directly; larger ones build a key index on demand.
constexpr std::size_t kLinearLookup = 8;

}  // namespace

namespace {

// Where a member's key lies in its piece: the text before the ":" (or the whole piece), its
// quotes removed.
struct KeyText {
  std::wstring_view raw;  // as written, for error texts
  std::wstring_view key;  // still escaped when it has a backslash
};

// A trailing "*/" whose "/*" lies inside the key's quotes trims the member back past its ":"
// ({"/*":*/}): the key then ends with the member, and the member is a parse error (it has no
// value, and reading one would run off the text).
bool ValueStartsInside(const Piece& piece) {
  return piece.subCount > 0 && piece.firstSub < piece.end;
}

// For the member "a" : 1 the first sub mark is the ":", so raw is the text before it with the
// trailing space trimmed, "a" in its quotes, and key is the bare a. A key without quotes is taken
// as written. The size test keeps a lone quote character from counting as both the opening and the
// closing one.
KeyText KeyOf(const Piece& piece) {
  const wchar_t* keyEnd =
      ValueStartsInside(piece) ? TrimBack(piece.begin, piece.firstSub) : piece.end;
  KeyText k;
  k.raw = std::wstring_view(piece.begin, std::size_t(keyEnd - piece.begin));
  k.key = k.raw;
  if (k.raw.size() >= 2 && k.raw.front() == L'"' && k.raw.back() == L'"')
    k.key = k.raw.substr(1, k.raw.size() - 2);
  return k;
}

}  // namespace

// Replaces the members with those of the text, in batches that each share one ValueSlab. Each
// batch is walked twice: the first pass finds or measures the keys so that the block can be
// created at its full size, the second fills it. Both passes must treat a piece alike, or the keys
// would overrun the room counted for them.
void TJsonObject::ParseText(PendingText text) {
  pairs_.Reset();
  ResetState();
  // The index maps keys to positions of the old list, so it goes together with its valid bit. The
  // other extras, the handler and the capacity, outlive a new parse.
  if (extras_) extras_->index.reset();
  SetBit(kIndexValid, false);
  const std::wstring_view t = text.View();
  if (t.size() < 2 || t.front() != L'{' || t.back() != L'}') RaiseParseError(ClassName(), t);
  PieceList pieces;
  GatherPieces(text, true, ClassName(), pieces);
  if (pieces.Size() == 0) return;
  const std::size_t n = pieces.Size();
  // The member list can lie inside a block only when a single block serves the whole object, since
  // the list has to be contiguous. Otherwise pairs_ reserves storage of its own and the blocks
  // carry just values and keys.
  const bool oneBlock = n <= ValueSlab::kMaxValues;  // else blocks of members, a list apart
  if (!oneBlock) pairs_.reserve(n);
  static const wchar_t kPair[] = L"TJsonPair";
  for (std::size_t first = 0; first < n; first += ValueSlab::kMaxValues) {
    const std::size_t count = std::min(n - first, ValueSlab::kMaxValues);
    // One block for the values, the member list and the keys that the key table does not
    // share (copied, so that the text can go once every value has been read).
    constexpr std::size_t kStackKeys = 32;
    const wchar_t* stackKeys[kStackKeys];
    std::vector<const wchar_t*> heapKeys;
    const wchar_t** shared = stackKeys;
    if (count > kStackKeys) {
      heapKeys.resize(count);
      shared = heapKeys.data();
    }
    // Counts the characters for keys that will be copied. Room is taken for the key as written, so
    // an escaped key counts with its backslashes although its unescaped form may be shorter.
    std::size_t keyChars = 0;
    for (std::size_t i = first; i < first + count; ++i) {
      shared[i - first] = nullptr;
      if (pieces[i].begin == pieces[i].end) continue;
      const std::wstring_view key = KeyOf(pieces[i]).key;
      // A key with a backslash is not looked up, because its written form differs from the real
      // key. It stays null here, as does a key for which Intern gives null, and both are copied in
      // the second pass.
      if (key.find(L'\\') == std::wstring_view::npos) shared[i - first] = keytable::Intern(key);
      if (!shared[i - first]) keyChars += keytext::Room(key.size());
    }
    // Counts a slot for every piece, empty ones included, so the list may end up with spare slots
    // but cannot run out of them. In the block's room the list comes first and the key characters
    // follow it.
    const std::size_t listBytes = oneBlock ? n * sizeof(TJsonPair) : 0;
    const JsonPtr<ValueSlab> slab =
        ValueSlab::Create(count, listBytes + keyChars * sizeof(wchar_t), text.buffer);
    unsigned char* room = static_cast<unsigned char*>(slab->Room(count));
    if (oneBlock) {
      // The local slab pointer ends with this turn of the loop, while pairs_ goes on using memory
      // inside the block. The object therefore takes its own hold before the list borrows the
      // room.
      HoldListBlock(slab.get());
      pairs_.Borrow(reinterpret_cast<TJsonPair*>(room), n);
    }
    wchar_t* keys = reinterpret_cast<wchar_t*>(room + listBytes);
    // The block's own hold on the text ends here, also when a member does not parse.
    struct Done {
      ValueSlab& slab;
      // Declared after slab, so it is destroyed first and the block is still held when PendingDone
      // runs, also while an exception unwinds.
      ~Done() { slab.PendingDone(); }
    } done{*slab};
    // Counts values made, not pieces seen. In {"a":1,,"b":2} the member b is piece 2 but takes
    // slot 1, because the empty piece between takes none.
    std::size_t slot = 0;
    for (std::size_t i = first; i < first + count; ++i) {
      // Empty pieces (",," or a trailing comma) add nothing.
      const Piece& piece = pieces[i];
      if (piece.begin == piece.end) continue;
      // A member: key, ":" and value on the member's own level. A quoted key is unescaped.
      const KeyText k = KeyOf(piece);
      // Rejects {"":1} and {:1} alike, since both leave nothing once the quotes are removed. Later
      // code may rely on parsed keys not being empty as written.
      if (k.key.empty()) RaiseParseError(kPair, k.raw);
      // Exactly one ":" must stand on the member's level: "a" alone has none and "a":1:2 has two.
      // This check also guarantees that firstSub is valid and inside the piece before the value is
      // read from behind it.
      if (piece.subCount != 1 || !ValueStartsInside(piece))
        RaiseParseError(kPair,
                        std::wstring_view(piece.begin, std::size_t(piece.end - piece.begin)));
      const wchar_t* chars = shared[i - first];
      if (!chars) {
        wchar_t* copy = keytext::Chars(keys, k.key.size());
        const std::size_t length =
            k.key.find(L'\\') == std::wstring_view::npos
                ? std::size_t(std::copy(k.key.begin(), k.key.end(), copy) - copy)
                : UnescapeTo(k.key, copy, kPair);
        keytext::SetLength(copy, length, k.key.size());
        // Advances by the room of the written length, the same amount the first pass counted, even
        // when unescaping made the key shorter.
        keys += keytext::Room(k.key.size());
        chars = copy;
      }
      const wchar_t* valueBegin = SkipSpaceAndComments(piece.firstSub + 1, piece.end);
      IJsonValuePtr value(slab->NewValue(slot++, valueBegin, piece.end));
      pairs_.emplace_back(chars, value);
      // Called in text order, once the member is in the list and before the next one is read, so
      // the handler sees this member as the last.
      if (extras_ && extras_->onPair)
        extras_->onPair(*this, std::wstring(pairs_.back().Key()), value);
    }
  }
}

const JsonPairHandler& TJsonObject::OnPair() {
  // Gives callers an empty handler to refer to, so that asking for one does not allocate the
  // extras.
  static const JsonPairHandler kNone;
  return extras_ ? extras_->onPair : kNone;
}

void TJsonObject::SetOnPair(JsonPairHandler handler) {
  if (!extras_) {
    // Clearing a handler that was never set needs no extras.
    if (!handler) return;
    extras_ = std::make_unique<Extras>();
  }
  extras_->onPair = std::move(handler);
}

// Parsing must come before the range check, because the number of members is not known until then.
// Valid positions run from 0 to the count less one.
TJsonPair& TJsonObject::PairAt(int index) {
  EnsureParsed();
  if (index < 0 || std::size_t(index) >= pairs_.size())
    throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
  return pairs_[std::size_t(index)];
}

// A member may be stored with a null value, as AddValue allows. The value made here is kept in the
// pair, so later calls return the same one.
IJsonValuePtr TJsonObject::ValueOf(TJsonPair& pair) {
  if (!pair.value) pair.value = IJsonValuePtr(TJsonValue::Make());
  return pair.value;
}

// Up to 8 members are scanned from the back; from 9 on the hash index answers. A negative result
// means that the key is missing, which is what Values and Remove test for.
int TJsonObject::IndexOf(const std::wstring& key) {
  EnsureParsed();
  if (pairs_.size() <= kLinearLookup) {
    // The member added last wins among duplicate keys.
    for (std::size_t i = pairs_.size(); i-- > 0;)
      if (pairs_[i].Key() == key) return int(i);
    return -1;
  }
  // The first lookup after a change of positions rebuilds the whole index. After Delete or Insert
  // the old index object is still there and is emptied for reuse; after Clear, SetCapacity or a
  // parse it is gone and a new one is made with the current capacity.
  if (!Has(kIndexValid)) {
    if (!extras_) extras_ = std::make_unique<Extras>();
    IJsonHashPtr& index = extras_->index;
    if (index)
      index->Clear();
    else
      index = NewJsonHash(Capacity());
    for (std::size_t i = 0; i < pairs_.size(); ++i) index->Add(pairs_[i].Key(), int(i));
    // Set only after every key is in. If an Add throws, the bit stays off and the next lookup
    // starts over.
    SetBit(kIndexValid, true);
  }
  return extras_->index->IndexOf(key);
}

// Must run after each append, once the pair is in the list. With a valid index of 9 members, the
// tenth is added at position 9; without this step IndexOf would trust the index and miss it.
// Appending moves no other member, so there is no need to rebuild.
void TJsonObject::Appended() {
  if (Has(kIndexValid)) extras_->index->Add(pairs_.back().Key(), int(pairs_.size()) - 1);
}

int TJsonObject::Append(std::wstring_view key, IJsonValuePtr value) {
  EnsureParsed();
  pairs_.push_back(TJsonPair::Owned(key, std::move(value)));
  Appended();
  return int(pairs_.size()) - 1;
}

TJsonObject* TJsonObject::MakeBuilt() {
  return MakeBuiltWithList(kHomeSlots, kHomeChars, kHomeList, &TJsonObject::pairs_);
}

// The offset is worked out from the same home sizes that MakeBuilt passes, with the list given in
// bytes here. A change to one has to be made in both.
void TJsonObject::Destroy() noexcept {
  DestroyNode(HomeNodeOffset(kHomeSlots, kHomeChars, kHomeList * sizeof(TJsonPair)));
}

// Only makes the value and its room. The caller has to store the key in the room and put the pair
// into the list.
TJsonValue* TJsonObject::NewPairValue(std::size_t roomChars, wchar_t*& room) {
  constexpr std::size_t kCharsPerMember = 12;  // the key, and a short string
  return NewListMember(pairs_, roomChars, kCharsPerMember, room);
}

// Key and string text share one piece of room, the key first. For a key of 3 characters and a text
// of 5 it asks for Room(3) + 5, and textRoom then points Room(3) characters in. The pair owns the
// value, so the returned pointer is good only while something holds that value.
TJsonValue* TJsonObject::AppendNew(std::wstring_view key, std::size_t textChars,
                                   wchar_t** textRoom) {
  wchar_t* room;
  TJsonValue* v = NewPairValue(keytext::Room(key.size()) + textChars, room);
  pairs_.emplace_back(keytext::Store(room, key), IJsonValuePtr(v));
  Appended();
  if (textRoom) *textRoom = room + keytext::Room(key.size());
  return v;
}

// Null means that the key is missing, and nothing else: a member stored without a value gets one
// from ValueOf. The typed reads and writes below depend on this.
IJsonValuePtr TJsonObject::Values(const std::wstring& key) {
  const int i = IndexOf(key);
  return i < 0 ? nullptr : ValueOf(pairs_[std::size_t(i)]);
}

void TJsonObject::SetCapacity(int value) {
  // Requests of 64 or less leave everything as it is. A larger one, such as 65, drops the index so
  // that the next indexed lookup builds it with the new capacity.
  if (value == Capacity() || value <= 64) return;
  if (!extras_) extras_ = std::make_unique<Extras>();
  extras_->capacity = value;
  extras_->index.reset();
  SetBit(kIndexValid, false);
}

void TJsonObject::Clear() {
  EnsureParsed();
  pairs_.Reset();
  ResetState();
  // The handler and the capacity stay in the extras; only the index depends on the members.
  if (extras_) extras_->index.reset();
  SetBit(kIndexValid, false);
}

void TJsonObject::Delete(int index) {
  // Called for its parsing and range check alone, so a bad index throws before anything changes.
  PairAt(index);
  pairs_.erase(std::size_t(index));
  // Members behind the deleted one move down by one, so the stored positions no longer hold.
  SetBit(kIndexValid, false);
}

// Returns the position the member had, or a negative number. Duplicates go one at a time: with
// {"a":1,"a":2} the first call removes position 1, and a then reads as 1.
int TJsonObject::Remove(const std::wstring& key) {
  const int i = IndexOf(key);
  if (i >= 0) Delete(i);
  return i;
}

IJsonValuePtr TJsonObject::Insert(int index, const std::wstring& key) {
  EnsureParsed();
  // Unlike PairAt, an index equal to the count is allowed and puts the member at the end. An
  // existing member with the same key is not looked for.
  if (index < 0 || std::size_t(index) > pairs_.size())
    throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
  wchar_t* room;
  IJsonValuePtr v(NewPairValue(keytext::Room(key.size()), room));
  pairs_.insert(std::size_t(index), TJsonPair(keytext::Store(room, key), v));
  SetBit(kIndexValid, false);
  return v;
}

// Typed reads of a member: a missing key gives the empty content.
bool TJsonObject::GetBoolean(const std::wstring& key) {
  const IJsonValuePtr v = Values(key);
  return v ? v->AsBoolean() : false;
}
double TJsonObject::GetFloat(const std::wstring& key) {
  const IJsonValuePtr v = Values(key);
  return v ? v->AsFloat() : 0;
}
std::int64_t TJsonObject::GetInteger(const std::wstring& key) {
  const IJsonValuePtr v = Values(key);
  return v ? v->AsInteger() : 0;
}
std::wstring TJsonObject::GetString(const std::wstring& key) {
  const IJsonValuePtr v = Values(key);
  return v ? v->AsString() : std::wstring();
}
std::wstring TJsonObject::GetRawString(const std::wstring& key) {
  const IJsonValuePtr v = Values(key);
  return v ? v->AsRawString() : std::wstring();
}
JsonMethod TJsonObject::GetMethod(const std::wstring& key) {
  const IJsonValuePtr v = Values(key);
  return v ? v->AsMethod() : JsonMethod{};
}

// With AutoCreate on, reading a missing key appends a member and so changes the object; with it
// off the result is null. GetObject follows the same rule.
IJsonArrayPtr TJsonObject::GetArray(const std::wstring& key) {
  if (const IJsonValuePtr v = Values(key)) return v->AsArray();
  if (!AutoCreate()) return nullptr;
  return Add(key)->AsArray();
}

IJsonObjectPtr TJsonObject::GetObject(const std::wstring& key) {
  if (const IJsonValuePtr v = Values(key)) return v->AsObject();
  if (!AutoCreate()) return nullptr;
  return Add(key)->AsObject();
}

// Typed writes: a missing member is appended when AutoCreate is on.
namespace {

// Runs the setter at most once, which is why the callers' lambdas may move their captured value
// out. With AutoCreate off, a missing key leaves the object unchanged.
template <class Setter>
void SetMember(TJsonObject& obj, const std::wstring& key, Setter&& set) {
  if (const IJsonValuePtr v = obj.Values(key)) {
    set(*v);
  } else if (obj.AutoCreate()) {
    set(*obj.Add(key));
  }
}

}  // namespace

void TJsonObject::SetArray(const std::wstring& key, IJsonArrayPtr value) {
  SetMember(*this, key, [&](IJsonValue& v) { v.SetAsArray(std::move(value)); });
}
void TJsonObject::SetBoolean(const std::wstring& key, bool value) {
  SetMember(*this, key, [&](IJsonValue& v) { v.SetAsBoolean(value); });
}
void TJsonObject::SetFloat(const std::wstring& key, double value) {
  SetMember(*this, key, [&](IJsonValue& v) { v.SetAsFloat(value); });
}
void TJsonObject::SetInteger(const std::wstring& key, std::int64_t value) {
  SetMember(*this, key, [&](IJsonValue& v) { v.SetAsInteger(value); });
}
void TJsonObject::SetObject(const std::wstring& key, IJsonObjectPtr value) {
  SetMember(*this, key, [&](IJsonValue& v) { v.SetAsObject(std::move(value)); });
}
void TJsonObject::SetString(const std::wstring& key, std::wstring value) {
  SetMember(*this, key, [&](IJsonValue& v) { v.SetAsString(std::move(value)); });
}
void TJsonObject::SetRawString(const std::wstring& key, std::wstring value) {
  SetMember(*this, key, [&](IJsonValue& v) { v.SetAsRawString(std::move(value)); });
}
void TJsonObject::SetMethod(const std::wstring& key, JsonMethod value) {
  SetMember(*this, key, [&](IJsonValue& v) { v.SetAsMethod(value); });
}

void TJsonObject::SetValues(const std::wstring& key, const IJsonValuePtr& value) {
  if (const IJsonValuePtr v = Values(key)) {
    // Assigns into the value already in the list instead of replacing the pointer, so others who
    // hold that value see the change.
    v->Assign(value);
  } else if (AutoCreate()) {
    Append(key, value);
  }
}

// Appending members: every Add appends, also when the key exists.
IJsonValuePtr TJsonObject::Add(const std::wstring& key) { return IJsonValuePtr(AppendNew(key)); }

namespace {

// The position is taken from the count after the setter has run, so the setter must not add
// members to the same object.
template <class Setter>
int AddMember(TJsonObject& obj, const std::wstring& key, Setter&& set) {
  set(*obj.Add(key));
  return obj.Count() - 1;
}

}  // namespace

// The value is the list's from the start; it is set before anything else can see it.
int TJsonObject::AddBoolean(const std::wstring& key, bool value) {
  AppendNew(key)->SetAsBoolean(value);
  return int(pairs_.size()) - 1;
}
int TJsonObject::AddInteger(const std::wstring& key, std::int64_t value) {
  AppendNew(key)->SetAsInteger(value);
  return int(pairs_.size()) - 1;
}
int TJsonObject::AddFloat(const std::wstring& key, double value) {
  AppendNew(key)->SetAsFloat(value);
  return int(pairs_.size()) - 1;
}
int TJsonObject::AddString(const std::wstring& key, std::wstring value) {
  wchar_t* room;
  // The room asked for has to match value.size(), because SetRoomString is given the place right
  // behind the key for this text.
  AppendNew(key, value.size(), &room)->SetRoomString(room, value);
  return int(pairs_.size()) - 1;
}
int TJsonObject::AddMethod(const std::wstring& key, JsonMethod value) {
  return AddMember(*this, key, [&](IJsonValue& v) { v.SetAsMethod(value); });
}
int TJsonObject::AddArray(const std::wstring& key, IJsonArrayPtr value) {
  AppendNew(key)->SetAsArray(std::move(value));
  return int(pairs_.size()) - 1;
}
int TJsonObject::AddObject(const std::wstring& key, IJsonObjectPtr value) {
  AppendNew(key)->SetAsObject(std::move(value));
  return int(pairs_.size()) - 1;
}

int TJsonObject::AddValue(const std::wstring& key, const IJsonValuePtr& value) {
  return Append(key, value);  // nil: the member's value is created on first use
}

// The member is in the list before its text goes to Parse, so it stays there if Parse throws.
// AddArrayText works in the same order.
IJsonValuePtr TJsonObject::AddObjectText(const std::wstring& key, std::wstring_view text) {
  const IJsonValuePtr v = Add(key);
  v->AsObject()->Parse(text);
  return v;
}

IJsonValuePtr TJsonObject::AddArrayText(const std::wstring& key, std::wstring_view text) {
  const IJsonValuePtr v = Add(key);
  v->AsArray()->Parse(text);
  return v;
}

// Walks every segment of a dotted path but the last, creating missing objects on the way.
IJsonObjectPtr TJsonObject::PathParent(const std::wstring& path, std::wstring& last) {
  // For "a.b.c" the loop steps into a and then b, and last becomes c. A path without a dot skips
  // the loop and returns this object, and "a." leaves last empty.
  IJsonObjectPtr current(this);
  std::size_t start = 0;
  for (std::size_t dot; (dot = path.find(L'.', start)) != std::wstring::npos; start = dot + 1) {
    const std::wstring segment = path.substr(start, dot - start);
    IJsonObjectPtr next = current->GetObject(segment);
    // Reached when GetObject gives null, as it does for a missing key with AutoCreate off. Path
    // walks thus create their intermediate objects whatever that setting is.
    if (!next) next = current->Add(segment)->AsObject();
    current = std::move(next);
  }
  last = path.substr(start);
  return current;
}

// Finds or creates: a missing last member is appended even with AutoCreate off, so a lookup can
// change the object. Null comes back only for a path with an empty last segment, such as "" or
// "a.", and by then the objects before it have been created.
IJsonValuePtr TJsonObject::ValueByPath(const std::wstring& path) {
  std::wstring last;
  const IJsonObjectPtr parent = PathParent(path, last);
  if (last.empty()) return nullptr;
  if (IJsonValuePtr v = parent->Values(last)) return v;
  return parent->Add(last);
}

void TJsonObject::SetValueByPath(const std::wstring& path, const IJsonValuePtr& value) {
  std::wstring last;
  const IJsonObjectPtr parent = PathParent(path, last);
  // The last step goes through SetValues, so here the parent's AutoCreate decides whether a
  // missing member is added.
  if (!last.empty()) parent->SetValues(last, value);
}

// With name set to Bo, "Hi {name}!" becomes "Hi Bo!"; a missing key puts in nothing. Inserted text
// is not scanned again. The closing character is searched from behind the opening one, so both may
// be the same, as in %name%.
std::wstring TJsonObject::FillTemplate(std::wstring_view templ, wchar_t openChar,
                                       wchar_t closeChar) {
  std::wstring out;
  std::size_t pos = 0;
  for (;;) {
    const std::size_t open = templ.find(openChar, pos);
    if (open == std::wstring_view::npos) {
      out.append(templ.substr(pos));
      return out;
    }
    out.append(templ.substr(pos, open - pos));
    const std::size_t close = templ.find(closeChar, open + 1);
    // An opening character without a closing one ends the output there: "a{b" gives "a".
    if (close == std::wstring_view::npos) return out;
    out += GetString(std::wstring(templ.substr(open + 1, close - open - 1)));
    pos = close + 1;
  }
}

void TJsonObject::CallMethod(const std::wstring& key, const IJsonValuePtr& param, void* arg1,
                             void* arg2) {
  const JsonMethod m = GetMethod(key);
  // GetMethod returns an empty method for a missing key, so that case raises here instead of
  // calling through it.
  if (m.IsEmpty()) Raise(ClassName(), L"Method [" + key + L"] not exist in JsonObject!");
  m.Code(m.Data, arg1, param, arg2);
}

void TJsonObject::CallMethodText(const std::wstring& key, std::wstring_view paramText, void* arg1,
                                 void* arg2) {
  // The value made from the text is a temporary that is released after the call, so a method that
  // needs it longer must keep its own reference.
  CallMethod(key, JsonValueFromText(paramText), arg1, arg2);
}

}  // namespace json
