// Handlers of folders, drives, special folders and shell links.
#include "MachineMethods.h"
#include "machine/FileOps.h"
#include "machine/FolderOps.h"
#include "machine/LinkOps.h"

namespace nimbrel::methods {

// DirExists, ForceDir and RemoveDir share one shape: argument 0 goes to the operation and its
// result comes back as a Boolean.
void DirExists(WebObject&, HandlerCall& call) { call.AnswerBool(machine::DirExists(call.Text(0))); }
void ForceDir(WebObject&, HandlerCall& call) { call.AnswerBool(machine::ForceDir(call.Text(0))); }
void RemoveDir(WebObject&, HandlerCall& call) { call.AnswerBool(machine::RemoveDir(call.Text(0))); }
void EmptyDir(WebObject&, HandlerCall& call) {
  // Unlike the neighbouring folder handlers, this one gives the page no success flag. The request
  // is answered without a value once the operation has returned.
  machine::EmptyDir(call.Text(0), call.Bool(1));
  call.AnswerNone();
}
void CopyDir(WebObject&, HandlerCall& call) {
  call.AnswerBool(machine::CopyDir(call.Text(0), call.Text(1), call.Bool(2)));
}
void GetFilesOfDir(WebObject&, HandlerCall& call) {
  // A listing goes out as JSON, so the page receives structured data and not a text to split.
  call.AnswerJson(machine::GetFilesOfDir(call.Text(0)));
}
void GetDirInfos(WebObject&, HandlerCall& call) {
  call.AnswerJson(machine::GetDirInfos(call.Text(0)));
}

void GetSystemDrive(WebObject&, HandlerCall& call) { call.AnswerText(machine::GetSystemDrive()); }
void GetDesktopDir(WebObject&, HandlerCall& call) {
  // The desktop, programs, start menu and startup handlers pass a flag from argument 0 to choose
  // the folder; the system drive, fonts and send-to handlers take no argument.
  call.AnswerText(machine::GetDesktopDir(call.Bool(0)));
}
void GetFontsDir(WebObject&, HandlerCall& call) { call.AnswerText(machine::GetFontsDir()); }
void GetProgramsDir(WebObject&, HandlerCall& call) {
  call.AnswerText(machine::GetProgramsDir(call.Bool(0)));
}
void GetSendToDir(WebObject&, HandlerCall& call) { call.AnswerText(machine::GetSendToDir()); }
void GetStartMenuDir(WebObject&, HandlerCall& call) {
  call.AnswerText(machine::GetStartMenuDir(call.Bool(0)));
}
void GetStartupDir(WebObject&, HandlerCall& call) {
  call.AnswerText(machine::GetStartupDir(call.Bool(0)));
}
void GetAllDrivers(WebObject&, HandlerCall& call) { call.AnswerJson(machine::GetAllDrivers()); }
// The drive is passed on as the page wrote it, and the result is answered as a number.
void DiskFree(WebObject&, HandlerCall& call) { call.AnswerInt(machine::DiskFree(call.Text(0))); }
void DiskSize(WebObject&, HandlerCall& call) { call.AnswerInt(machine::DiskSize(call.Text(0))); }

void GetPathFromLink(WebObject&, HandlerCall& call) {
  call.AnswerText(machine::GetPathFromLink(call.Text(0)));
}
void GetWorkPathFromLink(WebObject&, HandlerCall& call) {
  call.AnswerText(machine::GetWorkPathFromLink(call.Text(0)));
}
void SetPathOfLink(WebObject&, HandlerCall& call) {
  call.AnswerBool(machine::SetPathOfLink(call.Text(0), call.Text(1)));
}
void CreateLink(WebObject&, HandlerCall& call) {
  // All four arguments are texts passed by position, so a swapped pair would compile unnoticed;
  // keep the order in step with machine::CreateLink.
  call.AnswerBool(machine::CreateLink(call.Text(0), call.Text(1), call.Text(2), call.Text(3)));
}

}  // namespace nimbrel::methods
