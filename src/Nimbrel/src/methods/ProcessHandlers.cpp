// Handlers of processes, the environment and libraries.
#include "MachineMethods.h"
#include "ops/ProcessOps.h"

namespace nimbrel::methods {

void GetCommandLineMethod(WebObject&, HandlerCall& call) {
  call.AnswerJson(ops::GetCommandLineParams());
}
void CurrentProcessFile(WebObject&, HandlerCall& call) {
  call.AnswerText(ops::CurrentProcessFile());
}
void CurrentProcessFilename(WebObject&, HandlerCall& call) {
  call.AnswerText(ops::CurrentProcessFilename());
}
void CurrentProcessDir(WebObject&, HandlerCall& call) { call.AnswerText(ops::CurrentProcessDir()); }
void CurrentProcessPath(WebObject&, HandlerCall& call) {
  call.AnswerText(ops::CurrentProcessPath());
}
void CurrentProcessId(WebObject&, HandlerCall& call) { call.AnswerInt(ops::CurrentProcessId()); }

void GetProcessID(WebObject&, HandlerCall& call) {
  call.AnswerInt(ops::GetProcessID(call.Text(0)));
}
void GetProcessFile(WebObject&, HandlerCall& call) {
  call.AnswerText(ops::GetProcessFile(std::uint32_t(call.Int(0))));
}
void KillProcess(WebObject&, HandlerCall& call) { call.AnswerBool(ops::KillProcess(call.Text(0))); }

// The page's command line has no part in the restart: the program starts again with the
// parameters it runs with now.
void Restart(WebObject&, HandlerCall& call) {
  (void)call.Text(0);
  ops::Restart();
  call.AnswerNone();
}

void ExecAndWait(WebObject&, HandlerCall& call) {
  call.AnswerBool(ops::ExecAndWait(call.Text(0), call.Text(1), call.Int(2)));
}
void ShellExecuteMethod(WebObject&, HandlerCall& call) {
  call.AnswerBool(
      ops::ShellExecuteOp(call.Text(0), call.Text(1), call.Text(2), call.Text(3), call.Int(4)));
}
// The operation argument ("opera") is read and not used: a process is always created.
void CreateProcessMethod(WebObject&, HandlerCall& call) {
  call.AnswerBool(ops::CreateProcessOp(call.Text(1), call.Text(2), call.Text(3), call.Int(4)));
}
void NeedAdminPrivileges(WebObject&, HandlerCall& call) {
  call.AnswerBool(ops::NeedAdminPrivileges(call.Text(0)));
}
void LoadLibraryMethod(WebObject&, HandlerCall& call) {
  call.AnswerInt(ops::LoadLibraryOp(call.Text(0)));
}
void FreeLibraryMethod(WebObject&, HandlerCall& call) {
  call.AnswerBool(ops::FreeLibraryOp(call.Int(0)));
}

void EnvVarExists(WebObject&, HandlerCall& call) {
  call.AnswerBool(ops::EnvVarExists(call.Text(0)));
}
void GetEnvVar(WebObject&, HandlerCall& call) { call.AnswerText(ops::GetEnvVar(call.Text(0))); }
void SetEnvVar(WebObject&, HandlerCall& call) {
  call.AnswerBool(ops::SetEnvVar(call.Text(0), call.Text(1)));
}

}  // namespace nimbrel::methods
