// Common part of the nodes: errors, text helpers, stream and file input and output, factories.
#include <cstring>

#include "JsonNodes.h"
#include "JsonPlatform.h"
#include "JsonStreams.h"
#include "Text/Utf.h"

namespace json {

using namespace jsontext;

// The base class is initialised before message_, so the UTF-8 copy is made while message still
// holds its text. Reading it after the move would give an empty what().
EJsonException::EJsonException(std::wstring message)
    : std::runtime_error(text::WideToUtf8(message)), message_(std::move(message)) {}

const wchar_t* JsonKindName(JsonKind kind) {
  // Indexed by the kind's number, so the order must follow JsonKind. A number past jvMethod gives
  // empty text.
  static const wchar_t* const kNames[] = {L"jvNull",    L"jvString", L"jsRawString",
                                          L"jvInteger", L"jvFloat",  L"jvBoolean",
                                          L"jvObject",  L"jvArray",  L"jvMethod"};
  return kind <= jvMethod ? kNames[kind] : L"";
}

namespace {

// Offsets and lengths are stored in 32 bits; a longer text is refused instead of being cut.
std::uint32_t PendingLength(std::size_t length) {
  if (length > 0xFFFFFFFFu) Raise(L"TJsonBase", L"parse error: text too long");
  return std::uint32_t(length);
}

}  // namespace

PendingText PendingText::FromText(std::wstring_view text) {
  // The length is checked before the text is copied.
  const std::uint32_t length = PendingLength(text.size());
  JsonPtr<JsonTextBuffer> buffer(new JsonTextBuffer(std::wstring(text)));
  return PendingText{buffer, 0, length};
}

PendingText PendingText::FromOwnedText(std::wstring text) {
  JsonPtr<JsonTextBuffer> buffer(new JsonTextBuffer(std::move(text)));
  // Spaces are trimmed by moving the offset, not the characters: "  [1] " gives offset 2 and
  // length 3 in the same buffer.
  const std::wstring_view t = TrimSpace(buffer->Text());
  return PendingText{buffer, PendingLength(std::size_t(t.data() - buffer->Text().data())),
                     PendingLength(t.size())};
}

// Finds the items between the brackets, from a stored layout if possible and by scanning
// otherwise. The text must not be empty, as closer is taken as its last character;
// TJsonArray::ParseText makes sure of that by checking the brackets first.
void GatherPieces(const PendingText& text, bool trackColon, const wchar_t* owner,
                  PieceList& pieces) {
  const std::wstring_view t = text.View();
  const wchar_t* opener = t.data();
  const wchar_t* closer = t.data() + t.size() - 1;
  std::vector<std::uint32_t> layout;
  // Short texts skip the lookup. A layout is asked for by offset and length, so it fits just this
  // stretch of the buffer.
  if (t.size() > kLayoutMinChars && text.buffer->TakeLayout(text.offset, text.length, layout)) {
    PiecesFromLayout(opener, closer, layout, pieces);
    return;
  }
  // The scan is given a sink on the same buffer, so that layouts noted on the way can spare a
  // later scan of an inner level.
  BufferLayoutSink sink(*text.buffer);
  ScanPieces(
      opener + 1, closer, L',', L':', trackColon, owner,
      [&](const Piece& piece) { pieces.Add(piece); }, &sink);
}

namespace nodeextras {
namespace {

// Rarely used node properties, kept in a table by node address so that ordinary nodes need no
// space for them. A node without an entry has both at 0.
struct Extras {
  std::int32_t tag = 0;
  int indent = 0;
};

// Guarded by one lock: nodes of different trees may be used on different threads.
std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}
std::unordered_map<const IJsonBase*, Extras>& Table() {
  static std::unordered_map<const IJsonBase*, Extras> table;
  return table;
}

// Applies the change under the lock and keeps the entry only while a property is non-zero. With
// tag 5 and indent 0, setting the tag to 0 removes the entry and returns false. The change must
// not call the other functions here, because the lock is not recursive.
template <class F>
bool Change(const IJsonBase* node, F&& change) {
  std::lock_guard<std::mutex> guard(Lock());
  Extras& e = Table()[node];
  change(e);
  if (e.tag != 0 || e.indent != 0) return true;
  Table().erase(node);
  return false;
}

Extras Get(const IJsonBase* node) {
  std::lock_guard<std::mutex> guard(Lock());
  // Uses find because operator[] would create an entry for each node that is merely read.
  const auto it = Table().find(node);
  return it == Table().end() ? Extras{} : it->second;
}

}  // namespace

std::int32_t Tag(const IJsonBase* node) { return Get(node).tag; }
int Indent(const IJsonBase* node) { return Get(node).indent; }
// The result tells whether the node has an entry now, and so whether Forget has something to
// remove.
bool SetTag(const IJsonBase* node, std::int32_t tag) {
  return Change(node, [&](Extras& e) { e.tag = tag; });
}
bool SetIndent(const IJsonBase* node, int indent) {
  return Change(node, [&](Extras& e) { e.indent = indent; });
}
// Entries are found by address: if one outlived its node, a new node at the same address would
// take over its tag and indent.
void Forget(const IJsonBase* node) {
  std::lock_guard<std::mutex> guard(Lock());
  Table().erase(node);
}

}  // namespace nodeextras

