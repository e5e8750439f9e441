/*
 * Builds the JSON texts that report downloads and installs, and reads or edits such texts when
 * they come back from outside. The download builders share one head of step and process id and
 * append their own members after it, while the install builders start from an empty object.
 * Reading and editing both pass through one gate that yields null for anything but a strict JSON
 * object, and both catch the model's errors, so bad input ends as default fields or as no value.
 * Nothing is kept between calls.
 */
#include "JobStatus.h"

#include <cstdio>

#include "Json/JsonIntf.h"
#include "Text/JsonMembers.h"
#include "Text/Utf.h"

namespace nimbrel::machine {
namespace {

// The head of every download status; callers append their members afterwards, which keeps step and
// processId in front.
json::IJsonObjectPtr Started(const wchar_t* step, const DownloadIdentity& id) {
  json::IJsonObjectPtr status = json::NewJsonObject();
  status->AddString(L"step", step);
  status->AddInteger(L"processId", id.processId);
  return status;
}

void AddNames(const json::IJsonObjectPtr& status, const DownloadIdentity& id) {
  status->AddString(L"url", id.url);
  status->AddString(L"filename", id.filename);
}

// A status that another process published is taken only when it is strict JSON (the model also
// reads lenient texts, and texts from outside are not to be trusted with that). The model parses
// lazily: a member may turn out malformed only when it is read, so every use of a parsed status
// stays inside a handler of the model's errors.
json::IJsonObjectPtr ObjectOf(const std::wstring& text) {
  if (!text::IsStrictJson(text)) return nullptr;
  json::IJsonValuePtr value = json::JsonValueFromText(text);
  // Strict JSON of another kind, such as an array or a number, gives null too, so callers have one
  // test for all unusable texts.
  return value->Kind() == json::jvObject ? value->AsObject() : nullptr;
}

}  // namespace

std::wstring ReadyStatus(const DownloadIdentity& id) {
  json::IJsonObjectPtr status = Started(L"ready", id);
  AddNames(status, id);
  return status->ToString();
}

std::wstring DownloadingStatus(const DownloadIdentity& id, const DownloadProgress& progress) {
  json::IJsonObjectPtr status = Started(L"downloading", id);
  // Only the downloading process states this as true; a follower's copy goes through WithoutAbort
  // first.
  status->AddBoolean(L"canAbort", true);
  AddNames(status, id);
  status->AddInteger(L"totalSize", progress.totalSize);
  status->AddInteger(L"downloadedSize", progress.downloadedSize);
  status->AddString(L"progress", ProgressText(progress.downloadedSize, progress.totalSize));
  // Text, to match the progress member, which is text as well; InstallProgress writes both as
  // integers.
  status->AddString(L"progressMax", L"100");
  status->AddString(L"speed", progress.speed);
  status->AddString(L"leftTime", progress.leftTime);
  status->AddInteger(L"timestamp", progress.timestamp);
  return status->ToString();
}

std::wstring CompleteStatus(const DownloadIdentity& id, const DownloadEnd& end) {
  json::IJsonObjectPtr status = Started(L"complete", id);
  AddNames(status, id);
  status->AddBoolean(L"success", end.success);
  status->AddBoolean(L"noUpdate", end.noUpdate);
  status->AddString(L"message", end.message);
  status->AddInteger(L"totalSize", end.totalSize);
  status->AddBoolean(L"isCancel", end.isCancel);
  return status->ToString();
}

std::wstring FollowerFailure(const DownloadIdentity& id, const std::wstring& message,
                             bool withIsCancel) {
  json::IJsonObjectPtr status = Started(L"complete", id);
  AddNames(status, id);
  status->AddBoolean(L"success", false);
  // Without the flag the member is absent, not false, and when present it stands before message,
  // unlike in CompleteStatus.
  if (withIsCancel) status->AddBoolean(L"isCancel", false);
  status->AddString(L"message", message);
  return status->ToString();
}

// The zero test keeps the division defined while the size is unknown. For example, 1 of 3 bytes
// gives "33.33" and 50 of 200 gives "25.00". Even the largest 64-bit count over a total of 1 needs
// only 24 characters, so the buffer of 64 suffices.
std::wstring ProgressText(std::int64_t downloaded, std::int64_t total) {
  if (total == 0) return L"0";
  wchar_t text[64];
  std::swprintf(text, 64, L"%.2f", double(downloaded) / double(total) * 100.0);
  return text;
}

// Members are stored one by one as they are read, so their order matters on failure: when reading
// processId throws, the step is kept while processId and timestamp stay 0.
PublishedStatus ReadPublishedStatus(const std::wstring& text) {
  PublishedStatus published;
  try {
    json::IJsonObjectPtr status = ObjectOf(text);
    if (!status) return published;
    if (json::IJsonValuePtr step = status->Values(L"step")) published.step = step->AsString();
    if (json::IJsonValuePtr id = status->Values(L"processId")) {
      const std::int64_t value = id->AsInteger();
      // The range is checked before narrowing: 4294967300 would otherwise shrink to 4 and name an
      // unrelated process. Anything outside 1 to 4294967295 becomes 0, meaning no process.
      published.processId = value > 0 && value <= 0xFFFFFFFFll ? std::uint32_t(value) : 0;
    }
    if (json::IJsonValuePtr stamp = status->Values(L"timestamp"))
      published.timestamp = stamp->AsInteger();
  } catch (const std::exception&) {
    // Malformed, or a member of another kind than expected: what was read so far stands.
  }
  return published;
}

namespace {

// Parses, edits and serialises again inside one handler, so an error in any of these steps gives
// no value and never a half-edited text.
template <typename Change>
std::optional<std::wstring> Changed(const std::wstring& text, Change change) {
  try {
    json::IJsonObjectPtr status = ObjectOf(text);
    if (!status) return std::nullopt;
    change(status);
    return status->ToString();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

std::optional<std::wstring> WithoutAbort(const std::wstring& text) {
  return Changed(
      text, [](const json::IJsonObjectPtr& status) { status->SetBoolean(L"canAbort", false); });
}

std::optional<std::wstring> WithoutNames(const std::wstring& text) {
  return Changed(text, [](const json::IJsonObjectPtr& status) {
    status->SetString(L"url", L"");
    status->SetString(L"filename", L"");
  });
}

std::wstring InstallEnd(bool success, const std::wstring& message, const std::wstring& installFile,
                        const std::wstring& cmdline) {
  json::IJsonObjectPtr status = json::NewJsonObject();
  status->AddBoolean(L"success", success);
  status->AddString(L"message", message);
  status->AddString(L"installFile", installFile);
  status->AddString(L"cmdline", cmdline);
  return status->ToString();
}

// The percentage is written as given, without clamping; the silent install loop calls this only
// for 0 and above, as -1 is its mark for a missing value.
std::wstring InstallProgress(const std::wstring& installFile, const std::wstring& cmdline,
                             std::int32_t percent) {
  json::IJsonObjectPtr status = json::NewJsonObject();
  status->AddString(L"installFile", installFile);
  status->AddString(L"cmdline", cmdline);
  status->AddInteger(L"progress", percent);
  status->AddInteger(L"progressMax", 100);
  return status->ToString();
}

}  // namespace nimbrel::machine
