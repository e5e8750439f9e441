// The application object, its process handlers, the command line, custom-scheme registration
// and tasks across the engine boundary.
#include "engine/wrap/WrapConvert.h"

namespace wrap {
namespace {

// Carries calls on the application object, its process handlers, the command line, the scheme
// registrar and tasks across the engine's C boundary in both directions. Going out, a face method
// of a CToCpp class calls the matching member of the C structure it wraps. Coming in, the members
// that a FillCppToC overload assigns lead to methods of a face object. NewCToCpp chooses the
// wrapper class from the structure's type. If a member fails its check, WRAP_CALL returns the
// result type's empty value, such as false or a null pointer, and the caller gets no other sign of
// it.
class AppCToCpp final : public CToCpp<cef_app_t> {
 public:
  using CToCpp::CToCpp;
  void OnBeforeCommandLineProcessing(const CefString& process_type,
                                     CefRefPtr<CefCommandLine> command_line) override {
    // ToCArg lends process_type as its own cef_string_t and turns command_line into a structure
    // pointer whose reference the callee takes over, so nothing is left to release after the call.
    WRAP_CALL(void, on_before_command_line_processing, process_type, command_line);
  }
  void OnRegisterCustomSchemes(CefRefPtr<CefSchemeRegistrar> registrar) override {
    WRAP_CALL(void, on_register_custom_schemes, registrar);
  }
  CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() override {
    return WRAP_CALL(CefRefPtr<CefBrowserProcessHandler>, get_browser_process_handler);
  }
  CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() override {
    return WRAP_CALL(CefRefPtr<CefRenderProcessHandler>, get_render_process_handler);
  }
};

class BrowserProcessHandlerCToCpp final : public CToCpp<cef_browser_process_handler_t> {
 public:
  using CToCpp::CToCpp;
  void OnContextInitialized() override { WRAP_CALL(void, on_context_initialized); }
};

// One C argument follows from each face argument here, except in OnUncaughtException, whose C
// member takes a stack trace as well.
class RenderProcessHandlerCToCpp final : public CToCpp<cef_render_process_handler_t> {
 public:
  using CToCpp::CToCpp;
  void OnRenderThreadCreated(CefRefPtr<CefListValue> extra_info) override {
    WRAP_CALL(void, on_render_thread_created, extra_info);
  }
  void OnWebKitInitialized() override { WRAP_CALL(void, on_web_kit_initialized); }
  void OnBrowserCreated(CefRefPtr<CefBrowser> browser) override {
    WRAP_CALL(void, on_browser_created, browser);
  }
  void OnBrowserDestroyed(CefRefPtr<CefBrowser> browser) override {
    WRAP_CALL(void, on_browser_destroyed, browser);
  }
  void OnContextCreated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                        CefRefPtr<CefV8Context> context) override {
    WRAP_CALL(void, on_context_created, browser, frame, context);
  }
  void OnContextReleased(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                         CefRefPtr<CefV8Context> context) override {
    WRAP_CALL(void, on_context_released, browser, frame, context);
  }
  void OnUncaughtException(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                           CefRefPtr<CefV8Context> context,
                           CefRefPtr<CefV8Exception> exception) override {
    // The face has no stack trace to pass on, so the fifth argument is null. The cast gives it the
    // structure's pointer type, which the pass-through ToCArg overload needs; a bare nullptr is
    // not a pointer type to that overload.
    WRAP_CALL(void, on_uncaught_exception, browser, frame, context, exception,
              static_cast<cef_v8stack_trace_t*>(nullptr));
  }
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefProcessId source_process,
                                CefRefPtr<CefProcessMessage> message) override {
    // The member's int is compared with zero, so 1 and 2 both come back as true.
    return WRAP_CALL(bool, on_process_message_received, browser, source_process, message);
  }
};

