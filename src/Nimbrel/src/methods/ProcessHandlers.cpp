// Handlers of processes, the environment and libraries.
#include "MachineMethods.h"
#include "machine/ProcessOps.h"

namespace nimbrel::methods {

// Gives page methods access to processes, environment variables and libraries. The handlers read
// arguments by their position in the table row, hand them to a machine:: function and answer with
// its result in the kind the row names. They hold no state, so the WebObject stays unnamed.
void GetCommandLineMethod(WebObject&, HandlerCall& call) {
  call.AnswerJson(machine::GetCommandLineParams());
}
void CurrentProcessFile(WebObject&, HandlerCall& call) {
  call.AnswerText(machine::CurrentProcessFile());
}
void CurrentProcessFilename(WebObject&, HandlerCall& call) {
  call.AnswerText(machine::CurrentProcessFilename());
}
void CurrentProcessDir(WebObject&, HandlerCall& call) {
  call.AnswerText(machine::CurrentProcessDir());
}
void CurrentProcessPath(WebObject&, HandlerCall& call) {
  call.AnswerText(machine::CurrentProcessPath());
}
void CurrentProcessId(WebObject&, HandlerCall& call) {
  call.AnswerInt(machine::CurrentProcessId());
}

void GetProcessID(WebObject&, HandlerCall& call) {
  call.AnswerInt(machine::GetProcessID(call.Text(0)));
}
void GetProcessFile(WebObject&, HandlerCall& call) {
  // The cast keeps the low 32 bits, so -1 from the page becomes process id 4294967295.
  call.AnswerText(machine::GetProcessFile(std::uint32_t(call.Int(0))));
}
void KillProcess(WebObject&, HandlerCall& call) {
  call.AnswerBool(machine::KillProcess(call.Text(0)));
}

// The page's command line has no part in the restart: the program starts again with the
// parameters it runs with now.
void Restart(WebObject&, HandlerCall& call) {
  (void)call.Text(0);
  machine::Restart();
  call.AnswerNone();
}

void ExecAndWait(WebObject&, HandlerCall& call) {
  // The answer is set only once ExecAndWait returns, so the page's call stays open until then.
  call.AnswerBool(machine::ExecAndWait(call.Text(0), call.Text(1), call.Int(2)));
}
void ShellExecuteMethod(WebObject&, HandlerCall& call) {
  call.AnswerBool(
      machine::ShellExecuteOp(call.Text(0), call.Text(1), call.Text(2), call.Text(3), call.Int(4)));
}
// The operation argument ("opera") is read and not used: a process is always created.
void CreateProcessMethod(WebObject&, HandlerCall& call) {
  // Reading starts at 1 because the row keeps "opera" at 0: filename is 1, params 2, dir 3 and
  // showmode 4.
  call.AnswerBool(machine::CreateProcessOp(call.Text(1), call.Text(2), call.Text(3), call.Int(4)));
}
void NeedAdminPrivileges(WebObject&, HandlerCall& call) {
  call.AnswerBool(machine::NeedAdminPrivileges(call.Text(0)));
}
void LoadLibraryMethod(WebObject&, HandlerCall& call) {
  call.AnswerInt(machine::LoadLibraryOp(call.Text(0)));
}
void FreeLibraryMethod(WebObject&, HandlerCall& call) {
  // The module is a plain integer, the kind LoadLibrary answers with, so a page can hold it
  // between the two calls.
  call.AnswerBool(machine::FreeLibraryOp(call.Int(0)));
}

void EnvVarExists(WebObject&, HandlerCall& call) {
  call.AnswerBool(machine::EnvVarExists(call.Text(0)));
}
void GetEnvVar(WebObject&, HandlerCall& call) { call.AnswerText(machine::GetEnvVar(call.Text(0))); }
void SetEnvVar(WebObject&, HandlerCall& call) {
  call.AnswerBool(machine::SetEnvVar(call.Text(0), call.Text(1)));
}

}  // namespace nimbrel::methods
