/*
 * Forwards application-repository operations to functions looked up by name in a DLL. The
 * constructor loads the library and stores one pointer per export; each method then turns its
 * strings and buffers into raw pointers and goes through CallBound, which answers -1 for a null
 * pointer and otherwise passes on the module's result. One lazily made instance serves the process
 * until ReleaseAppRepo destroys it. Nothing here locks, so calls must stay on one thread.
 */
#include "Binders/KQAppRepoAPIHelper.h"

#include <memory>

#include "Binders/BindExport.h"
#include "Binders/SharedServiceFolder.h"
#include "Win/GuardedCall.h"

namespace binders {
namespace {

// The module writes into the block behind the variable whose address it gets; the binder's
// own variable keeps pointing at the block it owns, whatever the module does with its copy.
struct OutSlot {
  // Borrows the buffer, so the WideBuf must not be resized or destroyed while the slot is in use.
  // Callers keep the slot in a named local so that its address holds for the whole call.
  explicit OutSlot(WideBuf& buf) : pointer(buf.data()) {}
  wchar_t* pointer;
};

// Calls fn(args...) when it is bound, else answers -1. A fault of the module in the call is
// stopped there: logged and raised as win::OutsideCallError, like any exception of the module.
template <typename Fn, typename... Args>
int CallBound(const char* where, Fn fn, Args... args) {
  // Nothing is written on this path, so output buffers and counts keep what they held before.
  if (!fn) return TKQAppRepoAPIHelper::kUnavailable;
  return win::CallOutside(where, [&] { return fn(args...); });
}

}  // namespace

// repoLib_ is built from the member, not from the moved-from parameter, which relies on rootPath_
// being declared first. A root of "C:\Svc\" gives "C:\Svc\KQAppRepo.dll"; without the trailing
// backslash the names would run together.
TKQAppRepoAPIHelper::TKQAppRepoAPIHelper(std::string rootPath)
    : rootPath_(std::move(rootPath)), repoLib_(rootPath_ + "KQAppRepo.dll") {
  module_.reset(::LoadLibraryA(repoLib_.c_str()));
  // All export pointers keep their null defaults here, so each operation answers kUnavailable.
  if (!module_) return;
  const HMODULE m = module_.get();
  // The results are ignored on purpose: a missing export disables its own operation and leaves the
  // others working. The pointers are valid only while module_ holds the library.
  BindExport(m, "InstallAppToRepo", installAppToRepo_);
  BindExport(m, "UpdateAppRepo", updateAppRepo_);
  BindExport(m, "DeleteAppRepo", deleteAppRepo_);
  BindExport(m, "QueryAppRepo", queryAppRepo_);
  BindExport(m, "GetAppRepoPIDList", getAppRepoPIDList_);
  BindExport(m, "SetAppRepoExt", setAppRepoExt_);
  BindExport(m, "GetAppRepoExt", getAppRepoExt_);
  BindExport(m, "GetAppRepoExtA", getAppRepoExtA_);
  BindExport(m, "GetAppRepoExtCount", getAppRepoExtCount_);
  BindExport(m, "DeleteAppRepoExt", deleteAppRepoExt_);
}

int TKQAppRepoAPIHelper::InstallAppToRepo(const std::wstring& appId, const std::wstring& version,
                                          const std::wstring& appPath, WideBuf& funParams) {
  OutSlot out(funParams);
  return CallBound("KQAppRepo.InstallAppToRepo", installAppToRepo_, appId.c_str(), version.c_str(),
                   appPath.c_str(), &out.pointer);
}

int TKQAppRepoAPIHelper::UpdateAppRepo(const std::wstring& appId, const std::wstring& version,
                                       const std::wstring& appPath) {
  return CallBound("KQAppRepo.UpdateAppRepo", updateAppRepo_, appId.c_str(), version.c_str(),
                   appPath.c_str());
}

int TKQAppRepoAPIHelper::DeleteAppRepo(const std::wstring& appId) {
  return CallBound("KQAppRepo.DeleteAppRepo", deleteAppRepo_, appId.c_str());
}

int TKQAppRepoAPIHelper::QueryAppRepo(const std::wstring& appId, WideBuf& version, WideBuf& appPath,
                                      WideBuf& funParams) {
  // One slot per buffer, since the module takes three separate variable addresses.
  OutSlot v(version), p(appPath), f(funParams);
  return CallBound("KQAppRepo.QueryAppRepo", queryAppRepo_, appId.c_str(), &v.pointer, &p.pointer,
                   &f.pointer);
}

int TKQAppRepoAPIHelper::GetAppRepoPIDList(WideBuf& pidList) {
  OutSlot out(pidList);
  return CallBound("KQAppRepo.GetAppRepoPIDList", getAppRepoPIDList_, &out.pointer);
}

int TKQAppRepoAPIHelper::SetAppRepoExt(const std::wstring& appId, const std::wstring& key,
                                       const std::wstring& value) {
  return CallBound("KQAppRepo.SetAppRepoExt", setAppRepoExt_, appId.c_str(), key.c_str(),
                   value.c_str());
}

int TKQAppRepoAPIHelper::GetAppRepoExt(const std::wstring& appId, const std::wstring& key,
                                       WideBuf& value) {
  OutSlot out(value);
  return CallBound("KQAppRepo.GetAppRepoExt", getAppRepoExt_, appId.c_str(), key.c_str(),
                   &out.pointer);
}

int TKQAppRepoAPIHelper::GetAppRepoExtA(const std::wstring& appId, int index, WideBuf& key,
                                        WideBuf& value) {
  // The index goes to the module unchecked.
  OutSlot k(key), v(value);
  return CallBound("KQAppRepo.GetAppRepoExtA", getAppRepoExtA_, appId.c_str(), index, &k.pointer,
                   &v.pointer);
}

int TKQAppRepoAPIHelper::GetAppRepoExtCount(const std::wstring& appId, std::uint32_t& count) {
  // The count is a plain number, so its address is passed directly without a slot. Set it before
  // the call if the result may be -1.
  return CallBound("KQAppRepo.GetAppRepoExtCount", getAppRepoExtCount_, appId.c_str(), &count);
}

int TKQAppRepoAPIHelper::DeleteAppRepoExt(const std::wstring& appId, const std::wstring& key) {
  return CallBound("KQAppRepo.DeleteAppRepoExt", deleteAppRepoExt_, appId.c_str(), key.c_str());
}

namespace {
std::unique_ptr<TKQAppRepoAPIHelper>& Instance() {
  static std::unique_ptr<TKQAppRepoAPIHelper> instance;
  return instance;
}
}  // namespace

TKQAppRepoAPIHelper& AppRepo() {
  // The object is kept even when its library failed to load, so later calls do not retry until
  // ReleaseAppRepo has run.
  if (!Instance()) Instance() = std::make_unique<TKQAppRepoAPIHelper>(SharedServiceFolder());
  return *Instance();
}

// References obtained earlier from AppRepo dangle after this, so fetch a new one. Calling it with
// no instance does nothing.
void ReleaseAppRepo() { Instance().reset(); }

}  // namespace binders
