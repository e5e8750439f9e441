#pragma once
// Node classes behind the JSON interfaces (internal to the model's sources).
//
// Memory: a fully read tree holds about one node per value, so nodes are kept small. A value
// is 20 bytes (32-bit): it finds its block from its slot number, its pending text is a range of
// the text that block holds, its content shares one union, and what few nodes carry (a Tag, an
// Indent set by the user) lives in a side table. A parsed container's values, member list and
// keys (those the key table does not share) lie in one block (ValueSlab); the block holds the
// text only while some of its values are unparsed, so the text is freed once a tree has been
// read in full. Containers made in code lie in the block of their first members, and take
// further members from blocks of their own: a few allocations for many members.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "JsonIntf.h"
#include "JsonMemberList.h"
#include "JsonText.h"

namespace json {

// A parsed text shared by every node that still holds a piece of it as pending text, so lazy
// members cost no copy; it is freed when the last such node has parsed or gone.
class JsonTextBuffer {
 public:
  explicit JsonTextBuffer(std::wstring text) : text_(std::move(text)) {}
  void AddRef() noexcept { refs_.fetch_add(1, std::memory_order_relaxed); }
  void Release() noexcept {
    if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }
  const std::wstring& Text() const { return text_; }

  // Layouts of large groups of the text, noted by one container's scan for the parse of the
  // group (part of a tree may be used on another thread than the rest, hence the lock).
  void KeepLayout(std::uint32_t offset, std::uint32_t length,
                  std::vector<std::uint32_t>&& separators) {
    std::lock_guard<std::mutex> lock(layoutLock_);
    layouts_[offset] = Layout{length, std::move(separators)};
  }
  // The layout of the group of that place and length, taken out of the text's keeping.
  bool TakeLayout(std::uint32_t offset, std::uint32_t length,
                  std::vector<std::uint32_t>& separators) {
    std::lock_guard<std::mutex> lock(layoutLock_);
    const auto it = layouts_.find(offset);
    if (it == layouts_.end() || it->second.length != length) return false;
    separators = std::move(it->second.separators);
    layouts_.erase(it);
    return true;
  }

 private:
  std::atomic<int> refs_{0};
  std::wstring text_;
  struct Layout {
    std::uint32_t length;
    std::vector<std::uint32_t> separators;
  };
  std::mutex layoutLock_;
  std::unordered_map<std::uint32_t, Layout> layouts_;
};

// Hands the layouts that a container's scan notes to the text they belong to.
class BufferLayoutSink final : public jsontext::LayoutSink {
 public:
  explicit BufferLayoutSink(JsonTextBuffer& buffer) : buffer_(buffer) {}
  void Keep(const wchar_t* opener, const wchar_t* closer,
            std::vector<std::uint32_t>&& separators) override {
    buffer_.KeepLayout(std::uint32_t(opener - buffer_.Text().data()),
                       std::uint32_t(closer - opener + 1), std::move(separators));
  }

 private:
  JsonTextBuffer& buffer_;
};

// The raw text of a container that has not been parsed yet: a range of a shared text.
struct PendingText {
  JsonPtr<JsonTextBuffer> buffer;
  std::uint32_t offset = 0;
  std::uint32_t length = 0;  // texts of 4 Gi characters and more are refused

  static PendingText FromText(std::wstring_view text);
  // Keeps the text itself; the pending part is its trimmed range.
  static PendingText FromOwnedText(std::wstring text);
  PendingText Sub(const wchar_t* b, const wchar_t* e) const {
    return {buffer, std::uint32_t(b - buffer->Text().data()), std::uint32_t(e - b)};
  }
  std::wstring_view View() const {
    return buffer ? std::wstring_view(buffer->Text().data() + offset, length) : std::wstring_view();
  }
  bool Empty() const { return length == 0; }
};

// The Tag and a user's Indent of the few nodes that have them (any thread).
namespace nodeextras {
std::int32_t Tag(const IJsonBase* node);
int Indent(const IJsonBase* node);
// Both return whether the node still has an extra afterwards.
bool SetTag(const IJsonBase* node, std::int32_t tag);
bool SetIndent(const IJsonBase* node, int indent);
void Forget(const IJsonBase* node);
}  // namespace nodeextras

// Common part of every node: reference count, flags and the output settings.
template <class I>
class TJsonBase : public I {
 public:
  void AddRef() noexcept override { refs_.fetch_add(1, std::memory_order_relaxed); }
  void Release() noexcept override {
    if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) Destroy();
  }
  int Indent() const override { return Has(kExtras) ? nodeextras::Indent(this) : 0; }
  bool Formatted() const override { return Has(kFormatted); }
  std::int32_t Tag() const override { return Has(kExtras) ? nodeextras::Tag(this) : 0; }
  IJsonBase* SetIndent(int value) override {
    if (value != 0 || Has(kExtras)) SetBit(kExtras, nodeextras::SetIndent(this, value));
    return this;
  }
  IJsonBase* SetFormatted(bool value) override {
    SetBit(kFormatted, value);
    return this;
  }
  void SetTag(std::int32_t value) override {
    if (value != 0 || Has(kExtras)) SetBit(kExtras, nodeextras::SetTag(this, value));
  }

