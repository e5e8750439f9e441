// Handlers of the path texts and of single files.
#include "MachineMethods.h"
#include "machine/FileOps.h"
#include "machine/PathTexts.h"
#include "machine/ZipOps.h"

namespace nimbrel::methods {

void ChangeFileExt(WebObject&, HandlerCall& call) {
  // Arguments are numbered from 0 in the order the page gives them, and that order is kept for the
  // operation.
  call.AnswerText(machine::ChangeFileExt(call.Text(0), call.Text(1)));
}
void ExtractFilePath(WebObject&, HandlerCall& call) {
  call.AnswerText(machine::ExtractFilePath(call.Text(0)));
}
void ExtractFileDir(WebObject&, HandlerCall& call) {
  call.AnswerText(machine::ExtractFileDir(call.Text(0)));
}
void ExtractFileDrive(WebObject&, HandlerCall& call) {
  call.AnswerText(machine::ExtractFileDrive(call.Text(0)));
}
void ExtractFileName(WebObject&, HandlerCall& call) {
  call.AnswerText(machine::ExtractFileName(call.Text(0)));
}
void ExtractFileExt(WebObject&, HandlerCall& call) {
  call.AnswerText(machine::ExtractFileExt(call.Text(0)));
}

void FileExists(WebObject&, HandlerCall& call) {
  call.AnswerBool(machine::FileExists(call.Text(0)));
}
void GetFileSize(WebObject&, HandlerCall& call) {
  // Answers a number, where the digest handlers below answer text.
  call.AnswerInt(machine::GetFileSize(call.Text(0)));
}
void GetFileMd5Code(WebObject&, HandlerCall& call) {
  call.AnswerText(machine::GetFileMd5Code(call.Text(0)));
}
void GetFileSha1Code(WebObject&, HandlerCall& call) {
  // The spelling differs between the layers: Sha1 in the handler, SHA1 in the operation. A search
  // for one with matching case misses the other.
  call.AnswerText(machine::GetFileSHA1Code(call.Text(0)));
}
void GetFileStr(WebObject&, HandlerCall& call) {
  call.AnswerText(machine::GetFileStr(call.Text(0), call.Bool(1)));
}
void SaveStrToFile(WebObject&, HandlerCall& call) {
  // An empty third argument selects "utf-8"; any other text is passed on as given, so an unknown
  // encoding name is for the operation to handle.
  const std::wstring encoding = call.Text(2);
  call.AnswerBool(
      machine::SaveStrToFile(call.Text(0), call.Text(1), encoding.empty() ? L"utf-8" : encoding));
}
void CopyFileMethod(WebObject&, HandlerCall& call) {
  // The "Op" ending avoids the Windows CopyFile macro, which would otherwise rewrite the name to
  // its A or W form wherever the Windows headers are included. DeleteFileOp has the same reason.
  call.AnswerBool(machine::CopyFileOp(call.Text(0), call.Text(1), call.Bool(2)));
}
void DeleteFileMethod(WebObject&, HandlerCall& call) {
  call.AnswerBool(machine::DeleteFileOp(call.Text(0)));
}
void RenameFile(WebObject&, HandlerCall& call) {
  call.AnswerBool(machine::RenameFile(call.Text(0), call.Text(1)));
}
void GetFileVersion(WebObject&, HandlerCall& call) {
  call.AnswerText(machine::GetFileVersion(call.Text(0)));
}
void GetFileLastModified(WebObject&, HandlerCall& call) {
  // The only handler in this group that answers through AnswerDateTime, so the conversion for the
  // page is left to the call object.
  call.AnswerDateTime(machine::GetFileLastModified(call.Text(0)));
}
void ExtractZipFile(WebObject&, HandlerCall& call) {
  call.AnswerBool(machine::ExtractZipFile(call.Text(0), call.Text(1)));
}

}  // namespace nimbrel::methods
