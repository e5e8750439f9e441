#pragma once
// What the download, install and request jobs share: their workers in the global list and their
// calls of page callbacks. Main thread.
#include <string>

#include "OsTools/OleVariant.h"
#include "workers/WorkerIntf.h"

namespace nimbrel::machine {

// Adds a worker of that name to the global list with `param` as its Param1 and starts it with
// the handler. When it cannot be started it is taken out of the list again and the error passes
// on.
workers::ComRef<workers::IBackgroundWorker> StartListedWorker(const std::wstring& name,
                                                              UINT_PTR param,
                                                              workers::WorkerHandler handler);
// A worker that has not ended yet (its completion not yet handled).
bool Runs(workers::IBackgroundWorker* worker);
// Calls the page callback (a variant holding a script function object; empty: nothing) with the
// values.
void CallPage(const ostools::OleVariant& callback,
              std::initializer_list<ostools::OleVariant> values);

}  // namespace nimbrel::machine
