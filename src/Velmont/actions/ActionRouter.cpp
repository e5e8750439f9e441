/*
 * Turns an action name into a run of a business method: the name is split, a library beside the
 * program goes before the registered classes, and RunMethod either hands the context to the action
 * worker or invokes the method at once. The context's unique_ptr travels by reference, so the
 * caller can tell by its being empty that the worker took it. The string overload and
 * QueueNotification build their own context with NewContext and turn a std::exception into a log
 * line and an empty or false result. The registry must be filled before routing starts, since
 * nothing here locks it.
 */
#include "actions/ActionRouter.h"

#include "framework/Corvane.h"
#include "logic/ActionNameRules.h"
#include "Text/Utf.h"
#include "Win/Ansi.h"
#include "Win/FileSystem.h"

namespace velmont::actions {
namespace {

void Log(const std::wstring& text) { framework::Corvane().WriteLogW(text); }
std::wstring W(const std::string& ansi) { return win::AnsiToWide(ansi); }

}  // namespace

TActionRouter::TActionRouter(ActionHost& host, NotifyOptions notifyOptions)
    : host_(host), notifyOptions_(std::move(notifyOptions)) {
  // Filled in before any worker exists, so the copy of the options that the notification worker
  // gets has a function to call.
  if (!notifyOptions_.deliver) {
    notifyOptions_.deliver = [](const std::string& name, const framework::TypedArgs& args) {
      return framework::Corvane().JsCaller().CallRegisterFun(name, args);
    };
  }
}

TActionRouter::~TActionRouter() {
  // The action worker is joined first: its running task may still call QueueNotification, which
  // needs notifyLock_ and notifyWorker_.
  actionWorker_.reset();
  std::lock_guard lock(notifyLock_);
  notifyWorker_.reset();
}

void TActionRouter::InitAllModules(const std::vector<CefAction>& classes) {
  registry_.InitAllModules(classes, host_);
}

void TActionRouter::StartActionWorker() {
  if (!actionWorker_) actionWorker_ = std::make_unique<TAsyRunTask>();
}

int TActionRouter::CallActionFun(const std::string& name,
                                 std::unique_ptr<TCallerContext>& context) {
  const auto parts = logic::SplitActionName(name);
  if (!parts) return kNotRun;

  // A library named after the namespace, beside the program, takes every call of that
  // namespace. Only a plain name is looked for: a page's namespace never names a path.
  if (logic::IsPlainLibraryName(parts->nameSpace) && context) {
    const std::wstring library = host_.AppPath() + W(parts->nameSpace) + L".dll";
    if (win::FileExists(library)) {
      // The call becomes "DllFun" of the namespace "app", with the page's arguments left in the
      // context. With foo.dll in the program folder, "foo.Bar" sets path to that file and funName
      // to "Bar". Without a registered "app" the answer is kNotRun; the class of the namespace is
      // not tried instead.
      auto params = context->ControlParams();
      params->SetParamValue("path", win::WideToAnsi(library).c_str());
      params->SetParamValue("funName", parts->method.c_str());
      TCefActionReference* app = registry_.Find("app");
      return app ? RunMethod(*app, "DllFun", context) : kNotRun;
    }
  }
  TCefActionReference* reference = registry_.Find(parts->nameSpace);
  if (!reference) return kNotRun;
  return RunMethod(*reference, parts->method, context);
}

int TActionRouter::RunMethod(TCefActionReference& reference, const std::string& exportName,
                             std::unique_ptr<TCallerContext>& context) {
  const TMethodInfo* info = reference.FindMethod(exportName);
  if (!info) return kNotRun;
  // Tells Instance not to run InitEnvironment itself, or the first explicit call would run it
  // twice.
  const bool isInit = text::WideEqualsNoCase(W(exportName), L"InitEnvironment");
  // Done before the queueing decision, so the object of a queued action is made and initialised on
  // the calling thread.
  reference.Instance(isInit);

  if (info->ExeType == actASync && context && context->CallerNO() != 0 && actionWorker_) {
    Log(L"异步任务添加:" + W(info->sExportName) + L"[" + W(info->sRealFunName) + L"]" +
        W(reference.ClassName()));
    // The method info is copied and the context moved; the bare reference stays valid because the
    // destructor ends the worker before the registry goes.
    actionWorker_->Push(TTaskInfo{&reference, *info, std::move(context)});
    return kQueued;
  }
  const ActionResult result = reference.Invoke(info->sRealFunName, context.get());
  // The method has run by now, so kNotRun here means only that no result is handed back.
  if (isInit || !context) return kNotRun;
  if (result) context->FRetValue = win::WideToAnsi(*result);
  return kDone;
}

std::unique_ptr<TCallerContext> TActionRouter::NewContext(const framework::TypedArgs& args) {
  auto context = std::make_unique<TCallerContext>(framework::Corvane().GetAppContext());
  framework::PackParamsToJsCaller(*context->JsCaller().Get(), args);
  return context;
}

std::string TActionRouter::CallActionFun(const std::string& name,
                                         const framework::TypedArgs& args) {
  try {
    std::unique_ptr<TCallerContext> context = NewContext(args);
    // A queued action answers the page itself, so this call returns an empty string for it.
    if (CallActionFun(name, context) == kDone && context) return context->FRetValue;
  } catch (const std::exception& e) {
    Log(L"CallActionFun 异常：" + W(e.what()));
  }
  return {};
}

bool TActionRouter::QueueNotification(const std::wstring& logName, TNotifyType kind,
                                      const framework::TypedArgs& args) {
  try {
    std::unique_ptr<TCallerContext> context = NewContext(args);
    {
      // Held over the push too, so the destructor cannot free the worker between its creation and
      // its use.
      std::lock_guard lock(notifyLock_);
      if (!notifyWorker_) notifyWorker_ = std::make_unique<TAsyGetMessage>(*this, notifyOptions_);
      notifyWorker_->Push(kind, std::move(context));
    }
    Log(L"添加异步执行[" + logName + L"]成功");
    return true;
  } catch (const std::exception& e) {
    Log(L"添加异步执行[" + logName + L"]失败！");
    return false;
  }
}

}  // namespace velmont::actions
