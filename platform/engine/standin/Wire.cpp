/*
 * Flattens a message name and its argument list into one byte string and parses such a string
 * back. Writing recurses through lists and dictionaries, with PutValue seeing either container
 * through a small getter; Reader mirrors it, handing each parsed value to a setter. The two halves
 * must agree field by field, since only type bytes, lengths and counts mark where a value ends. A
 * failed read at any level is passed up and ends the decode. Separately, a list can be copied
 * straight into a process message without going through bytes.
 */
#include "Wire.h"

#include <cstdint>
#include <cstring>

#include "Text/Utf.h"

namespace standin {
namespace {

// Copies the value as it lies in memory, so writer and reader must share one byte order;
// Reader::U32 copies it back the same way.
void PutU32(std::string& out, uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); }
// The length counts UTF-8 bytes, not characters: "é" is written as length 2 followed by two bytes.
// Reader::Bytes relies on this to know where the text stops.
void PutText(std::string& out, const CefString& s) {
  std::string u = s.ToString();
  PutU32(out, uint32_t(u.size()));
  out += u;
}

// Declared ahead because PutValue calls both for nested containers and both call PutValue for
// their items.
void PutList(std::string& out, CefRefPtr<CefListValue> list);
void PutDict(std::string& out, CefRefPtr<CefDictionaryValue> dict);

template <class Get>
void PutValue(std::string& out, CefValueType type, Get& get) {
  // The type byte goes first, since Reader::Value picks the payload format from it. The default
  // case below depends on it still being the last byte written.
  out += char(type);
  switch (type) {
    case VTYPE_BOOL: out += char(get.Bool() ? 1 : 0); break;
    case VTYPE_INT: {
      int32_t v = get.Int();
      out.append(reinterpret_cast<const char*>(&v), 4);
      break;
    }
    case VTYPE_DOUBLE: {
      double v = get.Double();
      out.append(reinterpret_cast<const char*>(&v), 8);
      break;
    }
    case VTYPE_STRING: PutText(out, get.String()); break;
    case VTYPE_BINARY: {
      auto b = get.Binary();
      // A null binary is sized 0 and so goes out exactly like an empty one; the reader cannot tell
      // them apart.
      std::string bytes(b ? b->GetSize() : 0, '\0');
      if (b) b->GetData(bytes.data(), bytes.size(), 0);
      PutU32(out, uint32_t(bytes.size()));
      out += bytes;
      break;
    }
    case VTYPE_DICTIONARY: PutDict(out, get.Dict()); break;
    case VTYPE_LIST: PutList(out, get.List()); break;
    // An entry never set (a list with a hole) travels as null, as the engine keeps it; a type
    // byte the reader does not know would end the whole pipe.
    default: out.back() = char(VTYPE_NULL); break;
  }
}

// Binds a list and an index, so that PutValue can fetch an item without knowing which container it
// comes from. DictGet does the same with a key.
struct ListGet {
  CefRefPtr<CefListValue> l;
  int i;
  bool Bool() { return l->GetBool(i); }
  int Int() { return l->GetInt(i); }
  double Double() { return l->GetDouble(i); }
  CefString String() { return l->GetString(i); }
  CefRefPtr<CefBinaryValue> Binary() { return l->GetBinary(i); }
  CefRefPtr<CefDictionaryValue> Dict() { return l->GetDictionary(i); }
  CefRefPtr<CefListValue> List() { return l->GetList(i); }
};
struct DictGet {
  CefRefPtr<CefDictionaryValue> d;
  CefString k;
  bool Bool() { return d->GetBool(k); }
  int Int() { return d->GetInt(k); }
  double Double() { return d->GetDouble(k); }
  CefString String() { return d->GetString(k); }
  CefRefPtr<CefBinaryValue> Binary() { return d->GetBinary(k); }
  CefRefPtr<CefDictionaryValue> Dict() { return d->GetDictionary(k); }
  CefRefPtr<CefListValue> List() { return d->GetList(k); }
};

void PutList(std::string& out, CefRefPtr<CefListValue> list) {
  // A null list is written as a count of 0, so the reader still finds the count it expects.
  size_t n = list ? list->GetSize() : 0;
  PutU32(out, uint32_t(n));
  for (size_t i = 0; i < n; ++i) {
    ListGet g{list, int(i)};
    PutValue(out, list->GetType(int(i)), g);
  }
}

void PutDict(std::string& out, CefRefPtr<CefDictionaryValue> dict) {
  CefDictionaryValue::KeyList keys;
  if (dict) dict->GetKeys(keys);
  PutU32(out, uint32_t(keys.size()));
  for (auto& k : keys) {
    // The key precedes its type byte and payload; Reader::Dict reads them in this order.
    PutText(out, k);
    DictGet g{dict, k};
    PutValue(out, dict->GetType(k), g);
  }
}

// A cursor over bytes it does not own: each successful read cuts its bytes off the front of the
// view. The buffer behind the view must outlive the reader.
class Reader {
 public:
  explicit Reader(std::string_view b) : b_(b) {}
  bool U32(uint32_t& v) { return Raw(&v, 4); }
  bool Raw(void* p, size_t n) {
    // The size is checked before anything is copied or consumed, so a short buffer leaves both the
    // target and the position as they were.
    if (b_.size() < n) return false;
    std::memcpy(p, b_.data(), n);
    b_.remove_prefix(n);
    return true;
  }
  bool Bytes(std::string& s) {
    uint32_t n = 0;
    // The length is compared with the bytes really left before the string is allocated, so a huge
    // length in a short message fails without claiming that memory.
    if (!U32(n) || b_.size() < n) return false;
    s.assign(b_.data(), n);
    b_.remove_prefix(n);
    return true;
  }
  bool Text(CefString& s) {
    std::string u;
    if (!Bytes(u)) return false;
    s = CefString(text::Utf8ToWide(u));
    return true;
  }
  // Reads one value into the setter `set` (a list index or dictionary key).
  template <class Set>
  bool Value(Set& set, int depth) {
    char type = 0;
    // The limit bounds recursion on deeply nested input. Items of the top list are at depth 0 and
    // each container adds 1, so items at depth 64 are read and those at 65 are refused.
    if (!Raw(&type, 1) || depth > 64) return false;
    switch (type) {
      case VTYPE_NULL: set.Null(); return true;
      case VTYPE_BOOL: {
        char v = 0;
        if (!Raw(&v, 1)) return false;
        set.Bool(v != 0);
        return true;
      }
      case VTYPE_INT: {
        int32_t v = 0;
        if (!Raw(&v, 4)) return false;
        set.Int(v);
        return true;
      }
      case VTYPE_DOUBLE: {
        double v = 0;
        if (!Raw(&v, 8)) return false;
        set.Double(v);
        return true;
      }
      case VTYPE_STRING: {
        CefString s;
        if (!Text(s)) return false;
        set.String(s);
        return true;
      }
      case VTYPE_BINARY: {
        std::string s;
        if (!Bytes(s)) return false;
        set.Binary(CefBinaryValue::Create(s.data(), s.size()));
        return true;
      }
      case VTYPE_DICTIONARY: {
        auto d = CefDictionaryValue::Create();
        // The child is filled completely before it is handed to the setter, so a child that fails
        // to parse is never attached to its parent.
        if (!Dict(d, depth + 1)) return false;
        set.Dict(d);
        return true;
      }
      case VTYPE_LIST: {
        auto l = CefListValue::Create();
        if (!List(l, depth + 1)) return false;
        set.List(l);
        return true;
      }
      default: return false;
    }
  }
  bool List(CefRefPtr<CefListValue> l, int depth);
  bool Dict(CefRefPtr<CefDictionaryValue> d, int depth);
  bool AtEnd() const { return b_.empty(); }

