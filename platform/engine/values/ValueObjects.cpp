// In-memory binary, dictionary and list values and process messages of the stand-ins. Copies
// are deep.
#include <cstring>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "engine/values/ValueObjects.h"

namespace values {
namespace {

// An explicit null. It is kept apart from std::monostate, the state of a default-built Entry: a
// list slot nobody set reports VTYPE_INVALID, one set by SetNull reports VTYPE_NULL.
struct Null {};
using Entry =
    std::variant<std::monostate, Null, bool, int, double, CefString, CefRefPtr<CefBinaryValue>,
                 CefRefPtr<CefDictionaryValue>, CefRefPtr<CefListValue>>;

CefValueType TypeOf(const Entry& e) {
  // Indexed by the position of the alternative in Entry, so both lists must keep the same order.
  // An int is alternative 3, and kTypes[3] is VTYPE_INT. A new alternative needs an entry at the
  // same place.
  static constexpr CefValueType kTypes[] = {VTYPE_INVALID, VTYPE_NULL,       VTYPE_BOOL,
                                            VTYPE_INT,     VTYPE_DOUBLE,     VTYPE_STRING,
                                            VTYPE_BINARY,  VTYPE_DICTIONARY, VTYPE_LIST};
  return kTypes[e.index()];
}

// Recurses through the Copy methods of the containers, which call back here for each child. A null
// reference stays null but keeps its alternative, so its reported type does not change.
Entry DeepCopy(const Entry& e) {
  if (auto* b = std::get_if<CefRefPtr<CefBinaryValue>>(&e)) return (*b) ? (*b)->Copy() : nullptr;
  if (auto* d = std::get_if<CefRefPtr<CefDictionaryValue>>(&e))
    return (*d) ? (*d)->Copy(false) : nullptr;
  if (auto* l = std::get_if<CefRefPtr<CefListValue>>(&e)) return (*l) ? (*l)->Copy() : nullptr;
  // The remaining alternatives hold plain values, so copying the variant is enough.
  return e;
}

// Reads an entry with the engine's conversions (int <-> double, missing -> zero/empty).
template <class T>
T Read(const Entry* e) {
  if (!e) return T{};
  // An exact type match comes first; the conversions below only serve entries that hold the other
  // number type.
  if (auto* v = std::get_if<T>(e)) return *v;
  if constexpr (std::is_same_v<T, double>) {
    if (auto* i = std::get_if<int>(e)) return *i;
  }
  // The fraction is dropped toward zero: 2.9 reads as 2 and -2.9 as -2. Only int and double
  // convert into each other, so GetInt on a stored true gives 0 and GetString on a stored 5 gives
  // an empty string.
  if constexpr (std::is_same_v<T, int>) {
    if (auto* d = std::get_if<double>(e)) return static_cast<int>(*d);
  }
  return T{};
}

// Holds its own copy of the bytes and has no method that changes them, so references to it can be
// shared between containers.
class BinaryValueImpl : public CefBinaryValue {
 public:
  explicit BinaryValueImpl(std::string data) : data_(std::move(data)) {}
  bool IsValid() override { return true; }
  bool IsOwned() override { return false; }
  CefRefPtr<CefBinaryValue> Copy() override { return new BinaryValueImpl(data_); }
  size_t GetSize() override { return data_.size(); }
  size_t GetData(void* buffer, size_t buffer_size, size_t data_offset) override {
    // Rejecting offsets at or past the end also keeps the subtraction below from wrapping around.
    // With 10 bytes, offset 8 and a buffer of 4, it copies 2.
    if (!buffer || data_offset >= data_.size()) return 0;
    size_t n = std::min(buffer_size, data_.size() - data_offset);
    std::memcpy(buffer, data_.data() + data_offset, n);
    return n;
  }

