// One JSON value: kind detection on its pending text, typed reading and writing.
#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>

#include "JsonNodes.h"
#include "Text/Utf.h"

namespace json {

using namespace jsontext;

// Rounds the header size up to the alignment of a value, so that slots can be constructed in
// place: a 20-byte header with an alignment of 8 gives (20 + 7) / 8 * 8 = 24.
std::size_t ValueSlab::SlotOffset() {
  return (sizeof(ValueSlab) + alignof(TJsonValue) - 1) / alignof(TJsonValue) * alignof(TJsonValue);
}

std::size_t ValueSlab::RoomOffset(std::size_t count) {
  const std::size_t end = SlotOffset() + count * sizeof(TJsonValue);
  constexpr std::size_t kAlign =
      alignof(TJsonPair) > alignof(void*) ? alignof(TJsonPair) : alignof(void*);
  return (end + kAlign - 1) / kAlign * kAlign;
}

// One allocation takes the header, the slots and the room behind them. Only the header is
// constructed here; a slot stays raw memory until NewValue or NewBuiltValue fills it.
JsonPtr<ValueSlab> ValueSlab::Create(std::size_t count, std::size_t roomBytes,
                                     const JsonPtr<JsonTextBuffer>& text) {
  void* memory = ::operator new(RoomOffset(count) + roomBytes);
  JsonPtr<ValueSlab> slab(new (memory) ValueSlab());
  slab->text_ = text.get();
  if (slab->text_) slab->text_->AddRef();
  // Starting at 1 keeps the count from reaching zero, and the text from going, while the maker is
  // still adding values.
  slab->pending_.store(1, std::memory_order_relaxed);  // the maker's, given up by PendingDone
  return slab;
}

// Both pointers must lie in the block's text, since only an offset and a length in characters are
// kept. The reference added is the value's hold on the block, given back in Destroy.
TJsonValue* ValueSlab::NewValue(std::size_t index, const wchar_t* begin, const wchar_t* end) {
  void* slot = reinterpret_cast<unsigned char*>(this) + SlotOffset() + index * sizeof(TJsonValue);
  const std::uint32_t offset = std::uint32_t(begin - text_->Text().data());
  // An empty range is not counted, because the constructor marks such a value parsed and
  // LeavePending then never calls PendingDone for it.
  if (begin != end) pending_.fetch_add(1, std::memory_order_relaxed);
  TJsonValue* v = new (slot) TJsonValue(index, offset, std::uint32_t(end - begin));
  AddRef();
  return v;
}

TJsonValue* ValueSlab::NewBuiltValue(std::size_t index) {
  void* slot = reinterpret_cast<unsigned char*>(this) + SlotOffset() + index * sizeof(TJsonValue);
  TJsonValue* v = new (slot) TJsonValue(index);
  AddRef();
  return v;
}

void ValueSlab::PendingDone() noexcept {
  // fetch_sub answers the count before the step, so 1 means the last pending range is gone; the
  // text can go while the values live on.
  if (pending_.fetch_sub(1, std::memory_order_acq_rel) == 1 && text_) {
    text_->Release();
    text_ = nullptr;
  }
}

void ValueSlab::Release() noexcept {
  if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    // A count above zero means PendingDone has not let the text go, so the block's reference to it
    // ends here. Relaxed order is enough, as this was the last holder.
    if (pending_.load(std::memory_order_relaxed) > 0 && text_) text_->Release();
    this->~ValueSlab();
    ::operator delete(static_cast<void*>(this));
  }
}

TJsonValue* TJsonValue::Make(std::size_t roomChars) {
  void* memory = ::operator new(sizeof(TJsonValue) + roomChars * sizeof(wchar_t));
  return new (memory) TJsonValue();
}

TJsonValue::TJsonValue(std::size_t index, std::uint32_t offset, std::uint32_t length) {
  InBlock(index);
  pending_ = {offset, length};
  SetBit(kParsed, length == 0);
}

TJsonValue::~TJsonValue() {
  // A value destroyed unread must still give up its pending count, or the block would hold the
  // text until its own end.
  LeavePending();
  FreeContent();  // no need to reset what goes with the value
}

