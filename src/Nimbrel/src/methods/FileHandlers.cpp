// Handlers of the path texts and of single files.
#include "MachineMethods.h"
#include "ops/FileOps.h"
#include "ops/PathTexts.h"
#include "ops/ZipOps.h"

namespace nimbrel::methods {

void ChangeFileExt(WebObject&, HandlerCall& call) {
  call.AnswerText(ops::ChangeFileExt(call.Text(0), call.Text(1)));
}
void ExtractFilePath(WebObject&, HandlerCall& call) {
  call.AnswerText(ops::ExtractFilePath(call.Text(0)));
}
void ExtractFileDir(WebObject&, HandlerCall& call) {
  call.AnswerText(ops::ExtractFileDir(call.Text(0)));
}
void ExtractFileDrive(WebObject&, HandlerCall& call) {
  call.AnswerText(ops::ExtractFileDrive(call.Text(0)));
}
void ExtractFileName(WebObject&, HandlerCall& call) {
  call.AnswerText(ops::ExtractFileName(call.Text(0)));
}
void ExtractFileExt(WebObject&, HandlerCall& call) {
  call.AnswerText(ops::ExtractFileExt(call.Text(0)));
}

void FileExists(WebObject&, HandlerCall& call) { call.AnswerBool(ops::FileExists(call.Text(0))); }
void GetFileSize(WebObject&, HandlerCall& call) { call.AnswerInt(ops::GetFileSize(call.Text(0))); }
void GetFileMd5Code(WebObject&, HandlerCall& call) {
  call.AnswerText(ops::GetFileMd5Code(call.Text(0)));
}
void GetFileSha1Code(WebObject&, HandlerCall& call) {
  call.AnswerText(ops::GetFileSHA1Code(call.Text(0)));
}
void GetFileStr(WebObject&, HandlerCall& call) {
  call.AnswerText(ops::GetFileStr(call.Text(0), call.Bool(1)));
}
void SaveStrToFile(WebObject&, HandlerCall& call) {
  const std::wstring encoding = call.Text(2);
  call.AnswerBool(
      ops::SaveStrToFile(call.Text(0), call.Text(1), encoding.empty() ? L"utf-8" : encoding));
}
void CopyFileMethod(WebObject&, HandlerCall& call) {
  call.AnswerBool(ops::CopyFileOp(call.Text(0), call.Text(1), call.Bool(2)));
}
void DeleteFileMethod(WebObject&, HandlerCall& call) {
  call.AnswerBool(ops::DeleteFileOp(call.Text(0)));
}
void RenameFile(WebObject&, HandlerCall& call) {
  call.AnswerBool(ops::RenameFile(call.Text(0), call.Text(1)));
}
void GetFileVersion(WebObject&, HandlerCall& call) {
  call.AnswerText(ops::GetFileVersion(call.Text(0)));
}
void GetFileLastModified(WebObject&, HandlerCall& call) {
  call.AnswerDateTime(ops::GetFileLastModified(call.Text(0)));
}
void ExtractZipFile(WebObject&, HandlerCall& call) {
  call.AnswerBool(ops::ExtractZipFile(call.Text(0), call.Text(1)));
}

}  // namespace nimbrel::methods
