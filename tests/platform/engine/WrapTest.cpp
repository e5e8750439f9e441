// The boundary between the C++ face and the engine's C structures: who owns each reference,
// which module frees each text, and what a structure of another branch gets.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>

#include "Win/BoundaryGuard.h"
#include "engine/wrap/WrapConvert.h"
#include "engine/wrap/WrapSettings.h"

namespace {

// The engine's string functions as a counting engine would have them: every text it makes is
// freed by its own release function, and the test sees how many are alive.
int gLiveTexts = 0;
int gLiveHolders = 0;

void EngineFree(char16* p) {
  --gLiveTexts;
  std::unique_ptr<char16[]> gone(p);
}

extern "C" int EngineSet(const char16* src, size_t len, cef_string_t* out, int copy) {
  if (out->str && out->dtor) out->dtor(out->str);
  *out = {};
  if (!src || !len) return 1;
  if (!copy) {
    *out = {const_cast<char16*>(src), len, nullptr};
    return 1;
  }
  auto text = std::make_unique<char16[]>(len + 1);
  std::memcpy(text.get(), src, len * sizeof(char16));
  text[len] = 0;
  ++gLiveTexts;
  *out = {text.release(), len, &EngineFree};
  return 1;
}
extern "C" void EngineClear(cef_string_t* s) { EngineSet(nullptr, 0, s, 0); }
extern "C" cef_string_userfree_t EngineAllocHolder() {
  ++gLiveHolders;
  return std::make_unique<cef_string_t>().release();
}
extern "C" void EngineFreeHolder(cef_string_userfree_t s) {
  --gLiveHolders;
  EngineClear(s);
  std::unique_ptr<cef_string_t> gone(s);
}

class EngineStrings : public ::testing::Test {
 protected:
  void SetUp() override {
    CefCapiExports e;
    e.cef_string_utf16_set = &EngineSet;
    e.cef_string_utf16_clear = &EngineClear;
    e.cef_string_userfree_utf16_alloc = &EngineAllocHolder;
    e.cef_string_userfree_utf16_free = &EngineFreeHolder;
    wrap::SetExports(e);
    gLiveTexts = gLiveHolders = 0;
  }
  void TearDown() override {
    EXPECT_EQ(gLiveTexts, 0) << "a text the engine made was not freed, or freed twice";
    EXPECT_EQ(gLiveHolders, 0);
    wrap::SetExports({});
  }
};

// An engine task structure with a counted reference and a recorded call.
struct EngineTask {
  cef_task_t s{};
  int refs = 1;
  int runs = 0;
  static EngineTask* Of(void* p) { return static_cast<EngineTask*>(p); }
  static int CEF_CALLBACK AddRef(cef_base_t* b) { return ++Of(b)->refs; }
  static int CEF_CALLBACK Release(cef_base_t* b) { return --Of(b)->refs; }
  static int CEF_CALLBACK Count(cef_base_t* b) { return Of(b)->refs; }
  static void CEF_CALLBACK Execute(cef_task_t* self) { ++Of(self)->runs; }
  explicit EngineTask(size_t size = sizeof(cef_task_t)) {
    s.base = {size, &AddRef, &Release, &Count};
    s.execute = &Execute;
  }
};

class CountingTask : public CefTask {
 public:
  void Execute() override {
    ++runs;
    if (fail) throw std::runtime_error("task failed");
  }
  int runs = 0;
  bool fail = false;
  IMPLEMENT_REFCOUNTING(CountingTask)
};

}  // namespace

TEST(EngineBoundary, AnEngineStructureIsReleasedOnceWhenItsWrapperGoes) {
  EngineTask task;
  {
    CefRefPtr<CefTask> wrapped = wrap::FromC(&task.s);  // takes over the one reference
    EXPECT_EQ(task.refs, 1);
    wrapped->Execute();
    EXPECT_EQ(task.runs, 1);
    // Handed back to the engine: the same structure, with a reference of its own.
    cef_task_t* back = wrap::ToC(wrapped);
    EXPECT_EQ(back, &task.s);
    EXPECT_EQ(task.refs, 2);
    back->base.release(&back->base);
  }
  EXPECT_EQ(task.refs, 0);
}

TEST(EngineBoundary, AnObjectHandedToTheEngineComesBackAsItself) {
  CefRefPtr<CountingTask> object = new CountingTask;
  cef_task_t* s = wrap::ToC<cef_task_t>(object.get());
  EXPECT_EQ(object->GetRefCt(), 2);  // the structure holds the object
  EXPECT_EQ(s->base.get_refct(&s->base), 1);
  s->execute(s);
  EXPECT_EQ(object->runs, 1);
  // The structure coming back is unwrapped to the object, and its reference is released: the
  // structure goes, the object stays with its owner.
  CefRefPtr<CefTask> back = wrap::FromC(s);
  EXPECT_EQ(back.get(), object.get());
  back = nullptr;
  EXPECT_EQ(object->GetRefCt(), 1);
}