// Frees what the kind owns but leaves the fields as they were, so a value that lives on needs the
// reset in ReleaseContent.
void TJsonValue::FreeContent() {
  switch (KindBits()) {
    case jvObject:
    case jvArray:
      if (container_) container_->Release();
      break;
    case jvString:
    case jsRawString:
      if (!Has(kTextInRoom)) delete[] text_.data;
      break;
    default: break;
  }
}

void TJsonValue::Destroy() noexcept {
  // The block is looked up before the destructor ends the value, and released last because that
  // may free the memory the value stood in.
  ValueSlab* slab = Slab();
  this->~TJsonValue();
  if (slab) {
    slab->Release();
  } else {
    ::operator delete(static_cast<void*>(this));
  }
}

// The kParsed test lets a value lower the block's count once at most; further calls do nothing.
void TJsonValue::LeavePending() {
  if (Has(kParsed)) return;
  SetBit(kParsed, true);
  pending_ = {};
  if (ValueSlab* slab = Slab()) slab->PendingDone();
}

void TJsonValue::ParsePending() {
  // The range is taken with its text before the block may let go of the text.
  JsonTextBuffer* text = Slab()->Text();
  const PendingText pending{JsonPtr<JsonTextBuffer>(text), pending_.offset, pending_.length};
  LeavePending();
  ParseText(pending);
}

void TJsonValue::ParseText(PendingText text) {
  LeavePending();
  ReleaseContent(jvNull);
  const std::wstring_view t = TrimSpace(text.View());
  std::int64_t integer = 0;
  double number = 0;
  const JsonKind kind = DetectKind(t, integer, number);
  switch (kind) {
    case jvString: AssignTextUnescaped(t.substr(1, t.size() - 2)); break;
    case jvInteger: SetInteger(integer); break;
    case jvFloat: SetFloat(number); break;
    case jvBoolean: boolean_ = EqualsNoCaseAscii(t, L"true"); break;
    case jvObject: HoldContainer(new TJsonObject(text.Sub(t.data(), t.data() + t.size()))); break;
    case jvArray: HoldContainer(new TJsonArray(text.Sub(t.data(), t.data() + t.size()))); break;
    default: break;
  }
  // The kind is set last: if unescaping raises, the value stays the null that ReleaseContent made,
  // with no pending text to try again.
  SetKindBits(kind);
}

void TJsonValue::ReleaseContent(JsonKind newKind) {
  FreeContent();
  // Cleared only after FreeContent has read it; left set, it would keep a later heap text from
  // being deleted.
  SetBit(kTextInRoom, false);
  raw_[0] = raw_[1] = 0;
  SetKindBits(newKind);
}

// Overwrites text_ without freeing it, so ReleaseContent must have run before. An empty text gets
// a null pointer and no array.
void TJsonValue::AssignText(std::wstring_view text) {
  text_.data = text.empty() ? nullptr : new wchar_t[text.size()];
  std::copy(text.begin(), text.end(), text_.data);
  text_.length = std::uint32_t(text.size());
}

void TJsonValue::AssignTextUnescaped(std::wstring_view text) {
  if (text.find(L'\\') == std::wstring_view::npos) return AssignText(text);
  // The source length is taken as enough room, since an escape shrinks: a\n as three characters
  // becomes two. The unique_ptr frees the buffer if UnescapeTo raises.
  std::unique_ptr<wchar_t[]> data(new wchar_t[text.size()]);
  const std::size_t length = UnescapeTo(text, data.get(), ClassName());  // may raise
  text_ = {data.release(), std::uint32_t(length)};
}

// The text goes into memory the value does not own separately: the flag keeps FreeContent from
// deleting it, so the room must last as long as this content.
void TJsonValue::SetRoomString(wchar_t* room, std::wstring_view text) {
  ReleaseContent(jvString);
  std::copy(text.begin(), text.end(), room);
  text_ = {room, std::uint32_t(text.size())};
  SetBit(kTextInRoom, true);
}

void TJsonValue::Clear() {
  // Without the pending parse; the pending text goes too, so the value stays null.
  LeavePending();
  ReleaseContent(jvNull);
}

