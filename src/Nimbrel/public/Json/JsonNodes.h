#pragma once
// Node classes behind the JSON interfaces (internal to the model's sources).
//
// Memory: a fully read tree holds about one node per value, so nodes are kept small. A value
// is 24 bytes (32-bit): its pending text is a range of the text its block holds, its content
// shares one union, and what few nodes carry (a Tag, an Indent set by the user) lives in a side
// table. A parsed container's values, member list and keys share one block (ValueSlab); the
// block holds the text only while some of its values are unparsed, so the text is freed once a
// tree has been read in full.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "JsonIntf.h"
#include "JsonMemberList.h"
#include "JsonText.h"

namespace nimbrel {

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
class ValueSlab {
 public:
  // Room for `count` values, then `roomBytes` for the container; `text` is what the values'
  // pending ranges lie in.
  static JsonPtr<ValueSlab> Create(std::size_t count, std::size_t roomBytes,
                                   const JsonPtr<JsonTextBuffer>& text);
  // Makes the value of slot index (each slot once) over a range of the text.
  TJsonValue* NewValue(std::size_t index, const wchar_t* begin, const wchar_t* end);
  // The room after the values (aligned for pointers).
  void* Room() { return reinterpret_cast<unsigned char*>(this) + RoomOffset(count_); }
  // The text while some value is pending (only then may it be asked for).
  JsonTextBuffer* Text() const { return text_; }
  // A pending value has parsed or gone; the last one lets go of the text.
  void PendingDone() noexcept;
  void AddRef() noexcept { refs_.fetch_add(1, std::memory_order_relaxed); }
  void Release() noexcept;

 private:
  explicit ValueSlab(std::size_t count) : count_(std::uint32_t(count)) {}
  static std::size_t SlotOffset();
  static std::size_t RoomOffset(std::size_t count);

  std::atomic<int> refs_{0};
  std::atomic<int> pending_{0};
  JsonTextBuffer* text_ = nullptr;  // a counted reference while pending_ > 0
  std::uint32_t count_;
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
  TJsonValue(ValueSlab* slab, std::uint32_t offset, std::uint32_t length);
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
  // A string whose characters are in the node's room (set once, on a new node).
  void SetRoomString(std::size_t at, std::wstring_view text);
  bool HasPendingText() const { return !Has(kParsed) && pending_.length != 0; }

 private:
  static constexpr std::uint32_t kKindShift = kClassBits;  // 4 bits of JsonKind
  static constexpr std::uint32_t kKindMask = 0xFu << kKindShift;
  static constexpr std::uint32_t kTextInRoom = 1u << (kClassBits + 4);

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
  void AssignText(std::wstring_view text);
  void AssignTextUnescaped(std::wstring_view text);
  std::wstring_view TextView() const { return std::wstring_view(text_.data, text_.length); }
  [[noreturn]] void RaiseTypeError(JsonKind wanted) const;
  double TextToFloat() const;
  void CopyContentFrom(TJsonValue& source, bool deep);

  // The object or array of kinds 6 and 7 (a counted reference), or nullptr.
  IJsonBase* Container() const {
    const JsonKind k = KindBits();
    return k == jvObject || k == jvArray ? container_ : nullptr;
  }
  void HoldContainer(IJsonBase* container) {
    container_ = container;
    if (container_) container_->AddRef();
  }

  ValueSlab* slab_ = nullptr;  // the block this value lives in, if any
  // Content by kind, or the pending range of the block's text while unparsed.
  union {
    std::int64_t integer_ = 0;
    double float_;
    bool boolean_;
    MethodBits method_;
    IJsonBase* container_;
    TextRef text_;
    Range pending_;
  };

  friend class ValueSlab;
};

// One member of an object: the key and the value, which is created on first use when a member
// was added without. A key lies in its block (read from text), in the room of its value (added
// by Add) or, owned, on the heap.
struct TJsonPair {
  TJsonPair(std::wstring_view key, IJsonValuePtr v, bool owned = false)
      : key_(key.data()),
        length_(std::uint32_t(key.size()) | (owned ? kOwned : 0)),
        value(std::move(v)) {}
  static TJsonPair Owned(std::wstring_view key, IJsonValuePtr v) {
    wchar_t* copy = new wchar_t[key.size() + 1];
    std::copy(key.begin(), key.end(), copy);
    return TJsonPair(std::wstring_view(copy, key.size()), std::move(v), true);
  }
  TJsonPair(TJsonPair&& o) noexcept : key_(o.key_), length_(o.length_), value(std::move(o.value)) {
    o.length_ = 0;
  }
  TJsonPair& operator=(TJsonPair&& o) noexcept {
    if (this != &o) {
      FreeKey();
      key_ = o.key_;
      length_ = o.length_;
      o.length_ = 0;
      value = std::move(o.value);
    }
    return *this;
  }
  ~TJsonPair() { FreeKey(); }
  std::wstring_view Key() const { return std::wstring_view(key_, length_ & ~kOwned); }

 private:
  static constexpr std::uint32_t kOwned = 0x80000000u;
  void FreeKey() {
    if (length_ & kOwned) delete[] key_;
  }
  const wchar_t* key_;
  std::uint32_t length_;

 public:
  IJsonValuePtr value;
};

class TJsonArray final : public TJsonBase<IJsonArray> {
 public:
  TJsonArray() = default;
  explicit TJsonArray(PendingText text) {
    pending_ = std::move(text);
    SetBit(kParsed, pending_.Empty());
  }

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
  bool HasPendingText() const { return !Has(kParsed) && !pending_.Empty(); }

 private:
  void ParsePending() override { ParseText(std::move(pending_)); }
  IJsonValuePtr& At(int index);
  int Append(IJsonValuePtr value);
  bool Matches(const IJsonValuePtr& item, const std::wstring& key, const std::wstring& text,
               bool caseSensitive);

  PendingText pending_;
  JsonPtr<ValueSlab> listSlab_;  // holds the room of items_ (so declared before it)
  ItemVector items_;
};

class TJsonObject final : public TJsonBase<IJsonObject> {
 public:
  TJsonObject() { SetBit(kAutoCreate, true); }
  explicit TJsonObject(PendingText text) : TJsonObject() {
    pending_ = std::move(text);
    SetBit(kParsed, pending_.Empty());
  }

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
  bool HasPendingText() const { return !Has(kParsed) && !pending_.Empty(); }

 private:
  static constexpr std::uint32_t kAutoCreate = 1u << kClassBits;
  static constexpr std::uint32_t kIndexValid = 1u << (kClassBits + 1);
  static constexpr int kDefaultCapacity = 1024;

  // What few objects have: a pair handler, a key index size other than the default.
  struct Extras {
    JsonPairHandler onPair;
    int capacity = kDefaultCapacity;
  };

  void ParsePending() override { ParseText(std::move(pending_)); }
  TJsonPair& PairAt(int index);
  // A new member whose value has the key in its room (and `text`'s characters after it, made
  // a string, when given); returns its position.
  int AppendNew(std::wstring_view key, IJsonValuePtr* value, const std::wstring* text = nullptr);
  // Appends a member with a value made elsewhere (or none) and keeps the key index in step.
  int Append(std::wstring_view key, IJsonValuePtr value);
  void Appended();
  IJsonObjectPtr PathParent(const std::wstring& path, std::wstring& last);

  PendingText pending_;
  JsonPtr<ValueSlab> listSlab_;  // holds the room of pairs_ and the keys (so declared before)
  PairVector pairs_;
  IJsonHashPtr index_;              // built on the first look-up of a larger object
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

}  // namespace nimbrel
