// What a frame leaves behind when it goes away: the host's calls of its registered functions from
// another thread, and the page calls whose ids were posted to its window.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "FakeFrame.h"
#include "Win/Handle.h"
#include "bridge/CallBack.h"
#include "bridge/PageCallRouter.h"
#include "bridge/RegisteredFunctions.h"
#include "platform/engine/PageDriver.h"

using bridge_test::FakeFrame;

namespace {

// The messages below are the engine's objects.
const bool kEngineLoaded = engine_test::LoadStandinLibrary();

win::UniqueHandle NewEvent() {
  return win::UniqueHandle(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
}

}  // namespace

// A host call that is sending to a frame keeps it: the frame's leaving (Drop, then its
// destruction) waits until the call is done, and afterwards the name answers "not found" and
// reaches nobody.
TEST(FrameGone, AHostCallInProgressHoldsOffTheFramesLeaving) {
  bridge::TRegisteredFunctions& list = bridge::TRegisteredFunctions::Get();
  FakeFrame frame;
  list.AddFrame(&frame);
  list.Register(&frame, "gone.notify", 7);

  std::atomic<bool> alive{true}, aliveWhileSending{false};
  win::UniqueHandle inside = NewEvent(), release = NewEvent(), left = NewEvent();
  frame.onSend = [&] {
    ::SetEvent(inside.get());
    ::WaitForSingleObject(release.get(), 10000);
    aliveWhileSending = alive.load();
  };
  int answered = -1;
  std::thread host([&] { answered = bridge::CallRegisterFun("gone.notify", nullptr); });
  ASSERT_EQ(::WaitForSingleObject(inside.get(), 10000), WAIT_OBJECT_0);
  std::thread leaving([&] {
    list.Drop(&frame);
    alive = false;  // from here on the frame counts as freed
    ::SetEvent(left.get());
  });
  // The frame must not be able to leave while the call is sending to it; this short look only
  // gives a leaving that does not wait the chance to show itself.
  EXPECT_EQ(::WaitForSingleObject(left.get(), 300), WAIT_TIMEOUT)
      << "the frame left while a call was sending to it";
  ::SetEvent(release.get());
  host.join();
  leaving.join();
  EXPECT_EQ(answered, 1);
  EXPECT_TRUE(aliveWhileSending);

  frame.onSend = nullptr;
  EXPECT_EQ(bridge::CallRegisterFun("gone.notify", nullptr), 0);
  EXPECT_EQ(frame.sends, 1) << "a dropped registration answered";
}

// Page-call ids still queued for the frame's window when the frame clears its records find
// nothing: no call is served from them.
TEST(FrameGone, PageCallsQueuedBeforeTheFrameWentAreIgnored) {
  FakeFrame frame;
  bridge::TPageCallRouter router(frame);
  frame.onRoute = [&](WPARAM id) { router.RoutePending(std::uintptr_t(id)); };
  const auto close = [] {
    CefRefPtr<CefProcessMessage> m = CefProcessMessage::Create("Close");
    m->GetArgumentList()->SetString(0, "");
    m->GetArgumentList()->SetInt(1, 0);
    return m;
  };
  ASSERT_TRUE(router.Post(close()));
  frame.PumpPosted();
  ASSERT_EQ(frame.closes, 1) << "a posted call is served";

  ASSERT_TRUE(router.Post(close()));
  ASSERT_TRUE(router.Post(close()));
  router.ClearPending();  // the frame goes away
  frame.PumpPosted();
  EXPECT_EQ(frame.closes, 1);
}
