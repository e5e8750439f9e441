/*
 * Turns names of page functions into COM objects that native code can call, and brings the results
 * back to the page through CallPageFunction. CallbackVariant picks the one-value or the two-value
 * holder and wraps it in a variant. An Invoke first drops a name that names no function, then
 * checks the count of values, and only then reads and converts them. TWebRunFileDialogCallback
 * follows the same pattern for the path list of a file dialog.
 */
#include "CallbackHolders.h"

#include "Json/JsonIntf.h"
#include "Win/BoundaryGuard.h"
#include "workers/TraceLog.h"

namespace nimbrel::methods {
namespace {

// Tests only the first and last characters: "{x}" passes, "{} " with a trailing space does not.
// The size test must come first, since front() and back() are undefined on an empty string.
bool LooksLikeContainer(const std::wstring& t) {
  return t.size() >= 2 &&
         ((t.front() == L'{' && t.back() == L'}') || (t.front() == L'[' && t.back() == L']'));
}

// A holder called with the wrong number of values is a programming error of native code: it is
// traced, and nothing reaches the page.
bool HasValues(const wchar_t* holder, LONG highIndex, LONG wanted) {
  // highIndex is the index of the last value, not a count: two values arrive as 1, and none as -1.
  if (highIndex + 1 == wanted) return true;
  workers::TraceError(std::wstring(L"[") + holder + L".Invoke]" + std::to_wstring(highIndex + 1) +
                      L" values, " + std::to_wstring(wanted) + L" expected");
  return false;
}

}  // namespace

TMyAnonymousFunction::TMyAnonymousFunction(IWebContext* context, std::wstring function)
    : context_(context), function_(std::move(function)) {}

void STDMETHODCALLTYPE TMyAnonymousFunction::Invoke(VARIANT* args, LONG highIndex, VARIANT*) {
  win::GuardedVoid("TMyAnonymousFunction.Invoke", [&] {
    // The count must be checked before args[0] is read. A name that names no function returns
    // first, so its calls leave no trace.
    if (NamesNoFunction(function_) || !HasValues(L"TMyAnonymousFunction", highIndex, 1)) return;
    const std::wstring text = ostools::OleVariant(args[0]).ToText();
    CallPageFunction(context_.Get(), function_, {JsonOrText(text)});
  });
}

void STDMETHODCALLTYPE TMyAnonymousFunction2::Invoke(VARIANT* args, LONG highIndex, VARIANT*) {
  win::GuardedVoid("TMyAnonymousFunction2.Invoke", [&] {
    if (NamesNoFunction(function_) || !HasValues(L"TMyAnonymousFunction2", highIndex, 2)) return;
    // The caller's values come in their given order (element 0 first).
    const VARIANT& first = args[0];
    // A VARIANT Boolean is true for any nonzero boolVal (VARIANT_TRUE is -1), hence the comparison
    // with VARIANT_FALSE.
    PageArg firstArg = first.vt == VT_BOOL
                           ? PageArg{PageArg::Boolean, L"", first.boolVal != VARIANT_FALSE}
                           : PageArg{PageArg::Text, ostools::OleVariant(first).ToText()};
    const std::wstring second = ostools::OleVariant(args[1]).ToText();
    // "{x}" gets as far as JsonOrText, fails the JSON check there and still goes as text. "12" is
    // never tried as JSON here, unlike in the one-value holder.
    PageArg secondArg =
        LooksLikeContainer(second) ? JsonOrText(second) : PageArg{PageArg::Text, second};
    CallPageFunction(context_.Get(), function_, {firstArg, secondArg});
  });
}

ostools::OleVariant CallbackVariant(IWebContext* context, const std::wstring& function,
                                    bool twoValues) {
  plugin::ComRef<nimbrel::IAnonymousFunction> holder;
  if (twoValues) {
    holder = win::MakeComObject<TMyAnonymousFunction2>(context, function);
  } else {
    holder = win::MakeComObject<TMyAnonymousFunction>(context, function);
  }
  return ostools::OleVariant(ostools::WrapFunctionAsDispatch(holder.Get()).Get());
}

ostools::OleVariant LastingCallbackVariant(IWebContext* context, const std::wstring& function,
                                           bool twoValues) {
  if (NamesNoFunction(function)) return ostools::OleVariant();
  return CallbackVariant(context, function, twoValues);
}

TWebRunFileDialogCallback::TWebRunFileDialogCallback(IWebContext* context, std::wstring function)
    : context_(context), function_(std::move(function)) {}

HRESULT STDMETHODCALLTYPE TWebRunFileDialogCallback::OnFileDialogDismissed(BSTR FilePaths) {
  return win::Guarded("TWebRunFileDialogCallback.OnFileDialogDismissed", WEB_E_FAILED, [&] {
    if (NamesNoFunction(function_)) return S_OK;
    const std::wstring paths = web::TextOf(FilePaths);
    json::IJsonArrayPtr chosen = json::NewJsonArray();
    size_t start = 0;
    // "a;;b" yields "a", skips the empty piece, then yields "b". The last piece sets end to the
    // size, so start passes the size and the loop ends.
    while (start <= paths.size()) {
      size_t end = paths.find(L';', start);
      if (end == std::wstring::npos) end = paths.size();
      if (end > start) chosen->AddString(paths.substr(start, end - start));
      start = end + 1;
    }
    // Empty input still calls the page function, with an empty array.
    CallPageFunction(context_.Get(), function_, {ScriptArg(chosen->ToString())});
    return S_OK;
  });
}

}  // namespace nimbrel::methods