 private:
  std::string_view b_;
};

// The writing counterpart of ListGet: Reader::Value calls the method matching the type byte. Its
// method names must stay the same as those of DictSet, as Value is a template over both.
struct ListSet {
  CefRefPtr<CefListValue> l;
  int i;
  void Null() { l->SetNull(i); }
  void Bool(bool v) { l->SetBool(i, v); }
  void Int(int v) { l->SetInt(i, v); }
  void Double(double v) { l->SetDouble(i, v); }
  void String(const CefString& v) { l->SetString(i, v); }
  void Binary(CefRefPtr<CefBinaryValue> v) { l->SetBinary(i, v); }
  void Dict(CefRefPtr<CefDictionaryValue> v) { l->SetDictionary(i, v); }
  void List(CefRefPtr<CefListValue> v) { l->SetList(i, v); }
};
struct DictSet {
  CefRefPtr<CefDictionaryValue> d;
  CefString k;
  void Null() { d->SetNull(k); }
  void Bool(bool v) { d->SetBool(k, v); }
  void Int(int v) { d->SetInt(k, v); }
  void Double(double v) { d->SetDouble(k, v); }
  void String(const CefString& v) { d->SetString(k, v); }
  void Binary(CefRefPtr<CefBinaryValue> v) { d->SetBinary(k, v); }
  void Dict(CefRefPtr<CefDictionaryValue> v) { d->SetDictionary(k, v); }
  void List(CefRefPtr<CefListValue> v) { d->SetList(k, v); }
};

bool Reader::List(CefRefPtr<CefListValue> l, int depth) {
  uint32_t n = 0;
  if (!U32(n)) return false;
  // The count is not used to reserve memory. Each item takes at least its type byte, so a count
  // larger than the data fails at the first missing item.
  for (uint32_t i = 0; i < n; ++i) {
    ListSet s{l, int(i)};
    if (!Value(s, depth)) return false;
  }
  l->SetSize(n);
  return true;
}

bool Reader::Dict(CefRefPtr<CefDictionaryValue> d, int depth) {
  uint32_t n = 0;
  if (!U32(n)) return false;
  for (uint32_t i = 0; i < n; ++i) {
    DictSet s{d, {}};
    // The key is read straight into the setter, and must be there before Value stores anything
    // under it.
    if (!Text(s.k) || !Value(s, depth)) return false;
  }
  return true;
}

}  // namespace

