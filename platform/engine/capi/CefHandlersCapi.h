/*
 * Lays out the tables of function pointers through which the browser engine and the host program
 * call each other in plain C. The host fills in the client and the handlers; the engine fetches a
 * handler from the client and calls its entries as browser events occur. Download items, menu
 * models, menu parameters and callback objects go the other way: the engine supplies them and the
 * host calls their entries. Each struct starts with a cef_base_t, and each entry takes its own
 * struct as the first argument. Entries are found by position, so order, signature and calling
 * convention must match the engine binary.
 */
#pragma once
// The client and its per-browser handlers, with the objects and callbacks they receive.
#include "CefBaseCapi.h"

extern "C" {

// Root object that the host supplies when it creates a browser. The other handlers are reached
// through its getters, and a null return from a getter leaves that group of events to the engine's
// default behaviour.
struct cef_client_t {
  // Has to stay the first member: a pointer to the struct is also used as a pointer to its
  // cef_base_t, which holds the struct size and the reference counting entries. Placed elsewhere,
  // counting calls would land on the wrong slots.
  cef_base_t base;
  // A returned handler carries one reference for the engine, so an implementation adds a reference
  // before returning an object it keeps. Without it, the engine's later release would use up the
  // host's own reference.
  cef_context_menu_handler_t*(CEF_CALLBACK* get_context_menu_handler)(cef_client_t* self);
  cef_dialog_handler_t*(CEF_CALLBACK* get_dialog_handler)(cef_client_t* self);
  cef_display_handler_t*(CEF_CALLBACK* get_display_handler)(cef_client_t* self);
  // A null handler here means downloads do not go ahead, because permission to continue is given
  // from on_before_download.
  cef_download_handler_t*(CEF_CALLBACK* get_download_handler)(cef_client_t* self);
  cef_drag_handler_t*(CEF_CALLBACK* get_drag_handler)(cef_client_t* self);
  cef_focus_handler_t*(CEF_CALLBACK* get_focus_handler)(cef_client_t* self);
  cef_geolocation_handler_t*(CEF_CALLBACK* get_geolocation_handler)(cef_client_t* self);
  cef_jsdialog_handler_t*(CEF_CALLBACK* get_jsdialog_handler)(cef_client_t* self);
  cef_keyboard_handler_t*(CEF_CALLBACK* get_keyboard_handler)(cef_client_t* self);
  cef_life_span_handler_t*(CEF_CALLBACK* get_life_span_handler)(cef_client_t* self);
  cef_load_handler_t*(CEF_CALLBACK* get_load_handler)(cef_client_t* self);
  cef_render_handler_t*(CEF_CALLBACK* get_render_handler)(cef_client_t* self);
  cef_request_handler_t*(CEF_CALLBACK* get_request_handler)(cef_client_t* self);
  // source_process tells which side sent the message, and a nonzero return marks it as handled.
  // The message is meant for use during the call, so values needed later are copied out.
  int(CEF_CALLBACK* on_process_message_received)(cef_client_t* self, cef_browser_t* browser,
                                                 cef_process_id_t source_process,
                                                 cef_process_message_t* message);
};

// Reports changes that a host mirrors in its own window. The const strings belong to the engine
// and have to be copied if they are kept past the call.
struct cef_display_handler_t {
  cef_base_t base;
  // Reported per frame, so a host with a single address bar checks that frame is the main one
  // before showing url.
  void(CEF_CALLBACK* on_address_change)(cef_display_handler_t* self, cef_browser_t* browser,
                                        cef_frame_t* frame, const cef_string_t* url);
  void(CEF_CALLBACK* on_title_change)(cef_display_handler_t* self, cef_browser_t* browser,
                                      const cef_string_t* title);
  // text is not const: the handler may replace it and return 0 to have the engine show the new
  // text, or return nonzero to say that it draws the tooltip itself.
  int(CEF_CALLBACK* on_tooltip)(cef_display_handler_t* self, cef_browser_t* browser,
                                cef_string_t* text);
  void(CEF_CALLBACK* on_status_message)(cef_display_handler_t* self, cef_browser_t* browser,
                                        const cef_string_t* value);
  // Nonzero keeps the message out of the engine's own console output; 0 lets it through.
  int(CEF_CALLBACK* on_console_message)(cef_display_handler_t* self, cef_browser_t* browser,
                                        const cef_string_t* message, const cef_string_t* source,
                                        int line);
};

// Follows a browser from creation to destruction. On a normal close do_close comes before
// on_before_close, and the browser object is usable from on_after_created until the latter
// returns.
struct cef_life_span_handler_t {
  cef_base_t base;
  // Nonzero cancels the popup. With 0 it goes ahead with whatever the handler wrote through
  // windowInfo, client, settings and no_javascript_access. client is a pointer to a pointer, so
  // the popup can be given a different client from the browser that opened it.
  int(CEF_CALLBACK* on_before_popup)(cef_life_span_handler_t* self, cef_browser_t* browser,
                                     cef_frame_t* frame, const cef_string_t* target_url,
                                     const cef_string_t* target_frame_name,
                                     const cef_popup_features_t* popupFeatures,
                                     cef_window_info_t* windowInfo, cef_client_t** client,
                                     cef_browser_settings_t* settings, int* no_javascript_access);
  // A host that keeps the browser pointer takes its reference here and gives it up in
  // on_before_close.
  void(CEF_CALLBACK* on_after_created)(cef_life_span_handler_t* self, cef_browser_t* browser);
  int(CEF_CALLBACK* run_modal)(cef_life_span_handler_t* self, cef_browser_t* browser);
  // 0 lets the engine go on with its default close, which sends a close request to the window
  // hosting the browser. Nonzero means the host finishes the close itself.
  int(CEF_CALLBACK* do_close)(cef_life_span_handler_t* self, cef_browser_t* browser);
  // References to the browser must be released here; one held longer keeps engine objects alive
  // and can upset shutdown.
  void(CEF_CALLBACK* on_before_close)(cef_life_span_handler_t* self, cef_browser_t* browser);
};

// on_loading_state_change describes the browser as a whole, while the other entries describe one
// frame. A page with two subframes can therefore give three start and end pairs within one busy
// period.
struct cef_load_handler_t {
  cef_base_t base;
  void(CEF_CALLBACK* on_loading_state_change)(cef_load_handler_t* self, cef_browser_t* browser,
                                              int isLoading, int canGoBack, int canGoForward);
  void(CEF_CALLBACK* on_load_start)(cef_load_handler_t* self, cef_browser_t* browser,
                                    cef_frame_t* frame);
  // Also follows a failed load, so the call alone is no sign of success; httpStatusCode, for
  // example 404, has to be checked too.
  void(CEF_CALLBACK* on_load_end)(cef_load_handler_t* self, cef_browser_t* browser,
                                  cef_frame_t* frame, int httpStatusCode);
  // errorCode is negative. ERR_ABORTED (-3) also results from a navigation that was cancelled or
  // became a download, so a handler that shows an error page normally skips that code.
  void(CEF_CALLBACK* on_load_error)(cef_load_handler_t* self, cef_browser_t* browser,
                                    cef_frame_t* frame, cef_errorcode_t errorCode,
                                    const cef_string_t* errorText, const cef_string_t* failedUrl);
};

// Gate for navigation and resource loads. A nonzero return does not mean the same throughout: in
// some entries it cancels or blocks, in those with a callback argument it promises an answer
// through that callback.
struct cef_request_handler_t {
  cef_base_t base;
  // Nonzero cancels the navigation, 0 lets it proceed.
  int(CEF_CALLBACK* on_before_browse)(cef_request_handler_t* self, cef_browser_t* browser,
                                      cef_frame_t* frame, cef_request_t* request, int is_redirect);
  // Nonzero cancels the load; 0 continues with the request as the handler left it. Runs on the
  // engine's IO thread, so state shared with UI thread handlers needs synchronisation.
  int(CEF_CALLBACK* on_before_resource_load)(cef_request_handler_t* self, cef_browser_t* browser,
                                             cef_frame_t* frame, cef_request_t* request);
  // Null leaves the load to the engine. A returned object takes over the request and supplies
  // headers and body through its own entries.
  cef_resource_handler_t*(CEF_CALLBACK* get_resource_handler)(cef_request_handler_t* self,
                                                              cef_browser_t* browser,
                                                              cef_frame_t* frame,
                                                              cef_request_t* request);
  // old_url is input only; writing to new_url sends the redirect to another target.
  void(CEF_CALLBACK* on_resource_redirect)(cef_request_handler_t* self, cef_browser_t* browser,
                                           cef_frame_t* frame, const cef_string_t* old_url,
                                           cef_string_t* new_url);
  // Nonzero means the credentials come through callback, during the call or later; 0 cancels the
  // request. isProxy tells whether host and port name a proxy or the origin server.
  int(CEF_CALLBACK* get_auth_credentials)(cef_request_handler_t* self, cef_browser_t* browser,
                                          cef_frame_t* frame, int isProxy, const cef_string_t* host,
                                          int port, const cef_string_t* realm,
                                          const cef_string_t* scheme,
                                          cef_auth_callback_t* callback);
  int(CEF_CALLBACK* on_quota_request)(cef_request_handler_t* self, cef_browser_t* browser,
                                      const cef_string_t* origin_url, int64 new_size,
                                      cef_quota_callback_t* callback);
  // The decision goes out through allow_os_execution, not a return value: storing 1 lets the
  // operating system's registered handler open the URL.
  void(CEF_CALLBACK* on_protocol_execution)(cef_request_handler_t* self, cef_browser_t* browser,
                                            const cef_string_t* url, int* allow_os_execution);
  // 0 cancels the request and nonzero defers the decision to callback. A null callback means the
  // error cannot be overridden, and the request is cancelled whatever is returned.
  int(CEF_CALLBACK* on_certificate_error)(cef_request_handler_t* self, cef_errorcode_t cert_error,
                                          const cef_string_t* request_url,
                                          cef_allow_certificate_error_callback_t* callback);
  // Nonzero blocks the plugin, 0 lets it load.
  int(CEF_CALLBACK* on_before_plugin_load)(cef_request_handler_t* self, cef_browser_t* browser,
                                           const cef_string_t* url, const cef_string_t* policy_url,
                                           cef_web_plugin_info_t* info);
  void(CEF_CALLBACK* on_plugin_crashed)(cef_request_handler_t* self, cef_browser_t* browser,
                                        const cef_string_t* plugin_path);
  void(CEF_CALLBACK* on_render_process_terminated)(cef_request_handler_t* self,
                                                   cef_browser_t* browser,
                                                   cef_termination_status_t status);
};

struct cef_jsdialog_callback_t {
  cef_base_t base;
  // success is 1 for acceptance and 0 for dismissal; user_input matters for a prompt dialog.
  void(CEF_CALLBACK* cont)(cef_jsdialog_callback_t* self, int success,
                           const cef_string_t* user_input);
};

struct cef_jsdialog_handler_t {
  cef_base_t base;
  // There are three outcomes. Nonzero: the handler shows its own dialog and reports through
  // callback, now or later. 0 with *suppress_message set to 1: no dialog appears. 0 with
  // *suppress_message left at 0: the engine shows its default dialog.
  int(CEF_CALLBACK* on_jsdialog)(cef_jsdialog_handler_t* self, cef_browser_t* browser,
                                 const cef_string_t* origin_url, const cef_string_t* accept_lang,
                                 cef_jsdialog_type_t dialog_type, const cef_string_t* message_text,
                                 const cef_string_t* default_prompt_text,
                                 cef_jsdialog_callback_t* callback, int* suppress_message);
  // Nonzero obliges the handler to call callback->cont, since leaving or reloading the page waits
  // for that answer; 0 selects the default dialog.
  int(CEF_CALLBACK* on_before_unload_dialog)(cef_jsdialog_handler_t* self, cef_browser_t* browser,
                                             const cef_string_t* message_text, int is_reload,
                                             cef_jsdialog_callback_t* callback);
  // Pending dialogs are dropped here, for example on navigation. The call can come with no dialog
  // open, so an implementation has to tolerate that.
  void(CEF_CALLBACK* on_reset_dialog_state)(cef_jsdialog_handler_t* self, cef_browser_t* browser);
  void(CEF_CALLBACK* on_dialog_closed)(cef_jsdialog_handler_t* self, cef_browser_t* browser);
};

// View of one download, handed to the download handler's calls. It is not meant to be kept after
// the call; a host that tracks downloads stores get_id and copies the other values.
struct cef_download_item_t {
  cef_base_t base;
  // When this returns 0, the other entries must not be used.
  int(CEF_CALLBACK* is_valid)(cef_download_item_t* self);
  int(CEF_CALLBACK* is_in_progress)(cef_download_item_t* self);
  int(CEF_CALLBACK* is_complete)(cef_download_item_t* self);
  int(CEF_CALLBACK* is_canceled)(cef_download_item_t* self);
  int64(CEF_CALLBACK* get_current_speed)(cef_download_item_t* self);
  // With 50 of 200 bytes received this gives 25; when the total size is unknown it gives -1, which
  // a progress bar has to treat separately.
  int(CEF_CALLBACK* get_percent_complete)(cef_download_item_t* self);
  int64(CEF_CALLBACK* get_total_bytes)(cef_download_item_t* self);
  int64(CEF_CALLBACK* get_received_bytes)(cef_download_item_t* self);
  cef_time_t(CEF_CALLBACK* get_start_time)(cef_download_item_t* self);
  cef_time_t(CEF_CALLBACK* get_end_time)(cef_download_item_t* self);
  // The string is allocated by the engine and owned by the caller, who frees it. It can be null
  // when there is no text.
  cef_string_userfree_t(CEF_CALLBACK* get_full_path)(cef_download_item_t* self);
  uint32(CEF_CALLBACK* get_id)(cef_download_item_t* self);
  cef_string_userfree_t(CEF_CALLBACK* get_url)(cef_download_item_t* self);
  cef_string_userfree_t(CEF_CALLBACK* get_suggested_file_name)(cef_download_item_t* self);
  cef_string_userfree_t(CEF_CALLBACK* get_content_disposition)(cef_download_item_t* self);
  cef_string_userfree_t(CEF_CALLBACK* get_mime_type)(cef_download_item_t* self);
};

struct cef_before_download_callback_t {
  cef_base_t base;
  // The download waits for this call. An empty download_path means the suggested name in the
  // default temporary directory; show_dialog set to 1 opens a Save As dialog.
  void(CEF_CALLBACK* cont)(cef_before_download_callback_t* self, const cef_string_t* download_path,
                           int show_dialog);
};

struct cef_download_item_callback_t {
  cef_base_t base;
  void(CEF_CALLBACK* cancel)(cef_download_item_callback_t* self);
};

struct cef_download_handler_t {
  cef_base_t base;
  // The download is cancelled by default and continues if callback->cont is called, during this
  // call or later.
  void(CEF_CALLBACK* on_before_download)(cef_download_handler_t* self, cef_browser_t* browser,
                                         cef_download_item_t* download_item,
                                         const cef_string_t* suggested_name,
                                         cef_before_download_callback_t* callback);
  // Repeats as the download advances and may come before on_before_download, so the handler cannot
  // assume that it already knows the item's id. Holding on to callback allows a later cancel.
  void(CEF_CALLBACK* on_download_updated)(cef_download_handler_t* self, cef_browser_t* browser,
                                          cef_download_item_t* download_item,
                                          cef_download_item_callback_t* callback);
};

// Editable menu whose items are addressed by command_id or, in the entries ending in _at, by
// zero-based index. An index shifts when items ahead of it are inserted or removed, while a
// command_id stays with its item. Separators are reached by index.
struct cef_menu_model_t {
  cef_base_t base;
  int(CEF_CALLBACK* clear)(cef_menu_model_t* self);
  int(CEF_CALLBACK* get_count)(cef_menu_model_t* self);
  int(CEF_CALLBACK* add_separator)(cef_menu_model_t* self);
  // Host-defined items take ids from MENU_ID_USER_FIRST to MENU_ID_USER_LAST (26500 to 28500),
  // which keeps them apart from the engine's own commands.
  int(CEF_CALLBACK* add_item)(cef_menu_model_t* self, int command_id, const cef_string_t* label);
  int(CEF_CALLBACK* add_check_item)(cef_menu_model_t* self, int command_id,
                                    const cef_string_t* label);
  // Items sharing a group_id exclude one another: checking one unchecks the rest of that group.
  int(CEF_CALLBACK* add_radio_item)(cef_menu_model_t* self, int command_id,
                                    const cef_string_t* label, int group_id);
  // Returns the submenu's own model, which is then filled through the same entries.
  cef_menu_model_t*(CEF_CALLBACK* add_sub_menu)(cef_menu_model_t* self, int command_id,
                                                const cef_string_t* label);
  int(CEF_CALLBACK* insert_separator_at)(cef_menu_model_t* self, int index);
  // Inserting at index 1 into a menu of A and B gives A, new, B, so B moves from index 1 to 2.
  int(CEF_CALLBACK* insert_item_at)(cef_menu_model_t* self, int index, int command_id,
                                    const cef_string_t* label);
  int(CEF_CALLBACK* insert_check_item_at)(cef_menu_model_t* self, int index, int command_id,
                                          const cef_string_t* label);
  int(CEF_CALLBACK* insert_radio_item_at)(cef_menu_model_t* self, int index, int command_id,
                                          const cef_string_t* label, int group_id);
  cef_menu_model_t*(CEF_CALLBACK* insert_sub_menu_at)(cef_menu_model_t* self, int index,
                                                      int command_id, const cef_string_t* label);
  int(CEF_CALLBACK* remove)(cef_menu_model_t* self, int command_id);
  // Later items move down by one, so a loop that removes several runs from the highest index to
  // the lowest.
  int(CEF_CALLBACK* remove_at)(cef_menu_model_t* self, int index);
  // Gives -1 when no item has this command_id.
  int(CEF_CALLBACK* get_index_of)(cef_menu_model_t* self, int command_id);
  int(CEF_CALLBACK* get_command_id_at)(cef_menu_model_t* self, int index);
  int(CEF_CALLBACK* set_command_id_at)(cef_menu_model_t* self, int index, int command_id);
  cef_string_userfree_t(CEF_CALLBACK* get_label)(cef_menu_model_t* self, int command_id);
  cef_string_userfree_t(CEF_CALLBACK* get_label_at)(cef_menu_model_t* self, int index);
  int(CEF_CALLBACK* set_label)(cef_menu_model_t* self, int command_id, const cef_string_t* label);
  int(CEF_CALLBACK* set_label_at)(cef_menu_model_t* self, int index, const cef_string_t* label);
  cef_menu_item_type_t(CEF_CALLBACK* get_type)(cef_menu_model_t* self, int command_id);
  cef_menu_item_type_t(CEF_CALLBACK* get_type_at)(cef_menu_model_t* self, int index);
  int(CEF_CALLBACK* get_group_id)(cef_menu_model_t* self, int command_id);
  int(CEF_CALLBACK* get_group_id_at)(cef_menu_model_t* self, int index);
  int(CEF_CALLBACK* set_group_id)(cef_menu_model_t* self, int command_id, int group_id);
  int(CEF_CALLBACK* set_group_id_at)(cef_menu_model_t* self, int index, int group_id);
  cef_menu_model_t*(CEF_CALLBACK* get_sub_menu)(cef_menu_model_t* self, int command_id);
  cef_menu_model_t*(CEF_CALLBACK* get_sub_menu_at)(cef_menu_model_t* self, int index);
  int(CEF_CALLBACK* is_visible)(cef_menu_model_t* self, int command_id);
  int(CEF_CALLBACK* is_visible_at)(cef_menu_model_t* self, int index);
  int(CEF_CALLBACK* set_visible)(cef_menu_model_t* self, int command_id, int visible);
  int(CEF_CALLBACK* set_visible_at)(cef_menu_model_t* self, int index, int visible);
  int(CEF_CALLBACK* is_enabled)(cef_menu_model_t* self, int command_id);
  int(CEF_CALLBACK* is_enabled_at)(cef_menu_model_t* self, int index);
  int(CEF_CALLBACK* set_enabled)(cef_menu_model_t* self, int command_id, int enabled);
  int(CEF_CALLBACK* set_enabled_at)(cef_menu_model_t* self, int index, int enabled);
  int(CEF_CALLBACK* is_checked)(cef_menu_model_t* self, int command_id);
  int(CEF_CALLBACK* is_checked_at)(cef_menu_model_t* self, int index);
  int(CEF_CALLBACK* set_checked)(cef_menu_model_t* self, int command_id, int checked);
  int(CEF_CALLBACK* set_checked_at)(cef_menu_model_t* self, int index, int checked);
  int(CEF_CALLBACK* has_accelerator)(cef_menu_model_t* self, int command_id);
  int(CEF_CALLBACK* has_accelerator_at)(cef_menu_model_t* self, int index);
  int(CEF_CALLBACK* set_accelerator)(cef_menu_model_t* self, int command_id, int key_code,
                                     int shift_pressed, int ctrl_pressed, int alt_pressed);
  int(CEF_CALLBACK* set_accelerator_at)(cef_menu_model_t* self, int index, int key_code,
                                        int shift_pressed, int ctrl_pressed, int alt_pressed);
  int(CEF_CALLBACK* remove_accelerator)(cef_menu_model_t* self, int command_id);
  int(CEF_CALLBACK* remove_accelerator_at)(cef_menu_model_t* self, int index);
  // The key and modifiers come back through the pointers; a return of 0 means there is no
  // accelerator to read from them.
  int(CEF_CALLBACK* get_accelerator)(cef_menu_model_t* self, int command_id, int* key_code,
                                     int* shift_pressed, int* ctrl_pressed, int* alt_pressed);
  int(CEF_CALLBACK* get_accelerator_at)(cef_menu_model_t* self, int index, int* key_code,
                                        int* shift_pressed, int* ctrl_pressed, int* alt_pressed);
};

struct cef_context_menu_params_t {
  cef_base_t base;
  int(CEF_CALLBACK* get_xcoord)(cef_context_menu_params_t* self);
  int(CEF_CALLBACK* get_ycoord)(cef_context_menu_params_t* self);
  // A set of bits, not a single choice: a linked image can have both its link and media bits set,
  // so test with a mask rather than equality.
  cef_context_menu_type_flags_t(CEF_CALLBACK* get_type_flags)(cef_context_menu_params_t* self);
  cef_string_userfree_t(CEF_CALLBACK* get_link_url)(cef_context_menu_params_t* self);
  // The link as the page wrote it, without the validation applied to get_link_url.
  cef_string_userfree_t(CEF_CALLBACK* get_unfiltered_link_url)(cef_context_menu_params_t* self);
  cef_string_userfree_t(CEF_CALLBACK* get_source_url)(cef_context_menu_params_t* self);
  int(CEF_CALLBACK* has_image_contents)(cef_context_menu_params_t* self);
  cef_string_userfree_t(CEF_CALLBACK* get_page_url)(cef_context_menu_params_t* self);
  cef_string_userfree_t(CEF_CALLBACK* get_frame_url)(cef_context_menu_params_t* self);
  cef_string_userfree_t(CEF_CALLBACK* get_frame_charset)(cef_context_menu_params_t* self);
  cef_context_menu_media_type_t(CEF_CALLBACK* get_media_type)(cef_context_menu_params_t* self);
  cef_context_menu_media_state_flags_t(CEF_CALLBACK* get_media_state_flags)(
      cef_context_menu_params_t* self);
  cef_string_userfree_t(CEF_CALLBACK* get_selection_text)(cef_context_menu_params_t* self);
  int(CEF_CALLBACK* is_editable)(cef_context_menu_params_t* self);
  int(CEF_CALLBACK* is_speech_input_enabled)(cef_context_menu_params_t* self);
  cef_context_menu_edit_state_flags_t(CEF_CALLBACK* get_edit_state_flags)(
      cef_context_menu_params_t* self);
};

struct cef_context_menu_handler_t {
  cef_base_t base;
  // model arrives with the default items and may be edited; clearing it shows no menu. Neither
  // params nor model should be kept after the call.
  void(CEF_CALLBACK* on_before_context_menu)(cef_context_menu_handler_t* self,
                                             cef_browser_t* browser, cef_frame_t* frame,
                                             cef_context_menu_params_t* params,
                                             cef_menu_model_t* model);
  // Nonzero means the command was handled here; 0 passes it to the engine's default handling,
  // which knows its own ids but not host-defined ones.
  int(CEF_CALLBACK* on_context_menu_command)(cef_context_menu_handler_t* self,
                                             cef_browser_t* browser, cef_frame_t* frame,
                                             cef_context_menu_params_t* params, int command_id,
                                             cef_event_flags_t event_flags);
  void(CEF_CALLBACK* on_context_menu_dismissed)(cef_context_menu_handler_t* self,
                                                cef_browser_t* browser, cef_frame_t* frame);
};

}  // extern "C"
