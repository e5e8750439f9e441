#pragma once
// The boundary between the project's C++ face of the engine (engine/Cef*.h) and the engine's C
// structures (capi/). Both sides of the boundary use it: the application hands its objects to
// the engine as C structures whose function pointers call them (CppToC) and wraps the engine's
// structures in C++ objects that call through their pointers (CToCpp); the stand-in engine does
// the same the other way round. A structure that comes back to the module that made it is
// unwrapped to the object it stands for, so identity survives a round trip.
//
// References: every structure pointer that crosses the boundary carries one reference that the
// receiver takes over (FromC adopts it, ToC makes one). A CToCpp object holds one reference to
// its structure and releases it when it dies. Calls through a structure check that the member
// lies within the structure's declared size and is set: a structure of another branch or a left
// out member ends only that call, with its failure value and one log line.
#include <atomic>
#include <memory>
#include <type_traits>

#include "Win/BoundaryGuard.h"
#include "engine/capi/CefExportsCapi.h"
#include "engine/CefApp.h"
#include "engine/CefClient.h"
#include "engine/CefCookie.h"
#include "engine/CefUrlRequest.h"

namespace wrap {

// Which C++ face class stands for which engine structure.
template <class C>
struct FaceOf;
template <class F>
struct StructOf;

#define WRAP_PAIRS(X)                                          \
  X(cef_app_t, CefApp)                                         \
  X(cef_before_download_callback_t, CefBeforeDownloadCallback) \
  X(cef_binary_value_t, CefBinaryValue)                        \
  X(cef_browser_host_t, CefBrowserHost)                        \
  X(cef_browser_process_handler_t, CefBrowserProcessHandler)   \
  X(cef_browser_t, CefBrowser)                                 \
  X(cef_callback_t, CefCallback)                               \
  X(cef_client_t, CefClient)                                   \
  X(cef_command_line_t, CefCommandLine)                        \
  X(cef_completion_handler_t, CefCompletionHandler)            \
  X(cef_context_menu_handler_t, CefContextMenuHandler)         \
  X(cef_context_menu_params_t, CefContextMenuParams)           \
  X(cef_cookie_manager_t, CefCookieManager)                    \
  X(cef_dictionary_value_t, CefDictionaryValue)                \
  X(cef_display_handler_t, CefDisplayHandler)                  \
  X(cef_download_handler_t, CefDownloadHandler)                \
  X(cef_download_item_callback_t, CefDownloadItemCallback)     \
  X(cef_download_item_t, CefDownloadItem)                      \
  X(cef_frame_t, CefFrame)                                     \
  X(cef_jsdialog_callback_t, CefJSDialogCallback)              \
  X(cef_jsdialog_handler_t, CefJSDialogHandler)                \
  X(cef_life_span_handler_t, CefLifeSpanHandler)               \
  X(cef_list_value_t, CefListValue)                            \
  X(cef_load_handler_t, CefLoadHandler)                        \
  X(cef_menu_model_t, CefMenuModel)                            \
  X(cef_post_data_element_t, CefPostDataElement)               \
  X(cef_post_data_t, CefPostData)                              \
  X(cef_process_message_t, CefProcessMessage)                  \
  X(cef_render_process_handler_t, CefRenderProcessHandler)     \
  X(cef_request_handler_t, CefRequestHandler)                  \
  X(cef_request_t, CefRequest)                                 \
  X(cef_resource_handler_t, CefResourceHandler)                \
  X(cef_response_t, CefResponse)                               \
  X(cef_run_file_dialog_callback_t, CefRunFileDialogCallback)  \
  X(cef_scheme_handler_factory_t, CefSchemeHandlerFactory)     \
  X(cef_scheme_registrar_t, CefSchemeRegistrar)                \
  X(cef_string_visitor_t, CefStringVisitor)                    \
  X(cef_task_t, CefTask)                                       \
  X(cef_urlrequest_client_t, CefURLRequestClient)              \
  X(cef_urlrequest_t, CefURLRequest)                           \
  X(cef_v8context_t, CefV8Context)                             \
  X(cef_v8exception_t, CefV8Exception)                         \
  X(cef_v8handler_t, CefV8Handler)                             \
  X(cef_v8value_t, CefV8Value)

// NOLINTBEGIN(bugprone-macro-parentheses): the arguments are types in declarations.
// Per pair: the face and structure types, and the two functions each group file defines:
// NewCToCpp (a C++ object over an engine structure, taking over its reference) and FillCppToC
// (the function pointers of a structure that stands for a face object of this module).
#define WRAP_DECLARE_PAIR(C, F) \
  template <>                   \
  struct FaceOf<C> {            \
    using type = F;             \
  };                            \
  template <>                   \
  struct StructOf<F> {          \
    using type = C;             \
  };                            \
  CefRefPtr<F> NewCToCpp(C* s); \
  void FillCppToC(C& s);
WRAP_PAIRS(WRAP_DECLARE_PAIR)
#undef WRAP_DECLARE_PAIR
// NOLINTEND(bugprone-macro-parentheses)

template <class C>
using Face = typename FaceOf<C>::type;
template <class F>
using Struct = typename StructOf<F>::type;

// Logs once per member name that a structure lacks a member the caller needs (another branch
// of the engine, or a member its maker left out), or that the engine answered null where an
// object was needed. Any thread.
void ReportMissing(const char* what) noexcept;
// `object`, reported by `what` when it is null: an object the engine should have answered. The
// call that needed it then ends with its failure value.
template <class R>
R Required(R object, const char* what) {
  if (!object) ReportMissing(what);
  return object;
}

// Releases the one reference a structure carries when the receiver has no use for the object
// (null is fine): every structure pointer handed over carries one.
inline void ReleaseUnread(void* structure) {
  if (!structure) return;
  auto* base = static_cast<cef_base_t*>(structure);
  base->release(base);
}

// A structure made in this module for a face object: the structure first (its address is the
// object's), then the count of the references handed out and the object it stands for.
template <class C>
struct CppToC {
  C s{};
  std::atomic<int> refs{1};
  CefRefPtr<Face<C>> object;

