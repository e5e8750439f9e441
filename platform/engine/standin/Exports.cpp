// The engine library's exports (undecorated names in libcef.def).
#include "Engine.h"
#include "EngineObjects.h"
#include "StandinControl.h"
#include "Win/BoundaryGuard.h"
#include "engine/CefEngineAbi.h"

using standin::Engine;

// No exception leaves the library: the application's hooks called from here may throw, and so
// may the engine's own start-up (threads, memory). The boundary guard logs it and the export
// answers its failure value.

extern "C" {

int __stdcall cef_port_abi_version() { return kCefPortAbiVersion; }

int __stdcall cef_execute_process(const CefMainArgs* args, CefApp* app) {
  // 1: a sub-process whose work failed ends with a failure code.
  return win::Guarded("cef_execute_process", 1, [&] {
    return Engine::Get().ExecuteProcess(args ? *args : CefMainArgs{}, app);
  });
}

int __stdcall cef_initialize(const CefMainArgs* args, const CefSettings* settings, CefApp* app) {
  if (!settings) return 0;
  return win::Guarded("cef_initialize", 0, [&] {
    return Engine::Get().Initialize(args ? *args : CefMainArgs{}, *settings, app) ? 1 : 0;
  });
}

void __stdcall cef_do_message_loop_work() {
  win::GuardedVoid("cef_do_message_loop_work", [] { Engine::Get().DoMessageLoopWork(); });
}

void __stdcall cef_shutdown() {
  win::GuardedVoid("cef_shutdown", [] { Engine::Get().Shutdown(); });
}

int __stdcall cef_register_scheme_handler_factory(const CefString* scheme, const CefString* domain,
                                                  CefSchemeHandlerFactory* factory) {
  if (!scheme) return 0;
  return win::Guarded("cef_register_scheme_handler_factory", 0, [&] {
    return Engine::Get().RegisterSchemeHandlerFactory(scheme->ToWString(),
                                                      domain ? domain->ToWString() : L"", factory)
               ? 1
               : 0;
  });
}

int __stdcall cef_register_extension(const CefString* name, const CefString* code,
                                     CefV8Handler* handler) {
  if (!name || !code) return 0;
  return win::Guarded("cef_register_extension", 0, [&] {
    return Engine::Get().RegisterExtension({name->ToWString(), code->ToWString(), handler}) ? 1 : 0;
  });
}

void __stdcall cef_add_web_plugin_directory(const CefString* dir) {
  if (!dir) return;
  win::GuardedVoid("cef_add_web_plugin_directory", [&] {
    std::wstring d = dir->ToWString();
    Engine::Get().WithRecords([&](standin::Records& r) { r.pluginDirs.push_back(d); });
  });
}

CefEngineObjects* __stdcall cef_engine_objects() { return standin::EngineObjects(); }

CefStandinControl* __stdcall cef_standin_control() { return standin::StandinControl(); }

}  // extern "C"
