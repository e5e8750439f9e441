// The run-time library's file names and files: the name routines work on the text alone
// (double-byte aware: a trail byte of a code page 936 character can be '\'); the ones that touch
// the disk go through the host's file system (HostFiles).
#include "script/Environment.h"

namespace script {
namespace {

using LeadTest = std::function<bool(unsigned char)>;

// Meaningful only for a byte that begins a character; a trail byte can have the same value as a
// backslash.
bool IsPathDelimiter(char c) { return c == '\\' || c == '/'; }

// The character starts of `s`: a lead byte and its trail byte are one character.
std::vector<std::size_t> CharStarts(const std::string& s, const LeadTest& lead) {
  // With 0x81 as a lead byte, the bytes 81 5C 41 give the starts 0 and 2, so the 5C is not seen as
  // a delimiter. Without a lead test every byte is a character.
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < s.size(); ++i) {
    starts.push_back(i);
    // A lead byte at the very end has no trail byte and stands as a character of its own.
    if (lead && lead(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) ++i;
  }
  return starts;
}

// The index of the last character that is one of the delimiters; npos when none.
std::size_t LastDelimiter(const std::string& s, bool dot, const LeadTest& lead) {
  // The scan runs forward and keeps the latest hit, because whether a byte is a trail byte can
  // only be told from the bytes before it.
  std::size_t last = std::string::npos;
  for (std::size_t i : CharStarts(s, lead)) {
    const char c = s[i];
    // The colon counts too, so "C:file" splits after the drive.
    if (IsPathDelimiter(c) || c == ':' || (dot && c == '.')) last = i;
  }
  return last;
}

// Where the extension starts (its '.'); npos when the name has none.
std::size_t ExtensionStart(const std::string& s, const LeadTest& lead) {
  // Looks for dots and path delimiters together, so a dot in a directory name is no extension: in
  // "dir.x\name" the last hit is the backslash. "a.tar.gz" gives 5, the last dot.
  const std::size_t at = LastDelimiter(s, true, lead);
  return at != std::string::npos && s[at] == '.' ? at : std::string::npos;
}

bool EndsWithDelimiter(const std::string& s, const LeadTest& lead) {
  const auto starts = CharStarts(s, lead);
  // The last character must be a single byte; otherwise the final byte is a trail byte that only
  // looks like a delimiter.
  return !starts.empty() && s.size() - starts.back() == 1 && IsPathDelimiter(s.back());
}

// Looks at env.files on each call, so the name routines work without a file system and only the
// disk routines fail.
HostFiles& Files(const Environment& env) {
  if (!env.files) throw Error("File access is not available");
  return *env.files;
}

}  // namespace

void RegisterRtlFiles(Environment& env) {
  // The handlers hold env by reference: it must outlive them, and they use the lead-byte test as
  // it stands at the time of the call.
  env.AddFunction("function ExtractFilePath(FileName: string): string", [&env](NativeArgs& a) {
    const std::string& s = a.Str(0);
    const std::size_t at = LastDelimiter(s, false, env.isLeadByte);
    // Keeps the delimiter: "C:\dir\file" gives "C:\dir\" and "C:file" gives "C:".
    a.Result().SetStr(at == std::string::npos ? std::string() : s.substr(0, at + 1));
  });
  env.AddFunction("function ExtractFileDir(FileName: string): string", [&env](NativeArgs& a) {
    const std::string& s = a.Str(0);
    std::size_t at = LastDelimiter(s, false, env.isLeadByte);
    if (at == std::string::npos) return a.Result().SetStr(std::string());
    // "C:\dir\file" -> "C:\dir"; a root keeps its delimiter ("C:\file" -> "C:\").
    const bool root = at == 0 || s[at - 1] == ':' || IsPathDelimiter(s[at - 1]);
    // Only a slash or backslash is dropped; a colon stays, so "C:file" gives "C:".
    a.Result().SetStr(s.substr(0, IsPathDelimiter(s[at]) && !root ? at : at + 1));
  });
  env.AddFunction("function ExtractFileName(FileName: string): string", [&env](NativeArgs& a) {
    const std::string& s = a.Str(0);
    const std::size_t at = LastDelimiter(s, false, env.isLeadByte);
    // A name that ends in a delimiter gives an empty string, as substr may start at the very end.
    a.Result().SetStr(at == std::string::npos ? s : s.substr(at + 1));
  });
  env.AddFunction("function ExtractFileExt(FileName: string): string", [&env](NativeArgs& a) {
    const std::string& s = a.Str(0);
    const std::size_t at = ExtensionStart(s, env.isLeadByte);
    // The dot is part of the result: "a.txt" gives ".txt".
    a.Result().SetStr(at == std::string::npos ? std::string() : s.substr(at));
  });
  env.AddFunction("function ChangeFileExt(FileName, Extension: string): string",
                  [&env](NativeArgs& a) {
                    const std::string& s = a.Str(0);
                    const std::size_t at = ExtensionStart(s, env.isLeadByte);
                    // The new extension is appended as it is and has to bring its own dot: "a.txt"
                    // with ".bak" gives "a.bak", with "bak" it gives "abak". An empty one removes
                    // the extension.
                    a.Result().SetStr((at == std::string::npos ? s : s.substr(0, at)) + a.Str(1));
                  });
  for (const char* name : {"IncludeTrailingPathDelimiter", "IncludeTrailingBackslash"}) {
    env.AddFunction(std::string("function ") + name + "(S: string): string", [&env](NativeArgs& a) {
      const std::string& s = a.Str(0);
      // A trailing "/" is accepted as well and left alone. An empty string becomes "\".
      a.Result().SetStr(EndsWithDelimiter(s, env.isLeadByte) ? s : s + "\\");
    });
  }
  for (const char* name : {"ExcludeTrailingPathDelimiter", "ExcludeTrailingBackslash"}) {
    env.AddFunction(std::string("function ") + name + "(S: string): string", [&env](NativeArgs& a) {
      const std::string& s = a.Str(0);
      const bool cut = EndsWithDelimiter(s, env.isLeadByte);
      // Removes one delimiter at most, and does so for a root too: "C:\" becomes "C:".
      a.Result().SetStr(cut ? s.substr(0, s.size() - 1) : s);
    });
  }

  env.AddFunction("function FileExists(FileName: string): Boolean",
                  [&env](NativeArgs& a) { a.Result().SetBool(Files(env).FileExists(a.Str(0))); });
  env.AddFunction("function DirectoryExists(Directory: string): Boolean", [&env](NativeArgs& a) {
    a.Result().SetBool(Files(env).DirectoryExists(a.Str(0)));
  });
  env.AddFunction("function ForceDirectories(Dir: string): Boolean", [&env](NativeArgs& a) {
    // Checked before the file system is asked for, so an empty name raises EInOutError even when
    // the host provides no files.
    if (a.Str(0).empty()) throw Error("Cannot create directory", ErrorClass::EInOutError);
    a.Result().SetBool(Files(env).ForceDirectories(a.Str(0)));
  });
  env.AddFunction("function DeleteFile(FileName: string): Boolean",
                  [&env](NativeArgs& a) { a.Result().SetBool(Files(env).DeleteFile(a.Str(0))); });
  env.AddFunction("function RenameFile(OldName, NewName: string): Boolean", [&env](NativeArgs& a) {
    a.Result().SetBool(Files(env).RenameFile(a.Str(0), a.Str(1)));
  });
  env.AddFunction("function GetCurrentDir: string",
                  [&env](NativeArgs& a) { a.Result().SetStr(Files(env).CurrentDir()); });
  env.AddFunction("function ExpandFileName(FileName: string): string", [&env](NativeArgs& a) {
    a.Result().SetStr(Files(env).ExpandFileName(a.Str(0)));
  });
}

}  // namespace script