  void Parse(std::wstring_view text) override {
    const std::wstring_view t = jsontext::TrimSpace(text);
    if (t.size() < 2) return;
    ParseText(PendingText::FromText(t));
  }
  // Parse of a text that the node may keep as it is.
  void ParseOwned(std::wstring text) {
    if (jsontext::TrimSpace(text).size() < 2) return;
    ParseText(PendingText::FromOwnedText(std::move(text)));
  }
  void LoadFromStream(JsonStream& stream, bool utf8WithoutBom) override;
  void LoadFromFile(const std::wstring& fileName, bool utf8WithoutBom) override;
  std::wstring ToString() override {
    std::wstring out;
    WriteTo(out);
    return out;
  }
  std::uint64_t SaveToStream(JsonStream& stream) override;
  void SaveToFile(const std::wstring& fileName, const std::wstring& encoding) override;
  std::size_t GetTextLength() override { return ToString().size(); }

  // Appends the node's text (compact or formatted, by its own settings).
  virtual void WriteTo(std::wstring& out) = 0;
  // The class's buffer parse; ends with the node parsed, also when it fails.
  virtual void ParseText(PendingText text) = 0;

  // The pending parse: run before every read or change of content.
  void EnsureParsed() {
    if (!Has(kParsed)) ParsePending();
  }
  // After a container wrote this node as a member: its Indent is 0 again.
  void ResetIndentAfterWrite() {
    if (Has(kExtras)) SetIndent(0);
  }

 protected:
  // Flags; bits from kClassBits on belong to the class.
  static constexpr std::uint32_t kParsed = 1u << 0;
  static constexpr std::uint32_t kFormatted = 1u << 1;
  static constexpr std::uint32_t kExtras = 1u << 2;  // the side table holds a Tag or Indent
  static constexpr int kClassBits = 3;

  TJsonBase() = default;
  virtual ~TJsonBase() {
    if (Has(kExtras)) nodeextras::Forget(this);
  }
  // Frees the node when its last reference goes.
  virtual void Destroy() noexcept { delete this; }
  virtual void ParsePending() = 0;
  [[noreturn]] void RaiseAssignError(const IJsonBasePtr& source) const;

  bool Has(std::uint32_t bit) const { return (bits_ & bit) != 0; }
  void SetBit(std::uint32_t bit, bool on) { bits_ = on ? bits_ | bit : bits_ & ~bit; }

  std::atomic<int> refs_{0};
  std::uint32_t bits_ = kParsed;
};

extern template class TJsonBase<IJsonValue>;
extern template class TJsonBase<IJsonArray>;
extern template class TJsonBase<IJsonObject>;

class TJsonValue;

// One block of memory for the values of a container's members, made when the container's text
// is parsed: one allocation instead of one per member, followed by room for the container's
// member list and keys. Each value keeps its own reference count; the block goes when the last
// of its values has gone. It holds the container's text while some of its values are pending.
// A value finds its block from its slot number, so it needs no pointer to it.
class ValueSlab {
 public:
  // Values of one block, bounded by the bits a value keeps its slot number in.
  static constexpr std::size_t kMaxValues = std::size_t(1) << 22;

  // Room for `count` values, then `roomBytes` for the container; `text` is what the values'
  // pending ranges lie in.
  static JsonPtr<ValueSlab> Create(std::size_t count, std::size_t roomBytes,
                                   const JsonPtr<JsonTextBuffer>& text);
  // Makes the value of slot index (each slot once) over a range of the text.
  TJsonValue* NewValue(std::size_t index, const wchar_t* begin, const wchar_t* end);
  // Makes a null value in slot index (each slot once), for a member added in code.
  TJsonValue* NewBuiltValue(std::size_t index);
  // The room after `count` values (aligned for pointers).
  void* Room(std::size_t count) {
    return reinterpret_cast<unsigned char*>(this) + RoomOffset(count);
  }
  // The text while some value is pending (only then may it be asked for).
  JsonTextBuffer* Text() const { return text_; }
  // A pending value has parsed or gone; the last one lets go of the text.
  void PendingDone() noexcept;
  void AddRef() noexcept { refs_.fetch_add(1, std::memory_order_relaxed); }
  void Release() noexcept;
  static std::size_t SlotOffset();
  static std::size_t RoomOffset(std::size_t count);

