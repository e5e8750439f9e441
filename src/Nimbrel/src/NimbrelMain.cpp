// The native-methods plug-in library: its module entry and the registration of its classes.
#include <windows.h>

#include "methods/WebMethods.h"
#include "plugin/NativeLog.h"
#include "plugin/PluginLifetime.h"
#include "Win/BoundaryGuard.h"

namespace nimbrel::plugin {

void RegisterModuleClasses() { methods::RegisterWebMethods(); }

}  // namespace nimbrel::plugin

namespace {

// Exceptions stopped at the plug-in's boundaries go to its own day log.
void PluginBoundaryLog(const std::string& line) { nimbrel::plugin::WriteNativeLog(line); }

}  // namespace

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) win::SetBoundaryLogSink(&PluginBoundaryLog);
  return nimbrel::plugin::PluginDllMain(module, reason, reserved);
}