 private:
  std::string data_;
  IMPLEMENT_REFCOUNTING(BinaryValueImpl)
};

// Maps keys to entries. The getters look the key up and convert through Read, so a missing key and
// an unconvertible type both give zero, empty or null; GetType tells these cases apart. Keys come
// out in map order, not in the order they were set.
class DictionaryValueImpl : public CefDictionaryValue {
 public:
  bool IsValid() override { return true; }
  bool IsOwned() override { return false; }
  bool IsReadOnly() override { return false; }
  CefRefPtr<CefDictionaryValue> Copy(bool exclude_empty_children) override {
    CefRefPtr<DictionaryValueImpl> c = new DictionaryValueImpl;
    for (auto& [k, v] : map_) {
      // Pruning looks at direct children only, and before they are copied. A child dictionary that
      // holds nothing but an empty list has size 1 and is kept, and DeepCopy then copies it
      // without pruning.
      if (exclude_empty_children) {
        if (auto* d = std::get_if<CefRefPtr<CefDictionaryValue>>(&v);
            d && (!*d || (*d)->GetSize() == 0))
          continue;
        if (auto* l = std::get_if<CefRefPtr<CefListValue>>(&v); l && (!*l || (*l)->GetSize() == 0))
          continue;
      }
      c->map_[k] = DeepCopy(v);
    }
    return c;
  }
  size_t GetSize() override { return map_.size(); }
  bool Clear() override {
    map_.clear();
    return true;
  }
  bool HasKey(const CefString& key) override { return map_.count(key) != 0; }
  bool GetKeys(KeyList& keys) override {
    // Appends to the caller's list without clearing it, so pass an empty one to get just these
    // keys.
    for (auto& kv : map_) keys.push_back(kv.first);
    return true;
  }
  bool Remove(const CefString& key) override { return map_.erase(key) != 0; }
  CefValueType GetType(const CefString& key) override {
    auto* e = Find(key);
    return e ? TypeOf(*e) : VTYPE_INVALID;
  }
  bool GetBool(const CefString& key) override { return Read<bool>(Find(key)); }
  int GetInt(const CefString& key) override { return Read<int>(Find(key)); }
  double GetDouble(const CefString& key) override { return Read<double>(Find(key)); }
  CefString GetString(const CefString& key) override { return Read<CefString>(Find(key)); }
  CefRefPtr<CefBinaryValue> GetBinary(const CefString& key) override {
    return Read<CefRefPtr<CefBinaryValue>>(Find(key));
  }
  CefRefPtr<CefDictionaryValue> GetDictionary(const CefString& key) override {
    return Read<CefRefPtr<CefDictionaryValue>>(Find(key));
  }
  CefRefPtr<CefListValue> GetList(const CefString& key) override {
    return Read<CefRefPtr<CefListValue>>(Find(key));
  }
  bool SetNull(const CefString& key) override { return Put(key, Null{}); }
  bool SetBool(const CefString& key, bool value) override { return Put(key, value); }
  bool SetInt(const CefString& key, int value) override { return Put(key, value); }
  bool SetDouble(const CefString& key, double value) override { return Put(key, value); }
  bool SetString(const CefString& key, const CefString& value) override { return Put(key, value); }
  bool SetBinary(const CefString& key, CefRefPtr<CefBinaryValue> value) override {
    return Put(key, value);
  }
  bool SetDictionary(const CefString& key, CefRefPtr<CefDictionaryValue> value) override {
    // Stores the reference, not a copy: later changes through the caller's pointer show up in this
    // dictionary. Use Copy first where the two must be independent.
    return Put(key, value);
  }
  bool SetList(const CefString& key, CefRefPtr<CefListValue> value) override {
    return Put(key, value);
  }

