// The Classes plug-in: the run-time library's files (FileExists, TStringList.LoadFromFile and
// SaveToFile, TFileStream, ...) on the Windows file system. Script paths are ANSI texts of the
// system code page; whole files are written through the atomic writer.
#include <windows.h>

#include "Win/Ansi.h"
#include "Win/AtomicFile.h"
#include "Win/FileSystem.h"
#include "Win/FileText.h"
#include "Win/Handle.h"
#include "Win/SystemMessage.h"
#include "scripthost/Units.h"

namespace scripthost {
namespace {

// Reads the calling thread's last error code, so it has to run before another Windows call
// replaces that code.
std::string LastErrorText() { return win::WideToAnsi(win::SystemMessage(::GetLastError())); }

class WinFile final : public script::HostFile {
 public:
  explicit WinFile(win::UniqueFile file) : file_(std::move(file)) {}
  // Returns fewer bytes than asked both at the end of the file and on a read error; the two look
  // the same to the caller, and what was read until then stays in the buffer.
  std::size_t Read(char* buffer, std::size_t count) override {
    std::size_t total = 0;
    while (total < count) {  // in pieces a DWORD can count
      DWORD got = 0;
      // Without the cap, a count of exactly 4 GiB would be cut to 0 by the cast, the call would
      // get nothing and the loop would end at once. With it, 3 GiB are read in three pieces of 1
      // GiB.
      const auto want = static_cast<DWORD>(std::min<std::size_t>(count - total, 1u << 30));
      if (!::ReadFile(file_.get(), buffer + total, want, &got, nullptr) || got == 0) break;
      total += got;
    }
    return total;
  }
  std::size_t Write(const char* buffer, std::size_t count) override {
    std::size_t total = 0;
    while (total < count) {
      DWORD put = 0;
      const auto want = static_cast<DWORD>(std::min<std::size_t>(count - total, 1u << 30));
      // A call that writes nothing ends the loop too, as it would otherwise repeat for ever; the
      // caller sees a short count.
      if (!::WriteFile(file_.get(), buffer + total, want, &put, nullptr) || put == 0) break;
      total += put;
    }
    return total;
  }
  std::int64_t Seek(std::int64_t offset, int origin) override {
    static const DWORD kMethods[] = {FILE_BEGIN, FILE_CURRENT, FILE_END};
    LARGE_INTEGER to{}, at{};
    to.QuadPart = offset;
    // An origin of 0, 1 or 2 counts from the beginning, the current position or the end. The
    // answer is the new position from the beginning, or -1 on failure.
    if (!::SetFilePointerEx(file_.get(), to, &at, kMethods[origin % 3])) return -1;
    return at.QuadPart;
  }
  std::int64_t Size() override {
    LARGE_INTEGER size{};
    return ::GetFileSizeEx(file_.get(), &size) ? size.QuadPart : 0;
  }
  bool SetSize(std::int64_t size) override {
    // SetEndOfFile cuts or extends the file at the current position, so the seek must come first
    // and reach exactly `size`. The position is left at the new end.
    return Seek(size, 0) == size && ::SetEndOfFile(file_.get());
  }

 private:
  win::UniqueFile file_;
};

class WinFiles final : public script::HostFiles {
 public:
  bool FileExists(const std::string& path) override { return win::FileExists(Wide(path)); }
  bool DirectoryExists(const std::string& path) override { return win::FolderExists(Wide(path)); }
  bool ForceDirectories(const std::string& path) override {
    return win::CreateFolderTree(Wide(path));
  }
  bool DeleteFile(const std::string& path) override {
    return ::DeleteFileW(Wide(path).c_str()) != FALSE;
  }
  bool ReadAll(const std::string& path, std::string& bytes, std::string& reason) override {
    if (win::ReadFileBytes(Wide(path), bytes)) return true;
    reason = LastErrorText();
    return false;
  }
  bool WriteAll(const std::string& path, std::string_view bytes, std::string& reason) override {
    if (win::WriteFileAtomic(Wide(path), bytes)) return true;
    reason = LastErrorText();
    return false;
  }
  // The library's modes: fmCreate ($FF00) makes the file anew; otherwise the low bits choose
  // read, write or both, and $10..$40 what others may do meanwhile.
  bool RenameFile(const std::string& from, const std::string& to) override {
    // MoveFileW does not replace: if `to` already exists, the call fails and the script gets
    // False.
    return ::MoveFileW(Wide(from).c_str(), Wide(to).c_str()) != FALSE;
  }
  std::string CurrentDir() override {
    // The first call counts the terminating zero, the second does not: for C:\Temp n is 8 and got
    // is 7, which becomes the length. If the folder changed to a longer one in between, got is not
    // below n and the result is empty.
    const DWORD n = ::GetCurrentDirectoryW(0, nullptr);
    std::wstring dir(n, L'\0');
    const DWORD got = ::GetCurrentDirectoryW(n, dir.data());
    dir.resize(got < n ? got : 0);
    return win::WideToAnsi(dir);
  }
  std::string ExpandFileName(const std::string& name) override {
    return name.empty() ? std::string() : win::WideToAnsi(win::FullPathName(Wide(name)));
  }
  std::unique_ptr<script::HostFile> Open(const std::string& path, std::uint32_t mode,
                                         std::string& reason) override {
    static const DWORD kShare[] = {0, 0, FILE_SHARE_READ, FILE_SHARE_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE};
    static const DWORD kAccess[] = {GENERIC_READ, GENERIC_WRITE, GENERIC_READ | GENERIC_WRITE,
                                    GENERIC_READ};
    const bool create = (mode & 0xFF00) == 0xFF00;
    // The second hex digit from the right is the index: $00 and $10 share nothing, $20 lets others
    // read, $30 write, $40 both, and greater values count as $40. So mode $22 opens an existing
    // file for reading and writing while others may only read.
    const DWORD share = kShare[std::min<std::uint32_t>((mode & 0xF0) >> 4, 4)];
    // A new file is opened for both reading and writing whatever the low bits say; CREATE_ALWAYS
    // also empties a file that exists.
    const DWORD access = create ? GENERIC_READ | GENERIC_WRITE : kAccess[mode & 3];
    win::UniqueFile file(::CreateFileW(Wide(path).c_str(), access, share, nullptr,
                                       create ? CREATE_ALWAYS : OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
      reason = LastErrorText();
      return nullptr;
    }
    return std::make_unique<WinFile>(std::move(file));
  }

 private:
  static std::wstring Wide(const std::string& path) { return win::AnsiToWide(path); }
};

class ClassesPlugin final : public script::ImportPlugin {
 public:
  std::string ClassName() const override { return "TPSImport_Classes"; }
  void CompileImport(script::Environment& env) override {
    env.files = std::make_shared<WinFiles>();
    env.system = MakeWinSystem();
  }
};

}  // namespace

std::unique_ptr<script::ImportPlugin> MakeClassesPlugin() {
  return std::make_unique<ClassesPlugin>();
}

}  // namespace scripthost
