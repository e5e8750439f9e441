#pragma once
// The engine's string types: UTF-16 text with the release function of the module that made it,
// the engine-allocated string ("userfree") that the receiver frees through the engine, and the
// opaque string list, map and multimap handles that only the engine's exports touch.
// Pure: no windows.h (wide characters are UTF-16 on every target of the engine).
#include <cstddef>

extern "C" {

using char16 = wchar_t;

struct cef_string_utf16_t {
  char16* str;
  size_t length;
  void (*dtor)(char16* str);
};
using cef_string_t = cef_string_utf16_t;

// A string the engine allocated for its receiver: freed with cef_string_userfree_utf16_free.
using cef_string_userfree_utf16_t = cef_string_utf16_t*;
using cef_string_userfree_t = cef_string_userfree_utf16_t;

using cef_string_list_t = void*;
using cef_string_map_t = void*;
using cef_string_multimap_t = void*;

}  // extern "C"

static_assert(sizeof(char16) == 2, "the engine's strings are UTF-16");
