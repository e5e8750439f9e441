// One JSON value: kind detection on its pending text, typed reading and writing.
#include <cmath>
#include <new>
#include <stdexcept>

#include "JsonNodes.h"
#include "Text/Utf.h"

namespace nimbrel {

using namespace jsontext;

// Reads, converts and writes a single JSON value whose text can stay pending until the value is
// first used. Typed getters and setters call EnsureParsed before they look at kind_, and ParseText
// turns the pending text into a kind plus the content field that belongs to it. A change of kind
// goes through ReleaseContent, which lets go of the old content before the new is stored. A value
// lives either on the heap or in a slot of a ValueSlab, a single counted allocation, and Destroy
// tells the two apart by slab_.
std::size_t ValueSlab::SlotOffset() {
  // Rounds the header size up to the alignment of TJsonValue: a header of 20 bytes with alignment
  // 8 gives (20 + 7) / 8 * 8 = 24.
  return (sizeof(ValueSlab) + alignof(TJsonValue) - 1) / alignof(TJsonValue) * alignof(TJsonValue);
}

JsonPtr<ValueSlab> ValueSlab::Create(std::size_t count, std::size_t listBytes) {
  // The block holds the header, then count slots, then listBytes spare bytes. The slots stay raw
  // memory until NewValue constructs a value in one.
  void* memory = ::operator new(SlotOffset() + count * sizeof(TJsonValue) + listBytes);
  return JsonPtr<ValueSlab>(new (memory) ValueSlab(count));
}

// The index is not checked: it must be below the count given to Create, and the slot must not hold
// a live value.
TJsonValue* ValueSlab::NewValue(std::size_t index, PendingText text) {
  void* slot = reinterpret_cast<unsigned char*>(this) + SlotOffset() + index * sizeof(TJsonValue);
  TJsonValue* v = new (slot) TJsonValue(std::move(text));
  v->slab_ = this;
  // Each value holds a reference on its slab, so the block outlives its values. Destroy gives the
  // reference back.
  AddRef();
  return v;
}

void ValueSlab::Release() noexcept {
  // Acquire-release order makes the other threads' writes to the block visible to the thread that
  // drops the last reference and frees it.
  if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    this->~ValueSlab();
    ::operator delete(static_cast<void*>(this));
  }
}

void TJsonValue::Destroy() noexcept {
  // Read before the destructor runs, because the field is gone afterwards.
  ValueSlab* slab = slab_;
  if (!slab) {
    delete this;
    return;
  }
  // Only the destructor runs here, since the memory belongs to the slab. Release must come last:
  // it may free the block this value stands in.
  this->~TJsonValue();
  slab->Release();
}

void TJsonValue::ParseText(PendingText text) {
  parsed_ = true;
  // The text parameter is a separate object, so emptying pending_ does not take away the text
  // being parsed.
  pending_ = {};
  ReleaseContent(jvNull);
  const std::wstring_view t = TrimSpace(text.View());
  std::int64_t integer = 0;
  double number = 0;
  const JsonKind kind = DetectKind(t, integer, number);
  switch (kind) {
    case jvString:
      // Drops the quotes at both ends: "ab" with its quotes has 4 characters, and substr(1, 2)
      // leaves ab.
      string_.AssignUnescaped(t.substr(1, t.size() - 2), ClassName());
      break;
    case jvInteger: integer_ = integer; break;
    case jvFloat: float_ = number; break;
    case jvBoolean: boolean_ = EqualsNoCaseAscii(t, L"true"); break;
    case jvObject:
      // The container gets its own slice of the text, cut to the trimmed range.
      HoldContainer(new TJsonObject(text.Sub(t.data(), t.data() + t.size())));
      break;
    case jvArray:
      HoldContainer(new TJsonArray(text.Sub(t.data(), t.data() + t.size())));
      break;
    default: break;
  }
  // Set last, so if unescaping or building a container throws, the value does not claim a kind
  // whose content was never stored.
  kind_ = kind;
}

// Gives up the reference on a held object or array and empties the string and method before the
// kind changes. Numbers and booleans are not reset, so the caller must store the new one itself.
void TJsonValue::ReleaseContent(JsonKind newKind) {
  if (IJsonBase* c = Container()) c->Release();
  string_.Clear();
  method_ = {};
  kind_ = newKind;
}

void TJsonValue::Clear() {
  // Without the pending parse; the pending text goes too, so the value stays null.
  pending_ = {};
  parsed_ = true;
  ReleaseContent(jvNull);
}