 private:
  ValueSlab() = default;

  std::atomic<int> refs_{0};
  std::atomic<int> pending_{0};
  JsonTextBuffer* text_ = nullptr;  // a counted reference while pending_ > 0
};

// The text of a string value: its characters, on the heap or in the node's own room.
struct TextRef {
  wchar_t* data;
  std::uint32_t length;
};

class TJsonValue final : public TJsonBase<IJsonValue> {
 public:
  // A value with room for `roomChars` characters after it (member keys, a string's text).
  static TJsonValue* Make(std::size_t roomChars = 0);
  // A value over a pending range of its block's text.
  TJsonValue(std::size_t index, std::uint32_t offset, std::uint32_t length);
  // A null value made in slot `index` of a block, for a member added in code.
  explicit TJsonValue(std::size_t index) { InBlock(index); }
  ~TJsonValue() override;
  void Destroy() noexcept override;

  JsonNodeClass NodeClass() const override { return JsonNodeClass::Value; }
  const wchar_t* ClassName() const override { return L"TJsonValue"; }
  void Assign(const IJsonBasePtr& source) override;
  void WriteTo(std::wstring& out) override;
  void ParseText(PendingText text) override;

  JsonKind Kind() override {
    EnsureParsed();
    return KindBits();
  }
  IJsonArrayPtr AsArray() override;
  bool AsBoolean() override;
  std::int64_t AsInteger() override;
  double AsFloat() override;
  IJsonObjectPtr AsObject() override;
  std::wstring AsString() override;
  std::wstring AsRawString() override;
  JsonMethod AsMethod() override;
  bool IsNull() override { return Kind() == jvNull; }
  void SetAsArray(IJsonArrayPtr value) override;
  void SetAsBoolean(bool value) override;
  void SetAsInteger(std::int64_t value) override;
  void SetAsFloat(double value) override;
  void SetAsObject(IJsonObjectPtr value) override;
  void SetAsString(std::wstring value) override;
  void SetAsRawString(std::wstring value) override;
  void SetAsMethod(JsonMethod value) override;
  void SetNull() override {
    EnsureParsed();
    ReleaseContent(jvNull);
  }
  void Clear() override;
  IJsonValuePtr Clone() override;
  bool IsKind(JsonKind kind) override { return Kind() == kind; }

  // The room after the node (Make), where a member's key or a string may lie.
  wchar_t* Room() { return reinterpret_cast<wchar_t*>(this + 1); }
  // A string whose characters are copied to `room`, which lives as long as the node (its own
  // room, or room in its block); set once, on a new node.
  void SetRoomString(wchar_t* room, std::wstring_view text);
  bool HasPendingText() const { return !Has(kParsed) && pending_.length != 0; }

 private:
  static constexpr std::uint32_t kKindShift = kClassBits;  // 4 bits of JsonKind
  static constexpr std::uint32_t kKindMask = 0xFu << kKindShift;
  static constexpr std::uint32_t kTextInRoom = 1u << (kClassBits + 4);
  static constexpr std::uint32_t kInBlock = 1u << (kClassBits + 5);
  static constexpr int kSlotShift = kClassBits + 6;  // the slot number in a block

  struct MethodBits {
    JsonMethodCode code;
    void* data;
  };
  struct Range {
    std::uint32_t offset, length;
  };

  TJsonValue() = default;
  void ParsePending() override;
  JsonKind KindBits() const { return JsonKind((bits_ & kKindMask) >> kKindShift); }
  void SetKindBits(JsonKind kind) {
    bits_ = (bits_ & ~kKindMask) | (std::uint32_t(kind) << kKindShift);
  }
  // Gives up the pending text without parsing it.
  void LeavePending();
  // Drops the content and sets the new kind.
  void ReleaseContent(JsonKind newKind);
  // Frees what the content holds (a container's reference, a string's heap text).
  void FreeContent();
  void AssignText(std::wstring_view text);
  void AssignTextUnescaped(std::wstring_view text);
  std::wstring_view TextView() const { return std::wstring_view(text_.data, text_.length); }
  [[noreturn]] void RaiseTypeError(JsonKind wanted) const;
  double TextToFloat() const;
  void CopyContentFrom(TJsonValue& source, bool deep);

