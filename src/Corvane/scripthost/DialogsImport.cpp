// The Dialogs unit: ShowMessage, MessageDlg, InputBox and InputQuery on the forms layer (its
// message box and input dialog, which tests answer through their seams), owned by the manager's
// form while that exists.
#include "Win/Ansi.h"
#include "forms/Application.h"
#include "forms/Form.h"
#include "forms/InputDialog.h"
#include "forms/Seams.h"
#include "scripthost/Units.h"

namespace scripthost {
namespace {

// The values are bit positions in a script's button set, so they must follow the order of the
// names given to TMsgDlgBtn below. That type has four more members (bits 7 to 10), which
// ButtonFlags does not look at.
enum MsgDlgBtn : int { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore };

constexpr std::int64_t Bit(int button) { return std::int64_t{1} << button; }

// The message box's buttons for a set of dialog buttons: the system's combination that holds them.
UINT ButtonFlags(std::int64_t buttons) {
  const auto has = [&](int b) { return (buttons & Bit(b)) != 0; };
  // The order of the tests matters: mbRetry also belongs to the abort group, so that group is
  // tested before mbRetry alone. [mbYes, mbNo, mbCancel] is 1 + 2 + 8 = 11 and gives
  // MB_YESNOCANCEL. The box may show more than was asked: mbYes alone gives Yes and No, and an
  // empty set gives OK.
  if (has(mbAbort) || has(mbIgnore)) return MB_ABORTRETRYIGNORE;
  if (has(mbYes) || has(mbNo)) return has(mbCancel) ? MB_YESNOCANCEL : MB_YESNO;
  if (has(mbRetry)) return MB_RETRYCANCEL;
  return has(mbCancel) ? MB_OKCANCEL : MB_OK;
}

// The functions it registers capture `this`, so the plug-in must outlive every use the environment
// makes of them.
class DialogsPlugin final : public script::ImportPlugin {
 public:
  explicit DialogsPlugin(forms::TForm* owner) : owner_(owner) {}
  std::string ClassName() const override { return "TPSImport_Dialogs"; }

  void CompileImport(script::Environment& env) override {
    env.AddUnit("Dialogs");
    // The order gives each name its ordinal, which MessageDlg uses as the index into its captions
    // and icons.
    env.AddEnum("TMsgDlgType",
                {"mtWarning", "mtError", "mtInformation", "mtConfirmation", "mtCustom"});
    const script::Type* button =
        env.AddEnum("TMsgDlgBtn", {"mbYes", "mbNo", "mbOK", "mbCancel", "mbAbort", "mbRetry",
                                   "mbIgnore", "mbAll", "mbNoToAll", "mbYesToAll", "mbHelp"});
    const script::Type* buttons = env.AddSet("TMsgDlgButtons", button);
    // Ready-made sets as bit masks: mbYesNo is 1 + 2 = 3, mbAbortRetryIgnore is 16 + 32 + 64 =
    // 112.
    const std::pair<const char*, std::int64_t> sets[] = {
        {"mbYesNoCancel", Bit(mbYes) | Bit(mbNo) | Bit(mbCancel)},
        {"mbYesNo", Bit(mbYes) | Bit(mbNo)},
        {"mbOKCancel", Bit(mbOK) | Bit(mbCancel)},
        {"mbAbortRetryIgnore", Bit(mbAbort) | Bit(mbRetry) | Bit(mbIgnore)},
    };
    for (const auto& [name, bits] : sets) env.AddConstant(name, buttons, script::Value::Int(bits));

    // Owner() is asked at each message and not once here, since the form may go between two calls.
    env.onShowMessage = [this](const std::string& text) {
      forms::MessageBoxTopmost(Owner(), win::AnsiToWide(text), forms::Application().Title(), MB_OK);
    };
    env.AddFunction(
        "function MessageDlg(Msg: string; DlgType: TMsgDlgType; Buttons: TMsgDlgButtons; "
        "HelpCtx: Integer): Integer",
        [this](script::NativeArgs& a) {
          // Runs parallel to kIcons, one entry for each TMsgDlgType. The null of mtCustom stands
          // for the application's title, and its icon is 0, none.
          static const wchar_t* const kCaptions[] = {L"Warning", L"Error", L"Information",
                                                     L"Confirm", nullptr};
          static const UINT kIcons[] = {MB_ICONWARNING, MB_ICONERROR, MB_ICONINFORMATION,
                                        MB_ICONQUESTION, 0};
          const auto t = static_cast<std::size_t>(a.Int(1));
          // A negative ordinal became a huge number in the cast to size_t, so this one test
          // refuses values on both sides of the range.
          if (t >= std::size(kCaptions)) throw script::Error("Range check error: TMsgDlgType");
          const std::wstring caption = kCaptions[t] ? kCaptions[t] : forms::Application().Title();
          // The message box's answer is passed on unchanged, so scripts can compare it with the mr
          // constants: Yes is 6, as mrYes is.
          a.Result().SetInt(forms::MessageBoxTopmost(Owner(), win::AnsiToWide(a.Str(0)), caption,
                                                     kIcons[t] | ButtonFlags(a.Int(2))));
        });
    env.AddFunction("function InputBox(ACaption, APrompt, ADefault: string): string",
                    [this](script::NativeArgs& a) {
                      std::wstring value = win::AnsiToWide(a.Str(2));
                      const bool ok = forms::InputQuery(Owner(), win::AnsiToWide(a.Str(0)),
                                                        win::AnsiToWide(a.Str(1)), value);
                      // `value` goes in as the default and comes back edited. On cancel the script
                      // gets its own default text, without a trip through the wide conversion.
                      a.Result().SetStr(ok ? win::WideToAnsi(value) : a.Str(2));
                    });
    env.AddFunction("function InputQuery(ACaption, APrompt: string; var Value: string): Boolean",
                    [this](script::NativeArgs& a) {
                      std::wstring value = win::AnsiToWide(a.Str(2));
                      const bool ok = forms::InputQuery(Owner(), win::AnsiToWide(a.Str(0)),
                                                        win::AnsiToWide(a.Str(1)), value);
                      // The var parameter is written only after OK, so a cancelled dialog leaves
                      // the script's variable as it was.
                      if (ok) a.Cell(2).SetStr(win::WideToAnsi(value));
                      a.Result().SetBool(ok);
                    });
  }

 private:
  // The owner form's window while the form exists.
  HWND Owner() const {
    // Exists must come before the pointer is used: owner_ is a plain pointer and may outlast its
    // form. Without a form the dialogs get a null owner.
    return owner_ && forms::Application().Exists(owner_) ? owner_->Handle() : nullptr;
  }
  forms::TForm* owner_;
};

}  // namespace

std::unique_ptr<script::ImportPlugin> MakeDialogsPlugin(forms::TForm* owner) {
  return std::make_unique<DialogsPlugin>(owner);
}

}  // namespace scripthost
