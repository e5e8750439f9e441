// INativeMethod: the operations object as outside callers reach it. Every slot forwards to the
// operation of the process's TNativeMethod and is a boundary: nothing escapes, a failure answers
// the slot's failure value.
#include "NativeMethodIntf.h"

#include "CryptoOps.h"
#include "DownloadOps.h"
#include "FileOps.h"
#include "FolderOps.h"
#include "IniRegistryOps.h"
#include "InstallOps.h"
#include "LinkOps.h"
#include "MultipartOps.h"
#include "OsTools/AnonymousFunction.h"
#include "PathTexts.h"
#include "ProcessOps.h"
#include "SystemOps.h"
#include "Web/WebNativeCall.h"
#include "Win/BoundaryGuard.h"
#include "Win/ComObject.h"
#include "ZipOps.h"
#include "nimbrel/INativeMethod.h"
#include "ops/NativeMethod.h"

namespace nimbrel::machine {
namespace {

using ostools::OleVariant;

// A null text pointer becomes the empty text, because building a std::wstring from null is
// undefined. After this step an operation cannot tell null from empty.
std::wstring W(NText text) { return text ? text : L""; }
// A null callback becomes an empty variant, so a slot can hand over an absent callback without
// dereferencing it.
OleVariant V(NCallback callback) { return callback ? OleVariant(*callback) : OleVariant(); }
// The explicit length keeps zero characters inside the text, which a scan for the terminator would
// cut off. The result is a new BSTR allocation that passes to the receiver, who must free it with
// SysFreeString.
BSTR Copy(const std::wstring& text) { return ::SysAllocStringLen(text.data(), UINT(text.size())); }

// A text operation: its result is stored in *out (the empty text on failure).
template <typename F>
void Text(const char* where, NOut out, F&& operation) {
  // Declared outside the guarded lambda so that it outlives a failure. If the operation throws,
  // the assignment never happens and this is still empty, which is what the caller then gets.
  std::wstring text;
  win::GuardedVoid(where, [&] { text = operation(); });
  // Runs after success and failure alike, so *out does not keep a stale text when the operation
  // fails. A caller therefore cannot tell a failed operation from one whose result is empty.
  web::StoreText(out, text.data(), text.size());
}

// A yes/no operation: its result is normalised to exactly 1 or 0, and a failure answers 0. A
// caller sees the same 0 whether the operation said no or threw.
template <typename F>
NBool Bool(const char* where, F&& operation) {
  return win::Guarded(where, NBool(0), [&] { return NBool(operation() ? 1 : 0); });
}

// An operation with a plain value: the slot picks the value that stands for failure. T is deduced
// from that argument alone and the result is returned as T, so the argument must have the slot's
// full type. With a plain -1, T would be int and a size of 3000000000 would come back as
// -1294967296.
template <typename T, typename F>
T Value(const char* where, T failed, F&& operation) {
  return win::Guarded(where, failed, std::forward<F>(operation));
}

// An operation without a result: a failure ends at the guard and the caller gets no sign of it.
template <typename F>
void Do(const char* where, F&& operation) {
  win::GuardedVoid(where, std::forward<F>(operation));
}

// Fetches the object anew for each use instead of keeping a reference, since the object can be
// released and made again. The slots call it inside their guarded lambdas, so a failure while the
// object is being made is caught too.
ops::TNativeMethod& Ops() { return ops::NativeInstance(); }

// The table of slots that outside callers use. Most bodies have one shape: pick the helper for the
// return kind, convert the arguments with W, V or != 0 inside the lambda, and call the operation.
// The group comments give slot numbers, which start at 3 because IUnknown takes 0 to 2. Operations
// are called as machine::Name since a member of the same name would hide the namespace function. A
// digit ending a slot name counts its arguments without the result pointer. __FUNCTION__ stands
// outside the lambda so that it names the slot and not the lambda.
class TNativeMethodIntf final : public win::ComObject<nimbrel::INativeMethod> {
 public:
  // The interface stands for the operations object: when its last reference goes, the object
  // goes with it (the next call makes a new one), unless a newer interface stands for it by now.
  ~TNativeMethodIntf() override {
    // Guarded because an exception leaving a destructor would end the process.
    win::GuardedVoid("TNativeMethod.Destroy", [&] {
      // A reference to the shared pointer variable itself, so that clearing it below is seen by
      // NativeMethodReference.
      nimbrel::INativeMethod*& variable = ops::NativeMethodVariable();
      // A null variable does not stop the release: no newer interface exists then, so the
      // operations object still belongs to this one. Only a different, non-null pointer means that
      // another interface has taken over.
      if (variable && variable != this) return;
      // Cleared before the object is released, so nothing that runs during the release can find
      // this dying interface. The next NativeMethodReference call sees null and makes a new one.
      variable = nullptr;
      ops::ReleaseNativeInstance();
    });
  }

