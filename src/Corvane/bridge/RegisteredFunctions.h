#pragma once
// Page functions registered by name (Quillon.RegisterFun) and a process-wide list of the page
// hosts that may own them: one list for the browser frames, one for the web-core forms' event
// sinks. The host program calls them through the exports CallRegisterFun and
// CallRegisterFunSim from any thread; pages call each other's with Quillon.CallRegFun. One lock
// guards a list and every host's names: a host registers and forgets names, and leaves the
// list, under it, and a caller on another thread holds it while it reads a host's names and
// sends, so the host cannot go away meanwhile.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "bridge/PageHost.h"

namespace bridge {

class TRegisteredFunctions {
 public:
  // The browser frames' list.
  static TRegisteredFunctions& Get();
  // The web-core forms' event sinks' list.
  static TRegisteredFunctions& WebCoreSinks();

  // Main thread: a frame enters the list at its creation and leaves it by UnRegFun
  // (RemoveFrame: its names stay its own but are no longer found) or at its destruction (Drop).
  // Both wait for a caller that is sending to the frame.
  void AddFrame(IPageHost* frame);
  void RemoveFrame(IPageHost* frame);
  void Drop(IPageHost* frame);
  bool Contains(IPageHost* frame);

  // Main thread. True for a new name, false when it replaced an existing one.
  bool Register(IPageHost* frame, const std::string& name, std::int32_t callerNo);
  // Forgets the frame's names (it navigated or goes away).
  void Forget(IPageHost* frame);

  // Any thread: under the lock, finds the frame that registered `name` last (the most recently
  // added frame first) and runs f(frame, callerNo); false when none has it.
  bool WithOwner(const std::string& name, const std::function<void(IPageHost&, std::int32_t)>& f);

 private:
  struct Entry {
    IPageHost* frame;
    bool listed;
    std::map<std::string, std::int32_t> names;  // FlstRegFuns
  };
  Entry* Find(IPageHost* frame);

  std::recursive_mutex m_;
  std::vector<Entry> frames_;  // in the order they were added
};

}  // namespace bridge
