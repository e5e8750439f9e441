/*
 * Declares the abstract interfaces of values that nest into a tree: a dictionary finds its entries
 * by string key, a list by integer index, and both can hold binaries, further dictionaries and
 * further lists. An instance comes from the static Create of its class and is held through
 * CefRefPtr. The two containers offer the same typed getters and setters, so code that walks a
 * tree asks GetType for an entry and then picks the matching getter. Setters answer bool, so a
 * refused store shows up only if the caller looks at the result.
 */
#pragma once
// Typed value containers carried by process messages: binary, dictionary and list values.
// Any thread may use them; an instance is not shared between threads without a copy.
#include <cstddef>
#include <vector>

#include "CefBase.h"

class CefBinaryValue : public virtual CefBase {
 public:
  // The length is explicit, so the data may contain zero bytes and needs no terminator.
  static CefRefPtr<CefBinaryValue> Create(const void* data, size_t data_size);
  virtual bool IsValid() = 0;
  // An owned value belongs to a container, and its validity then depends on that container; take a
  // Copy to keep the data beyond it.
  virtual bool IsOwned() = 0;
  virtual CefRefPtr<CefBinaryValue> Copy() = 0;
  virtual size_t GetSize() = 0;
  // Copies out at most buffer_size bytes starting at data_offset and answers how many were copied.
  // A 10-byte value read through a 4-byte buffer at offsets 0, 4 and 8 gives 4, 4 and 2 bytes, so
  // advance by the result and not by the buffer size.
  virtual size_t GetData(void* buffer, size_t buffer_size, size_t data_offset) = 0;
};

// The dictionary's list accessors name this class before it is defined; a forward declaration is
// enough for them because they pass it inside CefRefPtr.
class CefListValue;

class CefDictionaryValue : public virtual CefBase {
 public:
  using KeyList = std::vector<CefString>;
  static CefRefPtr<CefDictionaryValue> Create();
  virtual bool IsValid() = 0;
  virtual bool IsOwned() = 0;
  virtual bool IsReadOnly() = 0;
  // With exclude_empty_children set, nested dictionaries and lists that hold nothing are left out,
  // so the copy can have fewer keys than the source.
  virtual CefRefPtr<CefDictionaryValue> Copy(bool exclude_empty_children) = 0;
  virtual size_t GetSize() = 0;
  virtual bool Clear() = 0;
  virtual bool HasKey(const CefString& key) = 0;
  virtual bool GetKeys(KeyList& keys) = 0;
  virtual bool Remove(const CefString& key) = 0;
  // Ask this first when the sender's types are not certain: the plain getters below have no way to
  // report a mismatch, so a 0 or false from them may be a stored value or a failed read.
  virtual CefValueType GetType(const CefString& key) = 0;
  virtual bool GetBool(const CefString& key) = 0;
  virtual int GetInt(const CefString& key) = 0;
  virtual double GetDouble(const CefString& key) = 0;
  virtual CefString GetString(const CefString& key) = 0;
  virtual CefRefPtr<CefBinaryValue> GetBinary(const CefString& key) = 0;
  virtual CefRefPtr<CefDictionaryValue> GetDictionary(const CefString& key) = 0;
  virtual CefRefPtr<CefListValue> GetList(const CefString& key) = 0;
  virtual bool SetNull(const CefString& key) = 0;
  virtual bool SetBool(const CefString& key, bool value) = 0;
  virtual bool SetInt(const CefString& key, int value) = 0;
  virtual bool SetDouble(const CefString& key, double value) = 0;
  virtual bool SetString(const CefString& key, const CefString& value) = 0;
  virtual bool SetBinary(const CefString& key, CefRefPtr<CefBinaryValue> value) = 0;
  virtual bool SetDictionary(const CefString& key, CefRefPtr<CefDictionaryValue> value) = 0;
  virtual bool SetList(const CefString& key, CefRefPtr<CefListValue> value) = 0;
};

class CefListValue : public virtual CefBase {
 public:
  static CefRefPtr<CefListValue> Create();
  virtual bool IsValid() = 0;
  virtual bool IsOwned() = 0;
  virtual bool IsReadOnly() = 0;
  virtual CefRefPtr<CefListValue> Copy() = 0;
  // Sizes are size_t while the entries are addressed by int, so a loop up to GetSize needs a
  // conversion.
  virtual bool SetSize(size_t size) = 0;
  virtual size_t GetSize() = 0;
  virtual bool Clear() = 0;
  // Later entries move down by one: after Remove(1) on a, b, c the entry c is at index 1. A loop
  // that removes several entries should run from the end.
  virtual bool Remove(int index) = 0;
  virtual CefValueType GetType(int index) = 0;
  virtual bool GetBool(int index) = 0;
  virtual int GetInt(int index) = 0;
  virtual double GetDouble(int index) = 0;
  virtual CefString GetString(int index) = 0;
  virtual CefRefPtr<CefBinaryValue> GetBinary(int index) = 0;
  virtual CefRefPtr<CefDictionaryValue> GetDictionary(int index) = 0;
  virtual CefRefPtr<CefListValue> GetList(int index) = 0;
  virtual bool SetNull(int index) = 0;
  virtual bool SetBool(int index, bool value) = 0;
  virtual bool SetInt(int index, int value) = 0;
  virtual bool SetDouble(int index, double value) = 0;
  virtual bool SetString(int index, const CefString& value) = 0;
  virtual bool SetBinary(int index, CefRefPtr<CefBinaryValue> value) = 0;
  virtual bool SetDictionary(int index, CefRefPtr<CefDictionaryValue> value) = 0;
  virtual bool SetList(int index, CefRefPtr<CefListValue> value) = 0;
};
