/*
 * Declares the engine's tables for a browser, its host and its frames, plus two callback tables
 * that the application fills. A browser gives navigation state and its frames, get_host leads to
 * the window-side operations, and get_main_frame or the lookups lead to a frame, where content is
 * loaded, edited and scripted; host and frame both lead back through get_browser. Results that
 * take time come through the callback tables: file choices through cont, page source and text
 * through visit. Object pointers returned by these members carry a reference the caller must
 * release.
 */
#pragma once
// Browsers, their hosts and frames.
#include "CefBaseCapi.h"

extern "C" {

// Exists in both the browser and the render process, but the host behind get_host is available in
// the browser process only.
struct cef_browser_t {
  cef_base_t base;
  cef_browser_host_t*(CEF_CALLBACK* get_host)(cef_browser_t* self);
  int(CEF_CALLBACK* can_go_back)(cef_browser_t* self);
  void(CEF_CALLBACK* go_back)(cef_browser_t* self);
  int(CEF_CALLBACK* can_go_forward)(cef_browser_t* self);
  void(CEF_CALLBACK* go_forward)(cef_browser_t* self);
  int(CEF_CALLBACK* is_loading)(cef_browser_t* self);
  void(CEF_CALLBACK* reload)(cef_browser_t* self);
  void(CEF_CALLBACK* reload_ignore_cache)(cef_browser_t* self);
  void(CEF_CALLBACK* stop_load)(cef_browser_t* self);
  int(CEF_CALLBACK* get_identifier)(cef_browser_t* self);
  // Compare browsers with this and not by pointer: two pointers can stand for the same browser.
  int(CEF_CALLBACK* is_same)(cef_browser_t* self, cef_browser_t* that);
  int(CEF_CALLBACK* is_popup)(cef_browser_t* self);
  int(CEF_CALLBACK* has_document)(cef_browser_t* self);
  cef_frame_t*(CEF_CALLBACK* get_main_frame)(cef_browser_t* self);
  cef_frame_t*(CEF_CALLBACK* get_focused_frame)(cef_browser_t* self);
  // Frame identifiers are 64 bits wide, unlike the int from the browser's own get_identifier;
  // storing one in an int can cut it and make this lookup miss.
  cef_frame_t*(CEF_CALLBACK* get_frame_byident)(cef_browser_t* self, int64 identifier);
  cef_frame_t*(CEF_CALLBACK* get_frame)(cef_browser_t* self, const cef_string_t* name);
  size_t(CEF_CALLBACK* get_frame_count)(cef_browser_t* self);
  // identifiersCount goes both ways: on entry the room in the array, on return the number written.
  // With three frames, get_frame_count gives 3, the caller passes an array of three int64 and a
  // count of 3, and then reads only as many entries as the count says, since frames can come and
  // go between the two calls.
  void(CEF_CALLBACK* get_frame_identifiers)(cef_browser_t* self, size_t* identifiersCount,
                                            int64* identifiers);
  void(CEF_CALLBACK* get_frame_names)(cef_browser_t* self, cef_string_list_t names);
  // Takes over the caller's reference to the message, so a caller that still needs the message
  // must add one first. Zero means it was not sent.
  int(CEF_CALLBACK* send_process_message)(cef_browser_t* self, cef_process_id_t target_process,
                                          cef_process_message_t* message);
};

// Filled by the application and handed to run_file_dialog.
struct cef_run_file_dialog_callback_t {
  cef_base_t base;
  // Called once the dialog is closed; file_paths is empty when the user cancelled, so check its
  // size before reading the first entry.
  void(CEF_CALLBACK* cont)(cef_run_file_dialog_callback_t* self, cef_browser_host_t* browser_host,
                           cef_string_list_t file_paths);
};

struct cef_browser_host_t {
  cef_base_t base;
  cef_browser_t*(CEF_CALLBACK* get_browser)(cef_browser_host_t* self);
  void(CEF_CALLBACK* parent_window_will_close)(cef_browser_host_t* self);
  // With force_close zero the page's onbeforeunload handler may ask the user, who can keep the
  // browser open; nonzero closes without that question. After a call with zero the browser may
  // therefore still be there.
  void(CEF_CALLBACK* close_browser)(cef_browser_host_t* self, int force_close);
  void(CEF_CALLBACK* set_focus)(cef_browser_host_t* self, int enable);
  cef_window_handle_t(CEF_CALLBACK* get_window_handle)(cef_browser_host_t* self);
  // Null for a browser that was not opened as a popup.
  cef_window_handle_t(CEF_CALLBACK* get_opener_window_handle)(cef_browser_host_t* self);
  cef_client_t*(CEF_CALLBACK* get_client)(cef_browser_host_t* self);
  // The context's type is declared by name only, so its pointer can be passed on but its members
  // can't be reached through these headers.
  cef_request_context_t*(CEF_CALLBACK* get_request_context)(cef_browser_host_t* self);
  // A nonzero http_scheme gives an http address instead of one with the engine's internal
  // developer-tools scheme. The caller frees the returned string.
  cef_string_userfree_t(CEF_CALLBACK* get_dev_tools_url)(cef_browser_host_t* self, int http_scheme);
  double(CEF_CALLBACK* get_zoom_level)(cef_browser_host_t* self);
  // The level is logarithmic, not a percentage: 0.0 is the default size and each step multiplies
  // by 1.2, so 1.0 shows 120%, 2.0 shows 144% and -1.0 about 83%.
  void(CEF_CALLBACK* set_zoom_level)(cef_browser_host_t* self, double zoomLevel);
  // Returns before the user has chosen; the choice arrives in the callback's cont, so whatever it
  // uses must outlive this call.
  void(CEF_CALLBACK* run_file_dialog)(cef_browser_host_t* self, cef_file_dialog_mode_t mode,
                                      const cef_string_t* title,
                                      const cef_string_t* default_file_name,
                                      cef_string_list_t accept_types,
                                      cef_run_file_dialog_callback_t* callback);
  void(CEF_CALLBACK* start_download)(cef_browser_host_t* self, const cef_string_t* url);
  void(CEF_CALLBACK* print)(cef_browser_host_t* self);
  // findNext is zero for the first search of a text and nonzero to step to the next match of the
  // same search; forward gives the direction. Passing zero each time starts the search anew
  // instead of stepping on.
  void(CEF_CALLBACK* find)(cef_browser_host_t* self, int identifier, const cef_string_t* searchText,
                           int forward, int matchCase, int findNext);
  void(CEF_CALLBACK* stop_finding)(cef_browser_host_t* self, int clearSelection);
  void(CEF_CALLBACK* set_mouse_cursor_change_disabled)(cef_browser_host_t* self, int disabled);
  int(CEF_CALLBACK* is_mouse_cursor_change_disabled)(cef_browser_host_t* self);
  // Tells whether the browser draws without a window of its own. The four members that follow,
  // from was_resized to invalidate, serve that mode, in which the application has to report size
  // and visibility itself.
  int(CEF_CALLBACK* is_window_rendering_disabled)(cef_browser_host_t* self);
  void(CEF_CALLBACK* was_resized)(cef_browser_host_t* self);
  void(CEF_CALLBACK* was_hidden)(cef_browser_host_t* self, int hidden);
  void(CEF_CALLBACK* notify_screen_info_changed)(cef_browser_host_t* self);
  void(CEF_CALLBACK* invalidate)(cef_browser_host_t* self, const cef_rect_t* dirtyRect,
                                 cef_paint_element_type_t type);
  void(CEF_CALLBACK* send_key_event)(cef_browser_host_t* self, const cef_key_event_t* event);
  // A click takes two calls, first with mouseUp 0 and then with mouseUp 1; clickCount is 2 for the
  // second click of a double click.
  void(CEF_CALLBACK* send_mouse_click_event)(cef_browser_host_t* self,
                                             const cef_mouse_event_t* event,
                                             cef_mouse_button_type_t type, int mouseUp,
                                             int clickCount);
  void(CEF_CALLBACK* send_mouse_move_event)(cef_browser_host_t* self,
                                            const cef_mouse_event_t* event, int mouseLeave);
  // The deltas are signed, so their sign gives the direction of the scroll on each axis.
  void(CEF_CALLBACK* send_mouse_wheel_event)(cef_browser_host_t* self,
                                             const cef_mouse_event_t* event, int deltaX,
                                             int deltaY);
  void(CEF_CALLBACK* send_focus_event)(cef_browser_host_t* self, int setFocus);
  void(CEF_CALLBACK* send_capture_lost_event)(cef_browser_host_t* self);
  // This member and the two after it serve text input on the Mac; on Windows they keep the table's
  // layout complete.
  cef_text_input_context_t(CEF_CALLBACK* get_nstext_input_context)(cef_browser_host_t* self);
  void(CEF_CALLBACK* handle_key_event_before_text_input_client)(cef_browser_host_t* self,
                                                                cef_event_handle_t keyEvent);
  void(CEF_CALLBACK* handle_key_event_after_text_input_client)(cef_browser_host_t* self,
                                                               cef_event_handle_t keyEvent);
};

// A frame can go away while a pointer to it is still held: the reference keeps the object alive
// but not the frame in the page. Check is_valid before using a frame that was kept across
// callbacks.
struct cef_frame_t {
  cef_base_t base;
  int(CEF_CALLBACK* is_valid)(cef_frame_t* self);
  void(CEF_CALLBACK* undo)(cef_frame_t* self);
  void(CEF_CALLBACK* redo)(cef_frame_t* self);
  void(CEF_CALLBACK* cut)(cef_frame_t* self);
  void(CEF_CALLBACK* copy)(cef_frame_t* self);
  void(CEF_CALLBACK* paste)(cef_frame_t* self);
  void(CEF_CALLBACK* del)(cef_frame_t* self);
  void(CEF_CALLBACK* select_all)(cef_frame_t* self);
  void(CEF_CALLBACK* view_source)(cef_frame_t* self);
  // Returns at once; the HTML source is delivered later to the visitor's visit. get_text works the
  // same way with the displayed text.
  void(CEF_CALLBACK* get_source)(cef_frame_t* self, cef_string_visitor_t* visitor);
  void(CEF_CALLBACK* get_text)(cef_frame_t* self, cef_string_visitor_t* visitor);
  void(CEF_CALLBACK* load_request)(cef_frame_t* self, cef_request_t* request);
  void(CEF_CALLBACK* load_url)(cef_frame_t* self, const cef_string_t* url);
  // Shows string_val as if it had been loaded from url, so the url decides the content's origin
  // and how relative links resolve.
  void(CEF_CALLBACK* load_string)(cef_frame_t* self, const cef_string_t* string_val,
                                  const cef_string_t* url);
  void(CEF_CALLBACK* execute_java_script)(cef_frame_t* self, const cef_string_t* code,
                                          const cef_string_t* script_url, int start_line);
  int(CEF_CALLBACK* is_main)(cef_frame_t* self);
  int(CEF_CALLBACK* is_focused)(cef_frame_t* self);
  cef_string_userfree_t(CEF_CALLBACK* get_name)(cef_frame_t* self);
  int64(CEF_CALLBACK* get_identifier)(cef_frame_t* self);
  // Null for the main frame, which ends a walk up the tree; each parent obtained on the way has to
  // be released.
  cef_frame_t*(CEF_CALLBACK* get_parent)(cef_frame_t* self);
  cef_string_userfree_t(CEF_CALLBACK* get_url)(cef_frame_t* self);
  cef_browser_t*(CEF_CALLBACK* get_browser)(cef_frame_t* self);
  // Meaningful in the render process only, where script contexts live.
  cef_v8context_t*(CEF_CALLBACK* get_v8context)(cef_frame_t* self);
  void(CEF_CALLBACK* visit_dom)(cef_frame_t* self, cef_domvisitor_t* visitor);
};

// Receives the text requested by get_source or get_text. The string is lent for the duration of
// visit, so copy it to keep it.
struct cef_string_visitor_t {
  cef_base_t base;
  void(CEF_CALLBACK* visit)(cef_string_visitor_t* self, const cef_string_t* string);
};

}  // extern "C"