  void InBlock(std::size_t index) { bits_ |= kInBlock | (std::uint32_t(index) << kSlotShift); }
  // The block the value lies in, or nullptr.
  ValueSlab* Slab() const {
    if (!Has(kInBlock)) return nullptr;
    const std::size_t index = bits_ >> kSlotShift;
    return reinterpret_cast<ValueSlab*>(
        const_cast<unsigned char*>(reinterpret_cast<const unsigned char*>(this) -
                                   ValueSlab::SlotOffset() - index * sizeof(TJsonValue)));
  }
  // The 64-bit contents, kept in two 32-bit words so that a value needs no 8-byte alignment.
  std::int64_t Integer() const {
    std::int64_t v;
    std::memcpy(&v, raw_, sizeof v);
    return v;
  }
  void SetInteger(std::int64_t v) { std::memcpy(raw_, &v, sizeof v); }
  double Float() const {
    double v;
    std::memcpy(&v, raw_, sizeof v);
    return v;
  }
  void SetFloat(double v) { std::memcpy(raw_, &v, sizeof v); }

  // The object or array of kinds 6 and 7 (a counted reference), or nullptr.
  IJsonBase* Container() const {
    const JsonKind k = KindBits();
    return k == jvObject || k == jvArray ? container_ : nullptr;
  }
  void HoldContainer(IJsonBase* container) {
    container_ = container;
    if (container_) container_->AddRef();
  }

  // Content by kind, or the pending range of the block's text while unparsed.
  union {
    std::uint32_t raw_[2] = {0, 0};  // integer or float (Integer, Float)
    bool boolean_;
    MethodBits method_;
    IJsonBase* container_;
    TextRef text_;
    Range pending_;
  };

  friend class ValueSlab;
};

// Member keys are stored with their length in front of their characters: one character, or
// three (the low and high halves, then 0xFFFF) from 0xFFFF characters on. A member then needs
// only a pointer to its key.
namespace keytext {
constexpr std::uint32_t kLong = 0xFFFF;
// Characters of room for a key of up to `length` characters.
constexpr std::size_t Room(std::size_t length) { return length + (length < kLong ? 1 : 3); }
// Where the characters of a key of up to `maxLength` go in `room`.
inline wchar_t* Chars(wchar_t* room, std::size_t maxLength) {
  return room + (maxLength < kLong ? 1 : 3);
}
// Writes the length in front of characters placed by Chars(room, maxLength).
inline void SetLength(wchar_t* chars, std::size_t length, std::size_t maxLength) {
  if (maxLength < kLong) {
    chars[-1] = wchar_t(length);
  } else {
    chars[-3] = wchar_t(length & 0xFFFF);
    chars[-2] = wchar_t(length >> 16);
    chars[-1] = wchar_t(kLong);
  }
}
inline std::size_t PrefixSize(const wchar_t* chars) {
  return (std::uint32_t(chars[-1]) & 0xFFFF) == kLong ? 3 : 1;
}
inline std::wstring_view View(const wchar_t* chars) {
  const std::uint32_t last = std::uint32_t(chars[-1]) & 0xFFFF;
  const std::size_t length = last != kLong ? last
                                           : (std::uint32_t(chars[-3]) & 0xFFFF) |
                                                 ((std::uint32_t(chars[-2]) & 0xFFFF) << 16);
  return std::wstring_view(chars, length);
}
// Stores a key in `room` (Room(key.size()) characters); returns its characters.
inline wchar_t* Store(wchar_t* room, std::wstring_view key) {
  wchar_t* chars = Chars(room, key.size());
  std::copy(key.begin(), key.end(), chars);
  SetLength(chars, key.size(), key.size());
  return chars;
}
}  // namespace keytext

// One member of an object: the key and the value, which is created on first use when a member
// was added without. A key lies in its block (read from text), in the room of its value (added
// by Add) or, owned, on the heap.
struct TJsonPair {
  // `key`: characters stored by keytext, which live as long as the value.
  TJsonPair(const wchar_t* key, IJsonValuePtr v)
      : key_(reinterpret_cast<std::uintptr_t>(key)), value(std::move(v)) {}
  static TJsonPair Owned(std::wstring_view key, IJsonValuePtr v) {
    TJsonPair pair(keytext::Store(new wchar_t[keytext::Room(key.size())], key), std::move(v));
    pair.key_ |= kOwned;
    return pair;
  }
  TJsonPair(TJsonPair&& o) noexcept : key_(o.key_), value(std::move(o.value)) { o.key_ = 0; }
  TJsonPair& operator=(TJsonPair&& o) noexcept {
    if (this != &o) {
      FreeKey();
      key_ = o.key_;
      o.key_ = 0;
      value = std::move(o.value);
    }
    return *this;
  }
  ~TJsonPair() { FreeKey(); }
  std::wstring_view Key() const { return keytext::View(Chars()); }

