/*
 * Tells the hosted control which window it lives in and which rectangle it fills. Both the host's
 * SetBounds and the control's own OnPosRectChange end in bounds_, which GetWindowContext also
 * hands out.
 */
#include "ControlSite.h"

#include "Win/BoundaryGuard.h"

namespace ie {

namespace {
constexpr char kWhere[] = "WebBrowser control site";
}  // namespace

void* ControlSite::AlsoAnswers(REFIID iid) {
  // IOleWindow is a base of both in-place interfaces, so the cast must name one of them to be
  // unambiguous.
  if (iid == IID_IOleWindow) return static_cast<IOleInPlaceSite*>(this);
  if (iid == IID_IOleInPlaceUIWindow) return static_cast<IOleInPlaceFrame*>(this);
  return nullptr;
}

void ControlSite::SetBounds(const RECT& bounds) {
  bounds_ = bounds;
  // Position and clip are the same rectangle, so the control is drawn whole. Without inPlace_ the
  // bounds are only stored.
  if (inPlace_) inPlace_->SetObjectRects(&bounds_, &bounds_);
}

HRESULT STDMETHODCALLTYPE ControlSite::GetWindow(HWND* window) {
  if (!window) return E_POINTER;
  *window = parent_;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE ControlSite::GetMoniker(DWORD, DWORD, IMoniker** moniker) {
  if (moniker) *moniker = nullptr;
  return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE ControlSite::GetContainer(IOleContainer** container) {
  if (container) *container = nullptr;
  return E_NOINTERFACE;
}

HRESULT STDMETHODCALLTYPE ControlSite::GetWindowContext(IOleInPlaceFrame** frame,
                                                        IOleInPlaceUIWindow** doc, LPRECT position,
                                                        LPRECT clip, LPOLEINPLACEFRAMEINFO info) {
  return win::Guarded(kWhere, E_FAIL, [&]() -> HRESULT {
    if (!frame || !doc || !position || !clip || !info) return E_POINTER;
    *frame = this;
    // The caller releases the frame it is given, so it needs a reference of its own.
    AddRef();
    *doc = nullptr;
    *position = bounds_;
    *clip = bounds_;
    info->fMDIApp = FALSE;
    info->hwndFrame = parent_;
    info->haccel = nullptr;
    info->cAccelEntries = 0;
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE ControlSite::OnPosRectChange(LPCRECT position) {
  return win::Guarded(kWhere, E_FAIL, [&]() -> HRESULT {
    if (!position) return E_POINTER;
    // The control's request is granted as it stands, and SetBounds confirms it through
    // SetObjectRects.
    SetBounds(*position);
    return S_OK;
  });
}

}  // namespace ie