  // 3-9
  void STDMETHODCALLTYPE GetAreaCode(NOut r) override {
    // The area code, download folder and debug mode live in the operations object, so these slots
    // go through Ops(). Their values last only as long as that object does.
    Text(__FUNCTION__, r, [&] { return Ops().GetAreaCode(); });
  }
  void STDMETHODCALLTYPE GetDownloadDir(NOut r) override {
    Text(__FUNCTION__, r, [&] { return Ops().GetDownloadDir(); });
  }
  NBool STDMETHODCALLTYPE GetDebugMode() override {
    // A failure reads as debug mode off.
    return Bool(__FUNCTION__, [&] { return Ops().GetDebugMode(); });
  }
  void STDMETHODCALLTYPE SetAreaCode(NText code) override {
    Do(__FUNCTION__, [&] { Ops().SetAreaCode(W(code)); });
  }
  void STDMETHODCALLTYPE SetDownloadDir(NText folder) override {
    Do(__FUNCTION__, [&] { Ops().SetDownloadDir(W(folder)); });
  }
  void STDMETHODCALLTYPE SetDebugMode(NBool mode) override {
    // Any nonzero value counts as true, so a caller that passes -1 for true is understood as well
    // as one that passes 1.
    Do(__FUNCTION__, [&] { Ops().SetDebugMode(mode != 0); });
  }
  void* STDMETHODCALLTYPE Instance() override {
    // T is named explicitly because nullptr alone would deduce std::nullptr_t. The address carries
    // no reference count: it is good only while the operations object lives, and holding it does
    // not keep the object alive.
    return Value<void*>(__FUNCTION__, nullptr, [&] { return static_cast<void*>(&Ops()); });
  }
  // 10-21
  NBool STDMETHODCALLTYPE HttpConfig(NText config) override {
    // The configuration goes to the operations object, unlike the download and install slots
    // below, which call free functions.
    return Bool(__FUNCTION__, [&] { return Ops().HttpConfig(W(config)); });
  }
  void STDMETHODCALLTYPE FunctionToDispatch(nimbrel::IAnonymousFunction* callback,
                                            IDispatch** result) override {
    Do(__FUNCTION__, [&] {
      // Without a place for the result nothing is wrapped, as the new reference would have no
      // owner. Otherwise Detach gives up the smart pointer's reference, and the caller must
      // Release it. A null callback gives a null result.
      if (!result) return;
      *result = callback ? ostools::WrapFunctionAsDispatch(callback).Detach() : nullptr;
    });
  }
  NBool STDMETHODCALLTYPE CrackUrl(NText url, nimbrel::TNativeUrlParts* parts) override {
    return Bool(__FUNCTION__, [&] {
      http::TURLParts p;
      // The null test comes first, so the URL is not even parsed without a place for the parts. On
      // false *parts is left as it was, so the caller may read it only after a true answer. The
      // braces below fill the struct by position: their order must follow the field order of
      // TNativeUrlParts, and the six texts are separate BSTR allocations that go to the caller.
      if (!parts || !machine::CrackUrl(W(url), p)) return false;
      *parts = {p.nScheme,        Copy(p.Scheme),   Copy(p.HostName), p.Port,
                Copy(p.UserName), Copy(p.Password), Copy(p.UrlPath),  Copy(p.ExtraInfo)};
      return true;
    });
  }
  std::int32_t STDMETHODCALLTYPE DownloadFile(NText url, NText file, NBool resume) override {
    // Here -1 is the failure value, not 0 as in the yes/no slots, so a caller must compare the
    // number and not test it for truth.
    return Value(__FUNCTION__, -1,
                 [&] { return machine::DownloadFile(W(url), W(file), resume != 0); });
  }
  NBool STDMETHODCALLTYPE Download(NText url, NText file, NText md5, NCallback onProgress,
                                   NCallback onDone) override {
    return Bool(__FUNCTION__, [&] {
      // The callbacks are turned into variants before the call, progress first and completion
      // second. The two have the same type, so swapping them would compile without a warning.
      return machine::Download(W(url), W(file), W(md5), V(onProgress), V(onDone));
    });
  }
  NBool STDMETHODCALLTYPE IsDownloading(NText url, NCallback onProgress,
                                        NCallback onDone) override {
    // Takes callbacks along with the question, in the same order as Download. A 0 can also mean
    // that the check itself failed.
    return Bool(__FUNCTION__,
                [&] { return machine::IsDownloading(W(url), V(onProgress), V(onDone)); });
  }
  NBool STDMETHODCALLTYPE StopDownload(NText url, NBool abort) override {
    return Bool(__FUNCTION__, [&] { return machine::StopDownload(W(url), abort != 0); });
  }
  NBool STDMETHODCALLTYPE Install(NText file, NText cmdline, NCallback onDone) override {
    // Two texts of the same type stand side by side here, the file and then its command line, so
    // the compiler cannot catch an exchange.
    return Bool(__FUNCTION__, [&] { return machine::Install(W(file), W(cmdline), V(onDone)); });
  }
  NBool STDMETHODCALLTYPE IsInstalling(NText key, NCallback onDone) override {
    return Bool(__FUNCTION__, [&] { return machine::IsInstalling(W(key), V(onDone)); });
  }
  NBool STDMETHODCALLTYPE SilentInstall(NText file, NText cmdline, NCallback onProgress,
                                        NCallback onDone) override {
    return Bool(__FUNCTION__, [&] {
      // Differs from Install in taking a progress callback, which comes before the completion
      // callback as in Download.
      return machine::SilentInstall(W(file), W(cmdline), V(onProgress), V(onDone));
    });
  }
  NBool STDMETHODCALLTYPE PostMultipartFormData(NText url, NText header, NText data,
                                                NCallback onDone) override {
    return Bool(__FUNCTION__, [&] {
      // The operation itself always answers true, so a 0 from this slot means that an exception
      // stopped it from starting. The outcome of the request comes through onDone and not through
      // this return value.
      return machine::PostMultipartFormData(W(url), W(header), W(data), V(onDone));
    });
  }
  NBool STDMETHODCALLTYPE GetMultipartFormData(NText url, NText header, NCallback onDone) override {
    // As with the post slot, the answer tells only that the request was handed over.
    return Bool(__FUNCTION__,
                [&] { return machine::GetMultipartFormData(W(url), W(header), V(onDone)); });
  }
  // 22-34
  void STDMETHODCALLTYPE CreateTimeStamp(NOut r) override {
    Text(__FUNCTION__, r, [&] { return machine::CreateTimeStamp(); });
  }
  void STDMETHODCALLTYPE CreateAppKey(NText appId, NText secret, NText stamp, NOut r) override {
    // Three texts in a fixed order: the id, the secret, the stamp. The slot does not make a stamp
    // itself, so the caller supplies one.
    Text(__FUNCTION__, r, [&] { return machine::CreateAppKey(W(appId), W(secret), W(stamp)); });
  }
  void STDMETHODCALLTYPE GetStrMd5Code(NText text, NOut r) override {
    Text(__FUNCTION__, r, [&] { return machine::GetStrMd5Code(W(text)); });
  }
  void STDMETHODCALLTYPE GetStrSHA1Code(NText text, NOut r) override {
    Text(__FUNCTION__, r, [&] { return machine::GetStrSHA1Code(W(text)); });
  }
  void STDMETHODCALLTYPE GetAllDownloadUrls(NOut r) override {
    Text(__FUNCTION__, r, [&] { return machine::GetAllDownloadUrls(); });
  }
  void STDMETHODCALLTYPE GetAllInstallInfos(NOut r) override {
    Text(__FUNCTION__, r, [&] { return machine::GetAllInstallInfos(); });
  }
  void STDMETHODCALLTYPE CreateGUID(NOut r) override {
    Text(__FUNCTION__, r, [&] { return machine::CreateGUID(); });
  }
  void STDMETHODCALLTYPE GetCommandLineOp(NOut r) override {
    // The slot and the operation have different names. The text is a JSON array of the arguments
    // without the program itself. On failure it is the empty text, which is not valid JSON, so a
    // caller should test for that before parsing.
    Text(__FUNCTION__, r, [&] { return machine::GetCommandLineParams(); });
  }
  void STDMETHODCALLTYPE CurrentProcessFile(NOut r) override {
    Text(__FUNCTION__, r, [&] { return machine::CurrentProcessFile(); });
  }
  void STDMETHODCALLTYPE CurrentProcessFilename(NOut r) override {
    Text(__FUNCTION__, r, [&] { return machine::CurrentProcessFilename(); });
  }
  void STDMETHODCALLTYPE CurrentProcessDir(NOut r) override {
    Text(__FUNCTION__, r, [&] { return machine::CurrentProcessDir(); });
  }
  void STDMETHODCALLTYPE CurrentProcessPath(NOut r) override {
    Text(__FUNCTION__, r, [&] { return machine::CurrentProcessPath(); });
  }
  std::uint32_t STDMETHODCALLTYPE CurrentProcessId() override {
    // The suffix in 0u matters: it makes T unsigned like the slot's result.
    return Value(__FUNCTION__, 0u, [&] { return machine::CurrentProcessId(); });
  }
  // 35-48
  void STDMETHODCALLTYPE ChangeFileExt(NText path, NText ext, NOut r) override {
    // This slot and the five Extract slots after it only cut the text and never look at the disk,
    // so the path need not exist. They split at backslash and colon, so a path written with
    // forward slashes counts as one long file name.
    Text(__FUNCTION__, r, [&] { return machine::ChangeFileExt(W(path), W(ext)); });
  }
  void STDMETHODCALLTYPE ExtractFilePath(NText path, NOut r) override {
    Text(__FUNCTION__, r, [&] { return machine::ExtractFilePath(W(path)); });
  }
  void STDMETHODCALLTYPE ExtractFileDir(NText path, NOut r) override {
    Text(__FUNCTION__, r, [&] { return machine::ExtractFileDir(W(path)); });
  }
  void STDMETHODCALLTYPE ExtractFileDrive(NText path, NOut r) override {
    Text(__FUNCTION__, r, [&] { return machine::ExtractFileDrive(W(path)); });
  }
  void STDMETHODCALLTYPE ExtractFileName(NText path, NOut r) override {
    Text(__FUNCTION__, r, [&] { return machine::ExtractFileName(W(path)); });
  }
  void STDMETHODCALLTYPE ExtractFileExt(NText path, NOut r) override {
    // An empty result may mean that the name has no extension or that the operation failed.
    Text(__FUNCTION__, r, [&] { return machine::ExtractFileExt(W(path)); });
  }
  NBool STDMETHODCALLTYPE ExtractZipFile(NText archive, NText folder) override {
    return Bool(__FUNCTION__, [&] { return machine::ExtractZipFile(W(archive), W(folder)); });
  }
  NBool STDMETHODCALLTYPE ExtractZipRes(HMODULE module, NText name, NText type,
                                        NText folder) override {
    // The module handle goes through unchanged, while the resource name and type are taken as
    // texts. A caller therefore cannot pass an integer resource id cast to a pointer, because W
    // would read it as the address of a text.
    return Bool(__FUNCTION__,
                [&] { return machine::ExtractZipRes(module, W(name), W(type), W(folder)); });
  }
  NBool STDMETHODCALLTYPE DecompressGZip(NText source, NText target) override {
    return Bool(__FUNCTION__, [&] { return machine::DecompressGZip(W(source), W(target)); });
  }
  NBool STDMETHODCALLTYPE ForceDir(NText folder) override {
    return Bool(__FUNCTION__, [&] { return machine::ForceDir(W(folder)); });
  }
  NBool STDMETHODCALLTYPE FileExists(NText file) override {
    return Bool(__FUNCTION__, [&] { return machine::FileExists(W(file)); });
  }
  std::int64_t STDMETHODCALLTYPE GetFileSize(NText file) override {
    // The cast gives T 64 bits, without which sizes of 2 GiB and more would be cut. Failure is -1
    // so that it differs from an empty file, whose size is 0.
    return Value(__FUNCTION__, std::int64_t(-1), [&] { return machine::GetFileSize(W(file)); });
  }
  void STDMETHODCALLTYPE GetFileMd5Code(NText file, NOut r) override {
    // An empty text is the sign of failure here, since an MD5 value is never empty.
    Text(__FUNCTION__, r, [&] { return machine::GetFileMd5Code(W(file)); });
  }
  void STDMETHODCALLTYPE GetFileSHA1Code(NText file, NOut r) override {
    Text(__FUNCTION__, r, [&] { return machine::GetFileSHA1Code(W(file)); });
  }
  // 49-64
  void STDMETHODCALLTYPE GetFileStr2(NText file, NBool utf8, NOut r) override {
    // The caller chooses the decoding through the flag; GetFileStr1 fixes it to true.
    Text(__FUNCTION__, r, [&] { return machine::GetFileStr(W(file), utf8 != 0); });
  }
  void STDMETHODCALLTYPE GetFileStr1(NText file, NOut r) override {
    // Fixed to UTF-8 to match SaveStrToFile2, so what that slot writes can be read back here.
    // Change the two defaults together.
    Text(__FUNCTION__, r, [&] { return machine::GetFileStr(W(file), true); });
  }
  NBool STDMETHODCALLTYPE SaveStrToFile3(NText file, NText text, NText encoding) override {
    return Bool(__FUNCTION__,
                [&] { return machine::SaveStrToFile(W(file), W(text), W(encoding)); });
  }
  NBool STDMETHODCALLTYPE SaveStrToFile2(NText file, NText text) override {
    // The short form names the encoding that GetFileStr1 reads.
    return Bool(__FUNCTION__, [&] { return machine::SaveStrToFile(W(file), W(text), L"utf-8"); });
  }
  NBool STDMETHODCALLTYPE DirExists(NText folder) override {
    return Bool(__FUNCTION__, [&] { return machine::DirExists(W(folder)); });
  }
  NBool STDMETHODCALLTYPE CopyFile3(NText source, NText target, NBool failIfExists) override {
    return Bool(__FUNCTION__,
                [&] { return machine::CopyFileOp(W(source), W(target), failIfExists != 0); });
  }
  NBool STDMETHODCALLTYPE CopyFile2(NText source, NText target) override {
    // The short form passes true for failIfExists, so it asks for an existing target to be kept. A
    // caller that wants to overwrite must use CopyFile3 with 0.
    return Bool(__FUNCTION__, [&] { return machine::CopyFileOp(W(source), W(target), true); });
  }
  NBool STDMETHODCALLTYPE CopyDir3(NText source, NText target, NBool ignoreIfExists) override {
    // This flag does not mean the same as the one in CopyFile3: there true asks for failure on an
    // existing target, here it asks for existing items to be ignored.
    return Bool(__FUNCTION__,
                [&] { return machine::CopyDir(W(source), W(target), ignoreIfExists != 0); });
  }
  NBool STDMETHODCALLTYPE CopyDir2(NText source, NText target) override {
    return Bool(__FUNCTION__, [&] { return machine::CopyDir(W(source), W(target), true); });
  }
  NBool STDMETHODCALLTYPE DeleteFileOp(NText file) override {
    return Bool(__FUNCTION__, [&] { return machine::DeleteFileOp(W(file)); });
  }
  NBool STDMETHODCALLTYPE RenameFile(NText oldName, NText newName) override {
    return Bool(__FUNCTION__, [&] { return machine::RenameFile(W(oldName), W(newName)); });
  }
  NBool STDMETHODCALLTYPE RemoveDir(NText folder) override {
    return Bool(__FUNCTION__, [&] { return machine::RemoveDir(W(folder)); });
  }
  void STDMETHODCALLTYPE EmptyDir2(NText folder, NBool recursive) override {
    Do(__FUNCTION__, [&] { machine::EmptyDir(W(folder), recursive != 0); });
  }
  void STDMETHODCALLTYPE EmptyDir1(NText folder) override {
    // The short form is the far-reaching one: it asks for recursion, so subfolders are included
    // unless the caller uses EmptyDir2 with 0.
    Do(__FUNCTION__, [&] { machine::EmptyDir(W(folder), true); });
  }
  void STDMETHODCALLTYPE GetFileVersion(NText file, NOut r) override {
    Text(__FUNCTION__, r, [&] { return machine::GetFileVersion(W(file)); });
  }
  double STDMETHODCALLTYPE GetFileLastModified(NText file) override {
    // The failure value is written 0.0 so that T is double. With a plain 0 the result would be cut
    // to a whole number and lose its fraction.
    return Value(__FUNCTION__, 0.0, [&] { return machine::GetFileLastModified(W(file)); });
  }
  // 65-75
  void STDMETHODCALLTYPE GetSystemDrive(NOut r) override {
    Text(__FUNCTION__, r, [&] { return machine::GetSystemDrive(); });
  }
  void STDMETHODCALLTYPE GetDesktopDir1(NBool common, NOut r) override {
    Text(__FUNCTION__, r, [&] { return machine::GetDesktopDir(common != 0); });
  }
  void STDMETHODCALLTYPE GetDesktopDir0(NOut r) override {
    // The forms ending in 0, here and in the programs, start menu and startup slots below, pass
    // false for common. The shared folders are reached only through the forms ending in 1.
    Text(__FUNCTION__, r, [&] { return machine::GetDesktopDir(false); });
  }
  void STDMETHODCALLTYPE GetFontsDir(NOut r) override {
    Text(__FUNCTION__, r, [&] { return machine::GetFontsDir(); });
  }
  void STDMETHODCALLTYPE GetProgramsDir1(NBool common, NOut r) override {
    Text(__FUNCTION__, r, [&] { return machine::GetProgramsDir(common != 0); });
  }
  void STDMETHODCALLTYPE GetProgramsDir0(NOut r) override {
    Text(__FUNCTION__, r, [&] { return machine::GetProgramsDir(false); });
  }
  void STDMETHODCALLTYPE GetSendToDir(NOut r) override {
    Text(__FUNCTION__, r, [&] { return machine::GetSendToDir(); });
  }
  void STDMETHODCALLTYPE GetStartMenuDir1(NBool common, NOut r) override {
    Text(__FUNCTION__, r, [&] { return machine::GetStartMenuDir(common != 0); });
  }
  void STDMETHODCALLTYPE GetStartMenuDir0(NOut r) override {
    Text(__FUNCTION__, r, [&] { return machine::GetStartMenuDir(false); });
  }
  void STDMETHODCALLTYPE GetStartupDir1(NBool common, NOut r) override {
    Text(__FUNCTION__, r, [&] { return machine::GetStartupDir(common != 0); });
  }
  void STDMETHODCALLTYPE GetStartupDir0(NOut r) override {
    Text(__FUNCTION__, r, [&] { return machine::GetStartupDir(false); });
  }
  // 76-84
  void STDMETHODCALLTYPE GetPathFromLink(NText link, NOut r) override {
    Text(__FUNCTION__, r, [&] { return machine::GetPathFromLink(W(link)); });
  }
  void STDMETHODCALLTYPE GetWorkPathFromLink(NText link, NOut r) override {
    Text(__FUNCTION__, r, [&] { return machine::GetWorkPathFromLink(W(link)); });
  }
  NBool STDMETHODCALLTYPE SetPathOfLink(NText link, NText path) override {
    // The link comes first and the new path second. Both are texts, so an exchange would go
    // unnoticed by the compiler.
    return Bool(__FUNCTION__, [&] { return machine::SetPathOfLink(W(link), W(path)); });
  }
  NBool STDMETHODCALLTYPE CreateLink4(NText link, NText program, NText arguments,
                                      NText description) override {
    return Bool(__FUNCTION__, [&] {
      return machine::CreateLink(W(link), W(program), W(arguments), W(description));
    });
  }
  NBool STDMETHODCALLTYPE CreateLink3(NText link, NText program, NText arguments) override {
    return Bool(__FUNCTION__,
                [&] { return machine::CreateLink(W(link), W(program), W(arguments), L""); });
  }
  NBool STDMETHODCALLTYPE CreateLink2(NText link, NText program) override {
    return Bool(__FUNCTION__, [&] { return machine::CreateLink(W(link), W(program), L"", L""); });
  }
  NBool STDMETHODCALLTYPE EnvVarExists(NText name) override {
    return Bool(__FUNCTION__, [&] { return machine::EnvVarExists(W(name)); });
  }
  void STDMETHODCALLTYPE GetEnvVar(NText name, NOut r) override {
    // An unset variable and one set to the empty text both give an empty result; EnvVarExists
    // tells them apart.
    Text(__FUNCTION__, r, [&] { return machine::GetEnvVar(W(name)); });
  }
  NBool STDMETHODCALLTYPE SetEnvVar(NText name, NText value) override {
    return Bool(__FUNCTION__, [&] { return machine::SetEnvVar(W(name), W(value)); });
  }
  // 85-95
  NBool STDMETHODCALLTYPE RegKeyExists(NText path) override {
    // Takes no root number, unlike the three slots that follow, so the path is all that the
    // operation has to go by.
    return Bool(__FUNCTION__, [&] { return machine::RegKeyExists(W(path)); });
  }
  void STDMETHODCALLTYPE GetRegKeyValue(std::uint32_t root, NText path, NOut r) override {
    // The root stays the plain 32-bit number that the caller passed; the slot neither checks nor
    // converts it.
    Text(__FUNCTION__, r, [&] { return machine::GetRegKeyValue(root, W(path)); });
  }
  NBool STDMETHODCALLTYPE SetRegKeyValue(std::uint32_t root, NText path, NText value) override {
    return Bool(__FUNCTION__, [&] { return machine::SetRegKeyValue(root, W(path), W(value)); });
  }
  NBool STDMETHODCALLTYPE DeleteRegKey(std::uint32_t root, NText path) override {
    return Bool(__FUNCTION__, [&] { return machine::DeleteRegKey(root, W(path)); });
  }
  void STDMETHODCALLTYPE GetIniSections(NText file, NOut r) override {
    Text(__FUNCTION__, r, [&] { return machine::GetIniSections(W(file)); });
  }
  void STDMETHODCALLTYPE GetIniSectionValues(NText file, NText section, NOut r) override {
    Text(__FUNCTION__, r, [&] { return machine::GetIniSectionValues(W(file), W(section)); });
  }
  void STDMETHODCALLTYPE GetIniValue4(NText file, NText section, NText key, NText defaultValue,
                                      NOut r) override {
    // The default is handled inside the operation. If the operation throws, the caller gets the
    // empty text and not defaultValue.
    Text(__FUNCTION__, r,
         [&] { return machine::GetIniValue(W(file), W(section), W(key), W(defaultValue)); });
  }
  void STDMETHODCALLTYPE GetIniValue3(NText file, NText section, NText key, NOut r) override {
    Text(__FUNCTION__, r, [&] { return machine::GetIniValue(W(file), W(section), W(key), L""); });
  }
  NBool STDMETHODCALLTYPE SetIniValue(NText file, NText section, NText key, NText value) override {
    return Bool(__FUNCTION__,
                [&] { return machine::SetIniValue(W(file), W(section), W(key), W(value)); });
  }
  NBool STDMETHODCALLTYPE DeleteIniSection(NText file, NText section) override {
    return Bool(__FUNCTION__, [&] { return machine::DeleteIniSection(W(file), W(section)); });
  }
  NBool STDMETHODCALLTYPE DeleteIniKey(NText file, NText section, NText key) override {
    return Bool(__FUNCTION__, [&] { return machine::DeleteIniKey(W(file), W(section), W(key)); });
  }
  // 96-113
  NBool STDMETHODCALLTYPE CopyStrToClip(NText text) override {
    return Bool(__FUNCTION__, [&] { return machine::CopyStrToClip(W(text)); });
  }
  std::uint32_t STDMETHODCALLTYPE GetProcessID(NText program) override {
    // 0 stands for both not found and failed.
    return Value(__FUNCTION__, 0u, [&] { return machine::GetProcessID(W(program)); });
  }
  void STDMETHODCALLTYPE GetProcessFile(std::uint32_t processId, NOut r) override {
    Text(__FUNCTION__, r, [&] { return machine::GetProcessFile(processId); });
  }
  NBool STDMETHODCALLTYPE KillProcess(NText program) override {
    return Bool(__FUNCTION__, [&] { return machine::KillProcess(W(program)); });
  }
  void STDMETHODCALLTYPE Restart() override {
    // Returns nothing, so the caller cannot see whether a restart was started. A refusal because
    // of an unusable path or parameter shows only in the trace.
    Do(__FUNCTION__, [&] { machine::Restart(); });
  }
  NBool STDMETHODCALLTYPE ExecAndWait(NText program, NText parameters,
                                      std::int32_t showMode) override {
    // Called directly on the caller's thread, so the caller gets no answer before the operation
    // returns.
    return Bool(__FUNCTION__,
                [&] { return machine::ExecAndWait(W(program), W(parameters), showMode); });
  }
  NBool STDMETHODCALLTYPE ShellExecute5(NText verb, NText file, NText parameters, NText folder,
                                        std::int32_t showMode) override {
    return Bool(__FUNCTION__, [&] {
      return machine::ShellExecuteOp(W(verb), W(file), W(parameters), W(folder), showMode);
    });
  }
  NBool STDMETHODCALLTYPE ShellExecute4(NText verb, NText file, NText parameters,
                                        NText folder) override {
    // The shorter forms fill in their defaults and call the five-argument slot with the raw
    // pointers. Null handling and the guard therefore stay in one place, and a failure is reported
    // under the name ShellExecute5.
    return ShellExecute5(verb, file, parameters, folder, SW_SHOWNORMAL);
  }
  NBool STDMETHODCALLTYPE ShellExecute3(NText verb, NText file, NText parameters) override {
    return ShellExecute5(verb, file, parameters, L"", SW_SHOWNORMAL);
  }
  NBool STDMETHODCALLTYPE ShellExecute2(NText verb, NText file) override {
    return ShellExecute5(verb, file, L"", L"", SW_SHOWNORMAL);
  }
  void STDMETHODCALLTYPE GetFilesOfDir(NText folder, NOut r) override {
    Text(__FUNCTION__, r, [&] { return machine::GetFilesOfDir(W(folder)); });
  }
  void STDMETHODCALLTYPE GetAllDrivers(NOut r) override {
    Text(__FUNCTION__, r, [&] { return machine::GetAllDrivers(); });
  }
  std::int64_t STDMETHODCALLTYPE DiskFree(NText drive) override {
    // A 64-bit failure value for the same reason as in GetFileSize: free space easily exceeds 32
    // bits. 0 remains a real answer, a full drive.
    return Value(__FUNCTION__, std::int64_t(-1), [&] { return machine::DiskFree(W(drive)); });
  }
  std::int64_t STDMETHODCALLTYPE DiskSize(NText drive) override {
    return Value(__FUNCTION__, std::int64_t(-1), [&] { return machine::DiskSize(W(drive)); });
  }
  NBool STDMETHODCALLTYPE NeedAdminPrivileges(NText program) override {
    return Bool(__FUNCTION__, [&] { return machine::NeedAdminPrivileges(W(program)); });
  }
  std::int32_t STDMETHODCALLTYPE LoadLibraryOp(NText file) override {
    // The number is meant for FreeLibraryOp. In a 64-bit process it holds only the low half of the
    // handle, so it cannot be used as an HMODULE.
    return Value(__FUNCTION__, 0, [&] { return machine::LoadLibraryOp(W(file)); });
  }
  NBool STDMETHODCALLTYPE FreeLibraryOp(std::int32_t module) override {
    // Answers 0 for a number that no earlier LoadLibraryOp call accounts for.
    return Bool(__FUNCTION__, [&] { return machine::FreeLibraryOp(module); });
  }
  void STDMETHODCALLTYPE Log(NText text) override {
    // Goes through the operations object, unlike its neighbours, and so makes the object if there
    // is none at that moment.
    Do(__FUNCTION__, [&] { Ops().Log(W(text)); });
  }
  // 114-125
  void STDMETHODCALLTYPE GetZQPortalAppInfo(NText file, NOut r) override {
    Text(__FUNCTION__, r, [&] { return machine::GetZQPortalAppInfo(W(file)); });
  }
  void STDMETHODCALLTYPE GetOSInfo(NOut r) override {
    Text(__FUNCTION__, r, [&] { return machine::GetOSInfo(); });
  }
  void STDMETHODCALLTYPE GetMacAddress(NOut r) override {
    Text(__FUNCTION__, r, [&] { return machine::GetMacAddress(); });
  }
  void STDMETHODCALLTYPE GetMemoryStatus(NOut r) override {
    Text(__FUNCTION__, r, [&] { return machine::GetMemoryStatus(); });
  }
  void STDMETHODCALLTYPE AESEncrypt2(NText data, NText key, NOut r) override {
    // The data comes first and the key second, in this slot and in AESDecrypt2 alike.
    Text(__FUNCTION__, r, [&] { return machine::AESEncrypt(W(data), W(key)); });
  }
  void STDMETHODCALLTYPE AESEncrypt1(NText data, NOut r) override {
    Text(__FUNCTION__, r, [&] { return machine::AESEncrypt(W(data), L""); });
  }
  void STDMETHODCALLTYPE AESDecrypt2(NText data, NText key, NOut r) override {
    Text(__FUNCTION__, r, [&] { return machine::AESDecrypt(W(data), W(key)); });
  }
  void STDMETHODCALLTYPE AESDecrypt1(NText data, NOut r) override {
    Text(__FUNCTION__, r, [&] { return machine::AESDecrypt(W(data), L""); });
  }
  void STDMETHODCALLTYPE Base64Encode(NText text, NOut r) override {
    Text(__FUNCTION__, r, [&] { return machine::Base64Encode(W(text)); });
  }
  void STDMETHODCALLTYPE Base64Decode(NText text, NOut r) override {
    Text(__FUNCTION__, r, [&] { return machine::Base64Decode(W(text)); });
  }
  void STDMETHODCALLTYPE FindCefLib(NText version, NOut r) override {
    // A method of the operations object and not a free function like the slots around it.
    Text(__FUNCTION__, r, [&] { return Ops().FindCefLib(W(version)); });
  }
  void STDMETHODCALLTYPE GetZQPortalNsrInfos(NText folder, NOut r) override {
    Text(__FUNCTION__, r, [&] { return machine::GetZQPortalNsrInfos(W(folder)); });
  }

 protected:
  // The second GUID names the same table.
  void* AlsoAnswers(REFIID iid) override {
    // The cast matters because the result travels as void*: the caller will use it as an
    // INativeMethod pointer, so it must be the address of that base part. For any other id null
    // says that the interface is not supported.
    return iid == nimbrel::IID_INativeMethod2 ? static_cast<nimbrel::INativeMethod*>(this)
                                              : nullptr;
  }
};

}  // namespace

nimbrel::INativeMethod** NativeMethodReference() {
  // Called for its effect alone: it makes the operations object before an interface that stands
  // for it exists.
  ops::NativeInstance();
  nimbrel::INativeMethod*& reference = ops::NativeMethodVariable();
  // Detach leaves the one initial reference in the variable, so the variable owns it. Later calls
  // find it set and add no reference. When the last reference is released, the destructor above
  // clears the variable, and the next call starts over.
  if (!reference) reference = win::MakeComObject<TNativeMethodIntf>().Detach();
  // The address of the variable, not a copy of the pointer, so the holder also sees a later
  // replacement or null.
  return &reference;
}

}  // namespace nimbrel::machine