 private:
  static constexpr std::uintptr_t kOwned = 1;  // characters are 2-aligned: the low bit is free
  const wchar_t* Chars() const { return reinterpret_cast<const wchar_t*>(key_ & ~kOwned); }
  void FreeKey() {
    if (key_ & kOwned) delete[](Chars() - keytext::PrefixSize(Chars()));
  }
  std::uintptr_t key_;

 public:
  IJsonValuePtr value;
};

// Common part of arrays and objects: the pending text until the node is parsed; afterwards
// the block that new members are made in. Members added in code take their value, key and
// string from such a block (values in slots, characters from a room after them): a few
// allocations for many members instead of one or two each.
template <class I>
class TJsonContainer : public TJsonBase<I> {
 public:
  bool HasPendingText() const { return !this->Has(this->kParsed) && pending_.length != 0; }

 protected:
  using TJsonBase<I>::kParsed;
  // The node lies in its first block (MakeInHome), whose room also holds its first list.
  static constexpr std::uint32_t kHome = 1u << TJsonBase<I>::kClassBits;
  static constexpr std::uint32_t kListInHome = 1u << (TJsonBase<I>::kClassBits + 1);
  static constexpr int kContainerBits = TJsonBase<I>::kClassBits + 2;

  TJsonContainer() { new (&arena_) Arena{}; }
  explicit TJsonContainer(PendingText text);
  ~TJsonContainer() override;

  void ParsePending() override { this->ParseText(TakePending()); }

  // A container made in code: one allocation holds the node and a block for its first members
  // (`slots` values, `chars` characters and `listBytes` of room for its list, `*listRoom`).
  // Most containers built in code are small: they need no other allocation.
  template <class C>
  static C* MakeInHome(std::size_t slots, std::size_t chars, std::size_t listBytes,
                       void** listRoom);
  // MakeInHome for a class whose list (`list`, of T) borrows list room for `listCount`.
  template <class C, class T>
  static C* MakeBuiltWithList(std::size_t slots, std::size_t chars, std::size_t listCount,
                              MemberList<T> C::*list) {
    void* listRoom;
    C* node = MakeInHome<C>(slots, chars, listCount * sizeof(T), &listRoom);
    (node->*list).Borrow(static_cast<T*>(listRoom), listCount);
    node->SetBit(kListInHome, true);
    return node;
  }
  // A new member value for `list` (NewMember); a new block lends the list its first room when
  // the list has none.
  template <class T>
  TJsonValue* NewListMember(MemberList<T>& list, std::size_t roomChars, std::size_t charsPerSlot,
                            wchar_t*& room) {
    this->EnsureParsed();  // before the list's storage is looked at
    // The block that lends the list its room may be let go of (not the node's own).
    if (!HasFreeSlot() && !this->Has(kListInHome)) list.Unborrow();
    constexpr std::size_t kListRoom = 4;
    void* listRoom = nullptr;
    TJsonValue* v = NewMember(roomChars, charsPerSlot, room, sizeof(T), kListRoom,
                              list.capacity() == 0 ? &listRoom : nullptr);
    if (listRoom) list.Borrow(static_cast<T*>(listRoom), kListRoom);
    return v;
  }
  // Where such a node lies in its block.
  static std::size_t HomeNodeOffset(std::size_t slots, std::size_t chars, std::size_t listBytes);
  // Destroy of a class whose nodes made in code lie `nodeOffset` bytes into their block.
  void DestroyNode(std::size_t nodeOffset) noexcept;
  // The pending text, given up: the node counts as parsed from now on.
  PendingText TakePending();
  // Drops the pending text or the block for new members (before a parse or a clear). The class
  // empties its list first: the block may hold its room.
  void ResetState();
  // Holds a parsed block whose room the list borrows (it has no slots for new members).
  void HoldListBlock(ValueSlab* slab);
  // The current block has a slot for a new member; when it has not, a new member comes from a
  // new block and the current one is let go of: a list still in its room must leave it first.
  bool HasFreeSlot() const;
  std::wstring_view PendingView() const { return pending_.View(); }
  // A new member value with `roomChars` characters of room that live as long as it (`room`).
  // A new block gets `charsPerSlot` characters of room per slot. When the list has no storage
  // yet and the value comes from a new block, that block also gets room for `listCount` list
  // entries of `listEntry` bytes (`*listRoom`).
  TJsonValue* NewMember(std::size_t roomChars, std::size_t charsPerSlot, wchar_t*& room,
                        std::size_t listEntry, std::size_t listCount, void** listRoom);