std::string EncodeMessage(const std::wstring& name, CefRefPtr<CefListValue> args) {
  std::string out;
  PutText(out, name);
  PutList(out, args);
  return out;
}

bool DecodeMessage(std::string_view bytes, std::wstring& name, CefRefPtr<CefListValue>& args) {
  Reader r(bytes);
  CefString n;
  // The caller's list is replaced before parsing starts, so after a failure args may hold the
  // items read so far, while name is still untouched.
  args = CefListValue::Create();
  // Bytes left over after the list make the message malformed, just as missing ones do.
  if (!r.Text(n) || !r.List(args, 0) || !r.AtEnd()) return false;
  name = n.ToWString();
  return true;
}

CefRefPtr<CefProcessMessage> MessageWithArgs(const CefString& name, CefRefPtr<CefListValue> args) {
  CefRefPtr<CefProcessMessage> m = CefProcessMessage::Create(name);
  // Items are set through the message's own list. A null args skips the loop and leaves that list
  // as created.
  auto to = m->GetArgumentList();
  for (size_t n = args ? args->GetSize() : 0, i = 0; i < n; ++i) {
    int k = int(i);
    switch (args->GetType(k)) {
      case VTYPE_BOOL: to->SetBool(k, args->GetBool(k)); break;
      case VTYPE_INT: to->SetInt(k, args->GetInt(k)); break;
      case VTYPE_DOUBLE: to->SetDouble(k, args->GetDouble(k)); break;
      case VTYPE_STRING: to->SetString(k, args->GetString(k)); break;
      case VTYPE_BINARY: to->SetBinary(k, args->GetBinary(k)); break;
      case VTYPE_DICTIONARY: to->SetDictionary(k, args->GetDictionary(k)); break;
      case VTYPE_LIST: to->SetList(k, args->GetList(k)); break;
      // Unset entries become explicit nulls, so later items keep their positions.
      default: to->SetNull(k); break;
    }
  }
  return m;
}

}  // namespace standin
