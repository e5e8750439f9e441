#include "windows/LibraryServices.h"

#include "shell/Quillon.h"

namespace {

class TQuillonWindowServices final : public IWindowServices {
 public:
  TControlParams& ControlParams() override { return GetQuillon().ControlParams; }
  TShareMem& BrowserBlock() override { return GetQuillon().gKqShareMem; }
  TShareMem& PreRunProcBlock() override { return GetQuillon().gKqPreRunProcMem; }
  void SaveCookies() override { GetQuillon().SaveCookies(); }
  // The offline cache keeps its own index files up to date; nothing to flush here yet.
  void SaveOfflineCache() override {}
  void LoadOfflineBuffer() override { GetQuillon().LoadOfflineBuffer(); }
  void AddBubbleCnt() override { GetQuillon().AddBubbleCnt(); }
  void DecBubbleCnt() override { GetQuillon().DecBubbleCnt(); }
  int BubbleCnt() override { return int(GetQuillon().PopBubbleCnt()); }
  bool DebugEnabled() override { return IsDebugEnabled(); }
  void RemoveFormName(const std::string& name) override { GetQuillon().DeleteFrom(name); }
};

}  // namespace

IWindowServices& LibraryWindowServices() {
  static TQuillonWindowServices services;
  return services;
}
