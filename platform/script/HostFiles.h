#pragma once
// The file system as the run-time library reaches it (FileExists, TStringList.LoadFromFile,
// TFileStream, ...). The interpreter stays free of any operating system: the host gives an
// implementation (the framework's works on Windows paths in the ANSI code page); without one the
// file routines end the script with "File access is not available". Paths are the script's ANSI
// texts. Failures are values: a routine that cannot do its work answers false (or null) and, where
// it takes one, says why in `reason` (the system's text, for the script's error message).
// The thread that runs scripts.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "script/Errors.h"

namespace script {

// An open file of a TFileStream. Positions and sizes in bytes.
class HostFile {
 public:
  virtual ~HostFile() = default;
  // Bytes read into `buffer` (fewer at the end of the file; 0 on failure).
  virtual std::size_t Read(char* buffer, std::size_t count) = 0;
  // Bytes written (fewer on failure: a full disk, a file opened for reading).
  virtual std::size_t Write(const char* buffer, std::size_t count) = 0;
  // The new position; -1 when it cannot be moved there. `origin`: 0 start, 1 current, 2 end.
  virtual std::int64_t Seek(std::int64_t offset, int origin) = 0;
  virtual std::int64_t Size() = 0;
  // Cuts or extends the file at `size` (the position moves there); false on failure.
  virtual bool SetSize(std::int64_t size) = 0;
};

class HostFiles {
 public:
  virtual ~HostFiles() = default;
  virtual bool FileExists(const std::string& path) = 0;
  virtual bool DirectoryExists(const std::string& path) = 0;
  // Makes the folder and every missing parent; true when the folder exists afterwards.
  virtual bool ForceDirectories(const std::string& path) = 0;
  virtual bool DeleteFile(const std::string& path) = 0;
  // The whole file; false (with the reason) when it cannot be read.
  virtual bool ReadAll(const std::string& path, std::string& bytes, std::string& reason) = 0;
  // Replaces the whole file at once (readers see the old or the new content, never a part).
  virtual bool WriteAll(const std::string& path, std::string_view bytes, std::string& reason) = 0;
  // Opens or creates a file with the library's mode bits (fmCreate $FF00, fmOpenRead 0,
  // fmOpenWrite 1, fmOpenReadWrite 2, sharing $10..$40); null (with the reason) on failure.
  virtual std::unique_ptr<HostFile> Open(const std::string& path, std::uint32_t mode,
                                         std::string& reason) = 0;
  // RenameFile, GetCurrentDir and ExpandFileName; a file system without them says so.
  virtual bool RenameFile(const std::string& from, const std::string& to);
  virtual std::string CurrentDir();
  // The full path of `name` (relative to the current folder, "." and ".." resolved).
  virtual std::string ExpandFileName(const std::string& name);
};

inline bool HostFiles::RenameFile(const std::string&, const std::string&) {
  throw Error("File access is not available");
}
inline std::string HostFiles::CurrentDir() { throw Error("File access is not available"); }
inline std::string HostFiles::ExpandFileName(const std::string&) {
  throw Error("File access is not available");
}

}  // namespace script
