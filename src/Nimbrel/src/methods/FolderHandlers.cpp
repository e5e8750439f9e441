// Handlers of folders, drives, special folders and shell links.
#include "MachineMethods.h"
#include "ops/FileOps.h"
#include "ops/FolderOps.h"
#include "ops/LinkOps.h"

namespace nimbrel::methods {

void DirExists(WebObject&, HandlerCall& call) { call.AnswerBool(ops::DirExists(call.Text(0))); }
void ForceDir(WebObject&, HandlerCall& call) { call.AnswerBool(ops::ForceDir(call.Text(0))); }
void RemoveDir(WebObject&, HandlerCall& call) { call.AnswerBool(ops::RemoveDir(call.Text(0))); }
void EmptyDir(WebObject&, HandlerCall& call) {
  ops::EmptyDir(call.Text(0), call.Bool(1));
  call.AnswerNone();
}
void CopyDir(WebObject&, HandlerCall& call) {
  call.AnswerBool(ops::CopyDir(call.Text(0), call.Text(1), call.Bool(2)));
}
void GetFilesOfDir(WebObject&, HandlerCall& call) {
  call.AnswerJson(ops::GetFilesOfDir(call.Text(0)));
}
void GetDirInfos(WebObject&, HandlerCall& call) { call.AnswerJson(ops::GetDirInfos(call.Text(0))); }

void GetSystemDrive(WebObject&, HandlerCall& call) { call.AnswerText(ops::GetSystemDrive()); }
void GetDesktopDir(WebObject&, HandlerCall& call) {
  call.AnswerText(ops::GetDesktopDir(call.Bool(0)));
}
void GetFontsDir(WebObject&, HandlerCall& call) { call.AnswerText(ops::GetFontsDir()); }
void GetProgramsDir(WebObject&, HandlerCall& call) {
  call.AnswerText(ops::GetProgramsDir(call.Bool(0)));
}
void GetSendToDir(WebObject&, HandlerCall& call) { call.AnswerText(ops::GetSendToDir()); }
void GetStartMenuDir(WebObject&, HandlerCall& call) {
  call.AnswerText(ops::GetStartMenuDir(call.Bool(0)));
}
void GetStartupDir(WebObject&, HandlerCall& call) {
  call.AnswerText(ops::GetStartupDir(call.Bool(0)));
}
void GetAllDrivers(WebObject&, HandlerCall& call) { call.AnswerJson(ops::GetAllDrivers()); }
void DiskFree(WebObject&, HandlerCall& call) { call.AnswerInt(ops::DiskFree(call.Text(0))); }
void DiskSize(WebObject&, HandlerCall& call) { call.AnswerInt(ops::DiskSize(call.Text(0))); }

void GetPathFromLink(WebObject&, HandlerCall& call) {
  call.AnswerText(ops::GetPathFromLink(call.Text(0)));
}
void GetWorkPathFromLink(WebObject&, HandlerCall& call) {
  call.AnswerText(ops::GetWorkPathFromLink(call.Text(0)));
}
void SetPathOfLink(WebObject&, HandlerCall& call) {
  call.AnswerBool(ops::SetPathOfLink(call.Text(0), call.Text(1)));
}
void CreateLink(WebObject&, HandlerCall& call) {
  call.AnswerBool(ops::CreateLink(call.Text(0), call.Text(1), call.Text(2), call.Text(3)));
}

}  // namespace nimbrel::methods
