/*
 * These tables describe the typed containers that carry data between the browser and render
 * processes, and the named message that wraps them. A message exposes one argument list, whose
 * slots can hold simple values, binary blocks, dictionaries or further lists, so a whole tree can
 * travel in one send. Dictionaries address entries by string key and lists by position, with
 * otherwise matching getters and setters. Every struct begins with its cef_base_t and is reached
 * by slot position, so the member order must stay as it is on both sides.
 */
#pragma once
// Binary, dictionary and list values and the process messages that carry them.
#include "CefBaseCapi.h"

extern "C" {

// A block of bytes with no setter in its table: the contents are fixed at creation, and changing
// them means building a new value.
struct cef_binary_value_t {
  cef_base_t base;
  int(CEF_CALLBACK* is_valid)(cef_binary_value_t* self);
  // An owned value lives inside another container and can become invalid when that container is
  // changed or destroyed, which is why is_valid exists beside it.
  int(CEF_CALLBACK* is_owned)(cef_binary_value_t* self);
  cef_binary_value_t*(CEF_CALLBACK* copy)(cef_binary_value_t* self);
  size_t(CEF_CALLBACK* get_size)(cef_binary_value_t* self);
  // Copies at most buffer_size bytes starting at data_offset and returns how many were copied, so
  // large blocks can be read in pieces. With a 10-byte value, an offset of 8 and a 4-byte buffer,
  // 2 bytes come back.
  size_t(CEF_CALLBACK* get_data)(cef_binary_value_t* self, void* buffer, size_t buffer_size,
                                 size_t data_offset);
};

struct cef_dictionary_value_t {
  cef_base_t base;
  int(CEF_CALLBACK* is_valid)(cef_dictionary_value_t* self);
  int(CEF_CALLBACK* is_owned)(cef_dictionary_value_t* self);
  int(CEF_CALLBACK* is_read_only)(cef_dictionary_value_t* self);
  // A nonzero exclude_empty_children drops nested dictionaries and lists that hold nothing, so the
  // copy may have fewer keys than the source.
  cef_dictionary_value_t*(CEF_CALLBACK* copy)(cef_dictionary_value_t* self,
                                              int exclude_empty_children);
  size_t(CEF_CALLBACK* get_size)(cef_dictionary_value_t* self);
  int(CEF_CALLBACK* clear)(cef_dictionary_value_t* self);
  int(CEF_CALLBACK* has_key)(cef_dictionary_value_t* self, const cef_string_t* key);
  int(CEF_CALLBACK* get_keys)(cef_dictionary_value_t* self, cef_string_list_t keys);
  int(CEF_CALLBACK* remove)(cef_dictionary_value_t* self, const cef_string_t* key);
  // Ask for the type before choosing a getter: a plain 0 from get_int cannot be told apart from a
  // missing key or an entry of another type.
  cef_value_type_t(CEF_CALLBACK* get_type)(cef_dictionary_value_t* self, const cef_string_t* key);
  int(CEF_CALLBACK* get_bool)(cef_dictionary_value_t* self, const cef_string_t* key);
  int(CEF_CALLBACK* get_int)(cef_dictionary_value_t* self, const cef_string_t* key);
  double(CEF_CALLBACK* get_double)(cef_dictionary_value_t* self, const cef_string_t* key);
  cef_string_userfree_t(CEF_CALLBACK* get_string)(cef_dictionary_value_t* self,
                                                  const cef_string_t* key);
  cef_binary_value_t*(CEF_CALLBACK* get_binary)(cef_dictionary_value_t* self,
                                                const cef_string_t* key);
  // The result refers to the data inside this dictionary rather than to a separate copy, so
  // changes made through it show up in the parent.
  cef_dictionary_value_t*(CEF_CALLBACK* get_dictionary)(cef_dictionary_value_t* self,
                                                        const cef_string_t* key);
  cef_list_value_t*(CEF_CALLBACK* get_list)(cef_dictionary_value_t* self, const cef_string_t* key);
  int(CEF_CALLBACK* set_null)(cef_dictionary_value_t* self, const cef_string_t* key);
  int(CEF_CALLBACK* set_bool)(cef_dictionary_value_t* self, const cef_string_t* key, int value);
  int(CEF_CALLBACK* set_int)(cef_dictionary_value_t* self, const cef_string_t* key, int value);
  int(CEF_CALLBACK* set_double)(cef_dictionary_value_t* self, const cef_string_t* key,
                                double value);
  int(CEF_CALLBACK* set_string)(cef_dictionary_value_t* self, const cef_string_t* key,
                                const cef_string_t* value);
  int(CEF_CALLBACK* set_binary)(cef_dictionary_value_t* self, const cef_string_t* key,
                                cef_binary_value_t* value);
  // Storing a child moves its ownership to this dictionary, and the caller's old pointer should
  // not be used afterwards. A child already owned by another container is copied instead, leaving
  // that container intact.
  int(CEF_CALLBACK* set_dictionary)(cef_dictionary_value_t* self, const cef_string_t* key,
                                    cef_dictionary_value_t* value);
  int(CEF_CALLBACK* set_list)(cef_dictionary_value_t* self, const cef_string_t* key,
                              cef_list_value_t* value);
};

// Positions are int while set_size and get_size use size_t, so loops over a list need a conversion
// between the two.
struct cef_list_value_t {
  cef_base_t base;
  int(CEF_CALLBACK* is_valid)(cef_list_value_t* self);
  int(CEF_CALLBACK* is_owned)(cef_list_value_t* self);
  int(CEF_CALLBACK* is_read_only)(cef_list_value_t* self);
  cef_list_value_t*(CEF_CALLBACK* copy)(cef_list_value_t* self);
  // Growing the list adds null entries at the end; shrinking it discards the entries past the new
  // size.
  int(CEF_CALLBACK* set_size)(cef_list_value_t* self, size_t size);
  size_t(CEF_CALLBACK* get_size)(cef_list_value_t* self);
  int(CEF_CALLBACK* clear)(cef_list_value_t* self);
  // Later entries move down by one, so removing several positions should run from the highest
  // index to the lowest.
  int(CEF_CALLBACK* remove)(cef_list_value_t* self, int index);
  cef_value_type_t(CEF_CALLBACK* get_type)(cef_list_value_t* self, int index);
  int(CEF_CALLBACK* get_bool)(cef_list_value_t* self, int index);
  int(CEF_CALLBACK* get_int)(cef_list_value_t* self, int index);
  double(CEF_CALLBACK* get_double)(cef_list_value_t* self, int index);
  cef_string_userfree_t(CEF_CALLBACK* get_string)(cef_list_value_t* self, int index);
  cef_binary_value_t*(CEF_CALLBACK* get_binary)(cef_list_value_t* self, int index);
  cef_dictionary_value_t*(CEF_CALLBACK* get_dictionary)(cef_list_value_t* self, int index);
  cef_list_value_t*(CEF_CALLBACK* get_list)(cef_list_value_t* self, int index);
  int(CEF_CALLBACK* set_null)(cef_list_value_t* self, int index);
  int(CEF_CALLBACK* set_bool)(cef_list_value_t* self, int index, int value);
  int(CEF_CALLBACK* set_int)(cef_list_value_t* self, int index, int value);
  int(CEF_CALLBACK* set_double)(cef_list_value_t* self, int index, double value);
  int(CEF_CALLBACK* set_string)(cef_list_value_t* self, int index, const cef_string_t* value);
  int(CEF_CALLBACK* set_binary)(cef_list_value_t* self, int index, cef_binary_value_t* value);
  int(CEF_CALLBACK* set_dictionary)(cef_list_value_t* self, int index,
                                    cef_dictionary_value_t* value);
  int(CEF_CALLBACK* set_list)(cef_list_value_t* self, int index, cef_list_value_t* value);
};

// The table has no setter for the name, so it is fixed once the message exists; only the contents
// of the argument list can still be filled in.
struct cef_process_message_t {
  cef_base_t base;
  int(CEF_CALLBACK* is_valid)(cef_process_message_t* self);
  int(CEF_CALLBACK* is_read_only)(cef_process_message_t* self);
  // A separate message with its own argument list, useful when the original is still going to be
  // changed or kept by its owner.
  cef_process_message_t*(CEF_CALLBACK* copy)(cef_process_message_t* self);
  cef_string_userfree_t(CEF_CALLBACK* get_name)(cef_process_message_t* self);
  cef_list_value_t*(CEF_CALLBACK* get_argument_list)(cef_process_message_t* self);
};

}  // extern "C"
