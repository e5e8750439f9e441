#pragma once
// The member keys of parsed objects, shared: the many objects of a document (and of later
// documents) that use the same keys point at one copy of each instead of holding their own,
// so that a fully read tree needs neither the text nor a copy of every key. The store is
// process-wide and bounded (a document with ever new keys, say ids used as keys, does not make
// it grow without end); keys it does not take are copied into their object's block. Its keys
// are never freed. Internal to the model's sources; any thread.
#include <cstddef>
#include <string_view>

namespace json::keytable {

// Keys of more characters than this are not shared (they are seldom repeated).
constexpr std::size_t kMaxKeyChars = 32;
// At most this many different keys are shared.
constexpr std::size_t kMaxKeys = 4096;

// The shared characters of `key` (stored as keytext stores them), or nullptr when the key is
// not shared (too long, or the store is full).
const wchar_t* Intern(std::wstring_view key);

}  // namespace json::keytable