int CompareLocaleText(std::wstring_view a, std::wstring_view b, bool caseSensitive) {
  return jsonplatform::CompareText(a, b, caseSensitive);
}

// Text helpers of IJsonBase.
std::wstring IJsonBase::Escape(std::wstring_view text) {
  std::wstring out;
  AppendEscaped(out, text);
  return out;
}
std::wstring IJsonBase::Unescape(std::wstring_view text) {
  return jsontext::Unescape(text, L"TJsonBase");
}
void IJsonBase::Split(const wchar_t* begin, const wchar_t* end, JsonSplitCallback callback,
                      void* target, wchar_t separator) {
  // The pieces are views into the caller's text, valid only as long as that text.
  const int count = ScanPieces(begin, end, separator, 0, false, L"TJsonBase", [&](const Piece& p) {
    callback(target, begin, p.index, true,
             std::wstring_view(p.begin, std::size_t(p.end - p.begin)));
  });
  // A closing call with false and the count as its index marks the end. Text without pieces causes
  // no call at all.
  if (count > 0) callback(target, begin, count, false, std::wstring_view());
}
void IJsonBase::Split(std::wstring_view text, wchar_t separator, JsonSplitCallback callback,
                      void* target) {
  Split(text.data(), text.data() + text.size(), callback, target, separator);
}
bool IJsonBase::IsObjectText(std::wstring_view t) {
  return t.size() > 1 && t.front() == L'{' && t.back() == L'}';
}
bool IJsonBase::IsArrayText(std::wstring_view t) {
  return t.size() > 1 && t.front() == L'[' && t.back() == L']';
}
bool IJsonBase::IsStringText(std::wstring_view t) {
  // The length test matters most here: a single quote mark is both first and last character. Like
  // the two tests above, this looks at the ends only and does not show that the text parses.
  return t.size() > 1 && t.front() == L'"' && t.back() == L'"';
}
bool IJsonBase::IsNumberText(std::wstring_view t) {
  double d;
  return ParseFloat(TrimSpace(t), d);
}
bool IJsonBase::IsBooleanText(std::wstring_view t) {
  // Compared as given, without the trimming that IsNumberText does.
  return EqualsNoCaseAscii(t, L"true") || EqualsNoCaseAscii(t, L"false");
}
bool IJsonBase::IsNullText(std::wstring_view t) { return EqualsNoCaseAscii(t, L"null"); }
JsonKind IJsonBase::KindOfText(std::wstring_view text) {
  std::int64_t i;
  double d;
  return DetectKind(TrimSpace(text), i, d);
}

// Stream output: the text as UTF-16LE bytes from the stream's position; the stream ends right
// after them.
template <class I>
std::uint64_t TJsonBase<I>::SaveToStream(JsonStream& stream) {
  const std::uint64_t start = stream.Position();
  const std::string bytes = WideToUtf16Le(ToString());
  stream.Write(bytes.data(), bytes.size());
  // Cuts off what an earlier, longer text left behind: 20 bytes written at position 10 of a
  // 100-byte stream leave 30 bytes.
  if (stream.Size() > start + bytes.size()) stream.SetSize(start + bytes.size());
  return bytes.size();
}

