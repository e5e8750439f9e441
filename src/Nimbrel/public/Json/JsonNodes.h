#pragma once
// Node classes behind the JSON interfaces (internal to the model's sources).
#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <string>
#include <string_view>
#include <vector>

#include "JsonIntf.h"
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

// The raw text of a node that has not been parsed yet: a range of a shared text.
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

// Common part of every node: reference count, output settings, tag and pending text.
template <class I>
class TJsonBase : public I {
 public:
  void AddRef() noexcept override { refs_.fetch_add(1, std::memory_order_relaxed); }
  void Release() noexcept override {
    if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) Destroy();
  }
  int Indent() const override { return indent_; }
  bool Formatted() const override { return formatted_; }
  std::int32_t Tag() const override { return tag_; }
  IJsonBase* SetIndent(int value) override { indent_ = value; return this; }
  IJsonBase* SetFormatted(bool value) override { formatted_ = value; return this; }
  void SetTag(std::int32_t value) override { tag_ = value; }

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

  void SetPending(PendingText text) {
    pending_ = std::move(text);
    parsed_ = pending_.Empty();
    if (parsed_) pending_ = {};
  }
  // The pending parse: run before every read or change of content.
  void EnsureParsed() {
    if (!parsed_) ParseText(TakePending());
  }
  bool HasPendingText() const { return !parsed_ && !pending_.Empty(); }
  std::wstring_view PendingView() const { return pending_.View(); }

 protected:
  TJsonBase() = default;
  virtual ~TJsonBase() = default;
  // Frees the node when its last reference goes.
  virtual void Destroy() noexcept { delete this; }
  PendingText TakePending() {
    parsed_ = true;
    return std::move(pending_);
  }
  [[noreturn]] void RaiseAssignError(const IJsonBasePtr& source) const;

  std::atomic<int> refs_{0};
  int indent_ = 0;
  std::int32_t tag_ = 0;
  bool formatted_ = false;
  bool parsed_ = true;
  std::uint8_t kind_ = 0;  // the kind of a value (here, where it costs no room)
  PendingText pending_;
};

extern template class TJsonBase<IJsonValue>;
extern template class TJsonBase<IJsonArray>;
extern template class TJsonBase<IJsonObject>;

class ValueSlab;

// The text of a string value: exactly its characters on the heap (no spare room and no inline
// buffer, which keep a value small).
class ValueText {
 public:
  std::wstring_view View() const { return std::wstring_view(data_.get(), length_); }
  void Assign(std::wstring_view text) {
    Reserve(text.size());
    std::copy(text.begin(), text.end(), data_.get());
    length_ = std::uint32_t(text.size());
  }
  void AssignUnescaped(std::wstring_view text, const wchar_t* owner) {
    if (text.find(L'\\') == std::wstring_view::npos) return Assign(text);
    Reserve(text.size());
    length_ = std::uint32_t(jsontext::UnescapeTo(text, data_.get(), owner));
  }
  void Clear() {
    data_.reset();
    length_ = 0;
  }

 private:
  void Reserve(std::size_t n) {
    length_ = 0;
    data_ = n ? std::make_unique_for_overwrite<wchar_t[]>(n) : nullptr;
  }
  std::unique_ptr<wchar_t[]> data_;
  std::uint32_t length_ = 0;
};

class TJsonValue final : public TJsonBase<IJsonValue> {
 public:
  TJsonValue() = default;
  explicit TJsonValue(PendingText text) { SetPending(std::move(text)); }
  ~TJsonValue() override { ReleaseContent(jvNull); }
  void Destroy() noexcept override;

  JsonNodeClass NodeClass() const override { return JsonNodeClass::Value; }
  const wchar_t* ClassName() const override { return L"TJsonValue"; }
  void Assign(const IJsonBasePtr& source) override;
  void WriteTo(std::wstring& out) override;
  void ParseText(PendingText text) override;

  JsonKind Kind() override { EnsureParsed(); return JsonKind(kind_); }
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
  void SetNull() override { EnsureParsed(); ReleaseContent(jvNull); }
  void Clear() override;
  IJsonValuePtr Clone() override;
  bool IsKind(JsonKind kind) override { return Kind() == kind; }

 private:
  // Drops the content and sets the new kind.
  void ReleaseContent(JsonKind newKind);
  [[noreturn]] void RaiseTypeError(JsonKind wanted) const;
  double TextToFloat() const;
  void CopyContentFrom(TJsonValue& source, bool deep);

