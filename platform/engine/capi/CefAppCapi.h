/*
 * Declares tables of function pointers through which the engine and the application call each
 * other. The application fills cef_app_t, the two process handlers and cef_task_t, and the engine
 * calls them; the engine fills the command line and the scheme registrar, and the application
 * calls those. cef_app_t is the root: the engine asks it for the browser-process and
 * render-process handlers and then reports that process's events to them. The order and signatures
 * of the members are the binary contract with the engine library, so a member can't be moved,
 * dropped or inserted without shifting those after it.
 */
#pragma once
// The application object, its process handlers, the command line, custom-scheme registration and
// tasks.
#include "CefBaseCapi.h"

extern "C" {

// On 32-bit Windows cef_base_t takes 16 bytes (a size and three pointers of 4 bytes each), so
// on_before_command_line_processing lies at offset 16, on_register_custom_schemes at 20 and
// get_resource_bundle_handler at 24. The engine reads these offsets, not the names.
struct cef_app_t {
  cef_base_t base;
  // process_type is empty for the browser process and names the kind of child process otherwise.
  // Switches added to command_line here take effect before the engine reads it.
  void(CEF_CALLBACK* on_before_command_line_processing)(cef_app_t* self,
                                                        const cef_string_t* process_type,
                                                        cef_command_line_t* command_line);
  // Called in each process, and the registrations have to agree between them, or a scheme is
  // treated differently in the browser and render processes. The registrar is for use during this
  // call and should not be kept.
  void(CEF_CALLBACK* on_register_custom_schemes)(cef_app_t* self,
                                                 cef_scheme_registrar_t* registrar);
  // The handler's type is declared by name only in CefBaseCapi.h; the slot keeps the two getters
  // after it at their offsets.
  cef_resource_bundle_handler_t*(CEF_CALLBACK* get_resource_bundle_handler)(cef_app_t* self);
  // The returned pointer hands one reference to the engine, so an implementation that returns a
  // handler it also keeps must add a reference on each call.
  cef_browser_process_handler_t*(CEF_CALLBACK* get_browser_process_handler)(cef_app_t* self);
  cef_render_process_handler_t*(CEF_CALLBACK* get_render_process_handler)(cef_app_t* self);
};

// Lives in the browser process.
struct cef_browser_process_handler_t {
  cef_base_t base;
  void(CEF_CALLBACK* on_context_initialized)(cef_browser_process_handler_t* self);
  // The place to pass switches on to a child: command_line is the one the child will be started
  // with and may still be changed.
  void(CEF_CALLBACK* on_before_child_process_launch)(cef_browser_process_handler_t* self,
                                                     cef_command_line_t* command_line);
  // What is put into extra_info here arrives in the render process as the extra_info of
  // on_render_thread_created, which gives a new render process its start data without a separate
  // message.
  void(CEF_CALLBACK* on_render_process_thread_created)(cef_browser_process_handler_t* self,
                                                       cef_list_value_t* extra_info);
};

// Lives in the render process; its script-related callbacks arrive on the thread that may use the
// script values.
struct cef_render_process_handler_t {
  cef_base_t base;
  void(CEF_CALLBACK* on_render_thread_created)(cef_render_process_handler_t* self,
                                               cef_list_value_t* extra_info);
  void(CEF_CALLBACK* on_web_kit_initialized)(cef_render_process_handler_t* self);
  void(CEF_CALLBACK* on_browser_created)(cef_render_process_handler_t* self,
                                         cef_browser_t* browser);
  void(CEF_CALLBACK* on_browser_destroyed)(cef_render_process_handler_t* self,
                                           cef_browser_t* browser);
  cef_load_handler_t*(CEF_CALLBACK* get_load_handler)(cef_render_process_handler_t* self);
  // A nonzero answer cancels the navigation; zero lets it go on.
  int(CEF_CALLBACK* on_before_navigation)(cef_render_process_handler_t* self,
                                          cef_browser_t* browser, cef_frame_t* frame,
                                          cef_request_t* request,
                                          cef_navigation_type_t navigation_type, int is_redirect);
  // The earliest point at which native functions and objects can be attached to the frame's global
  // object, before the page's own scripts run.
  void(CEF_CALLBACK* on_context_created)(cef_render_process_handler_t* self, cef_browser_t* browser,
                                         cef_frame_t* frame, cef_v8context_t* context);
  // Counterpart of on_context_created. References kept to this context or to its values should be
  // dropped here, since they are of no use afterwards.
  void(CEF_CALLBACK* on_context_released)(cef_render_process_handler_t* self,
                                          cef_browser_t* browser, cef_frame_t* frame,
                                          cef_v8context_t* context);
  void(CEF_CALLBACK* on_uncaught_exception)(cef_render_process_handler_t* self,
                                            cef_browser_t* browser, cef_frame_t* frame,
                                            cef_v8context_t* context, cef_v8exception_t* exception,
                                            cef_v8stack_trace_t* stackTrace);
  void(CEF_CALLBACK* on_focused_node_changed)(cef_render_process_handler_t* self,
                                              cef_browser_t* browser, cef_frame_t* frame,
                                              cef_domnode_t* node);
  // Nonzero means the message was handled. The message arrives with a reference that the handler
  // has to release, whatever it answers.
  int(CEF_CALLBACK* on_process_message_received)(cef_render_process_handler_t* self,
                                                 cef_browser_t* browser,
                                                 cef_process_id_t source_process,
                                                 cef_process_message_t* message);
};

// Supplied by the engine, either as a new object from cef_command_line_create or as an argument of
// the callbacks above. Strings returned as cef_string_userfree_t belong to the caller, who frees
// them with cef_string_userfree_utf16_free.
struct cef_command_line_t {
  cef_base_t base;
  int(CEF_CALLBACK* is_valid)(cef_command_line_t* self);
  int(CEF_CALLBACK* is_read_only)(cef_command_line_t* self);
  cef_command_line_t*(CEF_CALLBACK* copy)(cef_command_line_t* self);
  // Takes narrow strings and is meant for platforms other than Windows; on Windows
  // init_from_string takes the whole UTF-16 command line.
  void(CEF_CALLBACK* init_from_argv)(cef_command_line_t* self, int argc, const char* const* argv);
  void(CEF_CALLBACK* init_from_string)(cef_command_line_t* self, const cef_string_t* command_line);
  void(CEF_CALLBACK* reset)(cef_command_line_t* self);
  // Fills a list that the caller has allocated with cef_string_list_alloc and later frees.
  void(CEF_CALLBACK* get_argv)(cef_command_line_t* self, cef_string_list_t argv);
  cef_string_userfree_t(CEF_CALLBACK* get_command_line_string)(cef_command_line_t* self);
  cef_string_userfree_t(CEF_CALLBACK* get_program)(cef_command_line_t* self);
  void(CEF_CALLBACK* set_program)(cef_command_line_t* self, const cef_string_t* program);
  int(CEF_CALLBACK* has_switches)(cef_command_line_t* self);
  int(CEF_CALLBACK* has_switch)(cef_command_line_t* self, const cef_string_t* name);
  // A switch without a value and a missing switch both give an empty result, so has_switch is
  // needed to tell them apart: --name is present with no value, --name=abc gives abc.
  cef_string_userfree_t(CEF_CALLBACK* get_switch_value)(cef_command_line_t* self,
                                                        const cef_string_t* name);
  void(CEF_CALLBACK* get_switches)(cef_command_line_t* self, cef_string_map_t switches);
  void(CEF_CALLBACK* append_switch)(cef_command_line_t* self, const cef_string_t* name);
  void(CEF_CALLBACK* append_switch_with_value)(cef_command_line_t* self, const cef_string_t* name,
                                               const cef_string_t* value);
  int(CEF_CALLBACK* has_arguments)(cef_command_line_t* self);
  void(CEF_CALLBACK* get_arguments)(cef_command_line_t* self, cef_string_list_t arguments);
  void(CEF_CALLBACK* append_argument)(cef_command_line_t* self, const cef_string_t* argument);
  // Puts a launcher in front of the program, so that the launcher is started and receives the
  // former command as its arguments.
  void(CEF_CALLBACK* prepend_wrapper)(cef_command_line_t* self, const cef_string_t* wrapper);
};

struct cef_scheme_registrar_t {
  cef_base_t base;
  int(CEF_CALLBACK* add_custom_scheme)(cef_scheme_registrar_t* self,
                                       const cef_string_t* scheme_name, int is_standard,
                                       int is_local, int is_display_isolated);
};

// The unit of work for cef_post_task: the poster hands over a reference, and the engine calls
// execute on the thread that was named there. State used by the task must therefore live until it
// has run.
struct cef_task_t {
  cef_base_t base;
  void(CEF_CALLBACK* execute)(cef_task_t* self);
};

}  // extern "C"
