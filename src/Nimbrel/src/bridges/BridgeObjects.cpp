#include "BridgeObjects.h"

#include <memory>

#include "KQAccountMeths.h"
#include "KQAppRepoMethods.h"
#include "KwbMethods.h"
#include "WebFormMethods.h"
#include "ZQEnvUpdate.h"
#include "ops/NativeMethod.h"

namespace nimbrel::bridges {
namespace {

// Freed in the reverse order of the members: the web-login forms first, the sibling product last.
class TBridgeObjects final : public ops::TAttachedObjects {
 public:
  template <typename T>
  static T* Get(std::unique_ptr<T> TBridgeObjects::*slot) {
    TBridgeObjects* objects = Objects();
    if (!objects) return nullptr;
    std::unique_ptr<T>& object = objects->*slot;
    if (!object) object = std::make_unique<T>();
    return object.get();
  }

  std::unique_ptr<TKWBMethods> kwb;
  std::unique_ptr<TKQAppRepoMethods> appRepo;
  std::unique_ptr<THotGatherMethods> hotGather;
  std::unique_ptr<TKQAccountMeths> account;
  std::unique_ptr<TWebFormMethods> webForm;

 private:
  static std::unique_ptr<ops::TAttachedObjects> Make() {
    return std::make_unique<TBridgeObjects>();
  }
  // The bridges are the one layer that attaches objects to the operations object.
  static TBridgeObjects* Objects() {
    return static_cast<TBridgeObjects*>(ops::NativeInstance().Attached(&Make));
  }
};

}  // namespace

TKWBMethods* KWB() { return TBridgeObjects::Get(&TBridgeObjects::kwb); }
TKQAppRepoMethods* AppRepo() { return TBridgeObjects::Get(&TBridgeObjects::appRepo); }
THotGatherMethods* HotGather() { return TBridgeObjects::Get(&TBridgeObjects::hotGather); }
TKQAccountMeths* KQAccount() { return TBridgeObjects::Get(&TBridgeObjects::account); }
TWebFormMethods* WebForm() { return TBridgeObjects::Get(&TBridgeObjects::webForm); }

}  // namespace nimbrel::bridges
