#pragma once
// The plug-in's day log: "<folder of the plug-in module>Temp\Quillon_<tag>[YYYY-MM-DD].log", one
// stamped line per call in the system code page. Unlike the framework's day log it neither makes
// its folder (without "Temp" the lines are lost) nor deletes old files. Lines of the I/O and
// main threads (and of other processes) are appended whole, never over each other. Any thread.
#include <string>
#include <string_view>

namespace nimbrel::plugin {

inline constexpr wchar_t kNativeLogTag[] = L"Nimbrel";

void WriteNativeLog(std::string_view ansiText, std::wstring_view tag = kNativeLogTag);

// The lines of one request, each stamped when it is added, written together by Flush (and at
// the end): a request's lines cost one append before its hand-off and one after, instead of
// one each. Used by one thread at a time (the I/O thread, or the main thread while the I/O
// thread waits for it).
class NativeLogBatch {
 public:
  NativeLogBatch() = default;
  NativeLogBatch(const NativeLogBatch&) = delete;
  NativeLogBatch& operator=(const NativeLogBatch&) = delete;
  ~NativeLogBatch() { Flush(); }
  void Add(std::string_view ansiText);
  void AddW(std::wstring_view text);
  void Flush();

 private:
  std::string lines_;
  std::wstring file_;
};

// Adds to the batch when there is one, else writes at once.
void NativeLogLine(NativeLogBatch* batch, std::string_view ansiText);

}  // namespace nimbrel::plugin
