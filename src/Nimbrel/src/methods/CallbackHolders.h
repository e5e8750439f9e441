#pragma once
// Page callbacks as native code sees them. A handler turns a callback argument (a page function
// name) into a holder that keeps the request's context, wrapped as a script function object
// (IDispatch) inside a variant; operations and workers call it later on the main thread, and the
// holder calls the page function in the frame that made the request.
#include "OsTools/AnonymousFunction.h"
#include "OsTools/OleVariant.h"
#include "PageValues.h"

namespace nimbrel::methods {

// One value: its text goes as a checked JSON script or as a quoted text.
class TMyAnonymousFunction : public ostools::TAnonymousFunction {
 public:
  TMyAnonymousFunction(IWebContext* context, std::wstring function);
  // Called through the dispatch object by native code on the main thread.
  void STDMETHODCALLTYPE Invoke(VARIANT* args, LONG highIndex, VARIANT* result) override;

 protected:
  plugin::ComRef<IWebContext> context_;
  std::wstring function_;
};

// Two values: a Boolean or a quoted text, then a text that goes as a checked JSON script when it
// looks like an object or array, else as a quoted text.
class TMyAnonymousFunction2 : public TMyAnonymousFunction {
 public:
  using TMyAnonymousFunction::TMyAnonymousFunction;
  void STDMETHODCALLTYPE Invoke(VARIANT* args, LONG highIndex, VARIANT* result) override;
};

// A callback argument as a variant holding the holder's dispatch object (also for a name that
// names no function: such a holder does nothing).
ostools::OleVariant CallbackVariant(IWebContext* context, const std::wstring& function,
                                    bool twoValues);
// For callbacks that are kept: the empty variant when the name names no function.
ostools::OleVariant LastingCallbackVariant(IWebContext* context, const std::wstring& function,
                                           bool twoValues);

// The receiver of a host file dialog's result: the chosen paths go to the page function as an
// array.
class TWebRunFileDialogCallback final : public win::ComObject<IWebRunFileDialogCallback> {
 public:
  TWebRunFileDialogCallback(IWebContext* context, std::wstring function);
  // Called by the host on the main thread when the dialog ends.
  HRESULT STDMETHODCALLTYPE OnFileDialogDismissed(BSTR FilePaths) override;

 private:
  plugin::ComRef<IWebContext> context_;
  std::wstring function_;
};

}  // namespace nimbrel::methods