  // The object or array of kinds 6 and 7 (a counted reference), or nullptr.
  IJsonBase* Container() const {
    return kind_ == jvObject || kind_ == jvArray ? container_ : nullptr;
  }
  void HoldContainer(IJsonBase* container) {
    container_ = container;
    if (container_) container_->AddRef();
  }

  struct MethodBits {
    JsonMethodCode code;
    void* data;
  };
  // Content by kind; kept in one place so that a value stays small.
  union {
    std::int64_t integer_ = 0;
    double float_;
    bool boolean_;
    MethodBits method_;
    IJsonBase* container_;
  };
  ValueText string_;
  ValueSlab* slab_ = nullptr;  // the block this value lives in, if any

  friend class ValueSlab;
};

// One block of memory for the values of a container's members, made when the container's text
// is parsed: one allocation instead of one per member. Each value keeps its own reference
// count; the block goes when the last of its values has gone.
class ValueSlab {
 public:
  // Room for count values, then listBytes for the container's member list.
  static JsonPtr<ValueSlab> Create(std::size_t count, std::size_t listBytes = 0);
  // Makes the value of slot index (each slot once) over its pending text.
  TJsonValue* NewValue(std::size_t index, PendingText text);
  template <class T>
  T* ListRoom() {
    return reinterpret_cast<T*>(reinterpret_cast<unsigned char*>(this) + SlotOffset() +
                                count_ * sizeof(TJsonValue));
  }
  void AddRef() noexcept { refs_.fetch_add(1, std::memory_order_relaxed); }
  void Release() noexcept;

 private:
  explicit ValueSlab(std::size_t count) : count_(count) {}
  static std::size_t SlotOffset();

  std::atomic<int> refs_{0};
  std::size_t count_;
};

// Allocator of a parsed container's member list: its first block is room in the container's
// value slab (which the container keeps), so parsing a container costs one allocation fewer.
// Larger lists and lists of containers built in code come from the heap.
template <class T>
class MemberListAllocator {
 public:
  using value_type = T;
  using propagate_on_container_move_assignment = std::true_type;
  using propagate_on_container_copy_assignment = std::true_type;
  using propagate_on_container_swap = std::true_type;

  MemberListAllocator() = default;
  MemberListAllocator(T* room, std::size_t count) : room_(room), count_(count) {}
  template <class U>
  MemberListAllocator(const MemberListAllocator<U>&) {}  // a rebound allocator has no room

  T* allocate(std::size_t n) {
    if (room_ && !roomUsed_ && n <= count_) {
      roomUsed_ = true;
      return room_;
    }
    return std::allocator<T>().allocate(n);
  }
  void deallocate(T* p, std::size_t n) {
    if (p == room_) {
      roomUsed_ = false;
      return;
    }
    std::allocator<T>().deallocate(p, n);
  }
  friend bool operator==(const MemberListAllocator& a, const MemberListAllocator& b) {
    return a.room_ == b.room_;
  }

 private:
  T* room_ = nullptr;
  std::size_t count_ = 0;
  bool roomUsed_ = false;
};

class TJsonArray final : public TJsonBase<IJsonArray> {
 public:
  TJsonArray() = default;
  explicit TJsonArray(PendingText text) { SetPending(std::move(text)); }

  JsonNodeClass NodeClass() const override { return JsonNodeClass::Array; }
  const wchar_t* ClassName() const override { return L"TJsonArray"; }
  void Assign(const IJsonBasePtr& source) override;
  void WriteTo(std::wstring& out) override;
  void ParseText(PendingText text) override;

