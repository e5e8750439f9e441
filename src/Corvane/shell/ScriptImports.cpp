/*
 * Declares the host's types, properties and procedures in a script environment and wraps the live
 * application and form as script objects. ImportFrameworkUnits has to run first on an environment,
 * because ApplicationObject and FormObject look up the classes it registers. When a script touches
 * a form, the bound lambda takes the wrapper's raw pointer through FormOf, which turns a vanished
 * form into a script error. Strings are ANSI on the script side and wide on the host side, so the
 * lambdas convert them at the boundary.
 */
#include "shell/ScriptImports.h"

#include <windows.h>

#include "Win/Ansi.h"
#include "forms/Application.h"
#include "forms/Form.h"
#include "forms/Seams.h"
#include "script/Lexer.h"
#include "shell/TamberkParams.h"
#include "Win/HandleFields.h"

namespace shell {
namespace {

// A host object the script refers to but does not own: Free leaves it alone.
template <typename T>
class HostRef final : public script::Object {
 public:
  HostRef(const script::HostClass* cls, T* target) : Object(cls), target(target) {}
  T* target;

 protected:
  bool FreeRequested() override { return false; }
};
using FormRef = HostRef<forms::TForm>;
using ApplicationRef = HostRef<forms::TApplication>;

// The owner form, while it exists (a script may outlive it, or close it with caFree).
forms::TForm& FormOf(script::NativeArgs& a) {
  // The pointer is checked with the application before it is dereferenced, and the lambdas call
  // FormOf afresh on every access instead of keeping the reference, since a form may go away
  // between two script statements.
  forms::TForm* form = a.Self<FormRef>().target;
  if (!forms::Application().Exists(form)) throw script::Error("The form no longer exists");
  return *form;
}

// Gives a handle as the unsigned 32-bit number that fits the script's HWND, which is an alias of
// cardinal.
std::uint32_t HandleValue(HWND h) {
  return win::HandleField(h);
}

void ImportApplication(script::Environment& env) {
  script::HostClass& app = env.AddClass("TApplication", env.ObjectClass());
  env.AddProperty(
      app, "property Title: string",
      [](script::NativeArgs& a) {
        a.Result().SetStr(win::WideToAnsi(forms::Application().Title()));
      },
      [](script::NativeArgs& a) { forms::Application().SetTitle(win::AnsiToWide(a.Str(0))); });
  env.AddProperty(
      app, "property Handle: HWND",
      [](script::NativeArgs& a) { a.Result().SetInt(HandleValue(forms::Application().Handle())); },
      nullptr);
  env.AddMethod(app, "procedure ProcessMessages",
                [](script::NativeArgs&) { forms::Application().ProcessMessages(); });
  // Only the name and type are declared here; the object behind the variable is built separately
  // by ApplicationObject.
  env.AddVariable("Application", app.ClassType());
}

void ImportForm(script::Environment& env) {
  script::HostClass& form = env.AddClass("TForm", env.ObjectClass());
  env.AddProperty(
      form, "property Caption: string",
      [](script::NativeArgs& a) { a.Result().SetStr(win::WideToAnsi(FormOf(a).Caption())); },
      [](script::NativeArgs& a) { FormOf(a).SetCaption(win::AnsiToWide(a.Str(0))); });
  env.AddProperty(
      form, "property Handle: HWND",
      [](script::NativeArgs& a) { a.Result().SetInt(HandleValue(FormOf(a).Handle())); }, nullptr);
  env.AddProperty(
      form, "property Visible: Boolean",
      [](script::NativeArgs& a) { a.Result().SetBool(FormOf(a).Visible()); }, nullptr);
  // Bounds: each setter keeps the other three.
  struct Side {
    const char* decl;
    LONG RECT::*edge;
  };
  static const Side kSides[] = {{"property Left: Integer", &RECT::left},
                                {"property Top: Integer", &RECT::top}};
  for (const Side& side : kSides) {
    // Copied into a local so that the lambdas capture the member pointer by value; they run after
    // the loop variable is gone.
    LONG RECT::*edge = side.edge;
    env.AddProperty(
        form, side.decl,
        [edge](script::NativeArgs& a) { a.Result().SetInt(FormOf(a).BoundsRect().*edge); },
        [edge](script::NativeArgs& a) {
          // The size comes from the unchanged r, so the form moves without resizing. With bounds
          // 10, 20, 110, 70 and Left set to 50, SetBounds gets 50, 20, 100, 50; taking the width
          // from moved would give 60.
          const RECT r = FormOf(a).BoundsRect();
          RECT moved = r;
          moved.*edge = static_cast<LONG>(a.Int(0));
          FormOf(a).SetBounds(moved.left, moved.top, r.right - r.left, r.bottom - r.top);
        });
  }
  env.AddProperty(
      form, "property Width: Integer",
      [](script::NativeArgs& a) { a.Result().SetInt(FormOf(a).Width()); },
      [](script::NativeArgs& a) {
        const RECT r = FormOf(a).BoundsRect();
        FormOf(a).SetBounds(r.left, r.top, static_cast<int>(a.Int(0)), r.bottom - r.top);
      });
  env.AddProperty(
      form, "property Height: Integer",
      [](script::NativeArgs& a) { a.Result().SetInt(FormOf(a).Height()); },
      [](script::NativeArgs& a) {
        const RECT r = FormOf(a).BoundsRect();
        FormOf(a).SetBounds(r.left, r.top, r.right - r.left, static_cast<int>(a.Int(0)));
      });
  env.AddMethod(form, "procedure Show", [](script::NativeArgs& a) { FormOf(a).Show(); });
  env.AddMethod(form, "procedure Hide", [](script::NativeArgs& a) { FormOf(a).Hide(); });
  env.AddMethod(form, "procedure Close", [](script::NativeArgs& a) { FormOf(a).Close(); });
  env.AddMethod(form, "procedure BringToFront",
                [](script::NativeArgs& a) { FormOf(a).BringToFront(); });
  env.AddVariable("Self", form.ClassType());
}

}  // namespace

void ImportFrameworkUnits(script::Environment& env, forms::TForm* owner,
                          const std::function<void(const std::string&)>* excuteJavaScript) {
  for (const char* unit : {"Classes", "ComObj", "Controls", "DateUtils", "DB", "StdCtrls", "Forms",
                           "Dialogs", "Mask", "Registry"}) {
    env.AddUnit(unit);
  }
  // The aliases come before the class imports, whose Handle properties are declared with the type
  // HWND.
  const script::Type* cardinal = env.FindType("cardinal");
  env.AddTypeAlias("HINST", cardinal);
  env.AddTypeAlias("HWND", cardinal);
  const script::Type* pchar = env.FindType("pchar");
  env.AddTypeAlias("PAnsiChar", pchar);
  for (const char* alias : {"MakeIntAtomA", "MakeIntAtomW", "MakeIntAtom"}) {
    env.AddTypeAlias(alias, pchar);
  }
  ImportTamberkParams(env);
  ImportApplication(env);
  ImportForm(env);
  env.AddFunction("procedure ExcuteJavaScript(s: String)",
                  [excuteJavaScript](script::NativeArgs& a) {
                    // Both tests happen at call time: the captured pointer may be null, and the
                    // function it points to may still be empty or be replaced later. That function
                    // object must outlive the script's use of this procedure.
                    if (excuteJavaScript && *excuteJavaScript) (*excuteJavaScript)(a.Str(0));
                  });
  env.onShowMessage = [owner](const std::string& text) {
    forms::MessageBoxTopmost(owner ? owner->Handle() : nullptr, win::AnsiToWide(text),
                             forms::Application().Title(), MB_OK);
  };
  env.isLeadByte = [](unsigned char b) { return ::IsDBCSLeadByte(b) != FALSE; };
}

std::shared_ptr<script::Object> ApplicationObject(const script::Environment& env) {
  const script::Type* t = env.FindType("tapplication");
  return std::make_shared<ApplicationRef>(t->cls, &forms::Application());
}

std::shared_ptr<script::Object> FormObject(const script::Environment& env, forms::TForm* form) {
  // Without an owner form there is no wrapper, and the caller gets a null object.
  if (!form) return nullptr;
  const script::Type* t = env.FindType("tform");
  return std::make_shared<FormRef>(t->cls, form);
}

}  // namespace shell
