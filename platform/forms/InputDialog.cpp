/*
 * Asks for a line of text in a modal dialog whose template is built in memory, so no resource is
 * needed. InputQuery first looks for a replacement handler and, if one is set, leaves the whole
 * question to it. Otherwise it passes a Query to DialogProc, which fills the edit box from it and
 * writes the answer back on OK.
 */
#include "forms/InputDialog.h"

#include <utility>
#include <vector>

#include "Win/BoundaryGuard.h"
#include "forms/Application.h"

namespace forms {
namespace {

// An empty handler means that the real dialog is shown.
InputQueryHandler& Handler() {
  static InputQueryHandler handler;
  return handler;
}

constexpr WORD kEditId = 100;
constexpr WORD kButtonClass = 0x0080, kEditClass = 0x0081, kStaticClass = 0x0082;

// A dialog template in memory: the words of DLGTEMPLATE and its items, each item on a DWORD.
class TemplateBuilder {
 public:
  // `items` must equal the number of Item calls that follow, because the system reads that many
  // from the template.
  void Dialog(DWORD style, short cx, short cy, const std::wstring& title, WORD items) {
    Dword(style);
    Dword(0);
    words_.push_back(items);
    for (short v : {short{0}, short{0}, cx, cy}) words_.push_back(static_cast<WORD>(v));
    words_.push_back(0);  // no menu
    words_.push_back(0);  // the standard class
    Text(title);
    words_.push_back(9);  // DS_SETFONT: the point size and face
    Text(L"MS Shell Dlg");
  }
  void Item(DWORD style, short x, short y, short cx, short cy, WORD id, WORD cls,
            const std::wstring& text) {
    // Two words make a DWORD, so an odd count needs one word of padding. With a title of 5 letters
    // Dialog writes 31 words, and the first item starts after a 32nd.
    if (words_.size() % 2) words_.push_back(0);
    Dword(style | WS_CHILD | WS_VISIBLE);
    Dword(0);
    for (short v : {x, y, cx, cy}) words_.push_back(static_cast<WORD>(v));
    words_.push_back(id);
    // Marks the next word as the number of a predefined class and not the start of a class name.
    words_.push_back(0xFFFF);
    words_.push_back(cls);
    Text(text);
    words_.push_back(0);  // no creation data
  }
  const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

 private:
  void Dword(DWORD v) {
    words_.push_back(LOWORD(v));
    words_.push_back(HIWORD(v));
  }
  void Text(const std::wstring& s) {
    words_.insert(words_.end(), s.begin(), s.end());
    words_.push_back(0);
  }
  std::vector<WORD> words_;
};

struct Query {
  std::wstring value;
};

INT_PTR CALLBACK DialogProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  return win::Guarded(kHandlerBoundary, INT_PTR{FALSE}, [&]() -> INT_PTR {
    // The Query pointer comes only with this message, so it is kept in the dialog's user data for
    // the OK button. The default text is selected so that typing replaces it.
    if (msg == WM_INITDIALOG) {
      ::SetWindowLongPtrW(dialog, DWLP_USER, lp);
      auto* query = reinterpret_cast<Query*>(lp);
      ::SetDlgItemTextW(dialog, kEditId, query->value.c_str());
      ::SendDlgItemMessageW(dialog, kEditId, EM_SETSEL, 0, -1);
      // TRUE lets the system focus the first tab stop, which is the edit box.
      return TRUE;
    }
    if (msg != WM_COMMAND) return FALSE;
    const WORD id = LOWORD(wp);
    if (id == IDOK) {
      auto* query = reinterpret_cast<Query*>(::GetWindowLongPtrW(dialog, DWLP_USER));
      HWND edit = ::GetDlgItem(dialog, kEditId);
      std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(edit)) + 1, L'\0');
      text.resize(static_cast<std::size_t>(
          ::GetWindowTextW(edit, text.data(), static_cast<int>(text.size()))));
      query->value = std::move(text);
    }
    // Escape and the close box arrive as IDCANCEL too, so they need no case of their own.
    if (id == IDOK || id == IDCANCEL) {
      ::EndDialog(dialog, id);
      return TRUE;
    }
    return FALSE;
  });
}

}  // namespace

bool InputQuery(HWND owner, const std::wstring& caption, const std::wstring& prompt,
                std::wstring& value) {
  if (Handler()) return Handler()(owner, caption, prompt, value);
  TemplateBuilder t;
  t.Dialog(DS_MODALFRAME | DS_CENTER | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU, 200, 70,
           caption, 4);
  t.Item(SS_LEFT, 8, 8, 184, 10, 0xFFFF, kStaticClass, prompt);
  t.Item(ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 8, 22, 184, 13, kEditId, kEditClass, L"");
  t.Item(BS_DEFPUSHBUTTON | WS_TABSTOP, 88, 46, 50, 14, IDOK, kButtonClass, L"OK");
  t.Item(BS_PUSHBUTTON | WS_TABSTOP, 142, 46, 50, 14, IDCANCEL, kButtonClass, L"Cancel");
  Query query{value};
  const INT_PTR result = ::DialogBoxIndirectParamW(::GetModuleHandleW(nullptr), t.Get(), owner,
                                                   &DialogProc, reinterpret_cast<LPARAM>(&query));
  // Covers Cancel and a dialog that could not be created (0 or -1). The caller's value is
  // unchanged, since the dialog worked on a copy.
  if (result != IDOK) return false;
  value = std::move(query.value);
  return true;
}

// Nested objects must end in reverse order, as each puts back the handler it found.
ScopedInputQueryHandler::ScopedInputQueryHandler(InputQueryHandler handler)
    : previous_(std::exchange(Handler(), std::move(handler))) {}
ScopedInputQueryHandler::~ScopedInputQueryHandler() { Handler() = std::move(previous_); }

}  // namespace forms