 private:
  // A block for new members: its value slots, then its room: characters, then (in the first
  // block of a list without storage) list entries.
  struct Arena {
    ValueSlab* slab;  // a counted reference, or nullptr
    std::uint16_t nextSlot, slotCount;
    std::uint16_t nextChar, charCount;
  };
  void ReleaseArena();

  union {
    PendingText pending_;  // until parsed
    Arena arena_;          // once parsed
  };
};

template <class I>
template <class C>
C* TJsonContainer<I>::MakeInHome(std::size_t slots, std::size_t chars, std::size_t listBytes,
                                 void** listRoom) {
  const std::size_t at = HomeNodeOffset(slots, chars, listBytes) - ValueSlab::RoomOffset(slots);
  const JsonPtr<ValueSlab> home = ValueSlab::Create(slots, at + sizeof(C), nullptr);
  home->PendingDone();  // no text to hold
  unsigned char* room = static_cast<unsigned char*>(home->Room(slots));
  C* node = new (room + at) C();
  node->SetBit(kHome, true);
  home->AddRef();  // the node's own hold, given up by DestroyNode
  home->AddRef();  // the arena's
  node->arena_ = Arena{home.get(), 0, std::uint16_t(slots), 0, std::uint16_t(chars)};
  *listRoom = room + (chars * sizeof(wchar_t) + 3) / 4 * 4;
  return node;
}

extern template class TJsonContainer<IJsonArray>;
extern template class TJsonContainer<IJsonObject>;

class TJsonArray final : public TJsonContainer<IJsonArray> {
 public:
  TJsonArray() = default;
  explicit TJsonArray(PendingText text) : TJsonContainer(std::move(text)) {}
  // An array made in code (MakeInHome).
  static TJsonArray* MakeBuilt();
  void Destroy() noexcept override;

  JsonNodeClass NodeClass() const override { return JsonNodeClass::Array; }
  const wchar_t* ClassName() const override { return L"TJsonArray"; }
  void Assign(const IJsonBasePtr& source) override;
  void WriteTo(std::wstring& out) override;
  void ParseText(PendingText text) override;

  int Capacity() override;
  IJsonValuePtr Find(const std::wstring& key, const std::wstring& text) override;
  IJsonValuePtr Items(int index) override;
  int Count() override {
    EnsureParsed();
    return int(items_.size());
  }
  IJsonArrayPtr GetArray(int index) override { return Items(index)->AsArray(); }
  bool GetBoolean(int index) override { return Items(index)->AsBoolean(); }
  double GetFloat(int index) override { return Items(index)->AsFloat(); }
  std::int64_t GetInteger(int index) override { return Items(index)->AsInteger(); }
  IJsonObjectPtr GetObject(int index) override { return Items(index)->AsObject(); }
  std::wstring GetString(int index) override { return Items(index)->AsString(); }
  JsonMethod GetMethod(int index) override { return Items(index)->AsMethod(); }
  void SetCapacity(int value) override;
  void SetItems(int index, const IJsonValuePtr& value) override;
  void Replace(const std::wstring& key, const std::wstring& text,
               const IJsonValuePtr& value) override;
  void SetArray(int index, IJsonArrayPtr value) override {
    Items(index)->SetAsArray(std::move(value));
  }
  void SetBoolean(int index, bool value) override { Items(index)->SetAsBoolean(value); }
  void SetFloat(int index, double value) override { Items(index)->SetAsFloat(value); }
  void SetInteger(int index, std::int64_t value) override { Items(index)->SetAsInteger(value); }
  void SetObject(int index, IJsonObjectPtr value) override {
    Items(index)->SetAsObject(std::move(value));
  }
  void SetString(int index, std::wstring value) override {
    Items(index)->SetAsString(std::move(value));
  }
  void SetRawString(int index, std::wstring value) override {
    Items(index)->SetAsRawString(std::move(value));
  }
  void SetMethod(int index, JsonMethod value) override { Items(index)->SetAsMethod(value); }
  int Add(IJsonValuePtr* newItem) override;
  int AddBoolean(bool value) override;
  int AddInteger(std::int64_t value) override;
  int AddFloat(double value) override;
  int AddString(std::wstring value) override;
  int AddMethod(JsonMethod value) override;
  int AddArray(IJsonArrayPtr value) override;
  int AddObject(IJsonObjectPtr value) override;
  int AddValue(const IJsonValuePtr& value) override;
  int AddJson(std::wstring_view text, IJsonValuePtr* value) override;
  int AddJsonText(std::wstring_view text, IJsonValuePtr* value) override {
    return AddJson(text, value);
  }
  IJsonValuePtr First() override;
  IJsonValuePtr Last() override;
  void Insert(int index, const IJsonValuePtr& value) override;
  void Delete(int index) override;
  int Remove(const std::wstring& key, const std::wstring& text, bool caseSensitive) override;
  void Clear() override {
    EnsureParsed();
    items_.clear();
  }
  void Merge(const IJsonArrayPtr& source) override;
  void Exchange(int index1, int index2) override;
  std::wstring Join(const std::wstring& separator, const std::wstring& path) override;
  int IndexOf(const std::wstring& key, const std::wstring& text, bool caseSensitive) override;
  int LastIndexOf(const std::wstring& key, const std::wstring& text, bool caseSensitive) override;
  void Sort(JsonCompare compare, const std::wstring& key, bool caseSensitive) override;
  IJsonArrayPtr Slice(int start, int stop) override;
  void Reverse() override;
  bool IsEmpty() override { return Count() < 1; }
  void CallMethod(int index, const IJsonValuePtr& param, void* arg1, void* arg2) override;
  void CallMethodText(int index, std::wstring_view paramText, void* arg1, void* arg2) override;

