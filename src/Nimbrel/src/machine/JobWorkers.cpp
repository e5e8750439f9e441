/*
 * Starts named workers through the global list, tells whether one still runs, and passes values to
 * page callbacks.
 */
#include "JobWorkers.h"

#include "OsTools/AnonymousFunction.h"

namespace nimbrel::machine {

workers::ComRef<workers::IBackgroundWorker> StartListedWorker(const std::wstring& name,
                                                              UINT_PTR param,
                                                              workers::WorkerHandler handler) {
  const auto list = workers::GlobalWorkerList();
  workers::ComRef<workers::IBackgroundWorker> worker = list->Add(name, L"");
  // Set before the start, because a job found by name is reached through this value.
  worker->SetParam1(param);
  try {
    worker->ExecuteWith(std::move(handler));
  } catch (...) {
    // The caller's job may die as the exception unwinds, so no pointer to it may remain.
    worker->SetParam1(0);
    list->Remove(worker.Get());
    throw;
  }
  return worker;
}

bool Runs(workers::IBackgroundWorker* worker) { return worker->IsBusy() && !worker->Finished(); }

void CallPage(const ostools::OleVariant& callback,
              std::initializer_list<ostools::OleVariant> values) {
  ostools::OleVariant result;
  ostools::CallJsFunction(callback.get(), values, result);
}

}  // namespace nimbrel::machine
