/*
 * Forwards named-context calls to framework exports found by name; each decltype gives the pointer
 * its signature, so it and the quoted name must refer to the same export.
 */
#include "framework/AppContext.h"

#include "corvane/CorvaneApi.h"

namespace velmont::framework {

bool TAppContext::RegContext(const std::string& name, void* context) {
  return regContext_.As<decltype(&::RegContext)>("RegContext")(name.c_str(), context) != 0;
}

bool TAppContext::UnRegContext(const std::string& name, void* context) {
  return unRegContext_.As<decltype(&::UnRegContext)>("UnRegContext")(name.c_str(), context) != 0;
}

void* TAppContext::GetContext(const std::string& name) {
  return getContext_.As<decltype(&::GetContext)>("GetContext")(name.c_str());
}

}  // namespace velmont::framework
