// The operations object's page objects over outside modules, made on first use.
#include "KQAccountMeths.h"
#include "KQAppRepoMethods.h"
#include "KwbMethods.h"
#include "WebFormMethods.h"
#include "ZQEnvUpdate.h"
#include "ops/NativeMethod.h"

namespace nimbrel::ops {

template <typename T>
T* TNativeMethod::Bridge(std::shared_ptr<void>& slot) {
  // Once `destroying_` is set, nothing is made or handed out, so callers must expect null.
  if (destroying_) return nullptr;
  // The untyped slot still destroys a T, since make_shared stores the deleter. If T's constructor
  // throws, the slot stays empty and the next use tries again.
  if (!slot) slot = std::make_shared<T>();
  // Valid only while each slot is used with one T.
  return static_cast<T*>(slot.get());
}

bridges::TKWBMethods* TNativeMethod::KWB() { return Bridge<bridges::TKWBMethods>(kwb_); }
bridges::TKQAppRepoMethods* TNativeMethod::AppRepo() {
  return Bridge<bridges::TKQAppRepoMethods>(appRepo_);
}
bridges::THotGatherMethods* TNativeMethod::HotGather() {
  return Bridge<bridges::THotGatherMethods>(hotGather_);
}
bridges::TKQAccountMeths* TNativeMethod::KQAccount() {
  return Bridge<bridges::TKQAccountMeths>(account_);
}
bridges::TWebFormMethods* TNativeMethod::WebForm() {
  return Bridge<bridges::TWebFormMethods>(webForm_);
}

}  // namespace nimbrel::ops