// Text this class returns is taken over from the engine's allocation by TakeUserFree, and text it
// passes is only lent for the call, so no method here frees a string itself.
class CommandLineCToCpp final : public CToCpp<cef_command_line_t> {
 public:
  using CToCpp::CToCpp;
  bool IsValid() override { return WRAP_CALL(bool, is_valid); }
  bool IsReadOnly() override { return WRAP_CALL(bool, is_read_only); }
  CefRefPtr<CefCommandLine> Copy() override { return WRAP_CALL(CefRefPtr<CefCommandLine>, copy); }
  void InitFromString(const CefString& command_line) override {
    WRAP_CALL(void, init_from_string, command_line);
  }
  void Reset() override { WRAP_CALL(void, reset); }
  CefString GetCommandLineString() override {
    return WRAP_CALL(CefString, get_command_line_string);
  }
  CefString GetProgram() override { return WRAP_CALL(CefString, get_program); }
  void SetProgram(const CefString& program) override { WRAP_CALL(void, set_program, program); }
  bool HasSwitches() override { return WRAP_CALL(bool, has_switches); }
  bool HasSwitch(const CefString& name) override { return WRAP_CALL(bool, has_switch, name); }
  CefString GetSwitchValue(const CefString& name) override {
    return WRAP_CALL(CefString, get_switch_value, name);
  }
  void AppendSwitch(const CefString& name) override { WRAP_CALL(void, append_switch, name); }
  void AppendSwitchWithValue(const CefString& name, const CefString& value) override {
    WRAP_CALL(void, append_switch_with_value, name, value);
  }
  bool HasArguments() override { return WRAP_CALL(bool, has_arguments); }
  void GetArguments(ArgumentList& arguments) override {
    // Out makes a temporary engine list that is read back at the end of this statement and
    // replaces what arguments held. The temporary exists before the member is checked, so an
    // absent member still leaves arguments empty, not unchanged.
    WRAP_CALL(void, get_arguments, Out(arguments));
  }
  void AppendArgument(const CefString& argument) override {
    WRAP_CALL(void, append_argument, argument);
  }
};

class SchemeRegistrarCToCpp final : public CToCpp<cef_scheme_registrar_t> {
 public:
  using CToCpp::CToCpp;
  bool AddCustomScheme(const CefString& scheme_name, bool is_standard, bool is_local,
                       bool is_display_isolated) override {
    // The three flags all travel as ints: true, false, true goes out as 1, 0, 1. Since they share
    // one type, the compiler would not notice two of them swapped.
    return WRAP_CALL(bool, add_custom_scheme, scheme_name, is_standard, is_local,
                     is_display_isolated);
  }
};

class TaskCToCpp final : public CToCpp<cef_task_t> {
 public:
  using CToCpp::CToCpp;
  void Execute() override { WRAP_CALL(void, execute); }
};

// The face has no stack traces: the trace's reference is released unread.
void CEF_CALLBACK RenderUncaughtException(cef_render_process_handler_t* self,
                                          cef_browser_t* browser, cef_frame_t* frame,
                                          cef_v8context_t* context, cef_v8exception_t* exception,
                                          cef_v8stack_trace_t* stackTrace) {
  win::GuardedVoid("on_uncaught_exception", [&] {
    // Comes before the test of self because the trace's reference has to be dropped whether or not
    // there is an object to call.
    ReleaseUnread(stackTrace);
    // The four structures are turned into face pointers before self is tested, so the references
    // that came with them have an owner even when no call is made.
    CefRefPtr<CefBrowser> b = FromC(browser);
    CefRefPtr<CefFrame> f = FromC(frame);
    CefRefPtr<CefV8Context> c = FromC(context);
    CefRefPtr<CefV8Exception> e = FromC(exception);
    if (self) CppToC<cef_render_process_handler_t>::ObjectOf(self)->OnUncaughtException(b, f, c, e);
  });
}

}  // namespace