  static int CEF_CALLBACK AddRef(cef_base_t* base) { return ++Of(base)->refs; }
  static int CEF_CALLBACK Release(cef_base_t* base) {
    CppToC* self = Of(base);
    const int left = --self->refs;
    if (left == 0) std::unique_ptr<CppToC> gone(self);
    return left;
  }
  static int CEF_CALLBACK GetRefCt(cef_base_t* base) { return Of(base)->refs.load(); }

  static bool Owns(const C* s) { return s->base.add_ref == &AddRef; }
  static Face<C>* ObjectOf(C* s) { return reinterpret_cast<CppToC*>(s)->object.get(); }

 private:
  static CppToC* Of(cef_base_t* base) { return reinterpret_cast<CppToC*>(base); }
};

// The structure behind a C++ object that stands for an engine structure.
template <class C>
class CToCppOf {
 public:
  // A new reference to the structure, for handing it back across the boundary.
  C* AddRefStruct() const {
    s_->base.add_ref(&s_->base);
    return s_;
  }

 protected:
  explicit CToCppOf(C* s) : s_(s) {}
  virtual ~CToCppOf() { s_->base.release(&s_->base); }
  C* const s_;
};

// The structure for a face object, with one new reference (null for null).
template <class C>
C* ToC(Face<C>* object) {
  if (!object) return nullptr;
  if (auto* wrapped = dynamic_cast<CToCppOf<C>*>(object)) return wrapped->AddRefStruct();
  auto made = std::make_unique<CppToC<C>>();
  made->s.base = {sizeof(C), &CppToC<C>::AddRef, &CppToC<C>::Release, &CppToC<C>::GetRefCt};
  made->object = object;
  FillCppToC(made->s);
  return &made.release()->s;
}
template <class F>
Struct<F>* ToC(const CefRefPtr<F>& object) {
  return ToC<Struct<F>>(object.get());
}

// The face object for an engine structure, taking over the reference it carries.
template <class C>
CefRefPtr<Face<C>> FromC(C* s) {
  if (!s) return nullptr;
  if (CppToC<C>::Owns(s)) {
    CefRefPtr<Face<C>> object = CppToC<C>::ObjectOf(s);
    s->base.release(&s->base);
    return object;
  }
  return NewCToCpp(s);
}

// The address of member `Field` of `s` when `s` declares it (within its size) and sets it;
// null otherwise, logged once by `name`.
template <auto Field, class C>
auto Member(C* s, const char* name) -> std::remove_reference_t<decltype(s->*Field)> {
  const auto* at = reinterpret_cast<const char*>(&(s->*Field));
  const size_t end = size_t(at - reinterpret_cast<const char*>(s)) + sizeof(s->*Field);
  if (end > s->base.size || !(s->*Field)) {
    ReportMissing(name);
    return nullptr;
  }
  return s->*Field;
}

// A C++ object over an engine structure: counts its own references and holds one of the
// structure's.
template <class C>
class CToCpp : public Face<C>, public CToCppOf<C> {
 public:
  explicit CToCpp(C* s) : CToCppOf<C>(s) {}
  int AddRef() override { return ++refs_; }
  int Release() override {
    const int left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  int GetRefCt() override { return refs_.load(); }

 protected:
  using Struct = C;
  C* Raw() const { return this->s_; }

 private:
  std::atomic<int> refs_{0};
};

}  // namespace wrap
