#pragma once
// How business classes declare their actions, and what the actions may ask of the program.
// A class declares its namespace and, for each callable method, the export name pages use, the
// method that runs and its execution type (CefAction / CefActionMethod). The registry reads the
// declarations at start-up (ActionRegistry.h).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/ParamPacking.h"

namespace velmont::actions {

class TCallerContext;

// Only actASync changes behaviour: such an action is queued on the action worker when the page
// passed a callback (caller number not 0).
enum TActionMethodType { actSync = 0, actASync = 1, actALL = 2 };

// Kinds of notification tasks.
enum TNotifyType { NTMsg = 0, NTUser = 1 };

// What the actions need of the program (the main context implements it). Any thread.
class ActionHost {
 public:
  virtual ~ActionHost() = default;
  // The program's folder with a trailing backslash.
  virtual std::wstring AppPath() = 0;
  virtual std::wstring AppID() = 0;
  // The "needopenhelp" start flag; answering clears it.
  virtual bool TakeNeedOpenHelp() = 0;
  // A configuration value decrypted with the context key; "" on any failure.
  virtual std::wstring DecryptString(const std::wstring& cipherText) = 0;
  virtual std::wstring TaxCalendarURL() = 0;
  // Runs an action for native code (caller number 0: always at once, on this thread); its
  // result, or "" when it did not run. Exceptions are logged, not raised.
  virtual std::string CallActionFun(const std::string& name, const framework::TypedArgs& args) = 0;
  // Pushes a notification task on the notification worker; false when that failed.
  virtual bool QueueNotification(const std::wstring& logName, TNotifyType kind,
                                 const framework::TypedArgs& args) = 0;
};

// A business object: made by the registry on first use, one per namespace.
class TBusinessObject {
 public:
  virtual ~TBusinessObject() = default;
};

// An action's body: the value it answers (nullopt: none) for a context (nullptr for the
// InitEnvironment run before a class's first action).
using ActionResult = std::optional<std::wstring>;
using ActionBody = std::function<ActionResult(TBusinessObject&, TCallerContext*)>;

struct CefActionMethod {
  std::string exportName;  // the name pages use; empty: the method's own name
  std::string realName;    // the method that runs
  TActionMethodType type = actALL;
  ActionBody body;
};

struct CefAction {
  std::string nameSpace;
  std::string className;
  std::function<std::unique_ptr<TBusinessObject>(ActionHost&)> create;
  std::vector<CefActionMethod> methods;
};

// Declares a member function of a business class as an action.
template <typename T, ActionResult (T::*Method)(TCallerContext*)>
CefActionMethod DeclareAction(std::string exportName, std::string realName,
                              TActionMethodType type) {
  return {std::move(exportName), std::move(realName), type,
          [](TBusinessObject& object, TCallerContext* context) {
            return (static_cast<T&>(object).*Method)(context);
          }};
}

// Declares a business class that is made from the host.
template <typename T>
CefAction DeclareClass(std::string nameSpace, std::string className,
                       std::vector<CefActionMethod> methods) {
  return {std::move(nameSpace), std::move(className),
          [](ActionHost& host) -> std::unique_ptr<TBusinessObject> {
            return std::make_unique<T>(host);
          },
          std::move(methods)};
}

}  // namespace velmont::actions
