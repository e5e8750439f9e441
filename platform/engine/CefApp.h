#pragma once
// The application object and the engine's process-wide entry points.
#include <vector>

#include "CefBrowser.h"
#include "CefResourceHandler.h"
#include "CefV8.h"

class CefRenderProcessHandler;
class CefBrowserProcessHandler;

// Any thread; read-only once the engine has started.
class CefCommandLine : public virtual CefBase {
 public:
  using ArgumentList = std::vector<CefString>;
  static CefRefPtr<CefCommandLine> CreateCommandLine();
  static CefRefPtr<CefCommandLine> GetGlobalCommandLine();
  virtual bool IsValid() = 0;
  virtual bool IsReadOnly() = 0;
  virtual CefRefPtr<CefCommandLine> Copy() = 0;
  virtual void InitFromString(const CefString& command_line) = 0;
  virtual void Reset() = 0;
  virtual CefString GetCommandLineString() = 0;
  virtual CefString GetProgram() = 0;
  virtual void SetProgram(const CefString& program) = 0;
  virtual bool HasSwitches() = 0;
  virtual bool HasSwitch(const CefString& name) = 0;
  virtual CefString GetSwitchValue(const CefString& name) = 0;
  virtual void AppendSwitch(const CefString& name) = 0;
  virtual void AppendSwitchWithValue(const CefString& name, const CefString& value) = 0;
  virtual bool HasArguments() = 0;
  virtual void GetArguments(ArgumentList& arguments) = 0;
  virtual void AppendArgument(const CefString& argument) = 0;
};

// Work handed to one of the engine's threads.
class CefTask : public virtual CefBase {
 public:
  virtual void Execute() = 0;
};

class CefApp : public virtual CefBase {
 public:
  // Thread: the one that starts the engine, before the command line is read (process_type
  // empty in the browser process, "renderer" in a render sub-process).
  virtual void OnBeforeCommandLineProcessing(const CefString& /*process_type*/,
                                             CefRefPtr<CefCommandLine> /*command_line*/) {}
  // Thread: as above.
  virtual void OnRegisterCustomSchemes(CefRefPtr<CefSchemeRegistrar> /*registrar*/) {}
  virtual CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() { return nullptr; }
  virtual CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() { return nullptr; }
};

class CefBrowserProcessHandler : public virtual CefBase {
 public:
  // Thread: UI.
  virtual void OnContextInitialized() {}
};

// Every method arrives on the render thread.
class CefRenderProcessHandler : public virtual CefBase {
 public:
  virtual void OnRenderThreadCreated(CefRefPtr<CefListValue> /*extra_info*/) {}
  // The place to call CefRegisterExtension.
  virtual void OnWebKitInitialized() {}
  virtual void OnBrowserCreated(CefRefPtr<CefBrowser>) {}
  virtual void OnBrowserDestroyed(CefRefPtr<CefBrowser>) {}
  virtual void OnContextCreated(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                CefRefPtr<CefV8Context>) {}
  virtual void OnContextReleased(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                 CefRefPtr<CefV8Context>) {}
  virtual void OnUncaughtException(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                   CefRefPtr<CefV8Context>, CefRefPtr<CefV8Exception>) {}
  // Answer true when handled.
  virtual bool OnProcessMessageReceived(CefRefPtr<CefBrowser>, CefProcessId /*source_process*/,
                                        CefRefPtr<CefProcessMessage>) {
    return false;
  }
};

// Process-wide entry points (bound from the engine library by CefLibrary).
// In a sub-process: runs the sub-process work and answers its exit code (>= 0); in the browser
// process: answers -1 at once.
int CefExecuteProcess(const CefMainArgs& args, CefRefPtr<CefApp> application);
// Thread: becomes the UI thread.
bool CefInitialize(const CefMainArgs& args, const CefSettings& settings,
                   CefRefPtr<CefApp> application);
// Thread: UI only, never re-entrant. Delivers pending browser-side callbacks.
void CefDoMessageLoopWork();
// Thread: UI.
void CefShutdown();
// Any thread.
bool CefRegisterSchemeHandlerFactory(const CefString& scheme_name, const CefString& domain_name,
                                     CefRefPtr<CefSchemeHandlerFactory> factory);
// Thread: render, only inside OnWebKitInitialized. The code may declare "native function f();".
bool CefRegisterExtension(const CefString& extension_name, const CefString& javascript_code,
                          CefRefPtr<CefV8Handler> handler);
void CefAddWebPluginDirectory(const CefString& dir);
bool CefPostTask(CefThreadId threadId, CefRefPtr<CefTask> task);
bool CefCurrentlyOn(CefThreadId threadId);
