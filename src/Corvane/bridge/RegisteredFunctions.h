#pragma once
// Page functions registered by name (Quillon.RegisterFun) and the process-wide list of frames
// that may own them. The host calls them through the export CallRegisterFun from any thread;
// pages call each other's with Quillon.CallRegFun. One lock guards the list and every frame's
// names: a frame registers and forgets names, and leaves the list, under it, and a caller on
// another thread holds it while it reads a frame's names and sends, so the frame cannot go
// away meanwhile.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "bridge/PageFrame.h"

namespace bridge {

class TRegisteredFunctions {
 public:
  static TRegisteredFunctions& Get();

  // Main thread: a frame enters the list at its creation and leaves it by UnRegFun
  // (RemoveFrame: its names stay its own but are no longer found) or at its destruction (Drop).
  // Both wait for a caller that is sending to the frame.
  void AddFrame(IPageFrame* frame);
  void RemoveFrame(IPageFrame* frame);
  void Drop(IPageFrame* frame);
  bool Contains(IPageFrame* frame);

  // Main thread. True for a new name, false when it replaced an existing one.
  bool Register(IPageFrame* frame, const std::string& name, std::int32_t callerNo);
  // Forgets the frame's names (it navigated or goes away).
  void Forget(IPageFrame* frame);

  // Any thread: under the lock, finds the frame that registered `name` last (the most recently
  // added frame first) and runs f(frame, callerNo); false when none has it.
  bool WithOwner(const std::string& name, const std::function<void(IPageFrame&, std::int32_t)>& f);

 private:
  struct Entry {
    IPageFrame* frame;
    bool listed;
    std::map<std::string, std::int32_t> names;  // FlstRegFuns
  };
  Entry* Find(IPageFrame* frame);

  std::recursive_mutex m_;
  std::vector<Entry> frames_;  // in the order they were added
};

}  // namespace bridge
