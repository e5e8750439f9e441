#pragma once
// The registry of action namespaces: one TCefActionReference per declared namespace, holding
// its methods by export name (exact case) and the one business object of the class, made on
// first use.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "actions/ActionTypes.h"

namespace velmont::actions {

struct TMethodInfo {
  std::string sExportName;
  std::string sRealFunName;
  TActionMethodType ExeType = actALL;
};

class TCefActionReference {
 public:
  TCefActionReference(const CefAction& metaclass, ActionHost& host);

  const std::string& FNamespace() const { return metaclass_.nameSpace; }
  const std::string& ClassName() const { return metaclass_.className; }
  // The method published under the export name (exact case); nullptr when none.
  const TMethodInfo* FindMethod(const std::string& exportName) const;

  // The business object, made once under the reference's lock. When this call made it and is
  // not itself "InitEnvironment", the class's InitEnvironment runs first (with no context), on
  // this thread and still under the lock: a second thread that needs the object waits until it
  // is made and initialised. Any thread.
  TBusinessObject& Instance(bool forInitEnvironment);

  // Runs the method whose name equals `realName` without regard to case; nullopt when the
  // class has no such method or it answered none. Exceptions of the method pass.
  ActionResult Invoke(const std::string& realName, TCallerContext* context);

 private:
  const CefAction& metaclass_;
  ActionHost& host_;
  std::map<std::string, TMethodInfo> FlstMethods;
  std::recursive_mutex instanceLock_;  // an InitEnvironment may route back into its namespace
  std::unique_ptr<TBusinessObject> FActInstance;
};

class TActionRegistry {
 public:
  // Registers each class under its namespace; a namespace registered first wins, an export name
  // declared twice keeps the later declaration. The declarations must outlive the registry.
  void InitAllModules(const std::vector<CefAction>& classes, ActionHost& host);
  // The reference of a namespace (exact case); nullptr when none.
  TCefActionReference* Find(const std::string& nameSpace);
  bool Empty() const { return FlstActions.empty(); }

 private:
  std::map<std::string, std::unique_ptr<TCefActionReference>> FlstActions;
};

}  // namespace velmont::actions
