#pragma once
// The file operations through which the daemon changes installed folders. Every change of an
// install or service folder goes through one object of this kind, so a test can make any one
// step fail and check that the folder is left whole. Each operation reports false with the
// system's last error set.
#include <string>
#include <string_view>

namespace wardmill {

class FileOps {
 public:
  virtual ~FileOps() = default;
  // Creates the folder with every missing level; true when it exists afterwards.
  virtual bool CreateFolder(const std::wstring& folder);
  // Copies, overwriting an existing target.
  virtual bool Copy(const std::wstring& from, const std::wstring& to);
  // Renames or moves a file or folder (within one volume); the target must not exist.
  virtual bool Move(const std::wstring& from, const std::wstring& to);
  virtual bool Delete(const std::wstring& file);
  virtual bool RemoveFolder(const std::wstring& folder);
  // Writes what the system still holds of the file to the disk, so that a power cut after a
  // later step never finds it empty.
  virtual bool Flush(const std::wstring& file);
  // Gives the file normal attributes (so a read-only file can be replaced).
  virtual bool SetNormal(const std::wstring& path);
  // Replaces the file's content as a whole (temporary file and replace).
  virtual bool WriteWhole(const std::wstring& path, std::string_view bytes);
  // Deletes the folder and everything below it; links are removed, never entered.
  virtual void DeleteTree(const std::wstring& folder);
};

// The operations of the file system itself.
FileOps& RealFileOps();

}  // namespace wardmill
