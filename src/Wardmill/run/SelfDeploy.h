#pragma once
// Self-deployment: when the program's "Version" file names a newer daemon than the shared
// program folder holds, the program and then its "Version" file are copied there.
#include <string>

namespace wardmill {

class FileOps;
struct Folders;

// True when nothing needed doing or both files were copied.
bool SelfDeploy(const Folders& folders, FileOps& files);
// Copies the file into the shared program folder, moving a target that cannot be overwritten
// (a running copy of the daemon) aside first; when even then the copy fails, the moved target
// is put back. True when the folder holds the copy afterwards (or the file is already there).
bool CopyToCommonFolder(const Folders& folders, FileOps& files, const std::wstring& file);

}  // namespace wardmill
