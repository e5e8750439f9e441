#include "BrowserEventSink.h"

#include <exdispid.h>
#include <oleauto.h>

#include <string>

#include "Variant.h"
#include "Win/BoundaryGuard.h"

namespace ie {

namespace {

// The n-th declared argument of an event (the array holds them last first); nullptr when the
// control passed fewer.
VARIANT* Arg(DISPPARAMS& params, UINT n) {
  return params.rgvarg && n < params.cArgs ? &params.rgvarg[params.cArgs - 1 - n] : nullptr;
}

// An argument converted to `type` (by-reference arguments are read through); false when it is
// missing or does not convert.
bool ArgAs(DISPPARAMS& params, UINT n, VARTYPE type, Variant& out) {
  VARIANT* arg = Arg(params, n);
  while (arg && V_VT(arg) == (VT_VARIANT | VT_BYREF)) arg = V_VARIANTREF(arg);
  return arg && SUCCEEDED(::VariantChangeType(&out.v, arg, 0, type));
}

std::wstring TextArg(DISPPARAMS& params, UINT n) {
  Variant text;
  if (!ArgAs(params, n, VT_BSTR, text) || !V_BSTR(&text.v)) return {};
  return {V_BSTR(&text.v), ::SysStringLen(V_BSTR(&text.v))};
}

int IntArg(DISPPARAMS& params, UINT n) {
  Variant number;
  return ArgAs(params, n, VT_I4, number) ? int(V_I4(&number.v)) : 0;
}

bool BoolArg(DISPPARAMS& params, UINT n) {
  Variant flag;
  return ArgAs(params, n, VT_BOOL, flag) && V_BOOL(&flag.v) != VARIANT_FALSE;
}

IDispatch* DispatchArg(DISPPARAMS& params, UINT n) {
  VARIANT* arg = Arg(params, n);
  return arg && V_VT(arg) == VT_DISPATCH ? V_DISPATCH(arg) : nullptr;
}

// Writes an out argument (a Boolean by reference, or a variant by reference).
void SetBoolArg(DISPPARAMS& params, UINT n, bool value) {
  VARIANT* arg = Arg(params, n);
  const VARIANT_BOOL flag = value ? VARIANT_TRUE : VARIANT_FALSE;
  if (arg && V_VT(arg) == (VT_BOOL | VT_BYREF) && V_BOOLREF(arg)) {
    *V_BOOLREF(arg) = flag;
  } else if (arg && V_VT(arg) == (VT_VARIANT | VT_BYREF) && V_VARIANTREF(arg)) {
    ::VariantClear(V_VARIANTREF(arg));
    V_VT(V_VARIANTREF(arg)) = VT_BOOL;
    V_BOOL(V_VARIANTREF(arg)) = flag;
  }
}

// Hands a counted reference to an out argument of type IDispatch** (released when not taken).
void SetDispatchArg(DISPPARAMS& params, UINT n, IDispatch* dispatch) {
  VARIANT* arg = Arg(params, n);
  if (arg && V_VT(arg) == (VT_DISPATCH | VT_BYREF) && V_DISPATCHREF(arg)) {
    *V_DISPATCHREF(arg) = dispatch;
  } else if (dispatch) {
    dispatch->Release();
  }
}

}  // namespace

void* BrowserEventSink::AlsoAnswers(REFIID iid) {
  return iid == IID_IDispatch ? static_cast<IDispatch*>(this) : nullptr;
}

HRESULT STDMETHODCALLTYPE BrowserEventSink::GetTypeInfoCount(UINT* count) {
  if (count) *count = 0;
  return count ? S_OK : E_POINTER;
}

HRESULT STDMETHODCALLTYPE BrowserEventSink::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info) *info = nullptr;
  return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE BrowserEventSink::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) {
  return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE BrowserEventSink::Invoke(DISPID id, REFIID, LCID, WORD,
                                                   DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                                   UINT*) {
  if (!params || !owner_) return S_OK;
  // A handler may free the control (its frame closes): the sink and the control stay alive until
  // the event has returned to the control.
  Microsoft::WRL::ComPtr<IDispatch> self(this);
  Microsoft::WRL::ComPtr<IUnknown> control(control_);
  win::GuardedVoid("WebBrowser control event", [&] { Raise(id, *params); });
  return S_OK;
}

void BrowserEventSink::Raise(DISPID id, DISPPARAMS& params) {
  IIeBrowserEvents& events = owner_->Events();
  switch (id) {
    case DISPID_BEFORENAVIGATE2: {  // browser, URL, flags, target frame, post data, headers, cancel
      bool cancel = BoolArg(params, 6);
      events.BeforeNavigate2(TextArg(params, 1), cancel);
      SetBoolArg(params, 6, cancel);
      break;
    }
    case DISPID_NAVIGATECOMPLETE2:  // browser, URL: the page's own only
      if (owner_->IsTopLevel(DispatchArg(params, 0))) events.NavigateComplete2(TextArg(params, 1));
      break;
    case DISPID_DOCUMENTCOMPLETE:  // browser, URL: the page's own only
      if (owner_->IsTopLevel(DispatchArg(params, 0))) {
        owner_->DocumentShown();
        events.DocumentComplete(TextArg(params, 1));
      }
      break;
    case DISPID_TITLECHANGE: events.TitleChange(TextArg(params, 0)); break;
    case DISPID_NEWWINDOW2: {  // the new window's browser (out), cancel
      IIeBrowser* target = nullptr;
      bool cancel = BoolArg(params, 1);
      events.NewWindow2(target, cancel);
      IDispatch* dispatch =
          cancel || !target || !owner_ ? nullptr : owner_->NewWindowDispatch(target);
      SetDispatchArg(params, 0, dispatch);
      SetBoolArg(params, 1, cancel || !dispatch);
      break;
    }
    case DISPID_NAVIGATEERROR: {  // browser, URL, frame, status code, cancel
      bool cancel = BoolArg(params, 4);
      events.NavigateError(TextArg(params, 1), IntArg(params, 3), cancel);
      SetBoolArg(params, 4, cancel);
      break;
    }
    case DISPID_STATUSTEXTCHANGE: events.StatusTextChange(TextArg(params, 0)); break;
    case DISPID_COMMANDSTATECHANGE:  // command, enabled
      events.CommandStateChange(IntArg(params, 0), BoolArg(params, 1));
      break;
    case DISPID_WINDOWCLOSING: {  // is a child window, cancel
      bool cancel = BoolArg(params, 1);
      events.WindowClosing(BoolArg(params, 0), cancel);
      SetBoolArg(params, 1, cancel);
      if (!cancel && owner_) owner_->PageClosed();
      break;
    }
    case DISPID_DOWNLOADBEGIN: events.DownloadBegin(); break;
    case DISPID_DOWNLOADCOMPLETE: events.DownloadComplete(); break;
    default:  // the control's other events are not the frames' concern
      break;
  }
}

}  // namespace ie
