#pragma once
// What a Chromium web-core form holds of its engine event sink: the events of its page control,
// the page it calls functions in, and the two things the form tells it. The sink
// (TCefCoreEvent) acts on the form; the form reaches the sink only through this header, so
// neither unit includes the other. Main thread.
#include <memory>

#include "bridge/PageHost.h"
#include "frame/ChromiumControl.h"

namespace webcore {

class TfrmCefWebCore;

class ICoreSink {
 public:
  virtual ~ICoreSink() = default;
  virtual frame::IChromiumEvents& Events() = 0;
  virtual bridge::IPageHost& PageHost() = 0;
  // Forgets the page's registered functions (before each navigation).
  virtual void ClearDatas() = 0;
  // The form closes: no more resource handlers are made.
  virtual void DoDestroy() = 0;
};

// The sink of `form`, made by CefCoreEvent.cpp.
std::unique_ptr<ICoreSink> NewCoreSink(TfrmCefWebCore& form);

}  // namespace webcore