  // Direct access for the writer and tree operations (after EnsureParsed).
  using ItemVector = MemberList<IJsonValuePtr>;
  ItemVector& ItemList() {
    EnsureParsed();
    return items_;
  }

 private:
  IJsonValuePtr& At(int index);
  int Append(IJsonValuePtr value);
  // A new item value with room for `roomChars` characters (`room`), before the list holds it.
  TJsonValue* NewItem(std::size_t roomChars, wchar_t*& room);
  // The first block of an array made in code: items need room only for strings, which are
  // seldom short, so none in advance.
  static constexpr std::size_t kHomeSlots = 4, kHomeChars = 0, kHomeList = 4;
  bool Matches(const IJsonValuePtr& item, const std::wstring& key, const std::wstring& text,
               bool caseSensitive);

  ItemVector items_;  // may borrow room in the container's block
};

class TJsonObject final : public TJsonContainer<IJsonObject> {
 public:
  TJsonObject() { SetBit(kAutoCreate, true); }
  explicit TJsonObject(PendingText text) : TJsonContainer(std::move(text)) {
    SetBit(kAutoCreate, true);
  }
  // An object made in code (MakeInHome).
  static TJsonObject* MakeBuilt();
  void Destroy() noexcept override;

  JsonNodeClass NodeClass() const override { return JsonNodeClass::Object; }
  const wchar_t* ClassName() const override { return L"TJsonObject"; }
  void Assign(const IJsonBasePtr& source) override;
  void WriteTo(std::wstring& out) override;
  void ParseText(PendingText text) override;

