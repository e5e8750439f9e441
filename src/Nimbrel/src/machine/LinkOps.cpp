/*
 * Reads, retargets and creates shortcut files through the shell's COM link object. Every operation
 * makes a fresh object, seen through one interface for the link's fields and one for its file.
 * Existing links are loaded before use, and changes reach the disk only with the final Save.
 */
#include "LinkOps.h"

#include <windows.h>

#include <shlobj.h>

#include "OperationError.h"
#include "OsTools/FileFacts.h"
#include "OsTools/SystemInfo.h"
#include "PathTexts.h"
#include "Text/Utf.h"
#include "Win/Ansi.h"

namespace nimbrel::machine {
namespace {

template <typename T>
using ComRef = Microsoft::WRL::ComPtr<T>;

struct ShellLink {
  ComRef<IShellLinkW> link;
  ComRef<IPersistFile> file;
};

ShellLink NewShellLink() {
  ShellLink made;
  try {
    ComRef<IUnknown> object = ostools::CreateComObjectLocal(CLSID_ShellLink);
    // Both interfaces must come from the same object: what Load reads is then visible through
    // link, and what link sets is what Save writes.
    if (SUCCEEDED(object.As(&made.link)) && SUCCEEDED(object.As(&made.file))) return made;
  } catch (const ostools::ComObjectError& e) {
    // Translated so that callers meet a single error type.
    throw OperationError(text::Utf8ToWide(e.what()));
  }
  throw OperationError(L"the shell link object offers no link interface");
}

// The link object with the file loaded; nothing loaded when the file is no link.
ShellLink Loaded(const std::wstring& linkFile, bool& loaded) {
  ShellLink made = NewShellLink();
  loaded = SUCCEEDED(made.file->Load(linkFile.c_str(), STGM_READ));
  return made;
}

}  // namespace

std::wstring GetPathFromLink(const std::wstring& linkFile) {
  bool loaded = false;
  ShellLink made = Loaded(linkFile, loaded);
  wchar_t path[MAX_PATH + 1] = {};
  if (!loaded || FAILED(made.link->GetPath(path, MAX_PATH, nullptr, 0))) return {};
  // The array has one element more than the size passed to the shell, so this terminator stays in
  // bounds.
  path[MAX_PATH] = 0;
  return path;
}

std::wstring GetWorkPathFromLink(const std::wstring& linkFile) {
  bool loaded = false;
  ShellLink made = Loaded(linkFile, loaded);
  wchar_t path[MAX_PATH + 1] = {};
  if (!loaded || FAILED(made.link->GetWorkingDirectory(path, MAX_PATH))) return {};
  path[MAX_PATH] = 0;
  return path;
}

bool SetPathOfLink(const std::wstring& linkFile, const std::wstring& path) {
  bool loaded = false;
  ShellLink made = Loaded(linkFile, loaded);
  if (!loaded || FAILED(made.link->SetPath(path.c_str()))) return false;
  return SUCCEEDED(made.file->Save(linkFile.c_str(), TRUE));
}

bool CreateLink(const std::wstring& linkFile, const std::wstring& program,
                const std::wstring& arguments, const std::wstring& description) {
  // The comparison ignores case, so ".LNK" passes too; other extensions return before any COM
  // work.
  if (!win::WideEqualsNoCase(ExtractFileExt(linkFile), L".lnk")) return false;
  // Declared before the link object, so that the interfaces are released first, while the
  // apartment still exists.
  ostools::ComApartment apartment;
  ShellLink made = NewShellLink();
  made.link->SetPath(ostools::HostRelativePath(program).c_str());
  made.link->SetArguments(arguments.c_str());
  made.link->SetWorkingDirectory(ExtractFilePath(program).c_str());
  made.link->SetDescription(description.c_str());
  return SUCCEEDED(made.file->Save(ostools::HostRelativePath(linkFile).c_str(), TRUE));
}

}  // namespace nimbrel::machine