void TJsonValue::RaiseTypeError(JsonKind wanted) const {
  std::wstring text = L"value type error: ";
  text += JsonKindName(JsonKind(kind_));
  text += L" to ";
  text += JsonKindName(wanted);
  Raise(ClassName(), text);
}

double TJsonValue::TextToFloat() const {
  double d = 0;
  // Surrounding blanks are ignored, so " 12.5 " reads as 12.5. Text that is no number throws
  // std::invalid_argument, not the type error used for unsuitable kinds.
  if (!ParseFloat(TrimSpace(string_.View()), d)) {
    throw std::invalid_argument("'" + text::WideToUtf8(string_.View()) +
                                "' is not a valid floating point value");
  }
  return d;
}

namespace {

std::int64_t TruncateToInt64(double d) {
  // The negated test also rejects NaN, for which every comparison is false. The bound is 2^63, and
  // both it and -2^63 are refused. Accepted values lose their fraction toward zero: -2.9 gives -2.
  if (!(std::fabs(d) < 9223372036854775808.0)) throw std::range_error("float out of integer range");
  return static_cast<std::int64_t>(d);
}

}  // namespace

IJsonArrayPtr TJsonValue::AsArray() {
  EnsureParsed();
  // Reading a null value as an array changes it: it becomes an empty array in place, so the caller
  // can add to it at once.
  if (kind_ == jvNull) SetAsArray(nullptr);
  if (kind_ != jvArray) RaiseTypeError(jvArray);
  // The caller gets the held container itself, not a copy, so edits through the pointer change
  // this value.
  return IJsonArrayPtr(static_cast<IJsonArray*>(container_));
}

IJsonObjectPtr TJsonValue::AsObject() {
  EnsureParsed();
  // As in AsArray, null turns into an empty container here, while other kinds raise the type
  // error.
  if (kind_ == jvNull) SetAsObject(nullptr);
  if (kind_ != jvObject) RaiseTypeError(jvObject);
  return IJsonObjectPtr(static_cast<IJsonObject*>(container_));
}

bool TJsonValue::AsBoolean() {
  EnsureParsed();
  switch (kind_) {
    // Only the word true, in any letter case, counts as true. The string "1" gives false although
    // the integer 1 gives true.
    case jvString: case jsRawString: return EqualsNoCaseAscii(string_.View(), L"true");
    case jvInteger: return integer_ != 0;
    case jvFloat: return float_ != 0;
    case jvBoolean: return boolean_;
    case jvObject: case jvArray: return container_ != nullptr;
    case jvMethod: return method_.code != nullptr;
    default: return false;
  }
}

std::int64_t TJsonValue::AsInteger() {
  EnsureParsed();
  switch (kind_) {
    case jvNull: return 0;
    // Text goes through the float conversion, so "12.9" gives 12 and text that is no number
    // throws.
    case jvString: case jsRawString: return TruncateToInt64(TextToFloat());
    case jvInteger: return integer_;
    case jvFloat: return TruncateToInt64(float_);
    case jvBoolean: return boolean_ ? 1 : 0;
    default: RaiseTypeError(jvInteger);
  }
}

double TJsonValue::AsFloat() {
  EnsureParsed();
  switch (kind_) {
    case jvNull: return 0;
    case jvString: case jsRawString: return TextToFloat();
    case jvInteger: return double(integer_);
    case jvFloat: return float_;
    case jvBoolean: return boolean_ ? 1 : 0;
    default: RaiseTypeError(jvFloat);
  }
}

std::wstring TJsonValue::AsString() {
  EnsureParsed();
  std::wstring out;
  switch (kind_) {
    case jvString: return std::wstring(string_.View());
    // A raw string is stored still escaped and is unescaped on each read.
    case jsRawString: return jsontext::Unescape(string_.View(), ClassName());
    case jvInteger: AppendInt64(out, integer_); break;
    case jvFloat: AppendFloat(out, float_); break;
    case jvBoolean: out = boolean_ ? L"true" : L"false"; break;
    case jvObject: case jvArray:
      if (container_) out = container_->ToString();
      break;
    case jvMethod: RaiseTypeError(jvString);
    // Null gives an empty string, not the word null.
    default: break;
  }
  return out;
}

std::wstring TJsonValue::AsRawString() {
  EnsureParsed();
  if (kind_ == jvString) {
    // A plain string is stored unescaped, so its raw form is built on each call.
    std::wstring out;
    AppendEscaped(out, string_.View());
    return out;
  }
  if (kind_ == jsRawString) return std::wstring(string_.View());
  if (kind_ == jvMethod) RaiseTypeError(jsRawString);
  return AsString();
}

