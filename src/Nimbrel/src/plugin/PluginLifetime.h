#pragma once
// The plug-in's life in its host process. The module records the thread that loads it (the
// host's main thread) from its DllMain and does nothing more there. The first of its code that
// runs on that thread afterwards (a page handler handed over by the host) wires the main-thread
// parts: COM for the thread and the worker factory with its hidden windows. Unloading the module
// (FreeLibrary on the main thread) ends them again: the operations object, every busy worker
// (cancelled, waited for within a bound, then ended), the hidden windows, the class registry's
// kept instances, COM for the thread.
#include <windows.h>

namespace nimbrel::plugin {

// The module's DllMain: records the loading thread, tears down on FreeLibrary.
// Nothing is torn down at process exit (other threads are gone already, windows go with the
// process).
BOOL PluginDllMain(HINSTANCE module, DWORD reason, LPVOID reserved);

// Registers the module's native classes once (again after a TearDown). Any thread; the entry
// points call it first.
void WirePluginClasses();
// The module's registrations (RegisterWebCall), defined once by each module that links the entry
// points: the plug-in library registers its page methods, test programs their own classes.
void RegisterModuleClasses();

// Wires the main-thread parts once; does nothing on any other thread than the loading thread.
void WireMainThread();

// What the module's unload runs (also for tests that link the parts into a program: with
// `underLoaderLock` false threads are waited for through their end).
void TearDown(bool underLoaderLock);

}  // namespace nimbrel::plugin
