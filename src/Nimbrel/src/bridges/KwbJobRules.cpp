/*
 * Filters the progress reports of the jobs and builds the JSON texts for the page. Both filters
 * keep the last accepted value and a flag under a mutex; Reset clears just the flag, so the next
 * report passes whatever its value. The two JSON builders share AddSubject, whose last argument
 * selects the progress or the completion form of the subject's members.
 */
#include "KwbJobRules.h"

#include "Json/JsonIntf.h"

namespace nimbrel::bridges {

void ProgressThrottle::Reset() {
  std::lock_guard guard(lock_);
  any_ = false;
}

bool ProgressThrottle::Accept() {
  const std::uint64_t now = ticks_();
  std::lock_guard guard(lock_);
  // A refused report leaves last_ alone, so a dense stream still gets through: after one at tick
  // 1000, tick 1299 is refused and 1300 passes.
  if (any_ && now - last_ < kProgressIntervalMs) return false;
  any_ = true;
  last_ = now;
  return true;
}

void PositionFilter::Reset() {
  std::lock_guard guard(lock_);
  any_ = false;
}

bool PositionFilter::Accept(std::int32_t position) {
  std::lock_guard guard(lock_);
  // Only direct repeats are dropped: of 10, 10, 20, 10 the second alone is refused.
  if (any_ && position == last_) return false;
  any_ = true;
  last_ = position;
  return true;
}

namespace {

void AddSubject(const json::IJsonObjectPtr& object, const KwbJobSubject& subject, bool progress) {
  switch (subject.kind) {
    case KwbJobKind::AddApp:
      object->AddString(L"appId", subject.appId);
      object->AddString(L"appName", subject.appName);
      object->AddString(L"appPath", subject.appPath);
      if (progress) object->AddString(L"appVersion", subject.appVersion);
      break;
    case KwbJobKind::InstallApp:
      // The install job's progress names the application "appID", its completion "appId".
      object->AddString(progress ? L"appID" : L"appId", subject.appId);
      break;
    case KwbJobKind::AppInitToLocal:
    case KwbJobKind::RunBsSoft: object->AddString(L"kwbSoftId", subject.softId); break;
  }
}

struct CompletionTexts {
  const wchar_t* success;
  const wchar_t* failure;
};

CompletionTexts TextsOf(KwbJobKind kind) {
  switch (kind) {
    case KwbJobKind::AppInitToLocal: return {L"安装办税软件成功。", L"安装办税软件失败:"};
    case KwbJobKind::RunBsSoft: return {L"运行办税软件成功。", L"运行办税软件失败:"};
    // Add and install jobs share these texts. Failure texts end in a colon because the library's
    // message is appended to them.
    default: return {L"添加应用结束。", L"添加应用失败:"};
  }
}

}  // namespace

std::wstring KwbProgressJson(const KwbJobSubject& subject, const std::wstring& message,
                             std::int32_t position) {
  json::IJsonObjectPtr object = json::NewJsonObject();
  AddSubject(object, subject, true);
  object->AddString(L"message", message);
  object->AddInteger(L"progress", position);
  object->AddInteger(L"progressMax", 100);
  return object->ToString();
}

std::wstring KwbCompletionJson(const KwbJobSubject& subject, bool success,
                               const std::wstring& libraryMessage) {
  const CompletionTexts texts = TextsOf(subject.kind);
  json::IJsonObjectPtr object = json::NewJsonObject();
  object->AddBoolean(L"success", success);
  // The library's message is ignored on success, so callers may pass whatever text the job holds
  // then.
  object->AddString(L"message",
                    success ? std::wstring(texts.success) : texts.failure + libraryMessage);
  AddSubject(object, subject, false);
  return object->ToString();
}

}  // namespace nimbrel::bridges
