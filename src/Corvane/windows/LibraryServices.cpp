/*
 * Answers the window layer's service calls from the shared frame object and from the cache and
 * shell functions, so that windows depend on the interface alone. The adapter holds no data, and
 * the references it hands out lead to the frame object's own fields.
 */
#include "windows/LibraryServices.h"

#include "cache/CacheWiring.h"
#include "shell/Quillon.h"

namespace windows {

namespace {

class TQuillonWindowServices final : public IWindowServices {
 public:
  rules::TControlParams& ControlParams() override { return shell::GetQuillon().ControlParams; }
  shell::TShareMem& BrowserBlock() override { return shell::GetQuillon().gKqShareMem; }
  shell::TShareMem& PreRunProcBlock() override { return shell::GetQuillon().gKqPreRunProcMem; }
  void SaveCookies() override { shell::GetQuillon().SaveCookies(); }
  void SaveOfflineCache() override { cache::SaveOfflineCache(); }
  void LoadOfflineBuffer() override { shell::GetQuillon().LoadOfflineBuffer(); }
  void AddBubbleCnt() override { shell::GetQuillon().AddBubbleCnt(); }
  void DecBubbleCnt() override { shell::GetQuillon().DecBubbleCnt(); }
  int BubbleCnt() override { return int(shell::GetQuillon().PopBubbleCnt()); }
  bool DebugEnabled() override { return shell::IsDebugEnabled(); }
  bool RemoveFormName(const std::string& name, const void* holder) override {
    shell::TQuillon& quillon = shell::GetQuillon();
    // If another form has taken the name since, the comparison fails and the delete is skipped.
    // Plain addresses are compared, so the holder must be passed as the same base pointer that was
    // registered.
    return quillon.GetForm(name) == holder && quillon.DeleteFrom(name);
  }
};

}  // namespace

IWindowServices& LibraryWindowServices() {
  static TQuillonWindowServices services;
  return services;
}

}  // namespace windows