// Loading: a UTF-16LE or UTF-8 byte-order mark decides the encoding; without one the bytes are
// UTF-8 or ANSI as asked. The stream is read from its beginning.
template <class I>
void TJsonBase<I>::LoadFromStream(JsonStream& stream, bool utf8WithoutBom) {
  const std::uint64_t size = stream.Size();
  unsigned char head[3] = {};
  std::size_t skip = 0;
  enum { kAnsi, kUtf8, kUtf16 } encoding = utf8WithoutBom ? kUtf8 : kAnsi;
  // Shorter streams are not searched for a mark and use the encoding asked for.
  if (size >= 3) {
    stream.Seek(0);
    if (stream.Read(head, 3) == 3) {
      if (head[0] == 0xFF && head[1] == 0xFE) {
        encoding = kUtf16, skip = 2;
      } else if (head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) {
        encoding = kUtf8, skip = 3;
      }
    }
  }
  // Steps over the mark, or goes back to 0 when the three bytes read were already text.
  stream.Seek(skip);
  std::string bytes(std::size_t(size - skip), '\0');
  // A stream may deliver less than its size promised; the rest would otherwise stay as null
  // characters.
  bytes.resize(stream.Read(bytes.data(), bytes.size()));
  std::wstring text;
  switch (encoding) {
    case kUtf16: text = Utf16LeToWide(bytes); break;
    case kUtf8: text = text::Utf8ToWide(bytes); break;
    default: text = jsonplatform::AnsiToWide(bytes); break;
  }
  ParseOwned(std::move(text));
}

template <class I>
void TJsonBase<I>::LoadFromFile(const std::wstring& fileName, bool utf8WithoutBom) {
  JsonMemoryStream stream(jsonplatform::ReadFileBytes(fileName));
  LoadFromStream(stream, utf8WithoutBom);
}

template <class I>
void TJsonBase<I>::SaveToFile(const std::wstring& fileName, const std::wstring& encoding) {
  std::string bytes;
  // An empty name writes ANSI without a mark, which LoadFromFile reads back when utf8WithoutBom is
  // false. The two Unicode forms start with a mark, so they load correctly whatever that flag
  // says.
  if (encoding.empty()) {
    bytes = jsonplatform::WideToAnsi(ToString());
  } else if (encoding == L"utf-8" || encoding == L"utf8") {
    bytes = "\xEF\xBB\xBF" + text::WideToUtf8(ToString());
  } else if (encoding == L"unicode") {
    bytes = "\xFF\xFE" + WideToUtf16Le(ToString());
  } else {
    // Names must match exactly, so "UTF-8" in capitals ends here. This comes before the file is
    // opened, and an existing file keeps its content.
    Raise(this->ClassName(), L"Can not support " + encoding + L" encode!");
  }
  jsonplatform::WriteFileBytes(fileName, bytes);
}

template <class I>
void TJsonBase<I>::RaiseAssignError(const IJsonBasePtr& source) const {
  std::wstring text = L"assign error: ";
  // A null source is reported as "nil".
  text += source ? source->ClassName() : L"nil";
  text += L" to ";
  text += this->ClassName();
  Raise(this->ClassName(), text);
}

// The template's bodies are in this .cpp, so the interfaces it is used with have to be
// instantiated here; a further one would fail to link without its own line.
template class TJsonBase<IJsonValue>;
template class TJsonBase<IJsonArray>;
template class TJsonBase<IJsonObject>;

// Factories.
IJsonValuePtr NewJsonValue() { return IJsonValuePtr(TJsonValue::Make()); }
IJsonObjectPtr NewJsonObject() { return IJsonObjectPtr(TJsonObject::MakeBuilt()); }
IJsonArrayPtr NewJsonArray() { return IJsonArrayPtr(TJsonArray::MakeBuilt()); }

IJsonValuePtr JsonValueFromText(std::wstring_view text) {
  IJsonValuePtr v = NewJsonValue();
  v->Parse(text);
  return v;
}
IJsonValuePtr JsonValueFromOwnedText(std::wstring text) {
  JsonPtr<TJsonValue> v(TJsonValue::Make());
  // Moves the text into the value's buffer, which spares the copy that JsonValueFromText makes.
  v->ParseOwned(std::move(text));
  return v;
}
IJsonObjectPtr JsonObjectFromText(std::wstring_view text) {
  // The value is temporary; the returned pointer holds its own reference to the object.
  return JsonValueFromText(text)->AsObject();
}
IJsonArrayPtr JsonArrayFromText(std::wstring_view text) {
  return JsonValueFromText(text)->AsArray();
}
IJsonValuePtr JsonValueFromFile(const std::wstring& fileName) {
  IJsonValuePtr v = JsonValueFromText(L"{}");
  // The false means that a file without a byte-order mark is read as ANSI, not UTF-8.
  v->LoadFromFile(fileName, false);
  return v;
}
IJsonArrayPtr JsonArrayFromFile(const std::wstring& fileName) {
  return JsonValueFromFile(fileName)->AsArray();
}

}  // namespace json