void TJsonValue::RaiseTypeError(JsonKind wanted) const {
  std::wstring text = L"value type error: ";
  text += JsonKindName(KindBits());
  text += L" to ";
  text += JsonKindName(wanted);
  Raise(ClassName(), text);
}

double TJsonValue::TextToFloat() const {
  double d = 0;
  if (!ParseFloat(TrimSpace(TextView()), d)) {
    throw std::invalid_argument("'" + text::WideToUtf8(TextView()) +
                                "' is not a valid floating point value");
  }
  return d;
}

namespace {

std::int64_t TruncateToInt64(double d) {
  // The negated test also refuses NaN, for which the comparison is false; casting a NaN or a
  // number too large for the type is undefined.
  if (!(std::fabs(d) < 9223372036854775808.0)) throw std::range_error("float out of integer range");
  return static_cast<std::int64_t>(d);
}

}  // namespace

IJsonArrayPtr TJsonValue::AsArray() {
  EnsureParsed();
  // Reading a null value as an array changes it: it becomes an empty array, and the caller gets
  // the very container the value holds.
  if (KindBits() == jvNull) SetAsArray(nullptr);
  if (KindBits() != jvArray) RaiseTypeError(jvArray);
  return IJsonArrayPtr(static_cast<IJsonArray*>(container_));
}

IJsonObjectPtr TJsonValue::AsObject() {
  EnsureParsed();
  if (KindBits() == jvNull) SetAsObject(nullptr);
  if (KindBits() != jvObject) RaiseTypeError(jvObject);
  return IJsonObjectPtr(static_cast<IJsonObject*>(container_));
}

// Of the texts only "true" counts, in any case: "TRUE" gives true, "1" gives false. An empty
// object or array still gives true.
bool TJsonValue::AsBoolean() {
  EnsureParsed();
  switch (KindBits()) {
    case jvString:
    case jsRawString: return EqualsNoCaseAscii(TextView(), L"true");
    case jvInteger: return Integer() != 0;
    case jvFloat: return Float() != 0;
    case jvBoolean: return boolean_;
    case jvObject:
    case jvArray: return container_ != nullptr;
    case jvMethod: return method_.code != nullptr;
    default: return false;
  }
}

// Text is read as a float and then cut toward zero, so "2.7" gives 2 and "-2.7" gives -2; text
// that is no number raises.
std::int64_t TJsonValue::AsInteger() {
  EnsureParsed();
  switch (KindBits()) {
    case jvNull: return 0;
    case jvString:
    case jsRawString: return TruncateToInt64(TextToFloat());
    case jvInteger: return Integer();
    case jvFloat: return TruncateToInt64(Float());
    case jvBoolean: return boolean_ ? 1 : 0;
    default: RaiseTypeError(jvInteger);
  }
}

double TJsonValue::AsFloat() {
  EnsureParsed();
  switch (KindBits()) {
    case jvNull: return 0;
    case jvString:
    case jsRawString: return TextToFloat();
    case jvInteger: return double(Integer());
    case jvFloat: return Float();
    case jvBoolean: return boolean_ ? 1 : 0;
    default: RaiseTypeError(jvFloat);
  }
}

std::wstring TJsonValue::AsString() {
  EnsureParsed();
  std::wstring out;
  switch (KindBits()) {
    case jvString: return std::wstring(TextView());
    case jsRawString: return jsontext::Unescape(TextView(), ClassName());
    case jvInteger: AppendInt64(out, Integer()); break;
    case jvFloat: AppendFloat(out, Float()); break;
    case jvBoolean: out = boolean_ ? L"true" : L"false"; break;
    case jvObject:
    case jvArray:
      if (container_) out = container_->ToString();
      break;
    case jvMethod: RaiseTypeError(jvString);
    default: break;
  }
  return out;
}

std::wstring TJsonValue::AsRawString() {
  EnsureParsed();
  if (KindBits() == jvString) {
    std::wstring out;
    AppendEscaped(out, TextView());
    return out;
  }
  if (KindBits() == jsRawString) return std::wstring(TextView());
  // Checked before AsString is called, so that the error names the raw string as the wanted kind.
  if (KindBits() == jvMethod) RaiseTypeError(jsRawString);
  return AsString();
}

