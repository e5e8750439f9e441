/*
 * These tables of function pointers let plain C code and the browser library drive script objects
 * through one fixed binary layout. Each struct starts with a cef_base_t, so a pointer to it also
 * serves as a pointer to its base with the reference counting. Script flows in through a context's
 * eval or a function value's execute_function, and flows back out to native code through a
 * handler's execute. Values, exceptions and contexts pass between these calls as counted
 * references. The slot order is the binary contract, so inserting, removing or reordering a member
 * makes both sides call the wrong function.
 */
#pragma once
// Script contexts, values, exceptions and native function handlers of the render side.
#include "CefBaseCapi.h"

extern "C" {

// The library fills this table in and callers only call through it, passing the same pointer back
// as self because C has no implicit object argument.
struct cef_v8context_t {
  cef_base_t base;
  cef_task_runner_t*(CEF_CALLBACK* get_task_runner)(cef_v8context_t* self);
  int(CEF_CALLBACK* is_valid)(cef_v8context_t* self);
  cef_browser_t*(CEF_CALLBACK* get_browser)(cef_v8context_t* self);
  cef_frame_t*(CEF_CALLBACK* get_frame)(cef_v8context_t* self);
  cef_v8value_t*(CEF_CALLBACK* get_global)(cef_v8context_t* self);
  // Work that creates or touches script values outside a callback has to happen between enter and
  // exit. Each successful enter needs its own exit, or the thread stays inside this context.
  int(CEF_CALLBACK* enter)(cef_v8context_t* self);
  int(CEF_CALLBACK* exit)(cef_v8context_t* self);
  int(CEF_CALLBACK* is_same)(cef_v8context_t* self, cef_v8context_t* that);
  // The int result tells which out parameter to read: nonzero means retval holds the result, zero
  // means exception describes the failure. Whichever one is filled carries a reference that the
  // caller must release.
  int(CEF_CALLBACK* eval)(cef_v8context_t* self, const cef_string_t* code, cef_v8value_t** retval,
                          cef_v8exception_t** exception);
};

// Here the direction is reversed: native code fills this table in and the library calls it when
// script invokes the function.
struct cef_v8handler_t {
  cef_base_t base;
  // The name argument lets one handler serve several script functions. Nonzero means the call was
  // handled, with the outcome in either retval or exception; text in exception is thrown into the
  // calling script. The arguments array has argumentsCount entries, so no index at or past that
  // count may be read.
  int(CEF_CALLBACK* execute)(cef_v8handler_t* self, const cef_string_t* name, cef_v8value_t* object,
                             size_t argumentsCount, cef_v8value_t* const* arguments,
                             cef_v8value_t** retval, cef_string_t* exception);
};

struct cef_v8exception_t {
  cef_base_t base;
  cef_string_userfree_t(CEF_CALLBACK* get_message)(cef_v8exception_t* self);
  cef_string_userfree_t(CEF_CALLBACK* get_source_line)(cef_v8exception_t* self);
  cef_string_userfree_t(CEF_CALLBACK* get_script_resource_name)(cef_v8exception_t* self);
  int(CEF_CALLBACK* get_line_number)(cef_v8exception_t* self);
  // Positions count from the start of the script while the columns below count within the reported
  // line, so the two pairs are not interchangeable.
  int(CEF_CALLBACK* get_start_position)(cef_v8exception_t* self);
  int(CEF_CALLBACK* get_end_position)(cef_v8exception_t* self);
  int(CEF_CALLBACK* get_start_column)(cef_v8exception_t* self);
  int(CEF_CALLBACK* get_end_column)(cef_v8exception_t* self);
};

// One table covers every script type, so the is_ tests come first and choose which getter makes
// sense. A string getter returns memory the caller must free with the userfree function.
struct cef_v8value_t {
  cef_base_t base;
  int(CEF_CALLBACK* is_valid)(cef_v8value_t* self);
  int(CEF_CALLBACK* is_undefined)(cef_v8value_t* self);
  int(CEF_CALLBACK* is_null)(cef_v8value_t* self);
  int(CEF_CALLBACK* is_bool)(cef_v8value_t* self);
  int(CEF_CALLBACK* is_int)(cef_v8value_t* self);
  int(CEF_CALLBACK* is_uint)(cef_v8value_t* self);
  int(CEF_CALLBACK* is_double)(cef_v8value_t* self);
  int(CEF_CALLBACK* is_date)(cef_v8value_t* self);
  int(CEF_CALLBACK* is_string)(cef_v8value_t* self);
  int(CEF_CALLBACK* is_object)(cef_v8value_t* self);
  int(CEF_CALLBACK* is_array)(cef_v8value_t* self);
  int(CEF_CALLBACK* is_function)(cef_v8value_t* self);
  int(CEF_CALLBACK* is_same)(cef_v8value_t* self, cef_v8value_t* that);
  int(CEF_CALLBACK* get_bool_value)(cef_v8value_t* self);
  int32(CEF_CALLBACK* get_int_value)(cef_v8value_t* self);
  uint32(CEF_CALLBACK* get_uint_value)(cef_v8value_t* self);
  double(CEF_CALLBACK* get_double_value)(cef_v8value_t* self);
  cef_time_t(CEF_CALLBACK* get_date_value)(cef_v8value_t* self);
  cef_string_userfree_t(CEF_CALLBACK* get_string_value)(cef_v8value_t* self);
  int(CEF_CALLBACK* is_user_created)(cef_v8value_t* self);
  // A failed property access or function call leaves its exception on the value it was made
  // through, so check here after a failure and clear it before reusing the value.
  int(CEF_CALLBACK* has_exception)(cef_v8value_t* self);
  cef_v8exception_t*(CEF_CALLBACK* get_exception)(cef_v8value_t* self);
  int(CEF_CALLBACK* clear_exception)(cef_v8value_t* self);
  int(CEF_CALLBACK* will_rethrow_exceptions)(cef_v8value_t* self);
  int(CEF_CALLBACK* set_rethrow_exceptions)(cef_v8value_t* self, int rethrow);
  int(CEF_CALLBACK* has_value_bykey)(cef_v8value_t* self, const cef_string_t* key);
  int(CEF_CALLBACK* has_value_byindex)(cef_v8value_t* self, int index);
  int(CEF_CALLBACK* delete_value_bykey)(cef_v8value_t* self, const cef_string_t* key);
  int(CEF_CALLBACK* delete_value_byindex)(cef_v8value_t* self, int index);
  cef_v8value_t*(CEF_CALLBACK* get_value_bykey)(cef_v8value_t* self, const cef_string_t* key);
  cef_v8value_t*(CEF_CALLBACK* get_value_byindex)(cef_v8value_t* self, int index);
  int(CEF_CALLBACK* set_value_bykey)(cef_v8value_t* self, const cef_string_t* key,
                                     cef_v8value_t* value, cef_v8_propertyattribute_t attribute);
  int(CEF_CALLBACK* set_value_byindex)(cef_v8value_t* self, int index, cef_v8value_t* value);
  int(CEF_CALLBACK* set_value_byaccessor)(cef_v8value_t* self, const cef_string_t* key,
                                          cef_v8_accesscontrol_t settings,
                                          cef_v8_propertyattribute_t attribute);
  int(CEF_CALLBACK* get_keys)(cef_v8value_t* self, cef_string_list_t keys);
  int(CEF_CALLBACK* set_user_data)(cef_v8value_t* self, cef_base_t* user_data);
  cef_base_t*(CEF_CALLBACK* get_user_data)(cef_v8value_t* self);
  int(CEF_CALLBACK* get_externally_allocated_memory)(cef_v8value_t* self);
  // Takes a change, not a total: report 4096 after allocating that much native memory for the
  // object and -4096 after freeing it.
  int(CEF_CALLBACK* adjust_externally_allocated_memory)(cef_v8value_t* self, int change_in_bytes);
  int(CEF_CALLBACK* get_array_length)(cef_v8value_t* self);
  cef_string_userfree_t(CEF_CALLBACK* get_function_name)(cef_v8value_t* self);
  cef_v8handler_t*(CEF_CALLBACK* get_function_handler)(cef_v8value_t* self);
  cef_v8value_t*(CEF_CALLBACK* execute_function)(cef_v8value_t* self, cef_v8value_t* object,
                                                 size_t argumentsCount,
                                                 cef_v8value_t* const* arguments);
  cef_v8value_t*(CEF_CALLBACK* execute_function_with_context)(cef_v8value_t* self,
                                                              cef_v8context_t* context,
                                                              cef_v8value_t* object,
                                                              size_t argumentsCount,
                                                              cef_v8value_t* const* arguments);
};

}  // extern "C"