  int Capacity() override;
  IJsonValuePtr Find(const std::wstring& key, const std::wstring& text) override;
  IJsonValuePtr Items(int index) override;
  int Count() override { EnsureParsed(); return int(items_.size()); }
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
  void SetArray(int index, IJsonArrayPtr value) override { Items(index)->SetAsArray(std::move(value)); }
  void SetBoolean(int index, bool value) override { Items(index)->SetAsBoolean(value); }
  void SetFloat(int index, double value) override { Items(index)->SetAsFloat(value); }
  void SetInteger(int index, std::int64_t value) override { Items(index)->SetAsInteger(value); }
  void SetObject(int index, IJsonObjectPtr value) override { Items(index)->SetAsObject(std::move(value)); }
  void SetString(int index, std::wstring value) override { Items(index)->SetAsString(std::move(value)); }
  void SetRawString(int index, std::wstring value) override { Items(index)->SetAsRawString(std::move(value)); }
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
  int AddJsonText(std::wstring_view text, IJsonValuePtr* value) override { return AddJson(text, value); }
  IJsonValuePtr First() override;
  IJsonValuePtr Last() override;
  void Insert(int index, const IJsonValuePtr& value) override;
  void Delete(int index) override;
  int Remove(const std::wstring& key, const std::wstring& text, bool caseSensitive) override;
  void Clear() override { EnsureParsed(); items_.clear(); }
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
  using ItemVector = std::vector<IJsonValuePtr, MemberListAllocator<IJsonValuePtr>>;
  ItemVector& ItemList() { EnsureParsed(); return items_; }

 private:
  IJsonValuePtr& At(int index);
  int Append(IJsonValuePtr value);
  bool Matches(const IJsonValuePtr& item, const std::wstring& key, const std::wstring& text,
               bool caseSensitive);

  JsonPtr<ValueSlab> listSlab_;  // holds the room of items_ (so declared before it)
  ItemVector items_;
};

// One member of an object. The value is created on first use when a member was added without.
// A key read from text without escapes stays in that text (which its object keeps), so reading
// an object costs no allocation per key; other keys have storage of their own.
struct TJsonPair {
  TJsonPair(std::wstring_view keyInText, IJsonValuePtr v)
      : key(keyInText.data()), keyLength(std::uint32_t(keyInText.size())), value(std::move(v)) {}
  static TJsonPair Owned(std::wstring_view key, IJsonValuePtr v) {
    TJsonPair pair(std::wstring_view(), std::move(v));
    pair.ownKey = std::make_unique<wchar_t[]>(key.size() + 1);
    std::copy(key.begin(), key.end(), pair.ownKey.get());
    pair.key = pair.ownKey.get();
    pair.keyLength = std::uint32_t(key.size());
    return pair;
  }
  std::wstring_view Key() const { return std::wstring_view(key, keyLength); }

  std::unique_ptr<wchar_t[]> ownKey;
  const wchar_t* key;
  std::uint32_t keyLength;
  IJsonValuePtr value;
};

class TJsonObject final : public TJsonBase<IJsonObject> {
 public:
  TJsonObject() = default;
  explicit TJsonObject(PendingText text) { SetPending(std::move(text)); }

  JsonNodeClass NodeClass() const override { return JsonNodeClass::Object; }
  const wchar_t* ClassName() const override { return L"TJsonObject"; }
  void Assign(const IJsonBasePtr& source) override;
  void WriteTo(std::wstring& out) override;
  void ParseText(PendingText text) override;

  int Count() override { EnsureParsed(); return int(pairs_.size()); }
  int Capacity() override { return capacity_; }
  IJsonValuePtr Values(const std::wstring& key) override;
  std::wstring Keys(int index) override { return std::wstring(PairAt(index).Key()); }
  IJsonValuePtr ValueAt(int index) override { return ValueOf(PairAt(index)); }
  bool AutoCreate() override { return autoCreate_; }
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
  void SetAutoCreate(bool value) override { autoCreate_ = value; }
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

  using PairVector = std::vector<TJsonPair, MemberListAllocator<TJsonPair>>;
  PairVector& PairList() { EnsureParsed(); return pairs_; }
  static IJsonValuePtr ValueOf(TJsonPair& pair);

 private:
  TJsonPair& PairAt(int index);
  // Appends a member and keeps the key index in step; returns its position.
  int Append(std::wstring key, IJsonValuePtr value);
  void ParseMember(const PendingText& text, const jsontext::Piece& piece, ValueSlab& slab,
                   std::size_t slot);
  IJsonObjectPtr PathParent(const std::wstring& path, std::wstring& last);

  JsonPtr<ValueSlab> listSlab_;  // holds the room of pairs_ (so declared before it)
  PairVector pairs_;
  JsonPtr<JsonTextBuffer> keyText_;  // the text that keys read from it lie in
  IJsonHashPtr index_;               // built on the first look-up of a larger object
  std::unique_ptr<JsonPairHandler> onPair_;  // most objects have none
  int capacity_ = 1024;
  bool indexValid_ = false;
  bool autoCreate_ = true;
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
