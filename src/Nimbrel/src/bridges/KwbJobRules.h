#pragma once
// The rules of the sibling product's device jobs: which progress reports reach the page, and the
// JSON objects the page's progress and completion callbacks receive. Pure code: builds natively
// too.
#include <cstdint>
#include <mutex>
#include <string>

namespace nimbrel::bridges {

// Reports of the add and install jobs closer together than this reach the page only once.
constexpr std::uint64_t kProgressIntervalMs = 300;

// Lets a report through when kProgressIntervalMs have passed since the last one it let through.
// Shared by all jobs of one progress procedure. Any thread.
class ProgressThrottle {
 public:
  using TickSource = std::uint64_t (*)();
  explicit ProgressThrottle(TickSource ticks) : ticks_(ticks) {}
  // A job starts: its first report passes.
  void Reset();
  bool Accept();

 private:
  TickSource ticks_;
  std::mutex lock_;
  bool any_ = false;
  std::uint64_t last_ = 0;
};

// Lets a report through when its position differs from the last one seen (the run and
// initialise jobs report the same position many times). Any thread.
class PositionFilter {
 public:
  void Reset();
  bool Accept(std::int32_t position);

 private:
  std::mutex lock_;
  bool any_ = false;
  std::int32_t last_ = 0;
};

enum class KwbJobKind { AddApp, InstallApp, AppInitToLocal, RunBsSoft };

// What a job is about: the application (add: all four, install: the ID) or the tax software.
struct KwbJobSubject {
  KwbJobKind kind = KwbJobKind::AddApp;
  std::wstring appId, appName, appPath, appVersion;
  std::wstring softId;
};

// The progress callback's object: the subject's members, "message", "progress" and
// "progressMax" 100.
std::wstring KwbProgressJson(const KwbJobSubject& subject, const std::wstring& message,
                             std::int32_t position);
// The completion callback's object: "success", "message" (the kind's text, with the library's
// message after a failure) and the subject's members.
std::wstring KwbCompletionJson(const KwbJobSubject& subject, bool success,
                               const std::wstring& libraryMessage);

}  // namespace nimbrel::bridges
