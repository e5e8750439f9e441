#pragma once
// What the framework's windows use of the rest of the library: the start-up parameters, the two
// cross-process window blocks, cookies and the offline cache, the pop-bubble count, the debug
// switch and the named forms. The library's own services sit on the frame
// object; a test installs its own (own block names, own parameters). Main thread only.
#include <string>

#include "rules/ControlParams.h"
#include "shell/ShareMem.h"

namespace windows {

class TMainForm;

class IWindowServices {
 public:
  virtual ~IWindowServices() = default;
  virtual rules::TControlParams& ControlParams() = 0;
  virtual shell::TShareMem& BrowserBlock() = 0;     // "kqWebBrowserShareMemKey"
  virtual shell::TShareMem& PreRunProcBlock() = 0;  // "kqWebPreRunProcShareMemKey"
  virtual void SaveCookies() = 0;
  virtual void SaveOfflineCache() = 0;
  // Loads the offline cache's indexes and starts its thread (once there are offline hosts).
  virtual void LoadOfflineBuffer() = 0;
  virtual void AddBubbleCnt() = 0;
  virtual void DecBubbleCnt() = 0;
  virtual int BubbleCnt() = 0;
  // The debug switch (enables the open-close self test with AutoTestCnt).
  virtual bool DebugEnabled() = 0;
  // Removes a registered form name when `holder` holds it (another window's stays); true when
  // it was removed.
  virtual bool RemoveFormName(const std::string& name, const void* holder) = 0;
};

// The installed services; the library installs its own before it makes its first window.
IWindowServices& WindowServices();
void SetWindowServices(IWindowServices* services);

}  // namespace windows
