// Handlers of the host-window commands: each acts on the requesting browser's top-level window,
// which it first stores as the operations object's last window.
#include "WebMethods.h"
#include "ops/NativeMethod.h"
#include "Win/HandleFields.h"

namespace nimbrel::methods {
namespace {

// Runs window commands for the browser that sent the request. The handlers go through this
// function, which gets the browser's window handle, finds its target window and stores that in the
// shared operations object before returning the window helper. The order matters, since the helper
// is used right after the store. A failed handle query is checked first, and a null helper raises
// a WebError.
ops::TWindowMethod& TargetWindow(HandlerCall& call) {
  std::uint32_t host = 0;
  plugin::Check(call.Context()->GetWindowHandle(&host));
  ops::TNativeMethod& native = ops::NativeInstance();
  native.SetLastWindowHandle(ops::TargetWindowOf(win::WindowFromField(host)));
  ops::TWindowMethod* window = native.Window();
  if (!window) throw plugin::WebError(L"the operations object is being destroyed");
  return *window;
}

}  // namespace

void WindowCommand(WebObject&, HandlerCall& call) {
  const std::wstring command = call.Text(0);
  call.AnswerBool(TargetWindow(call).Command(command));
}

void WindowBox(WebObject&, HandlerCall& call) { call.AnswerJson(TargetWindow(call).Box()); }

void WindowMove(WebObject&, HandlerCall& call) {
  // Read before TargetWindow, so a failure while reading leaves the stored last window unchanged.
  const int x = call.Int(0), y = call.Int(1), width = call.Int(2), height = call.Int(3);
  call.AnswerBool(TargetWindow(call).Move(x, y, width, height));
}

void WindowBringToTop(WebObject&, HandlerCall& call) {
  call.AnswerBool(TargetWindow(call).BringToTop());
}

void WindowIsZoomed(WebObject&, HandlerCall& call) {
  call.AnswerBool(TargetWindow(call).IsZoomed());
}

void WindowIsIconic(WebObject&, HandlerCall& call) {
  call.AnswerBool(TargetWindow(call).IsIconic());
}

}  // namespace nimbrel::methods
