/*
 * Describes HTTP traffic as tables of function pointers: requests with their headers and body,
 * responses, and the objects that serve or issue them. For a load served by the host, a scheme
 * factory creates a resource handler, which accepts the request, fills in the response headers and
 * then hands out the body in pieces. For a request the host issues, cef_urlrequest_t holds the
 * state and its client receives progress, data and completion. The cookie manager works
 * separately, through visitors and direct calls.
 */
#pragma once
// Requests, responses, resource handlers, URL requests and the cookie manager.
#include "CefBaseCapi.h"

extern "C" {

// One piece of a request body: empty, a block of bytes or the name of a file. get_type tells
// which, and so whether get_file or get_bytes applies.
struct cef_post_data_element_t {
  cef_base_t base;
  int(CEF_CALLBACK* is_read_only)(cef_post_data_element_t* self);
  void(CEF_CALLBACK* set_to_empty)(cef_post_data_element_t* self);
  void(CEF_CALLBACK* set_to_file)(cef_post_data_element_t* self, const cef_string_t* fileName);
  void(CEF_CALLBACK* set_to_bytes)(cef_post_data_element_t* self, size_t size, const void* bytes);
  cef_postdataelement_type_t(CEF_CALLBACK* get_type)(cef_post_data_element_t* self);
  cef_string_userfree_t(CEF_CALLBACK* get_file)(cef_post_data_element_t* self);
  size_t(CEF_CALLBACK* get_bytes_count)(cef_post_data_element_t* self);
  // size is the capacity of bytes, and the return is the count actually copied. Callers size the
  // buffer with get_bytes_count first.
  size_t(CEF_CALLBACK* get_bytes)(cef_post_data_element_t* self, size_t size, void* bytes);
};

struct cef_post_data_t {
  cef_base_t base;
  int(CEF_CALLBACK* is_read_only)(cef_post_data_t* self);
  size_t(CEF_CALLBACK* get_element_count)(cef_post_data_t* self);
  // elementsCount is both input and output: the array's capacity going in, the number of pointers
  // stored coming out. Take the capacity from get_element_count. The stored elements carry
  // references that the caller releases.
  void(CEF_CALLBACK* get_elements)(cef_post_data_t* self, size_t* elementsCount,
                                   cef_post_data_element_t** elements);
  int(CEF_CALLBACK* remove_element)(cef_post_data_t* self, cef_post_data_element_t* element);
  int(CEF_CALLBACK* add_element)(cef_post_data_t* self, cef_post_data_element_t* element);
  void(CEF_CALLBACK* remove_elements)(cef_post_data_t* self);
};

struct cef_request_t {
  cef_base_t base;
  // Nonzero means the setters have no effect on this object, so check it before trying to change a
  // request received in a callback.
  int(CEF_CALLBACK* is_read_only)(cef_request_t* self);
  cef_string_userfree_t(CEF_CALLBACK* get_url)(cef_request_t* self);
  void(CEF_CALLBACK* set_url)(cef_request_t* self, const cef_string_t* url);
  cef_string_userfree_t(CEF_CALLBACK* get_method)(cef_request_t* self);
  void(CEF_CALLBACK* set_method)(cef_request_t* self, const cef_string_t* method);
  cef_post_data_t*(CEF_CALLBACK* get_post_data)(cef_request_t* self);
  void(CEF_CALLBACK* set_post_data)(cef_request_t* self, cef_post_data_t* postData);
  // Adds to a multimap that the caller has allocated and later frees. A multimap is needed because
  // a header name may occur more than once.
  void(CEF_CALLBACK* get_header_map)(cef_request_t* self, cef_string_multimap_t headerMap);
  void(CEF_CALLBACK* set_header_map)(cef_request_t* self, cef_string_multimap_t headerMap);
  void(CEF_CALLBACK* set)(cef_request_t* self, const cef_string_t* url, const cef_string_t* method,
                          cef_post_data_t* postData, cef_string_multimap_t headerMap);
  // Combination of cef_urlrequest_flags_t bits; skipping the cache and allowing cookies, for
  // example, is 1 | 4 = 5.
  int(CEF_CALLBACK* get_flags)(cef_request_t* self);
  void(CEF_CALLBACK* set_flags)(cef_request_t* self, int flags);
  cef_string_userfree_t(CEF_CALLBACK* get_first_party_for_cookies)(cef_request_t* self);
  void(CEF_CALLBACK* set_first_party_for_cookies)(cef_request_t* self, const cef_string_t* url);
  cef_resource_type_t(CEF_CALLBACK* get_resource_type)(cef_request_t* self);
  cef_transition_type_t(CEF_CALLBACK* get_transition_type)(cef_request_t* self);
};

struct cef_response_t {
  cef_base_t base;
  int(CEF_CALLBACK* is_read_only)(cef_response_t* self);
  int(CEF_CALLBACK* get_status)(cef_response_t* self);
  void(CEF_CALLBACK* set_status)(cef_response_t* self, int status);
  cef_string_userfree_t(CEF_CALLBACK* get_status_text)(cef_response_t* self);
  void(CEF_CALLBACK* set_status_text)(cef_response_t* self, const cef_string_t* statusText);
  cef_string_userfree_t(CEF_CALLBACK* get_mime_type)(cef_response_t* self);
  void(CEF_CALLBACK* set_mime_type)(cef_response_t* self, const cef_string_t* mimeType);
  cef_string_userfree_t(CEF_CALLBACK* get_header)(cef_response_t* self, const cef_string_t* name);
  void(CEF_CALLBACK* get_header_map)(cef_response_t* self, cef_string_multimap_t headerMap);
  void(CEF_CALLBACK* set_header_map)(cef_response_t* self, cef_string_multimap_t headerMap);
};

// Resumes or abandons work that a handler put off, such as a resource handler waiting for its
// headers or data.
struct cef_callback_t {
  cef_base_t base;
  void(CEF_CALLBACK* cont)(cef_callback_t* self);
  void(CEF_CALLBACK* cancel)(cef_callback_t* self);
};

struct cef_completion_handler_t {
  cef_base_t base;
  void(CEF_CALLBACK* on_complete)(cef_completion_handler_t* self);
};

struct cef_resource_handler_t {
  cef_base_t base;
  // Nonzero accepts the request, and callback->cont must follow once the headers are known, even
  // if that is before returning; 0 cancels it.
  int(CEF_CALLBACK* process_request)(cef_resource_handler_t* self, cef_request_t* request,
                                     cef_callback_t* callback);
  // A response_length of -1 means unknown, and reading goes on until read_response returns 0. With
  // a positive length it also stops after that many bytes. Setting redirectUrl sends the request
  // elsewhere.
  void(CEF_CALLBACK* get_response_headers)(cef_resource_handler_t* self, cef_response_t* response,
                                           int64* response_length, cef_string_t* redirectUrl);
  // Copies at most bytes_to_read bytes, stores the count in bytes_read and returns nonzero. If
  // nothing is ready yet, store 0, return nonzero and call callback->cont when data arrives.
  // Returning 0 ends the response.
  int(CEF_CALLBACK* read_response)(cef_resource_handler_t* self, void* data_out, int bytes_to_read,
                                   int* bytes_read, cef_callback_t* callback);
  int(CEF_CALLBACK* can_get_cookie)(cef_resource_handler_t* self, const cef_cookie_t* cookie);
  int(CEF_CALLBACK* can_set_cookie)(cef_resource_handler_t* self, const cef_cookie_t* cookie);
  void(CEF_CALLBACK* cancel)(cef_resource_handler_t* self);
};

struct cef_scheme_handler_factory_t {
  cef_base_t base;
  // browser and frame are null when the request did not come from a browser window, for example
  // one made through cef_urlrequest_t. A null return leaves the request to default handling.
  cef_resource_handler_t*(CEF_CALLBACK* create)(cef_scheme_handler_factory_t* self,
                                                cef_browser_t* browser, cef_frame_t* frame,
                                                const cef_string_t* scheme_name,
                                                cef_request_t* request);
};

struct cef_urlrequest_t {
  cef_base_t base;
  cef_request_t*(CEF_CALLBACK* get_request)(cef_urlrequest_t* self);
  cef_urlrequest_client_t*(CEF_CALLBACK* get_client)(cef_urlrequest_t* self);
  cef_urlrequest_status_t(CEF_CALLBACK* get_request_status)(cef_urlrequest_t* self);
  cef_errorcode_t(CEF_CALLBACK* get_request_error)(cef_urlrequest_t* self);
  cef_response_t*(CEF_CALLBACK* get_response)(cef_urlrequest_t* self);
  void(CEF_CALLBACK* cancel)(cef_urlrequest_t* self);
};

struct cef_urlrequest_client_t {
  cef_base_t base;
  // Comes for failed and cancelled requests too, so the outcome is read from get_request_status
  // and get_request_error.
  void(CEF_CALLBACK* on_request_complete)(cef_urlrequest_client_t* self, cef_urlrequest_t* request);
  // Needs UR_FLAG_REPORT_UPLOAD_PROGRESS on the request.
  void(CEF_CALLBACK* on_upload_progress)(cef_urlrequest_client_t* self, cef_urlrequest_t* request,
                                         uint64 current, uint64 total);
  void(CEF_CALLBACK* on_download_progress)(cef_urlrequest_client_t* self, cef_urlrequest_t* request,
                                           uint64 current, uint64 total);
  // Delivers one chunk, valid during the call, so a client that wants the whole body appends the
  // chunks itself. Not called with UR_FLAG_NO_DOWNLOAD_DATA.
  void(CEF_CALLBACK* on_download_data)(cef_urlrequest_client_t* self, cef_urlrequest_t* request,
                                       const void* data, size_t data_length);
  int(CEF_CALLBACK* get_auth_credentials)(cef_urlrequest_client_t* self, int isProxy,
                                          const cef_string_t* host, int port,
                                          const cef_string_t* realm, const cef_string_t* scheme,
                                          cef_auth_callback_t* callback);
};

struct cef_cookie_manager_t {
  cef_base_t base;
  void(CEF_CALLBACK* set_supported_schemes)(cef_cookie_manager_t* self, cef_string_list_t schemes);
  int(CEF_CALLBACK* visit_all_cookies)(cef_cookie_manager_t* self, cef_cookie_visitor_t* visitor);
  int(CEF_CALLBACK* visit_url_cookies)(cef_cookie_manager_t* self, const cef_string_t* url,
                                       int includeHttpOnly, cef_cookie_visitor_t* visitor);
  int(CEF_CALLBACK* set_cookie)(cef_cookie_manager_t* self, const cef_string_t* url,
                                const cef_cookie_t* cookie);
  // The arguments set the scope: url and cookie_name delete that cookie, url alone deletes the
  // host's cookies, and an empty url deletes the whole store.
  int(CEF_CALLBACK* delete_cookies)(cef_cookie_manager_t* self, const cef_string_t* url,
                                    const cef_string_t* cookie_name);
  // An empty path keeps cookies in memory.
  int(CEF_CALLBACK* set_storage_path)(cef_cookie_manager_t* self, const cef_string_t* path,
                                      int persist_session_cookies);
  // Returns before the write is done; handler is told when it finishes.
  int(CEF_CALLBACK* flush_store)(cef_cookie_manager_t* self, cef_completion_handler_t* handler);
};

}  // extern "C"