JsonMethod TJsonValue::AsMethod() {
  EnsureParsed();
  return KindBits() == jvMethod ? JsonMethod{method_.code, method_.data} : JsonMethod{};
}

void TJsonValue::SetAsArray(IJsonArrayPtr value) {
  EnsureParsed();
  // The parameter keeps its own reference, so a value can be given the container it already holds
  // without losing it here.
  ReleaseContent(jvArray);
  HoldContainer(value ? value.get() : TJsonArray::MakeBuilt());
}

void TJsonValue::SetAsObject(IJsonObjectPtr value) {
  EnsureParsed();
  ReleaseContent(jvObject);
  HoldContainer(value ? value.get() : TJsonObject::MakeBuilt());
}

void TJsonValue::SetAsBoolean(bool value) {
  EnsureParsed();
  if (KindBits() != jvBoolean) ReleaseContent(jvBoolean);
  boolean_ = value;
}

void TJsonValue::SetAsInteger(std::int64_t value) {
  EnsureParsed();
  if (KindBits() != jvInteger) ReleaseContent(jvInteger);
  SetInteger(value);
}

void TJsonValue::SetAsFloat(double value) {
  EnsureParsed();
  if (KindBits() != jvFloat) ReleaseContent(jvFloat);
  SetFloat(value);
}

void TJsonValue::SetAsString(std::wstring value) {
  EnsureParsed();
  ReleaseContent(jvString);
  AssignText(value);
}

// The text must come already escaped: WriteTo puts it between quotes unchanged, and AsString
// unescapes it.
void TJsonValue::SetAsRawString(std::wstring value) {
  EnsureParsed();
  ReleaseContent(jsRawString);
  AssignText(value);
}

void TJsonValue::SetAsMethod(JsonMethod value) {
  EnsureParsed();
  if (KindBits() != jvMethod) ReleaseContent(jvMethod);
  method_ = {value.Code, value.Data};
}

// The source must be another value, as the content here is released before the source's is read.
// Pending text of this value must be gone already, which Assign sees to.
void TJsonValue::CopyContentFrom(TJsonValue& source, bool deep) {
  source.EnsureParsed();
  const JsonKind kind = source.KindBits();
  ReleaseContent(kind);
  switch (kind) {
    case jvString:
    case jsRawString: AssignText(source.TextView()); break;
    case jvInteger:
    case jvFloat:
      raw_[0] = source.raw_[0];
      raw_[1] = source.raw_[1];
      break;
    case jvBoolean: boolean_ = source.boolean_; break;
    case jvMethod: method_ = source.method_; break;
    case jvObject:
    case jvArray:
      if (!deep) {
        // Both values now hold the same container, so a change made through one shows in the
        // other; Clone copies this way.
        HoldContainer(source.container_);
      } else if (kind == jvObject) {
        IJsonObjectPtr copy(TJsonObject::MakeBuilt());
        copy->Assign(source.container_);
        HoldContainer(copy.get());
      } else {
        IJsonArrayPtr copy(TJsonArray::MakeBuilt());
        copy->Assign(source.container_);
        HoldContainer(copy.get());
      }
      break;
    default: break;
  }
}

IJsonValuePtr TJsonValue::Clone() {
  EnsureParsed();
  JsonPtr<TJsonValue> copy(Make());
  copy->CopyContentFrom(*this, false);
  return copy;
}

void TJsonValue::Assign(const IJsonBasePtr& source) {
  if (source.get() == static_cast<IJsonBase*>(this)) return;
  // Pending text is dropped unparsed, since it is about to be replaced. A null or unsuitable
  // source therefore leaves the value null.
  LeavePending();
  ReleaseContent(jvNull);
  if (!source) return;
  if (TJsonValue* v = ValueNode(source.get())) {
    CopyContentFrom(*v, true);
    return;
  }
  if (ObjectNode(source.get())) {
    IJsonObjectPtr copy(TJsonObject::MakeBuilt());
    copy->Assign(source);
    SetAsObject(copy);
    return;
  }
  if (ArrayNode(source.get())) {
    IJsonArrayPtr copy(TJsonArray::MakeBuilt());
    copy->Assign(source);
    SetAsArray(copy);
    return;
  }
  RaiseAssignError(source);
}

}  // namespace json
