/*
 * Follows a form through creation, showing, closing, modal use and destruction, and checks both
 * the window's state and the order of the form's own events. A recording form writes each event
 * into the fixture's log and gives the close answers that the test has set. ShowModal blocks, so
 * the modal tests arrange what will end it beforehand, with a timer or a posted WM_CLOSE that its
 * message loop then delivers. Deferred freeing shows only after ProcessMessages has run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/Application.h"
#include "forms/Form.h"
#include "support/TestSupport.h"

using namespace forms;

namespace {

// Records its life-cycle events; the answers to close query and close are set by the test.
class TRecordingForm : public TForm {
 public:
  TRecordingForm(std::vector<std::string>* log, std::wstring className = L"TRecordingForm")
      : TForm(std::move(className)), log_(log) {
    SetBorderStyle(TBorderStyle::bsNone);  // unmanaged by X: hiding does not wait
  }
  bool allowClose = true;
  TCloseAction closeAction = TCloseAction::caHide;
  int wentOnScreen = 0;  // placements that showed the window

 protected:
  void OnCreate() override { log_->push_back("create"); }
  void OnShow() override { log_->push_back("show"); }
  // Logged before answering, so a refused close leaves "closequery" with no "close" after it.
  void OnCloseQuery(bool& canClose) override {
    log_->push_back("closequery");
    canClose = allowClose;
  }
  void OnClose(TCloseAction& action) override {
    log_->push_back("close");
    action = closeAction;
  }
  void OnDestroy() override { log_->push_back("destroy"); }
  bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override {
    // SWP_SHOWWINDOW is set in a placement that makes the window visible, so even a brief
    // appearance is counted, which a check of the final state would miss. The message still goes
    // on to the base class.
    if (msg == WM_WINDOWPOSCHANGED &&
        (reinterpret_cast<const WINDOWPOS*>(lp)->flags & SWP_SHOWWINDOW) != 0) {
      ++wentOnScreen;
    }
    return TForm::HandleMessage(msg, wp, lp, result);
  }

 private:
  // Not owned. It must outlive the form, which writes "destroy" as late as TearDown; the fixture's
  // log does, being a member destroyed after TearDown.
  std::vector<std::string>* log_;
};

class FormTest : public ::testing::Test {
 protected:
  void TearDown() override { Application().FreeAllForms(); }
  std::vector<std::string> log;
};

// A timer procedure gets no user pointer, so the form is looked up by its window handle. The timer
// is killed first to make this a single shot.
void CALLBACK SetResultSeven(HWND h, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(h, id);
  for (TForm* x : Application().Forms()) {
    if (x->Handle() == h) x->SetModalResult(7);
  }
}

// Globals, because the timer procedure below can reach the test in no other way.
HWND otherHandle;
BOOL enabledDuring;
void CALLBACK ProbeAndClose(HWND h, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(h, id);
  // Read while the modal loop is still running; the close is only posted, so it takes effect after
  // this procedure has returned.
  enabledDuring = ::IsWindowEnabled(otherHandle);
  ::PostMessageW(h, WM_CLOSE, 0, 0);
}

}  // namespace

TEST_F(FormTest, WindowClassIsNamedAfterTheFormClass) {
  auto* a = Application().CreateForm<TRecordingForm>(&log, L"TMainForm");
  auto* b = Application().CreateForm<TRecordingForm>(&log, L"TfrmSubBrowser");
  EXPECT_EQ(testing_support::ClassNameOf(a->Handle()), L"TMainForm");
  EXPECT_EQ(testing_support::ClassNameOf(b->Handle()), L"TfrmSubBrowser");
}

// A hidden form takes the minimised state without going on screen (no show on the way), and
// comes back from it hidden; shown later, it has its size again.
TEST_F(FormTest, AHiddenFormIsMinimisedWithoutBeingShown) {
  auto* form = Application().CreateForm<TRecordingForm>(&log);
  form->SetBounds(10, 20, 300, 200);
  form->SetWindowState(TWindowState::wsMinimized);
  EXPECT_TRUE(::IsIconic(form->Handle()));
  EXPECT_FALSE(::IsWindowVisible(form->Handle()));
  EXPECT_EQ(form->WindowState(), TWindowState::wsMinimized);
  EXPECT_EQ(form->wentOnScreen, 0) << "the form went on screen on the way";

  // Leaving the minimised state must not show the form either; only Show below does that.
  form->SetWindowState(TWindowState::wsNormal);
  EXPECT_FALSE(::IsIconic(form->Handle()));
  EXPECT_FALSE(::IsWindowVisible(form->Handle()));
  form->Show();
  RECT r{};
  ::GetWindowRect(form->Handle(), &r);
  EXPECT_EQ(r.right - r.left, 300);
  EXPECT_EQ(r.bottom - r.top, 200);
}

TEST_F(FormTest, CloseRunsQueryThenCloseAndActsOnTheAction) {
  // Each row gives the two answers, then whether the form is visible right after Close and whether
  // it still exists once messages have been processed.
  struct Case {
    bool allow;
    TCloseAction action;
    bool visibleAfter;
    bool existsAfterMessages;
  } cases[] = {
      {false, TCloseAction::caHide, true, true},  // refused: nothing happens
      {true, TCloseAction::caNone, true, true},
      {true, TCloseAction::caHide, false, true},
      {true, TCloseAction::caFree, true, false},  // freed later, not inside Close
  };
  for (const auto& c : cases) {
    log.clear();
    auto* f = Application().CreateForm<TRecordingForm>(&log);
    f->allowClose = c.allow;
    f->closeAction = c.action;
    // Every round starts from a visible form, so a hidden one afterwards is the work of Close.
    f->Show();
    f->Close();
    ASSERT_TRUE(Application().Exists(f));  // never freed inside its own close
    EXPECT_EQ(f->Visible(), c.visibleAfter);
    Application().ProcessMessages();
    EXPECT_EQ(Application().Exists(f), c.existsAfterMessages);
    // The log grows with the case: a refusal ends at "closequery", caNone and caHide add "close",
    // and caFree adds "close" and then "destroy".
    std::vector<std::string> expected = {"create", "show", "closequery"};
    if (c.allow) expected.push_back("close");
    if (!c.existsAfterMessages) expected.push_back("destroy");
    EXPECT_EQ(log, expected);
    // The surviving forms are freed here; the "destroy" this logs is cleared at the start of the
    // next round.
    if (c.existsAfterMessages) Application().FreeForm(f);
  }
}

TEST_F(FormTest, WmCloseIsAClose) {
  auto* f = Application().CreateForm<TRecordingForm>(&log);
  f->closeAction = TCloseAction::caFree;
  ::SendMessageW(f->Handle(), WM_CLOSE, 0, 0);
  // Freeing is deferred, so the form goes only when the queue is processed.
  Application().ProcessMessages();
  EXPECT_FALSE(Application().Exists(f));
}

TEST_F(FormTest, ModalShowReturnsTheResultSetWhileShown) {
  auto* f = Application().CreateForm<TRecordingForm>(&log);
  ::SetTimer(f->Handle(), 1, 10, &SetResultSeven);
  // The timer set above fires inside the modal loop and sets the result to 7, which ends the loop
  // and becomes the return value.
  EXPECT_EQ(f->ShowModal(), 7);
  EXPECT_FALSE(f->Visible());
  // A modal form that ends by its result still passes through OnClose, and is hidden instead of
  // freed.
  EXPECT_EQ(log.back(), "close");
}

TEST_F(FormTest, ClosingAModalFormGivesCancel) {
  auto* f = Application().CreateForm<TRecordingForm>(&log);
  ::PostMessageW(f->Handle(), WM_CLOSE, 0, 0);
  // The WM_CLOSE was queued before the call, so the modal loop finds it waiting. No result was
  // set, hence mrCancel.
  EXPECT_EQ(f->ShowModal(), mrCancel);
}

TEST_F(FormTest, ModalShowDisablesOtherWindowsUntilItEnds) {
  auto* other = Application().CreateForm<TRecordingForm>(&log);
  other->Show();
  auto* f = Application().CreateForm<TRecordingForm>(&log);
  otherHandle = other->Handle();
  ::SetTimer(f->Handle(), 1, 10, &ProbeAndClose);
  f->ShowModal();
  EXPECT_FALSE(enabledDuring);
  // The other window must be usable again once ShowModal has returned.
  EXPECT_TRUE(::IsWindowEnabled(other->Handle()));
}

TEST_F(FormTest, BorderChangeKeepsTheWindow) {
  auto* f = Application().CreateForm<TRecordingForm>(&log);
  HWND h = f->Handle();
  f->SetBorderStyle(TBorderStyle::bsNone);
  // The style changes on the existing window, so handles kept elsewhere and child windows stay
  // valid.
  EXPECT_EQ(f->Handle(), h);
  EXPECT_EQ(::GetWindowLongW(h, GWL_STYLE) & (WS_CAPTION | WS_THICKFRAME), 0);
  f->SetBorderStyle(TBorderStyle::bsSizeable);
  EXPECT_EQ(f->Handle(), h);
  EXPECT_NE(::GetWindowLongW(h, GWL_STYLE) & WS_THICKFRAME, 0);
  f->SetExStyle(WS_EX_TOOLWINDOW, 0);
  EXPECT_NE(::GetWindowLongW(h, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
}

TEST_F(FormTest, FormsAreOwnedByTheApplicationWindowOrTheGivenOwner) {
  auto* a = Application().CreateForm<TRecordingForm>(&log);
  // GW_OWNER gives the owner of a top-level window, which it stays in front of; it is not a
  // parent.
  EXPECT_EQ(::GetWindow(a->Handle(), GW_OWNER), Application().Handle());
  auto* b = Application().CreateForm<TRecordingForm>(&log);
  b->SetOwner(a->Handle());
  EXPECT_EQ(::GetWindow(b->Handle(), GW_OWNER), a->Handle());
}

// Notes the handle the default processing of each window's last message gets.
class TLastMessageForm : public TForm {
 public:
  explicit TLastMessageForm(HWND* seen) : TForm(L"TLastMessageForm"), seen_(seen) {}

 protected:
  LRESULT DefaultHandler(UINT msg, WPARAM wp, LPARAM lp) override {
    // WM_NCDESTROY is the last message a window receives, so the form must not forget its handle
    // before this has been processed.
    if (msg == WM_NCDESTROY) *seen_ = Handle();
    return TForm::DefaultHandler(msg, wp, lp);
  }

 private:
  HWND* seen_;
};

TEST_F(FormTest, TheLastMessageGetsTheDefaultProcessingWithTheWindowsHandle) {
  // Starts as a value that is neither null nor the real handle, so a handler that never ran can be
  // told from one that saw null.
  HWND seen = reinterpret_cast<HWND>(1);
  auto* form = Application().CreateForm<TLastMessageForm>(&seen);
  const HWND h = form->Handle();
  ::DestroyWindow(h);
  EXPECT_EQ(seen, h);
  // The form object outlives its window and must then report no handle.
  EXPECT_EQ(form->Handle(), nullptr);
}
