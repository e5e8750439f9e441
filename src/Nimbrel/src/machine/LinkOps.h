#pragma once
// Shell links (shortcut files) for the page methods, through the shell's link object. The
// operations raise OperationError when the link object cannot be created. Main thread (COM is
// initialised for it).
#include <string>

namespace nimbrel::machine {

// The link's target path / working folder ("" when the file is no link).
std::wstring GetPathFromLink(const std::wstring& linkFile);
std::wstring GetWorkPathFromLink(const std::wstring& linkFile);
// Sets the link's target and saves the link; whether saving succeeded.
bool SetPathOfLink(const std::wstring& linkFile, const std::wstring& path);
// Host-relative link file (".lnk" only) and program; the working folder is the program's folder
// as passed. Whether the link was saved.
bool CreateLink(const std::wstring& linkFile, const std::wstring& program,
                const std::wstring& arguments, const std::wstring& description);

}  // namespace nimbrel::machine
