#pragma once
// The folders the daemon works in. Every maker folder hangs below the system drive (the drive
// of the Windows system folder, "C:" without a trailing "\"), so tests give a scratch folder
// as the "system drive" and the daemon's steps work below it.
#include <optional>
#include <string>

namespace wardmill {

struct Folders {
  std::wstring systemDrive;    // "C:"
  std::wstring programPath;    // the running program
  std::wstring windowsFolder;  // with a trailing "\"
  std::wstring windowsDrive;   // drive of the Windows folder, "C:"
  std::wstring systemFolder;   // with a trailing "\"
  std::wstring importantName;  // name of the important-files folder below the maker root

  // The real folders of this machine and program.
  static Folders OfSystem(std::wstring importantFolderName);

  std::wstring ProgramFolder() const;  // with a trailing "\"
  std::wstring SharedProgramFolder() const {
    return systemDrive + L"\\Tamberk\\CommonFiles\\Wardmill\\";
  }
  // The daemon's notes of the installations under way (PendingInstalls.h).
  std::wstring PendingInstallsFolder() const {
    return SharedProgramFolder() + L"PendingInstalls\\";
  }
  std::wstring MakerRoot() const { return systemDrive + L"\\Tamberk"; }
  std::wstring ServiceFolder() const { return MakerRoot() + L"\\ZQEnvUpdate\\"; }
  std::wstring ImportantFolder() const { return MakerRoot() + L"\\" + importantName; }
  std::wstring KeeperProgram() const { return ImportantFolder() + L"\\Tamberkbgup.exe"; }
  std::wstring FirstUnpackFolder() const { return ProgramFolder() + L"DaemoInstalltemp\\"; }
  std::wstring FallbackUnpackFolder() const { return MakerRoot() + L"\\zqservicetemp\\"; }
  std::wstring LogPath() const;    // the program's path with the extension ".log"
  std::wstring TracePath() const;  // the program's path with the extension "_1.log"
};

// The system's path joining: "." and ".." resolved, an absolute name returned as it is.
// nullopt when the result does not fit the system's path limit: a failed join is never used as
// a path.
std::optional<std::wstring> CombinePath(const std::wstring& folder, const std::wstring& name);
std::wstring WithTrailingBackslash(const std::wstring& path);
std::wstring WithoutTrailingBackslash(const std::wstring& path);
// Creates every missing level of the folder; a path of two characters or fewer is left alone.
// True when the folder exists afterwards.
bool ForceDirs(const std::wstring& folder);
// The path with its extension (from the last "." of the file name) replaced by `extension`.
std::wstring ChangeExtension(const std::wstring& path, const std::wstring& extension);
// Replaces every occurrence of `from` without regard to case.
std::wstring ReplaceNoCase(const std::wstring& text, const std::wstring& from,
                           const std::wstring& to);
// Upper-cased by the system's rules (for case-blind keys and comparisons).
std::wstring UpperText(std::wstring text);

}  // namespace wardmill