TEST(EngineBoundary, AnExceptionInAnObjectStopsWhereTheEngineCalledIt) {
  std::vector<std::string> lines;
  static std::vector<std::string>* sink = nullptr;
  sink = &lines;
  win::SetBoundaryLogSink([](const std::string& line) { sink->push_back(line); });
  CefRefPtr<CountingTask> object = new CountingTask;
  object->fail = true;
  cef_task_t* s = wrap::ToC<cef_task_t>(object.get());
  s->execute(s);  // nothing unwinds into the engine's frames
  s->base.release(&s->base);
  win::SetBoundaryLogSink(nullptr);
  EXPECT_EQ(lines, std::vector<std::string>{"execute: task failed"});
}

// A structure of another branch is smaller, or leaves members out: a call of a member it does not
// have ends with the member's failure value, and the member past its end is never read.
TEST(EngineBoundary, AMemberPastTheStructuresSizeOrLeftOutIsNotCalled) {
  EngineTask shorter(sizeof(cef_base_t));
  shorter.s.execute = reinterpret_cast<void(CEF_CALLBACK*)(cef_task_t*)>(0xEEEEEEEE);
  CefRefPtr<CefTask> wrapped = wrap::FromC(&shorter.s);
  wrapped->Execute();  // would crash if the member were read
  EngineTask leftOut;
  leftOut.s.execute = nullptr;
  CefRefPtr<CefTask> other = wrap::FromC(&leftOut.s);
  other->Execute();
  EXPECT_EQ(leftOut.runs, 0);
}

TEST_F(EngineStrings, AnEngineStringIsTakenOverWithoutACopyAndFreedByTheEngine) {
  cef_string_userfree_t s = EngineAllocHolder();
  EngineSet(L"page text", 9, s, 1);
  const char16* text = s->str;
  CefString taken = wrap::TakeUserFree(s);
  EXPECT_EQ(gLiveHolders, 0);      // the holder went back at once
  EXPECT_EQ(taken.c_str(), text);  // the text did not move
  EXPECT_EQ(taken.ToWString(), L"page text");
  EXPECT_EQ(gLiveTexts, 1);
  taken.clear();  // through the engine's release function
  EXPECT_EQ(gLiveTexts, 0);
}

TEST_F(EngineStrings, TextForTheEngineIsMadeByTheEngine) {
  cef_string_userfree_t made = wrap::MakeUserFree(L"answer");
  EXPECT_EQ(made->dtor, &EngineFree);
  EngineFreeHolder(made);

  // A text the callee changes: the old text is released through its own function, the new one
  // is the engine's.
  cef_string_t slot{};
  EngineSet(L"old", 3, &slot, 1);
  wrap::SetString(&slot, L"new");
  EXPECT_EQ(CefString::Borrow(&slot).ToWString(), L"new");
  EXPECT_EQ(slot.dtor, &EngineFree);
  EXPECT_EQ(gLiveTexts, 1);
  EngineClear(&slot);
}

TEST_F(EngineStrings, AViewOfTheCallersTextCopiesOnlyWhenKept) {
  cef_string_t caller{};
  EngineSet(L"lent", 4, &caller, 1);
  {
    const CefString view = CefString::Borrow(&caller);
    EXPECT_EQ(view.c_str(), caller.str);  // no copy while the call lasts
    CefString kept = view;                // a copy is the keeper's own
    EXPECT_NE(kept.c_str(), caller.str);
    EXPECT_EQ(kept.ToWString(), L"lent");
  }
  EXPECT_EQ(gLiveTexts, 1);  // the view released nothing of the caller's
  EngineClear(&caller);
}

// The window of a pop-up is the engine's structure over the caller's text: when the handler
// renames the window, the engine replaces the text in the structure, and the caller's own text
// must neither be freed by that nor freed twice afterwards.
TEST_F(EngineStrings, APopupsWindowNameStaysItsOwnersWhenTheHandlerRenamesTheWindow) {
  static int ownerFrees = 0;
  ownerFrees = 0;
  class Renaming : public CefLifeSpanHandler {
   public:
    bool OnBeforePopup(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString&,
                       const CefString&, const CefPopupFeatures&, CefWindowInfo& window,
                       CefRefPtr<CefClient>&, CefBrowserSettings&, bool*) override {
      window.window_name = L"renamed";
      return false;
    }
    IMPLEMENT_REFCOUNTING(Renaming)
  };
  CefRefPtr<Renaming> handler = new Renaming;
  cef_life_span_handler_t* s = wrap::ToC<cef_life_span_handler_t>(handler.get());
  {
    static char16 ownerText[] = L"opener";
    cef_string_t owned{ownerText, 6, [](char16*) { ++ownerFrees; }};
    CefWindowInfo face;
    face.window_name = CefString::Adopt(owned);
    cef_window_info_t window = wrap::ToCWindowInfo(face);
    cef_browser_settings_t settings = wrap::ToCBrowserSettings(CefBrowserSettings{});
    cef_popup_features_t features{};
    const CefString url(L"page://site/pop.html");
    int noScript = 0;
    EXPECT_EQ(s->on_before_popup(s, nullptr, nullptr, url.GetStruct(), face.window_name.GetStruct(),
                                 &features, &window, nullptr, &settings, &noScript),
              0);
    EXPECT_EQ(CefString::Borrow(&window.window_name).ToWString(), L"renamed");
    EXPECT_EQ(ownerFrees, 0);  // still the face's
    wrap::ReleaseText(window);
    wrap::ReleaseText(settings);
  }
  EXPECT_EQ(ownerFrees, 1);  // freed once, by its owner
  s->base.release(&s->base);
}
