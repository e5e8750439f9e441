// The Controls unit: TControl and TWinControl, what every form and control answers (bounds,
// visibility, text, parent, focus), and the event type TNotifyEvent.
#include <algorithm>
#include <vector>

#include "Win/Ansi.h"
#include "Win/HandleFields.h"
#include "script/Program.h"
#include "scripthost/StdControlRef.h"
#include "scripthost/Units.h"

namespace scripthost {
namespace {

// Goes through the virtual Handle(), so a form and a made control alike end the script here,
// before a window function is given a handle that is gone.
HWND Window(script::NativeArgs& a) { return a.Self<ControlRef>().Handle(); }

// Bounds in the parent's client coordinates (the screen's for a top-level window).
RECT BoundsOf(HWND h) {
  RECT r{};
  ::GetWindowRect(h, &r);
  // GetWindowRect answers in screen coordinates, so a child's two corners are moved into its
  // parent's client area: screen (150, 230) under a client area starting at (100, 200) becomes
  // Left 50, Top 30.
  if (::GetWindowLongPtrW(h, GWL_STYLE) & WS_CHILD) {
    ::MapWindowPoints(HWND_DESKTOP, ::GetParent(h), reinterpret_cast<POINT*>(&r), 2);
  }
  return r;
}

// Takes the coordinates BoundsOf gives, so a rectangle read there can be written back unchanged.
// SWP_NOZORDER makes the null second argument ignored, and SWP_NOACTIVATE keeps a script's move
// from activating the window.
void Place(HWND h, LONG left, LONG top, LONG width, LONG height) {
  ::SetWindowPos(h, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The strong references that keep made controls alive when no script variable holds them any more.
// The list is created at first use.
std::vector<std::shared_ptr<StdControlRef>>& Kept() {
  static std::vector<std::shared_ptr<StdControlRef>> kept;
  return kept;
}

void DeclareBounds(script::Environment& env, script::HostClass& control) {
  // Each side is set keeping the other three.
  struct Side {
    const char* decl;
    int index;  // left, top, width, height
  };
  static const Side kSides[] = {{"property Left: Integer", 0},
                                {"property Top: Integer", 1},
                                {"property Width: Integer", 2},
                                {"property Height: Integer", 3}};
  for (const Side& side : kSides) {
    // Copied into both lambdas, which outlive this loop.
    const int index = side.index;
    env.AddProperty(
        control, side.decl,
        [index](script::NativeArgs& a) {
          const RECT r = BoundsOf(Window(a));
          const LONG parts[] = {r.left, r.top, r.right - r.left, r.bottom - r.top};
          a.Result().SetInt(parts[index]);
        },
        [index](script::NativeArgs& a) {
          HWND h = Window(a);
          const RECT r = BoundsOf(h);
          // Sizes, not edges, are kept: a rectangle (50, 30)-(130, 55) gives 50, 30, 80, 25, and
          // setting Left to 10 moves the control while its width stays 80.
          LONG parts[] = {r.left, r.top, r.right - r.left, r.bottom - r.top};
          parts[index] = static_cast<LONG>(a.Int(0));
          Place(h, parts[0], parts[1], parts[2], parts[3]);
        });
  }
  env.AddMethod(control, "procedure SetBounds(ALeft, ATop, AWidth, AHeight: Integer)",
                [](script::NativeArgs& a) {
                  Place(Window(a), static_cast<LONG>(a.Int(0)), static_cast<LONG>(a.Int(1)),
                        static_cast<LONG>(a.Int(2)), static_cast<LONG>(a.Int(3)));
                });
}

}  // namespace

std::string WindowTextAnsi(HWND h) {
  // One character more than the reported length, for the terminator GetWindowTextW writes. The
  // resize then cuts to the count really copied: "Save" needs 5 and ends as 4, and a failed call,
  // answering 0, gives an empty text.
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(h)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(::GetWindowTextW(h, text.data(), int(text.size()))));
  return win::WideToAnsi(text);
}

void SetWindowTextAnsi(HWND h, const std::string& ansi) {
  ::SetWindowTextW(h, win::AnsiToWide(ansi).c_str());
}

StdControlRef::StdControlRef(const script::HostClass* cls, forms::TStdControlKind kind, HWND parent)
    : ControlRef(cls), control_(std::make_unique<forms::TStdControl>(kind, parent)) {}

forms::TStdControl& StdControlRef::Control() const {
  // A control is gone in two ways: FreeRequested has dropped control_, or the object remains but
  // has no window handle. Callers may use the returned reference without testing again.
  if (!control_ || !control_->Handle()) throw script::Error("The control no longer exists");
  return *control_;
}

HWND StdControlRef::Handle() const { return Control().Handle(); }

// The member pointer says which event of the control is set, so one method serves them all; `slot`
// is the caller's field that holds the assigned method.
void StdControlRef::SetEvent(std::function<void()> forms::TStdControl::*event,
                             std::shared_ptr<Object>& slot, std::shared_ptr<Object> method) {
  slot = std::move(method);
  auto* routine = dynamic_cast<script::ScriptMethod*>(slot.get());
  // The cast gives null both for nil and for an object that is no script method; either one clears
  // the handler.
  if (!routine) {
    Control().*event = nullptr;
    return;
  }
  // The control calls the routine with itself as Sender, while both exist.
  std::weak_ptr<StdControlRef> sender = weak_from_this();
  // The handler calls through the raw `routine`, so it holds this strong reference to keep the
  // method alive even after `slot` changes. The sender is held weakly: the handler lives inside
  // the control that the sender owns, and a strong reference would be a cycle that never frees.
  std::shared_ptr<Object> keep = slot;
  Control().*event = [sender, keep, routine] {
    std::vector<script::Value> args(1);
    args[0].SetObj(sender.lock());
    routine->Invoke(args);
    // Tested only after Invoke has returned, when a Halt in the routine is known; otherwise a
    // modal show of the same run would go on waiting.
    if (routine->Halting()) EndModalShowsOf(routine->Run());
  };
}

// References that scripts still hold stay valid objects, but Control() throws for them from now
// on.
bool StdControlRef::FreeRequested() {
  control_.reset();  // the window goes now; the kept list forgets it
  return true;
}

// Gone controls are dropped only when the next one is added, so a dead entry may stay in the list
// until then. The new control is pushed after the sweep and is not tested by it.
void KeepWhileItsWindowExists(std::shared_ptr<StdControlRef> control) {
  auto& kept = Kept();
  std::erase_if(kept, [](const std::shared_ptr<StdControlRef>& c) { return !c->Alive(); });
  kept.push_back(std::move(control));
}

void AddRefusingConstructor(script::Environment& env, script::HostClass& cls,
                            const std::string& why) {
  // Declaring the constructor lets a script that names it compile and fail at the call with this
  // reason. The text is captured by copy because the call comes long after this function has
  // returned.
  env.AddMethod(cls, "constructor Create(AOwner: TComponent)",
                [why](script::NativeArgs&) { throw script::Error(why); });
}

// TComponent and Integer must be declared in the environment before this runs, as both are looked
// up by name.
void DeclareControls(script::Environment& env) {
  env.AddUnit("Controls");
  env.AddEventType("TNotifyEvent", "procedure(Sender: TObject)");
  // Modal results, the buttons' answers (the same numbers as the system's IDOK, IDCANCEL, ...).
  const char* const kResults[] = {"mrNone",  "mrOk",      "mrCancel",  "mrAbort",
                                  "mrRetry", "mrIgnore",  "mrYes",     "mrNo",
                                  "mrAll",   "mrNoToAll", "mrYesToAll"};
  // The position in the list is the value, so the order must stay: mrOk is 1, mrCancel 2, mrNo 7,
  // mrYesToAll 10.
  for (std::size_t i = 0; i < std::size(kResults); ++i) {
    env.AddConstant(kResults[i], env.FindType("integer"), script::Value::Int(std::int64_t(i)));
  }
  script::HostClass& control = env.AddClass("TControl", env.FindClass("tcomponent"));
  AddRefusingConstructor(env, control, "Cannot create an instance of the abstract class TControl");
  DeclareBounds(env, control);
  // Two names for the same window text: setting either one changes both.
  for (const char* decl : {"property Caption: string", "property Text: string"}) {
    env.AddProperty(
        control, decl, [](script::NativeArgs& a) { a.Result().SetStr(WindowTextAnsi(Window(a))); },
        [](script::NativeArgs& a) { SetWindowTextAnsi(Window(a), a.Str(0)); });
  }
  env.AddProperty(
      control, "property Visible: Boolean",
      [](script::NativeArgs& a) {
        // Reads the window's own style bit and not IsWindowVisible, so a control on a hidden form
        // still answers True.
        a.Result().SetBool((::GetWindowLongPtrW(Window(a), GWL_STYLE) & WS_VISIBLE) != 0);
      },
      [](script::NativeArgs& a) { a.Self<ControlRef>().SetVisible(a.Int(0) != 0); });
  env.AddProperty(
      control, "property Enabled: Boolean",
      [](script::NativeArgs& a) { a.Result().SetBool(::IsWindowEnabled(Window(a)) != FALSE); },
      [](script::NativeArgs& a) { ::EnableWindow(Window(a), a.Int(0) != 0); });
  // Show and Hide take the same virtual SetVisible as the Visible property, so a form's own
  // override applies to all three.
  env.AddMethod(control, "procedure Show",
                [](script::NativeArgs& a) { a.Self<ControlRef>().SetVisible(true); });
  env.AddMethod(control, "procedure Hide",
                [](script::NativeArgs& a) { a.Self<ControlRef>().SetVisible(false); });

  script::HostClass& winControl = env.AddClass("TWinControl", &control);
  // Declared again for this class so that the message names TWinControl and not its base.
  AddRefusingConstructor(env, winControl,
                         "Cannot create an instance of the abstract class TWinControl");
  // No setter is given, so scripts can only read the handle.
  env.AddProperty(
      winControl, "property Handle: Cardinal",
      [](script::NativeArgs& a) { a.Result().SetInt(win::HandleField(Window(a))); }, nullptr);
  env.AddMethod(winControl, "procedure SetFocus",
                [](script::NativeArgs& a) { ::SetFocus(Window(a)); });
  // GetFocus knows only the calling thread's windows, so the answer is False while another program
  // has the focus.
  env.AddMethod(winControl, "function Focused: Boolean",
                [](script::NativeArgs& a) { a.Result().SetBool(::GetFocus() == Window(a)); });
  // The parent of a control the script made (a form has none a script could change).
  env.AddProperty(
      control, "property Parent: TWinControl",
      [](script::NativeArgs& a) { a.Result().SetObj(a.Self<ControlRef>().parent.lock()); },
      [](script::NativeArgs& a) {
        // Only controls made by scripts are StdControlRef; a form fails the cast and is refused.
        auto* made = dynamic_cast<StdControlRef*>(&a.Self<ControlRef>());
        if (!made) throw script::Error("The parent of a form cannot be changed");
        HWND parent = WindowOf(a.Cell(0));
        // For nil the window stays under the parent it has, and only the recorded reference below
        // is cleared.
        if (parent) made->Control().SetParent(parent);
        // Recorded after the window has moved, so an error from Control() leaves the old parent in
        // place. The reference is weak: once the parent object goes, the property reads nil.
        made->parent = a.Cell(0).ObjShared();
      });
}

}  // namespace scripthost