JsonMethod TJsonValue::AsMethod() {
  EnsureParsed();
  // Other kinds give an empty method instead of raising.
  return kind_ == jvMethod ? JsonMethod{method_.code, method_.data} : JsonMethod{};
}

void TJsonValue::SetAsArray(IJsonArrayPtr value) {
  EnsureParsed();
  // The by-value parameter keeps its own reference, so passing in the array this value already
  // holds does not lose it here. A null argument gives a new empty array.
  ReleaseContent(jvArray);
  HoldContainer(value ? value.get() : new TJsonArray());
}

void TJsonValue::SetAsObject(IJsonObjectPtr value) {
  EnsureParsed();
  ReleaseContent(jvObject);
  HoldContainer(value ? value.get() : new TJsonObject());
}

void TJsonValue::SetAsBoolean(bool value) {
  EnsureParsed();
  // Old content needs releasing only when the kind changes; the same kind is simply overwritten.
  if (kind_ != jvBoolean) ReleaseContent(jvBoolean);
  boolean_ = value;
}

void TJsonValue::SetAsInteger(std::int64_t value) {
  EnsureParsed();
  if (kind_ != jvInteger) ReleaseContent(jvInteger);
  integer_ = value;
}

void TJsonValue::SetAsFloat(double value) {
  EnsureParsed();
  if (kind_ != jvFloat) ReleaseContent(jvFloat);
  float_ = value;
}

void TJsonValue::SetAsString(std::wstring value) {
  EnsureParsed();
  if (kind_ != jvString) ReleaseContent(jvString);
  string_.Assign(value);
}

void TJsonValue::SetAsRawString(std::wstring value) {
  EnsureParsed();
  if (kind_ != jsRawString) ReleaseContent(jsRawString);
  string_.Assign(value);
}

void TJsonValue::SetAsMethod(JsonMethod value) {
  EnsureParsed();
  if (kind_ != jvMethod) ReleaseContent(jvMethod);
  method_ = {value.Code, value.Data};
}

void TJsonValue::CopyContentFrom(TJsonValue& source, bool deep) {
  source.EnsureParsed();
  // Own content goes before the source is read, so source must be a different value. Pending text
  // of this value is not touched; callers must have settled it first.
  ReleaseContent(JsonKind(source.kind_));
  switch (source.kind_) {
    case jvString: case jsRawString: string_.Assign(source.string_.View()); break;
    case jvInteger: integer_ = source.integer_; break;
    case jvFloat: float_ = source.float_; break;
    case jvBoolean: boolean_ = source.boolean_; break;
    case jvMethod: method_ = source.method_; break;
    case jvObject:
    case jvArray:
      if (!deep) {
        // A shallow copy shares the container, so a change made through one value shows in the
        // other.
        HoldContainer(source.container_);
      } else if (source.kind_ == jvObject) {
        IJsonObjectPtr copy(new TJsonObject());
        copy->Assign(source.container_);
        HoldContainer(copy.get());
      } else {
        IJsonArrayPtr copy(new TJsonArray());
        copy->Assign(source.container_);
        HoldContainer(copy.get());
      }
      break;
    default: break;
  }
}

IJsonValuePtr TJsonValue::Clone() {
  EnsureParsed();
  JsonPtr<TJsonValue> copy(new TJsonValue());
  copy->CopyContentFrom(*this, false);
  return copy;
}

void TJsonValue::Assign(const IJsonBasePtr& source) {
  // Without this check, assigning a value to itself would erase its content before it was copied.
  if (source.get() == static_cast<IJsonBase*>(this)) return;
  pending_ = {};
  parsed_ = true;
  ReleaseContent(jvNull);
  if (!source) return;
  if (TJsonValue* v = ValueNode(source.get())) {
    CopyContentFrom(*v, true);
    return;
  }
  // A bare object or array is accepted too, and this value then holds a deep copy of it.
  if (ObjectNode(source.get())) {
    IJsonObjectPtr copy(new TJsonObject());
    copy->Assign(source);
    SetAsObject(copy);
    return;
  }
  if (ArrayNode(source.get())) {
    IJsonArrayPtr copy(new TJsonArray());
    copy->Assign(source);
    SetAsArray(copy);
    return;
  }
  // This value is already null when an unsupported source is reported.
  RaiseAssignError(source);
}

}  // namespace nimbrel
