#pragma once
// The OLE container site of one WebBrowser control: its client site, in-place site and in-place
// frame, all in the window that holds the control. The control calls them on the thread that
// made it. The site holds no reference on the control: its owner names the control's in-place
// object and detaches the site before the control goes.
#include <windows.h>

#include <oleidl.h>

#include <atomic>

#include "Win/ComObject.h"

namespace ie {

// Counts the container's objects (sites and event sinks) alive in the process: once every
// control is freed none is left, unless a control kept its container (a leak). Any thread.
class ContainerObjectCount {
 public:
  ContainerObjectCount() { ++live_; }
  ~ContainerObjectCount() { --live_; }
  ContainerObjectCount(const ContainerObjectCount&) = delete;
  ContainerObjectCount& operator=(const ContainerObjectCount&) = delete;
  static int Live() { return live_; }

 private:
  static inline std::atomic<int> live_{0};
};

class ControlSite final : public win::ComObject<IOleClientSite, IOleInPlaceSite, IOleInPlaceFrame> {
 public:
  explicit ControlSite(HWND parent) : parent_(parent) {}
  // The control's in-place object, which the site moves (not owned; nullptr: none).
  void SetInPlaceObject(IOleInPlaceObject* object) { inPlace_ = object; }
  // Places the control in the parent's client area.
  void SetBounds(const RECT& bounds);
  const RECT& Bounds() const { return bounds_; }

  // IOleWindow (of the in-place site and the frame): the parent window.
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override;
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

  // IOleClientSite
  HRESULT STDMETHODCALLTYPE SaveObject() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker** moniker) override;
  HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer** container) override;
  HRESULT STDMETHODCALLTYPE ShowObject() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnShowWindow(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() override { return E_NOTIMPL; }

  // IOleInPlaceSite
  HRESULT STDMETHODCALLTYPE CanInPlaceActivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnInPlaceActivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnUIActivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc,
                                             LPRECT position, LPRECT clip,
                                             LPOLEINPLACEFRAMEINFO info) override;
  HRESULT STDMETHODCALLTYPE Scroll(SIZE) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnUIDeactivate(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnInPlaceDeactivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE DiscardUndoState() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DeactivateAndUndo() override { return E_NOTIMPL; }
  // The control asks for another place: it gets it.
  HRESULT STDMETHODCALLTYPE OnPosRectChange(LPCRECT position) override;

  // IOleInPlaceUIWindow and IOleInPlaceFrame: no tool space, menus or accelerators of ours.
  HRESULT STDMETHODCALLTYPE GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
  HRESULT STDMETHODCALLTYPE RequestBorderSpace(LPCBORDERWIDTHS) override {
    return INPLACE_E_NOTOOLSPACE;
  }
  HRESULT STDMETHODCALLTYPE SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE RemoveMenus(HMENU) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetStatusText(LPCOLESTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE EnableModeless(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

 protected:
  void* AlsoAnswers(REFIID iid) override;

 private:
  HWND parent_;
  RECT bounds_{};
  IOleInPlaceObject* inPlace_ = nullptr;
  ContainerObjectCount count_;
};

}  // namespace ie
