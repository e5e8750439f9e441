/*
 * Finds business classes by namespace and their methods by name, and creates each class's object
 * when it is first needed. TActionRegistry owns one TCefActionReference per namespace, which in
 * turn holds the single object. Invoke finds the method and runs it on that object.
 */
#include "actions/ActionRegistry.h"

#include "Text/Utf.h"

namespace velmont::actions {
namespace {

bool SameNameNoCase(const std::string& a, const std::string& b) {
  return text::WideEqualsNoCase(text::Utf8ToWide(a), text::Utf8ToWide(b));
}

}  // namespace

TCefActionReference::TCefActionReference(const CefAction& metaclass, ActionHost& host)
    : metaclass_(metaclass), host_(host) {
  for (const CefActionMethod& m : metaclass.methods) {
    const std::string exportName = m.exportName.empty() ? m.realName : m.exportName;
    FlstMethods[exportName] = TMethodInfo{exportName, m.realName, m.type};  // the later wins
  }
}

const TMethodInfo* TCefActionReference::FindMethod(const std::string& exportName) const {
  const auto it = FlstMethods.find(exportName);
  return it == FlstMethods.end() || it->second.sRealFunName.empty() ? nullptr : &it->second;
}

TBusinessObject& TCefActionReference::Instance(bool forInitEnvironment) {
  // Invoke below enters Instance again on the same thread, so this lock must allow that.
  std::lock_guard lock(instanceLock_);
  if (!FActInstance) {
    // Stored before InitEnvironment runs, so the nested Instance(true) finds the object and does
    // not create another.
    FActInstance = metaclass_.create(host_);
    if (!forInitEnvironment) Invoke("InitEnvironment", nullptr);
  }
  return *FActInstance;
}

ActionResult TCefActionReference::Invoke(const std::string& realName, TCallerContext* context) {
  for (const CefActionMethod& m : metaclass_.methods) {
    // Instance(true) skips InitEnvironment, so callers that need it must have called
    // Instance(false) first.
    if (SameNameNoCase(m.realName, realName)) return m.body(Instance(true), context);
  }
  return std::nullopt;
}

void TActionRegistry::InitAllModules(const std::vector<CefAction>& classes, ActionHost& host) {
  for (const CefAction& c : classes) {
    if (FlstActions.count(c.nameSpace)) continue;  // the first registration wins
    FlstActions.emplace(c.nameSpace, std::make_unique<TCefActionReference>(c, host));
  }
}

TCefActionReference* TActionRegistry::Find(const std::string& nameSpace) {
  // The registry keeps ownership of the returned pointer; an unknown namespace gives null.
  const auto it = FlstActions.find(nameSpace);
  return it == FlstActions.end() ? nullptr : it->second.get();
}

}  // namespace velmont::actions
