#pragma once
// The WebBrowser control's event sink: the DWebBrowserEvents2 connection point's calls turned
// into IIeBrowserEvents calls. The control calls it on the thread that made the control.
#include <windows.h>

#include <exdisp.h>

#include "ControlSite.h"
#include "Win/ComObject.h"
#include "ie/IeBrowser.h"

namespace ie {

// What the sink needs from the control it serves.
class IEventSinkOwner {
 public:
  virtual IIeBrowserEvents& Events() = 0;
  // Whether an event's browser is the control itself rather than a frame of its page.
  virtual bool IsTopLevel(IDispatch* browser) = 0;
  // A counted reference to the dispatch of a control a new window is to open in (nullptr: none).
  virtual IDispatch* NewWindowDispatch(IIeBrowser* target) = 0;
  // A document completed in the control; the page asked to close its window and was let.
  virtual void DocumentShown() = 0;
  virtual void PageClosed() = 0;

 protected:
  ~IEventSinkOwner() = default;
};

class BrowserEventSink final : public win::ComObject<DWebBrowserEvents2> {
 public:
  // `control`: the control's IUnknown, kept alive during each event (not held otherwise).
  BrowserEventSink(IEventSinkOwner* owner, IUnknown* control) : owner_(owner), control_(control) {}
  // The control goes: later events are passed over.
  void Detach() {
    owner_ = nullptr;
    control_ = nullptr;
  }

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
  // The boundary of every event: an exception of a handler is logged and the event answered.
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*,
                                   EXCEPINFO*, UINT*) override;

 protected:
  void* AlsoAnswers(REFIID iid) override;

 private:
  void Raise(DISPID id, DISPPARAMS& params);
  IEventSinkOwner* owner_;
  IUnknown* control_;
  ContainerObjectCount count_;
};

}  // namespace ie