 private:
  // The pointer leads into the map and stays good only while that key remains; the callers use it
  // at once.
  const Entry* Find(const CefString& key) const {
    auto it = map_.find(key);
    return it == map_.end() ? nullptr : &it->second;
  }
  bool Put(const CefString& key, Entry e) {
    // Adds the key or replaces its value; the new value may have a different type from the old
    // one.
    map_[key] = std::move(e);
    return true;
  }
  std::map<CefString, Entry> map_;
  IMPLEMENT_REFCOUNTING(DictionaryValueImpl)
};

// Items by position, each of which may be unset. Reads outside the range behave like reads of a
// missing dictionary key, while writes past the end extend the list.
class ListValueImpl : public CefListValue {
 public:
  bool IsValid() override { return true; }
  bool IsOwned() override { return false; }
  bool IsReadOnly() override { return false; }
  CefRefPtr<CefListValue> Copy() override {
    CefRefPtr<ListValueImpl> c = new ListValueImpl;
    for (auto& e : items_) c->items_.push_back(DeepCopy(e));
    return c;
  }
  bool SetSize(size_t size) override {
    // Growing adds unset entries, which report VTYPE_INVALID; shrinking drops items from the end.
    items_.resize(size);
    return true;
  }
  size_t GetSize() override { return items_.size(); }
  bool Clear() override {
    items_.clear();
    return true;
  }
  bool Remove(int index) override {
    if (!InRange(index)) return false;
    // Later items move down by one: removing index 1 from a, b, c leaves c at index 1. A loop that
    // removes while counting up must allow for that.
    items_.erase(items_.begin() + index);
    return true;
  }
  CefValueType GetType(int index) override {
    return InRange(index) ? TypeOf(items_[index]) : VTYPE_INVALID;
  }
  bool GetBool(int index) override { return Read<bool>(At(index)); }
  int GetInt(int index) override { return Read<int>(At(index)); }
  double GetDouble(int index) override { return Read<double>(At(index)); }
  CefString GetString(int index) override { return Read<CefString>(At(index)); }
  CefRefPtr<CefBinaryValue> GetBinary(int index) override {
    return Read<CefRefPtr<CefBinaryValue>>(At(index));
  }
  CefRefPtr<CefDictionaryValue> GetDictionary(int index) override {
    return Read<CefRefPtr<CefDictionaryValue>>(At(index));
  }
  CefRefPtr<CefListValue> GetList(int index) override {
    return Read<CefRefPtr<CefListValue>>(At(index));
  }
  bool SetNull(int index) override { return Put(index, Null{}); }
  bool SetBool(int index, bool value) override { return Put(index, value); }
  bool SetInt(int index, int value) override { return Put(index, value); }
  bool SetDouble(int index, double value) override { return Put(index, value); }
  bool SetString(int index, const CefString& value) override { return Put(index, value); }
  bool SetBinary(int index, CefRefPtr<CefBinaryValue> value) override { return Put(index, value); }
  bool SetDictionary(int index, CefRefPtr<CefDictionaryValue> value) override {
    // As in the dictionary, the list shares the object with the caller.
    return Put(index, value);
  }
  bool SetList(int index, CefRefPtr<CefListValue> value) override { return Put(index, value); }

 private:
  bool InRange(int index) const { return index >= 0 && size_t(index) < items_.size(); }
  // The pointer leads into the vector, so it must not be kept across a call that resizes or
  // removes items.
  const Entry* At(int index) const { return InRange(index) ? &items_[index] : nullptr; }
  // Setting past the end grows the list, as the engine does.
  bool Put(int index, Entry e) {
    if (index < 0) return false;
    // The gap is filled with unset entries: setting index 4 in a list of 2 makes the size 5, with
    // 2 and 3 reporting VTYPE_INVALID.
    if (size_t(index) >= items_.size()) items_.resize(index + 1);
    items_[index] = std::move(e);
    return true;
  }
  std::vector<Entry> items_;
  IMPLEMENT_REFCOUNTING(ListValueImpl)
};

// A name with its argument list. The list must not be null, because Copy calls it unchecked;
// NewProcessMessage passes in a fresh one.
class ProcessMessageImpl : public CefProcessMessage {
 public:
  ProcessMessageImpl(CefString name, CefRefPtr<CefListValue> args)
      : name_(std::move(name)), args_(args) {}
  bool IsValid() override { return true; }
  bool IsReadOnly() override { return false; }
  CefRefPtr<CefProcessMessage> Copy() override {
    return new ProcessMessageImpl(name_, args_->Copy());
  }
  CefString GetName() override { return name_; }
  // Hands out the list itself, not a copy. This is how a message gets its arguments: the sender
  // fills the returned list in place.
  CefRefPtr<CefListValue> GetArgumentList() override { return args_; }

 private:
  CefString name_;
  CefRefPtr<CefListValue> args_;
  IMPLEMENT_REFCOUNTING(ProcessMessageImpl)
};

}  // namespace

CefRefPtr<CefBinaryValue> NewBinaryValue(const void* data, size_t data_size) {
  // A null pointer is accepted only with size 0, which gives an empty value; with any other size
  // there is nothing to copy and the result is null.
  if (!data && data_size) return nullptr;
  return new BinaryValueImpl(std::string(static_cast<const char*>(data), data_size));
}
CefRefPtr<CefDictionaryValue> NewDictionaryValue() { return new DictionaryValueImpl; }
CefRefPtr<CefListValue> NewListValue() { return new ListValueImpl; }
CefRefPtr<CefProcessMessage> NewProcessMessage(const CefString& name) {
  return new ProcessMessageImpl(name, NewListValue());
}

}  // namespace values
