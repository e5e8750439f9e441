// Binary, dictionary and list values and process messages across the engine boundary.
#include "engine/wrap/WrapConvert.h"

namespace wrap {
namespace {

// Read access to a block of bytes behind a C struct. There is no setter: callers ask GetSize for
// the length and fetch the content with GetData into memory of their own.
class BinaryValueCToCpp final : public CToCpp<cef_binary_value_t> {
 public:
  using CToCpp::CToCpp;
  bool IsValid() override { return WRAP_CALL(bool, is_valid); }
  bool IsOwned() override { return WRAP_CALL(bool, is_owned); }
  CefRefPtr<CefBinaryValue> Copy() override { return WRAP_CALL(CefRefPtr<CefBinaryValue>, copy); }
  size_t GetSize() override { return WRAP_CALL(size_t, get_size); }
  size_t GetData(void* buffer, size_t buffer_size, size_t data_offset) override {
    // The last two arguments are both size_t, so swapping them would still compile. Reading 4
    // bytes from offset 8 is GetData(buffer, 4, 8); swapped, it would announce 8 bytes of room in
    // a 4-byte buffer.
    return WRAP_CALL(size_t, get_data, buffer, buffer_size, data_offset);
  }
};

// Values addressed by key behind a C struct. No override tests the key or the stored type itself;
// the member called decides what a missing key or a value of another type gives, so callers who
// need to tell these cases apart ask HasKey or GetType first.
class DictionaryValueCToCpp final : public CToCpp<cef_dictionary_value_t> {
 public:
  using CToCpp::CToCpp;
  bool IsValid() override { return WRAP_CALL(bool, is_valid); }
  bool IsOwned() override { return WRAP_CALL(bool, is_owned); }
  bool IsReadOnly() override { return WRAP_CALL(bool, is_read_only); }
  CefRefPtr<CefDictionaryValue> Copy(bool exclude_empty_children) override {
    return WRAP_CALL(CefRefPtr<CefDictionaryValue>, copy, exclude_empty_children);
  }
  size_t GetSize() override { return WRAP_CALL(size_t, get_size); }
  bool Clear() override { return WRAP_CALL(bool, clear); }
  bool HasKey(const CefString& key) override { return WRAP_CALL(bool, has_key, key); }
  // The names come back in the caller's KeyList through the Out adapter, while the return value
  // carries only the member's bool.
  bool GetKeys(KeyList& keys) override { return WRAP_CALL(bool, get_keys, Out(keys)); }
  bool Remove(const CefString& key) override { return WRAP_CALL(bool, remove, key); }
  CefValueType GetType(const CefString& key) override {
    return WRAP_CALL(CefValueType, get_type, key);
  }
  bool GetBool(const CefString& key) override { return WRAP_CALL(bool, get_bool, key); }
  int GetInt(const CefString& key) override { return WRAP_CALL(int, get_int, key); }
  double GetDouble(const CefString& key) override { return WRAP_CALL(double, get_double, key); }
  CefString GetString(const CefString& key) override {
    return WRAP_CALL(CefString, get_string, key);
  }
  CefRefPtr<CefBinaryValue> GetBinary(const CefString& key) override {
    return WRAP_CALL(CefRefPtr<CefBinaryValue>, get_binary, key);
  }
  // A nested container comes back as a wrapper of its own, not as a C++ copy of its content.
  // Reading an int inside a nested dictionary therefore crosses the boundary twice, once for
  // GetDictionary and once for GetInt, and the first result can be null.
  CefRefPtr<CefDictionaryValue> GetDictionary(const CefString& key) override {
    return WRAP_CALL(CefRefPtr<CefDictionaryValue>, get_dictionary, key);
  }
  CefRefPtr<CefListValue> GetList(const CefString& key) override {
    return WRAP_CALL(CefRefPtr<CefListValue>, get_list, key);
  }
  bool SetNull(const CefString& key) override { return WRAP_CALL(bool, set_null, key); }
  bool SetBool(const CefString& key, bool value) override {
    return WRAP_CALL(bool, set_bool, key, value);
  }
  bool SetInt(const CefString& key, int value) override {
    return WRAP_CALL(bool, set_int, key, value);
  }
  bool SetDouble(const CefString& key, double value) override {
    return WRAP_CALL(bool, set_double, key, value);
  }
  bool SetString(const CefString& key, const CefString& value) override {
    return WRAP_CALL(bool, set_string, key, value);
  }
  // In CEF a value that no other object owns yet moves into the container it is set on, and the
  // caller's reference becomes invalid. Code that still needs the value afterwards should fetch it
  // again from the container. The same goes for SetDictionary and SetList.
  bool SetBinary(const CefString& key, CefRefPtr<CefBinaryValue> value) override {
    return WRAP_CALL(bool, set_binary, key, value);
  }
  bool SetDictionary(const CefString& key, CefRefPtr<CefDictionaryValue> value) override {
    return WRAP_CALL(bool, set_dictionary, key, value);
  }
  bool SetList(const CefString& key, CefRefPtr<CefListValue> value) override {
    return WRAP_CALL(bool, set_list, key, value);
  }
};

// Follows the dictionary's scheme with an int position in place of the key. GetSize and SetSize
// use size_t, so a loop bounded by GetSize has to convert its counter before passing it as an
// index.
class ListValueCToCpp final : public CToCpp<cef_list_value_t> {
 public:
  using CToCpp::CToCpp;
  bool IsValid() override { return WRAP_CALL(bool, is_valid); }
  bool IsOwned() override { return WRAP_CALL(bool, is_owned); }
  bool IsReadOnly() override { return WRAP_CALL(bool, is_read_only); }
  CefRefPtr<CefListValue> Copy() override { return WRAP_CALL(CefRefPtr<CefListValue>, copy); }
  bool SetSize(size_t size) override { return WRAP_CALL(bool, set_size, size); }
  size_t GetSize() override { return WRAP_CALL(size_t, get_size); }
  bool Clear() override { return WRAP_CALL(bool, clear); }
  bool Remove(int index) override { return WRAP_CALL(bool, remove, index); }
  CefValueType GetType(int index) override { return WRAP_CALL(CefValueType, get_type, index); }
  bool GetBool(int index) override { return WRAP_CALL(bool, get_bool, index); }
  int GetInt(int index) override { return WRAP_CALL(int, get_int, index); }
  double GetDouble(int index) override { return WRAP_CALL(double, get_double, index); }
  CefString GetString(int index) override { return WRAP_CALL(CefString, get_string, index); }
  CefRefPtr<CefBinaryValue> GetBinary(int index) override {
    return WRAP_CALL(CefRefPtr<CefBinaryValue>, get_binary, index);
  }
  CefRefPtr<CefDictionaryValue> GetDictionary(int index) override {
    return WRAP_CALL(CefRefPtr<CefDictionaryValue>, get_dictionary, index);
  }
  CefRefPtr<CefListValue> GetList(int index) override {
    return WRAP_CALL(CefRefPtr<CefListValue>, get_list, index);
  }
  bool SetNull(int index) override { return WRAP_CALL(bool, set_null, index); }
  bool SetBool(int index, bool value) override { return WRAP_CALL(bool, set_bool, index, value); }
  bool SetInt(int index, int value) override { return WRAP_CALL(bool, set_int, index, value); }
  bool SetDouble(int index, double value) override {
    return WRAP_CALL(bool, set_double, index, value);
  }
  bool SetString(int index, const CefString& value) override {
    return WRAP_CALL(bool, set_string, index, value);
  }
  bool SetBinary(int index, CefRefPtr<CefBinaryValue> value) override {
    return WRAP_CALL(bool, set_binary, index, value);
  }
  bool SetDictionary(int index, CefRefPtr<CefDictionaryValue> value) override {
    return WRAP_CALL(bool, set_dictionary, index, value);
  }
  bool SetList(int index, CefRefPtr<CefListValue> value) override {
    return WRAP_CALL(bool, set_list, index, value);
  }
};

// A named message whose payload is a list. The message has no accessors for single arguments:
// GetArgumentList hands out a list wrapper, and reading or setting an argument is a further call
// on that list.
class ProcessMessageCToCpp final : public CToCpp<cef_process_message_t> {
 public:
  using CToCpp::CToCpp;
  bool IsValid() override { return WRAP_CALL(bool, is_valid); }
  bool IsReadOnly() override { return WRAP_CALL(bool, is_read_only); }
  CefRefPtr<CefProcessMessage> Copy() override {
    return WRAP_CALL(CefRefPtr<CefProcessMessage>, copy);
  }
  CefString GetName() override { return WRAP_CALL(CefString, get_name); }
  CefRefPtr<CefListValue> GetArgumentList() override {
    return WRAP_CALL(CefRefPtr<CefListValue>, get_argument_list);
  }
};

}  // namespace

// Overloads chosen by the struct's pointer type, each returning the wrapper under its face type,
// since the wrapper classes cannot be named outside this file.
CefRefPtr<CefBinaryValue> NewCToCpp(cef_binary_value_t* s) { return new BinaryValueCToCpp(s); }
CefRefPtr<CefDictionaryValue> NewCToCpp(cef_dictionary_value_t* s) {
  return new DictionaryValueCToCpp(s);
}
CefRefPtr<CefListValue> NewCToCpp(cef_list_value_t* s) { return new ListValueCToCpp(s); }
CefRefPtr<CefProcessMessage> NewCToCpp(cef_process_message_t* s) {
  return new ProcessMessageCToCpp(s);
}

// The opposite direction to BinaryValueCToCpp: C calls on this struct reach a CefBinaryValue
// object. The five members set here are the five that the wrapper calls.
void FillCppToC(cef_binary_value_t& s) {
  using F = CefBinaryValue;
  WRAP_THUNK(s, is_valid, F, IsValid);
  WRAP_THUNK(s, is_owned, F, IsOwned);
  WRAP_THUNK(s, copy, F, Copy);
  WRAP_THUNK(s, get_size, F, GetSize);
  WRAP_THUNK(s, get_data, F, GetData);
}

namespace {

// The members a dictionary and a list share by name (a key for one, an index for the other).
template <class F, class C>
void FillContainerMembers(C& s) {
  // C is deduced from the struct, but F has to be named by the caller. Each line takes the method
  // from F, so the same text fits both containers: get_int leads to GetInt(const CefString&) for
  // CefDictionaryValue and to GetInt(int) for CefListValue. A member that one of the two lacks
  // must stay out of this template.
  WRAP_THUNK(s, is_valid, F, IsValid);
  WRAP_THUNK(s, is_owned, F, IsOwned);
  WRAP_THUNK(s, is_read_only, F, IsReadOnly);
  // The signatures differ by more than the key here: the dictionary's Copy takes
  // exclude_empty_children and the list's takes nothing.
  WRAP_THUNK(s, copy, F, Copy);
  WRAP_THUNK(s, get_size, F, GetSize);
  WRAP_THUNK(s, clear, F, Clear);
  WRAP_THUNK(s, remove, F, Remove);
  WRAP_THUNK(s, get_type, F, GetType);
  WRAP_THUNK(s, get_bool, F, GetBool);
  WRAP_THUNK(s, get_int, F, GetInt);
  WRAP_THUNK(s, get_double, F, GetDouble);
  WRAP_THUNK(s, get_string, F, GetString);
  WRAP_THUNK(s, get_binary, F, GetBinary);
  WRAP_THUNK(s, get_dictionary, F, GetDictionary);
  WRAP_THUNK(s, get_list, F, GetList);
  WRAP_THUNK(s, set_null, F, SetNull);
  WRAP_THUNK(s, set_bool, F, SetBool);
  WRAP_THUNK(s, set_int, F, SetInt);
  WRAP_THUNK(s, set_double, F, SetDouble);
  WRAP_THUNK(s, set_string, F, SetString);
  WRAP_THUNK(s, set_binary, F, SetBinary);
  WRAP_THUNK(s, set_dictionary, F, SetDictionary);
  WRAP_THUNK(s, set_list, F, SetList);
}

}  // namespace

void FillCppToC(cef_dictionary_value_t& s) {
  // Sets the 23 shared members; the two lines after it add the key lookups that a list does not
  // have, which makes up the 25 members DictionaryValueCToCpp calls.
  FillContainerMembers<CefDictionaryValue>(s);
  WRAP_THUNK(s, has_key, CefDictionaryValue, HasKey);
  WRAP_THUNK(s, get_keys, CefDictionaryValue, GetKeys);
}

void FillCppToC(cef_list_value_t& s) {
  FillContainerMembers<CefListValue>(s);
  // Resizing exists for lists alone, so it is set here and not in the shared template.
  WRAP_THUNK(s, set_size, CefListValue, SetSize);
}

// Lets C code read a C++ process message. The argument list it returns crosses as a struct of its
// own, whose members come from FillCppToC for cef_list_value_t.
void FillCppToC(cef_process_message_t& s) {
  using F = CefProcessMessage;
  WRAP_THUNK(s, is_valid, F, IsValid);
  WRAP_THUNK(s, is_read_only, F, IsReadOnly);
  WRAP_THUNK(s, copy, F, Copy);
  WRAP_THUNK(s, get_name, F, GetName);
  WRAP_THUNK(s, get_argument_list, F, GetArgumentList);
}

}  // namespace wrap
