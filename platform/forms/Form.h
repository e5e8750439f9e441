#pragma once
// A top-level window whose window class is named after the form's class (so saved settings keyed
// by the class name find it), with the life-cycle events of a form: create, show, activate,
// resize, close query, close and destroy; modal show with a modal result; border changes
// without recreating the window. Forms are owned by the application object (CreateForm).
// Every method runs on the thread that created the form (the main thread).
#include <windows.h>

#include <stdexcept>
#include <string>

namespace forms {

// A window that the system would not create. The framework lets this one error reach its host.
class EWindowCreateError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class TCloseAction { caNone, caHide, caFree, caMinimize };
enum class TWindowState { wsNormal, wsMinimized, wsMaximized };
enum class TBorderStyle { bsNone, bsSingle, bsSizeable, bsToolWindow };

// Modal results.
constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;

struct TCreateParams {
  DWORD Style = 0;
  DWORD ExStyle = 0;
  HWND WndParent = nullptr;  // owner window
  RECT Bounds{0, 0, 0, 0};
};

class TForm {
 public:
  // `owner`: the owner window, nullptr for the application window.
  explicit TForm(std::wstring className, HWND owner = nullptr);
  virtual ~TForm();
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;

  // Makes the window (called by TApplication::CreateForm), then OnCreate.
  void CreateHandle();
  HWND Handle() const { return hwnd_; }
  const std::wstring& ClassName() const { return className_; }

  void Show();
  void Hide();
  bool Visible() const;
  // Asks CloseQuery, then OnClose, then acts on the close action.
  void Close();
  // Shows the form modally and returns its modal result once it is set (or the form closed).
  int ShowModal();
  int ModalResult() const { return modalResult_; }
  void SetModalResult(int result) { modalResult_ = result; }
  bool InModalShow() const { return modal_; }

  TWindowState WindowState() const;
  void SetWindowState(TWindowState state);
  void SetBounds(int left, int top, int width, int height);
  RECT BoundsRect() const;
  int Width() const;
  int Height() const;
  void SetCaption(const std::wstring& caption);
  std::wstring Caption() const;
  TBorderStyle BorderStyle() const { return borderStyle_; }
  // Changes the window's frame in place (the window keeps its handle).
  void SetBorderStyle(TBorderStyle style);
  // Adds or removes extended styles in place.
  void SetExStyle(DWORD add, DWORD remove);
  void SetOwner(HWND owner);
  void BringToFront();
  // Called by the application just before the form is freed.
  void BeforeDestruction();

 protected:
  virtual void CreateParams(TCreateParams& params);
  // Life-cycle events.
  virtual void OnCreate() {}
  virtual void OnShow() {}
  virtual void OnActivate() {}
  virtual void OnResize() {}
  virtual void OnCloseQuery(bool& /*canClose*/) {}
  virtual void OnClose(TCloseAction& /*action*/) {}
  virtual void OnDestroy() {}
  // First look at every message; true when it was handled (result in `result`).
  virtual bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);
  // The system's default processing of a message for this window (every message the form does
  // not answer itself ends here, WM_NCDESTROY included).
  virtual LRESULT DefaultHandler(UINT msg, WPARAM wp, LPARAM lp);

 private:
  // The window procedure's member (win::MemberWindowProc; the form comes with WM_NCCREATE).
  LRESULT WindowMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp);
  bool CloseQuery();
  static DWORD BorderStyleBits(TBorderStyle style);

  std::wstring className_;
  HWND owner_;
  HWND hwnd_ = nullptr;
  TBorderStyle borderStyle_ = TBorderStyle::bsSizeable;
  int modalResult_ = mrNone;
  bool modal_ = false;
  bool destroying_ = false;
};

}  // namespace forms
