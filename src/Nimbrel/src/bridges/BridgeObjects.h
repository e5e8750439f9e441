#pragma once
// The page objects over outside modules, one of each per process: each made on first use and
// kept with the operations object (ops::NativeInstance), which frees them when it goes. Each
// answers nullptr once the operations object's destruction has begun. Main thread.
namespace nimbrel::bridges {

class TKWBMethods;
class TKQAppRepoMethods;
class THotGatherMethods;
class TKQAccountMeths;
class TWebFormMethods;

TKWBMethods* KWB();
TKQAppRepoMethods* AppRepo();
THotGatherMethods* HotGather();
TKQAccountMeths* KQAccount();
TWebFormMethods* WebForm();

}  // namespace nimbrel::bridges