  int Count() override {
    EnsureParsed();
    return int(pairs_.size());
  }
  int Capacity() override { return extras_ ? extras_->capacity : kDefaultCapacity; }
  IJsonValuePtr Values(const std::wstring& key) override;
  std::wstring Keys(int index) override { return std::wstring(PairAt(index).Key()); }
  IJsonValuePtr ValueAt(int index) override { return ValueOf(PairAt(index)); }
  bool AutoCreate() override { return Has(kAutoCreate); }
  IJsonArrayPtr GetArray(const std::wstring& key) override;
  bool GetBoolean(const std::wstring& key) override;
  double GetFloat(const std::wstring& key) override;
  std::int64_t GetInteger(const std::wstring& key) override;
  IJsonObjectPtr GetObject(const std::wstring& key) override;
  std::wstring GetString(const std::wstring& key) override;
  std::wstring GetRawString(const std::wstring& key) override;
  JsonMethod GetMethod(const std::wstring& key) override;
  IJsonValuePtr ValueByPath(const std::wstring& path) override;
  const JsonPairHandler& OnPair() override;
  void SetCapacity(int value) override;
  void SetAutoCreate(bool value) override { SetBit(kAutoCreate, value); }
  void SetValueAt(int index, const IJsonValuePtr& value) override { ValueAt(index)->Assign(value); }
  void SetValues(const std::wstring& key, const IJsonValuePtr& value) override;
  void SetArray(const std::wstring& key, IJsonArrayPtr value) override;
  void SetBoolean(const std::wstring& key, bool value) override;
  void SetFloat(const std::wstring& key, double value) override;
  void SetInteger(const std::wstring& key, std::int64_t value) override;
  void SetObject(const std::wstring& key, IJsonObjectPtr value) override;
  void SetString(const std::wstring& key, std::wstring value) override;
  void SetRawString(const std::wstring& key, std::wstring value) override;
  void SetMethod(const std::wstring& key, JsonMethod value) override;
  void SetValueByPath(const std::wstring& path, const IJsonValuePtr& value) override;
  void SetOnPair(JsonPairHandler handler) override;
  std::wstring FillTemplate(std::wstring_view templ, wchar_t openChar, wchar_t closeChar) override;
  IJsonValuePtr Add(const std::wstring& key) override;
  int AddBoolean(const std::wstring& key, bool value) override;
  int AddInteger(const std::wstring& key, std::int64_t value) override;
  int AddFloat(const std::wstring& key, double value) override;
  int AddString(const std::wstring& key, std::wstring value) override;
  int AddMethod(const std::wstring& key, JsonMethod value) override;
  int AddArray(const std::wstring& key, IJsonArrayPtr value) override;
  int AddObject(const std::wstring& key, IJsonObjectPtr value) override;
  int AddValue(const std::wstring& key, const IJsonValuePtr& value) override;
  IJsonValuePtr AddObjectText(const std::wstring& key, std::wstring_view text) override;
  IJsonValuePtr AddArrayText(const std::wstring& key, std::wstring_view text) override;
  IJsonValuePtr Insert(int index, const std::wstring& key) override;
  void Merge(const IJsonObjectPtr& source) override;
  int IndexOf(const std::wstring& key) override;
  void Delete(int index) override;
  int Remove(const std::wstring& key) override;
  void Clear() override;
  void CallMethod(const std::wstring& key, const IJsonValuePtr& param, void* arg1,
                  void* arg2) override;
  void CallMethodText(const std::wstring& key, std::wstring_view paramText, void* arg1,
                      void* arg2) override;

  using PairVector = MemberList<TJsonPair>;
  PairVector& PairList() {
    EnsureParsed();
    return pairs_;
  }
  static IJsonValuePtr ValueOf(TJsonPair& pair);

 private:
  static constexpr std::uint32_t kAutoCreate = 1u << kContainerBits;
  static constexpr std::uint32_t kIndexValid = 1u << (kContainerBits + 1);
  // The first block of an object made in code: one member with its key, and list room for
  // six (the members after the first come from a block of four, then eight ...). Many objects
  // built in code have one member (a level of nesting) or a handful: neither leaves much of
  // its blocks unused.
  static constexpr std::size_t kHomeSlots = 1, kHomeChars = 12, kHomeList = 6;
  static constexpr int kDefaultCapacity = 1024;

  // What few objects have: a pair handler, a key index (built on the first look-up of a
  // larger object) and its size if not the default.
  struct Extras {
    JsonPairHandler onPair;
    IJsonHashPtr index;
    int capacity = kDefaultCapacity;
  };

  TJsonPair& PairAt(int index);
  // A new member value with `roomChars` characters of room (`room`) that live as long as it.
  TJsonValue* NewPairValue(std::size_t roomChars, wchar_t*& room);
  // Appends a member with a new value, the key in the value's room, and room for `textChars`
  // more characters (a string's, `*textRoom`); the list holds the value.
  TJsonValue* AppendNew(std::wstring_view key, std::size_t textChars = 0,
                        wchar_t** textRoom = nullptr);
  // Appends a member with a value made elsewhere (or none) and keeps the key index in step.
  int Append(std::wstring_view key, IJsonValuePtr value);
  void Appended();
  IJsonObjectPtr PathParent(const std::wstring& path, std::wstring& last);

  PairVector pairs_;                // may borrow room in the container's block
  std::unique_ptr<Extras> extras_;  // most objects have none
};

// The pieces of a container's content (between its brackets): from the layout its parent's
// scan noted when there is one, otherwise by scanning (noting the layouts of large groups).
void GatherPieces(const PendingText& text, bool trackColon, const wchar_t* owner,
                  jsontext::PieceList& pieces);

// Node behind an interface reference, or nullptr when it is of another class.
TJsonValue* ValueNode(IJsonBase* node);
TJsonArray* ArrayNode(IJsonBase* node);
TJsonObject* ObjectNode(IJsonBase* node);

// Comparison text of an array item for search and sort (its text, or a member's text).
std::wstring ItemCompareText(const IJsonValuePtr& item, const std::wstring& key);
// String comparison of the user's locale: below 0, 0 or above 0.
int CompareLocaleText(std::wstring_view a, std::wstring_view b, bool caseSensitive);

}  // namespace json
