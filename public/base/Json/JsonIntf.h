#pragma once
// The JSON object model of the plug-in and the daemon: a tree of reference-counted nodes reached
// through the interfaces below. Parsing is lazy: a container keeps its members' texts raw until
// something asks for their content, and an untouched member is written back exactly as it was read.
// Pure code (no windows.h). A tree is used by one thread at a time.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace json {

// Kinds of a value; the names are also the texts of error messages.
enum JsonKind : std::uint8_t {
  jvNull = 0,
  jvString = 1,
  jsRawString = 2,
  jvInteger = 3,
  jvFloat = 4,
  jvBoolean = 5,
  jvObject = 6,
  jvArray = 7,
  jvMethod = 8,
};
const wchar_t* JsonKindName(JsonKind kind);

// The one exception of the model. Errors raised by a node begin with "<ClassName>".
class EJsonException : public std::runtime_error {
 public:
  explicit EJsonException(std::wstring message);
  const std::wstring& Message() const noexcept { return message_; }

 private:
  std::wstring message_;
};

// Intrusive reference to a node (nodes count their references; the last release frees them).
template <class T>
class JsonPtr {
 public:
  JsonPtr() noexcept = default;
  JsonPtr(std::nullptr_t) noexcept {}
  JsonPtr(T* p) noexcept : p_(p) {
    if (p_) p_->AddRef();
  }
  JsonPtr(const JsonPtr& o) noexcept : JsonPtr(o.p_) {}
  JsonPtr(JsonPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  template <class U>
  JsonPtr(const JsonPtr<U>& o) noexcept : JsonPtr(static_cast<T*>(o.get())) {}
  ~JsonPtr() {
    if (p_) p_->Release();
  }
  JsonPtr& operator=(JsonPtr o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  T* get() const noexcept { return p_; }
  T* operator->() const noexcept { return p_; }
  T& operator*() const noexcept { return *p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }
  void reset() noexcept { JsonPtr().swap(*this); }
  void swap(JsonPtr& o) noexcept { std::swap(p_, o.p_); }
  friend bool operator==(const JsonPtr& a, const JsonPtr& b) noexcept { return a.p_ == b.p_; }
  friend bool operator==(const JsonPtr& a, std::nullptr_t) noexcept { return a.p_ == nullptr; }

 private:
  T* p_ = nullptr;
};

class IJsonBase;
class IJsonValue;
class IJsonArray;
class IJsonObject;
using IJsonBasePtr = JsonPtr<IJsonBase>;
using IJsonValuePtr = JsonPtr<IJsonValue>;
using IJsonArrayPtr = JsonPtr<IJsonArray>;
using IJsonObjectPtr = JsonPtr<IJsonObject>;

// A method reference stored in a jvMethod value: CallMethod runs Code(Data, arg1, param, arg2);
// the two further arguments are passed through unchanged.
using JsonMethodCode = void (*)(void* data, void* arg1, const IJsonValuePtr& param, void* arg2);
struct JsonMethod {
  JsonMethodCode Code = nullptr;
  void* Data = nullptr;
  bool IsEmpty() const noexcept { return Code == nullptr; }
  friend bool operator==(const JsonMethod& a, const JsonMethod& b) noexcept {
    return a.Code == b.Code && a.Data == b.Data;
  }
};

// Called once per member, in text order, while an object's text is parsed (value unparsed).
using JsonPairHandler =
    std::function<void(IJsonObject& sender, const std::wstring& key, const IJsonValuePtr& value)>;

// Callback of the piece splitter: (target, range start, piece index, isPiece, piece text).
// After the last piece it is called once more with isPiece false and the number of pieces.
using JsonSplitCallback = void (*)(void* target, const wchar_t* rangeStart, int index, bool isPiece,
                                   std::wstring_view piece);

// Byte stream that the writer and loader use (memory and file streams adapt to it).
class JsonStream {
 public:
  virtual ~JsonStream() = default;
  virtual std::uint64_t Size() = 0;
  virtual std::uint64_t Position() = 0;
  virtual void Seek(std::uint64_t position) = 0;
  virtual void SetSize(std::uint64_t size) = 0;
  // Both raise the platform's error when the stream fails.
  virtual std::size_t Read(void* buffer, std::size_t count) = 0;
  virtual void Write(const void* buffer, std::size_t count) = 0;
};

enum class JsonNodeClass { Value, Array, Object };

class IJsonBase {
 public:
  virtual void AddRef() noexcept = 0;
  virtual void Release() noexcept = 0;

  virtual int Indent() const = 0;
  virtual bool Formatted() const = 0;
  virtual std::int32_t Tag() const = 0;
  virtual IJsonBase* SetIndent(int value) = 0;
  virtual IJsonBase* SetFormatted(bool value) = 0;
  virtual void SetTag(std::int32_t value) = 0;
  // The node's class, for class tests ("TJsonValue", "TJsonArray", "TJsonObject").
  virtual JsonNodeClass NodeClass() const = 0;
  virtual const wchar_t* ClassName() const = 0;

  // Trims whitespace; a text shorter than 2 characters changes nothing.
  virtual void Parse(std::wstring_view text) = 0;
  virtual void LoadFromStream(JsonStream& stream, bool utf8WithoutBom) = 0;
  virtual void LoadFromFile(const std::wstring& fileName, bool utf8WithoutBom) = 0;
  virtual std::wstring ToString() = 0;
  virtual std::uint64_t SaveToStream(JsonStream& stream) = 0;
  // Encoding "", "utf-8", "utf8" or "unicode"; any other raises before the file is touched.
  virtual void SaveToFile(const std::wstring& fileName, const std::wstring& encoding) = 0;
  virtual void Assign(const IJsonBasePtr& source) = 0;
  virtual std::size_t GetTextLength() = 0;

  // Text helpers shared by every node.
  static std::wstring Escape(std::wstring_view text);
  static std::wstring Unescape(std::wstring_view text);
  static void Split(std::wstring_view text, wchar_t separator, JsonSplitCallback callback,
                    void* target);
  static void Split(const wchar_t* begin, const wchar_t* end, JsonSplitCallback callback,
                    void* target, wchar_t separator);
  static bool IsObjectText(std::wstring_view text);
  static bool IsArrayText(std::wstring_view text);
  static bool IsStringText(std::wstring_view text);
  static bool IsNumberText(std::wstring_view text);
  static bool IsBooleanText(std::wstring_view text);
  static bool IsNullText(std::wstring_view text);
  static JsonKind KindOfText(std::wstring_view text);

 protected:
  ~IJsonBase() = default;
};

class IJsonValue : public IJsonBase {
 public:
  virtual JsonKind Kind() = 0;
  virtual IJsonArrayPtr AsArray() = 0;
  virtual bool AsBoolean() = 0;
  virtual std::int64_t AsInteger() = 0;
  virtual double AsFloat() = 0;
  virtual IJsonObjectPtr AsObject() = 0;
  virtual std::wstring AsString() = 0;
  virtual std::wstring AsRawString() = 0;
  virtual JsonMethod AsMethod() = 0;
  virtual bool IsNull() = 0;
  virtual void SetAsArray(IJsonArrayPtr value = nullptr) = 0;
  virtual void SetAsBoolean(bool value) = 0;
  virtual void SetAsInteger(std::int64_t value) = 0;
  virtual void SetAsFloat(double value) = 0;
  virtual void SetAsObject(IJsonObjectPtr value = nullptr) = 0;
  virtual void SetAsString(std::wstring value) = 0;
  virtual void SetAsRawString(std::wstring value) = 0;
  virtual void SetAsMethod(JsonMethod value) = 0;
  virtual void SetNull() = 0;
  virtual void Clear() = 0;
  virtual IJsonValuePtr Clone() = 0;
  virtual bool IsKind(JsonKind kind) = 0;

 protected:
  ~IJsonValue() = default;
};

// Compare function of IJsonArray::Sort: below 0, 0 or above 0.
using JsonCompare = int (*)(const IJsonValuePtr& item1, const IJsonValuePtr& item2,
                            const std::wstring& key, bool caseSensitive);

class IJsonArray : public IJsonBase {
 public:
  virtual int Capacity() = 0;
  virtual IJsonValuePtr Find(const std::wstring& key, const std::wstring& text) = 0;
  // Indices are 0-based; outside the list they raise std::out_of_range.
  virtual IJsonValuePtr Items(int index) = 0;
  virtual int Count() = 0;
  virtual IJsonArrayPtr GetArray(int index) = 0;
  virtual bool GetBoolean(int index) = 0;
  virtual double GetFloat(int index) = 0;
  virtual std::int64_t GetInteger(int index) = 0;
  virtual IJsonObjectPtr GetObject(int index) = 0;
  virtual std::wstring GetString(int index) = 0;
  virtual JsonMethod GetMethod(int index) = 0;
  virtual void SetCapacity(int value) = 0;
  virtual void SetItems(int index, const IJsonValuePtr& value) = 0;  // assigns into the item
  virtual void Replace(const std::wstring& key, const std::wstring& text,
                       const IJsonValuePtr& value) = 0;
  virtual void SetArray(int index, IJsonArrayPtr value) = 0;
  virtual void SetBoolean(int index, bool value) = 0;
  virtual void SetFloat(int index, double value) = 0;
  virtual void SetInteger(int index, std::int64_t value) = 0;
  virtual void SetObject(int index, IJsonObjectPtr value) = 0;
  virtual void SetString(int index, std::wstring value) = 0;
  virtual void SetRawString(int index, std::wstring value) = 0;
  virtual void SetMethod(int index, JsonMethod value) = 0;
  virtual int Add(IJsonValuePtr* newItem = nullptr) = 0;
  virtual int AddBoolean(bool value) = 0;
  virtual int AddInteger(std::int64_t value) = 0;
  virtual int AddFloat(double value) = 0;
  virtual int AddString(std::wstring value) = 0;
  virtual int AddMethod(JsonMethod value) = 0;
  virtual int AddArray(IJsonArrayPtr value) = 0;
  virtual int AddObject(IJsonObjectPtr value) = 0;
  virtual int AddValue(const IJsonValuePtr& value) = 0;  // shares the reference
  virtual int AddJson(std::wstring_view text, IJsonValuePtr* value = nullptr) = 0;
  virtual int AddJsonText(std::wstring_view text, IJsonValuePtr* value = nullptr) = 0;
  virtual IJsonValuePtr First() = 0;
  virtual IJsonValuePtr Last() = 0;
  virtual void Insert(int index, const IJsonValuePtr& value) = 0;
  virtual void Delete(int index) = 0;
  virtual int Remove(const std::wstring& key, const std::wstring& text, bool caseSensitive) = 0;
  virtual void Clear() = 0;
  virtual void Merge(const IJsonArrayPtr& source) = 0;
  virtual void Exchange(int index1, int index2) = 0;
  virtual std::wstring Join(const std::wstring& separator, const std::wstring& path) = 0;
  virtual int IndexOf(const std::wstring& key, const std::wstring& text, bool caseSensitive) = 0;
  virtual int LastIndexOf(const std::wstring& key, const std::wstring& text,
                          bool caseSensitive) = 0;
  virtual void Sort(JsonCompare compare, const std::wstring& key, bool caseSensitive) = 0;
  // 1-based, inclusive; see the implementation for 0 and negative positions.
  virtual IJsonArrayPtr Slice(int start, int stop) = 0;
  virtual void Reverse() = 0;
  virtual bool IsEmpty() = 0;
  virtual void CallMethod(int index, const IJsonValuePtr& param, void* arg1, void* arg2) = 0;
  virtual void CallMethodText(int index, std::wstring_view paramText, void* arg1, void* arg2) = 0;

 protected:
  ~IJsonArray() = default;
};

class IJsonObject : public IJsonBase {
 public:
  virtual int Count() = 0;
  virtual int Capacity() = 0;
  virtual IJsonValuePtr Values(const std::wstring& key) = 0;  // nil when missing
  virtual std::wstring Keys(int index) = 0;
  virtual IJsonValuePtr ValueAt(int index) = 0;
  virtual bool AutoCreate() = 0;
  virtual IJsonArrayPtr GetArray(const std::wstring& key) = 0;
  virtual bool GetBoolean(const std::wstring& key) = 0;
  virtual double GetFloat(const std::wstring& key) = 0;
  virtual std::int64_t GetInteger(const std::wstring& key) = 0;
  virtual IJsonObjectPtr GetObject(const std::wstring& key) = 0;
  virtual std::wstring GetString(const std::wstring& key) = 0;
  virtual std::wstring GetRawString(const std::wstring& key) = 0;
  virtual JsonMethod GetMethod(const std::wstring& key) = 0;
  virtual IJsonValuePtr ValueByPath(const std::wstring& path) = 0;
  virtual const JsonPairHandler& OnPair() = 0;
  virtual void SetCapacity(int value) = 0;
  virtual void SetAutoCreate(bool value) = 0;
  virtual void SetValueAt(int index, const IJsonValuePtr& value) = 0;  // assigns
  virtual void SetValues(const std::wstring& key, const IJsonValuePtr& value) = 0;
  virtual void SetArray(const std::wstring& key, IJsonArrayPtr value) = 0;
  virtual void SetBoolean(const std::wstring& key, bool value) = 0;
  virtual void SetFloat(const std::wstring& key, double value) = 0;
  virtual void SetInteger(const std::wstring& key, std::int64_t value) = 0;
  virtual void SetObject(const std::wstring& key, IJsonObjectPtr value) = 0;
  virtual void SetString(const std::wstring& key, std::wstring value) = 0;
  virtual void SetRawString(const std::wstring& key, std::wstring value) = 0;
  virtual void SetMethod(const std::wstring& key, JsonMethod value) = 0;
  virtual void SetValueByPath(const std::wstring& path, const IJsonValuePtr& value) = 0;
  virtual void SetOnPair(JsonPairHandler handler) = 0;
  virtual std::wstring FillTemplate(std::wstring_view templ, wchar_t openChar,
                                    wchar_t closeChar) = 0;
  virtual IJsonValuePtr Add(const std::wstring& key) = 0;
  virtual int AddBoolean(const std::wstring& key, bool value) = 0;
  virtual int AddInteger(const std::wstring& key, std::int64_t value) = 0;
  virtual int AddFloat(const std::wstring& key, double value) = 0;
  virtual int AddString(const std::wstring& key, std::wstring value) = 0;
  virtual int AddMethod(const std::wstring& key, JsonMethod value) = 0;
  virtual int AddArray(const std::wstring& key, IJsonArrayPtr value) = 0;
  virtual int AddObject(const std::wstring& key, IJsonObjectPtr value) = 0;
  virtual int AddValue(const std::wstring& key, const IJsonValuePtr& value) = 0;
  virtual IJsonValuePtr AddObjectText(const std::wstring& key, std::wstring_view text) = 0;
  virtual IJsonValuePtr AddArrayText(const std::wstring& key, std::wstring_view text) = 0;
  virtual IJsonValuePtr Insert(int index, const std::wstring& key) = 0;
  virtual void Merge(const IJsonObjectPtr& source) = 0;
  virtual int IndexOf(const std::wstring& key) = 0;
  virtual void Delete(int index) = 0;
  virtual int Remove(const std::wstring& key) = 0;
  virtual void Clear() = 0;
  virtual void CallMethod(const std::wstring& key, const IJsonValuePtr& param, void* arg1,
                          void* arg2) = 0;
  virtual void CallMethodText(const std::wstring& key, std::wstring_view paramText, void* arg1,
                              void* arg2) = 0;

 protected:
  ~IJsonObject() = default;
};

// The key index of an object: chains of (key, member index) under bucket heads. Buckets are
// allocated on the first Add and grow with the number of keys up to the bucket count.
class IJsonHash {
 public:
  virtual void AddRef() noexcept = 0;
  virtual void Release() noexcept = 0;
  static std::uint32_t KeyIndexHash(const wchar_t* buffer, std::size_t length);
  virtual void Add(std::wstring_view key, int index) = 0;
  virtual void Clear() = 0;
  virtual void Remove(std::wstring_view key) = 0;
  virtual bool Update(std::wstring_view key, int index) = 0;
  virtual int IndexOf(std::wstring_view key) const = 0;

 protected:
  ~IJsonHash() = default;
};
using IJsonHashPtr = JsonPtr<IJsonHash>;

// Factories.
IJsonValuePtr NewJsonValue();
IJsonObjectPtr NewJsonObject();
IJsonArrayPtr NewJsonArray();
IJsonHashPtr NewJsonHash(int bucketCount = 1024);
IJsonValuePtr JsonValueFromText(std::wstring_view text);
IJsonObjectPtr JsonObjectFromText(std::wstring_view text);
IJsonArrayPtr JsonArrayFromText(std::wstring_view text);
// The same for a text given up by the caller (a temporary or std::move): the model keeps it
// for its unparsed members without copying it.
IJsonValuePtr JsonValueFromOwnedText(std::wstring text);
template <class S, std::enable_if_t<std::is_same_v<S, std::wstring>, int> = 0>
IJsonValuePtr JsonValueFromText(S&& text) {
  return JsonValueFromOwnedText(std::forward<S>(text));
}
template <class S, std::enable_if_t<std::is_same_v<S, std::wstring>, int> = 0>
IJsonObjectPtr JsonObjectFromText(S&& text) {
  return JsonValueFromOwnedText(std::forward<S>(text))->AsObject();
}
template <class S, std::enable_if_t<std::is_same_v<S, std::wstring>, int> = 0>
IJsonArrayPtr JsonArrayFromText(S&& text) {
  return JsonValueFromOwnedText(std::forward<S>(text))->AsArray();
}
IJsonValuePtr JsonValueFromFile(const std::wstring& fileName);
IJsonArrayPtr JsonArrayFromFile(const std::wstring& fileName);

// Deepest nesting of brackets that a text may have; deeper texts raise EJsonException.
constexpr int kJsonMaxNesting = 512;

}  // namespace json