// The wrapper classes stay in the unnamed namespace; these overloads are the way to create them
// from outside, and hand them out as the face type.
CefRefPtr<CefApp> NewCToCpp(cef_app_t* s) { return new AppCToCpp(s); }
CefRefPtr<CefBrowserProcessHandler> NewCToCpp(cef_browser_process_handler_t* s) {
  return new BrowserProcessHandlerCToCpp(s);
}
CefRefPtr<CefRenderProcessHandler> NewCToCpp(cef_render_process_handler_t* s) {
  return new RenderProcessHandlerCToCpp(s);
}
CefRefPtr<CefCommandLine> NewCToCpp(cef_command_line_t* s) { return new CommandLineCToCpp(s); }
CefRefPtr<CefSchemeRegistrar> NewCToCpp(cef_scheme_registrar_t* s) {
  return new SchemeRegistrarCToCpp(s);
}
CefRefPtr<CefTask> NewCToCpp(cef_task_t* s) { return new TaskCToCpp(s); }

// Members not assigned in a FillCppToC overload keep the value the structure came with, so a new
// face method stays unreachable from C until it gets a line here.
void FillCppToC(cef_app_t& s) {
  using F = CefApp;
  WRAP_THUNK(s, on_before_command_line_processing, F, OnBeforeCommandLineProcessing);
  WRAP_THUNK(s, on_register_custom_schemes, F, OnRegisterCustomSchemes);
  WRAP_THUNK(s, get_browser_process_handler, F, GetBrowserProcessHandler);
  WRAP_THUNK(s, get_render_process_handler, F, GetRenderProcessHandler);
}

void FillCppToC(cef_browser_process_handler_t& s) {
  WRAP_THUNK(s, on_context_initialized, CefBrowserProcessHandler, OnContextInitialized);
}

void FillCppToC(cef_render_process_handler_t& s) {
  using F = CefRenderProcessHandler;
  WRAP_THUNK(s, on_render_thread_created, F, OnRenderThreadCreated);
  WRAP_THUNK(s, on_web_kit_initialized, F, OnWebKitInitialized);
  WRAP_THUNK(s, on_browser_created, F, OnBrowserCreated);
  WRAP_THUNK(s, on_browser_destroyed, F, OnBrowserDestroyed);
  WRAP_THUNK(s, on_context_created, F, OnContextCreated);
  WRAP_THUNK(s, on_context_released, F, OnContextReleased);
  // Set by hand because the C member has five parameters after self and the face method four,
  // which the static_assert in ThunkOf would reject.
  s.on_uncaught_exception = &RenderUncaughtException;
  WRAP_THUNK(s, on_process_message_received, F, OnProcessMessageReceived);
}

// String results go the other way here: MakeUserFree gives the C caller an engine-allocated copy,
// which that caller must free.
void FillCppToC(cef_command_line_t& s) {
  using F = CefCommandLine;
  WRAP_THUNK(s, is_valid, F, IsValid);
  WRAP_THUNK(s, is_read_only, F, IsReadOnly);
  WRAP_THUNK(s, copy, F, Copy);
  WRAP_THUNK(s, init_from_string, F, InitFromString);
  WRAP_THUNK(s, reset, F, Reset);
  WRAP_THUNK(s, get_command_line_string, F, GetCommandLineString);
  WRAP_THUNK(s, get_program, F, GetProgram);
  WRAP_THUNK(s, set_program, F, SetProgram);
  WRAP_THUNK(s, has_switches, F, HasSwitches);
  WRAP_THUNK(s, has_switch, F, HasSwitch);
  WRAP_THUNK(s, get_switch_value, F, GetSwitchValue);
  WRAP_THUNK(s, append_switch, F, AppendSwitch);
  WRAP_THUNK(s, append_switch_with_value, F, AppendSwitchWithValue);
  WRAP_THUNK(s, has_arguments, F, HasArguments);
  // The face method fills an empty vector, which is copied into the caller's list once the method
  // has returned; a null list is skipped.
  WRAP_THUNK(s, get_arguments, F, GetArguments);
  WRAP_THUNK(s, append_argument, F, AppendArgument);
}

void FillCppToC(cef_scheme_registrar_t& s) {
  // A null self gives 0, the same answer as a scheme the registrar refused.
  WRAP_THUNK(s, add_custom_scheme, CefSchemeRegistrar, AddCustomScheme);
}

void FillCppToC(cef_task_t& s) { WRAP_THUNK(s, execute, CefTask, Execute); }

}  // namespace wrap
