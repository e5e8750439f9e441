#pragma once
// The JSON status objects of downloads and installs: what the page callbacks receive and what a
// download's shared block holds (compact, members in a fixed order), and the reading of a status
// that another process published. Pure.
#include <cstdint>
#include <optional>
#include <string>

namespace nimbrel::machine {

// What every download status names.
struct DownloadIdentity {
  std::uint32_t processId = 0;  // the downloading process
  std::wstring url;
  std::wstring filename;  // the full path that is downloaded to
};

struct DownloadProgress {
  std::int64_t totalSize = 0;       // 0 while unknown
  std::int64_t downloadedSize = 0;  // bytes of the file present so far
  std::wstring speed;
  std::wstring leftTime;
  std::int64_t timestamp = 0;  // local time in ms since 1970
};

struct DownloadEnd {
  bool success = false;
  bool noUpdate = false;
  std::wstring message;
  std::int64_t totalSize = 0;
  bool isCancel = false;
};

// {"step":"ready","processId","url","filename"}
std::wstring ReadyStatus(const DownloadIdentity& id);
// {"step":"downloading","processId","canAbort":true,"url","filename","totalSize",
//  "downloadedSize","progress","progressMax":"100","speed","leftTime","timestamp"}
std::wstring DownloadingStatus(const DownloadIdentity& id, const DownloadProgress& progress);
// {"step":"complete","processId","url","filename","success","noUpdate","message","totalSize",
//  "isCancel"}
std::wstring CompleteStatus(const DownloadIdentity& id, const DownloadEnd& end);
// A follower's own end when the publishing process cannot be followed:
// {"step":"complete","processId","url","filename","success":false,["isCancel":false,]"message"}
std::wstring FollowerFailure(const DownloadIdentity& id, const std::wstring& message,
                             bool withIsCancel);
// downloaded / total x 100 with two decimals; "0" while the total is 0.
std::wstring ProgressText(std::int64_t downloaded, std::int64_t total);

// A status published by another process, read as far as a follower needs it. Texts that are no
// JSON object read as step "", process 0.
struct PublishedStatus {
  std::wstring step;
  std::uint32_t processId = 0;
  std::int64_t timestamp = 0;
};
PublishedStatus ReadPublishedStatus(const std::wstring& text);
// The status with "canAbort" false (a follower cannot stop another process's download);
// nothing when the text is no JSON object.
std::optional<std::wstring> WithoutAbort(const std::wstring& text);
// The status with empty "url" and "filename": what is published when the whole status does not
// fit the shared block (the other members still tell followers how far it got).
std::optional<std::wstring> WithoutNames(const std::wstring& text);

// Install completions: {"success","message","installFile","cmdline"}.
std::wstring InstallEnd(bool success, const std::wstring& message, const std::wstring& installFile,
                        const std::wstring& cmdline);
// A silent install's progress: {"installFile","cmdline","progress","progressMax":100}.
std::wstring InstallProgress(const std::wstring& installFile, const std::wstring& cmdline,
                             std::int32_t percent);

}  // namespace nimbrel::machine
