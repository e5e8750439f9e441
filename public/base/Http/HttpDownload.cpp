// DownloadFile: one URL into one file through a data side file (".tmp") that replaces the target
// in one step when complete; with resuming on, a state side file (".sdc") lets a later call
// continue where an interrupted one stopped. A call runs on the calling thread, which also gets
// every notification; only the file writes and, with resuming on, the flushes and records of
// the durable size go to helper threads (ChunkWriter) for its duration.
#include <chrono>
#include <cmath>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "Http/ChunkWriter.h"
#include "Http/DownloadFiles.h"
#include "Http/DownloadText.h"
#include "Http/HttpClientImpl.h"
#include "Http/HttpTransport.h"
#include "Text/PathText.h"
#include "Text/Utf.h"
#include "Win/FileSystem.h"
#include "Win/ModulePath.h"

namespace http {

namespace {

ServerFile ReadServerFile(HINTERNET request) {
  ServerFile server;
  server.size = std::max<int64_t>(QueryContentLength(request), 0);
  SYSTEMTIME modified{};
  if (QueryLastModified(request, modified)) {
    server.modified = modified;
    server.modifiedText = QueryHeaderByName(request, L"Last-Modified");
  }
  server.etag = QueryHeaderByName(request, L"ETag");
  return server;
}

// With resuming on, the data side file is flushed every 4 MiB, at most twice a second, and
// whenever a transfer ends unfinished, each time followed by recording the durable size in the
// state file, so an interruption leaves a state to resume from and loses little of the
// transfer (about half a second; near the end of the body, where a flush would hold up the
// end, up to the rest of it). Doing both at every chunk would cost more than the transfer
// itself; the flushes run beside the writes, and a transfer shorter than the interval is not
// made to wait for the disk. Without resuming, a partial file is never used again: no flushing.
constexpr int64_t kFlushBytes = 4 << 20;
constexpr std::chrono::milliseconds kFlushInterval{500};

std::wstring WithSystemMessage(const wchar_t* prefix, DWORD code) {
  return code ? prefix + (L":" + SystemMessage(code)) : prefix + std::wstring(L"!");
}

// One pass of a download; a short file may ask for one more pass.
class DownloadRun {
 public:
  DownloadRun(THttpClient& client, const std::wstring& url, const std::wstring& fileName,
              TDownloadNotifyEvent notify, void* param, IHttpHeader* headers)
      : client_(client),
        settings_(client.Settings()),
        onResume_(client.OnResumeBrokenTransfer()),
        url_(url),
        file_(fileName),
        tmp_(fileName + L".tmp"),
        state_(fileName + L".sdc"),
        notify_(notify),
        param_(param),
        headers_(headers) {}

  int32_t Run() {
    if (file_.empty()) {
      Notify(dsError, L"下载保存路径为空！");
      return -1;
    }
    try {
      result_ = Transfer();
    } catch (const std::exception& e) {
      Finish();
      Notify(dsError, text::Utf8ToWide(e.what()));
      return result_;
    }
    Finish();
    return result_;
  }

  bool RetryFollows() const { return retry_; }

 private:
  int32_t Fail(const std::wstring& text) {
    Notify(dsError, text);
    return -1;
  }

  // Returns the abort request of the handler. The handler is told of every block in the second
  // half of each second: the record and its texts are kept from one notification to the next,
  // and a text is formatted again only when its number changed.
  bool Notify(TFileTranState state, const std::wstring& text = {}) {
    if (state == dsError) client_.SetLastError(text);
    if (!notify_) return false;
    THttpDownloadInfo& info = info_;
    if (info.URL.empty()) {
      info.URL = url_;
      info.Param = param_;
      info.Count = info.Speed = info.LeftTime = 0;
      info.CountStr = FormatByteSize(0.0);
      info.SpeedStr = FormatByteSize(0.0) + L"/s";
      info.LeftTimeStr = FormatLeftTime(0);
    }
    info.State = state;
    info.NoUpdate = noUpdate_ ? 1 : 0;
    info.Result = result_;
    int64_t count = 0, speed = 0, leftTime = 0;
    info.WorkCount = 0;
    if (state == dsExecuting || state == dsComplete) {
      info.WorkCount = workCount_;
      count = server_.size;
      speed = speed_;
      leftTime = leftTime_;
    }
    if (count != info.Count) {
      info.Count = count;
      info.CountStr = FormatByteSize(double(count));
    }
    if (speed != info.Speed) {
      info.Speed = speed;
      info.SpeedStr = FormatByteSize(double(speed)) + L"/s";
    }
    if (leftTime != info.LeftTime) {
      info.LeftTime = leftTime;
      info.LeftTimeStr = FormatLeftTime(leftTime);
    }
    if (state == dsError) {
      info.StatusText = text;
    } else {
      info.StatusText.clear();
    }
    BYTE abort = 0;
    notify_.Code(notify_.Data, &info, &abort);
    return abort != 0;
  }

  // The target is up to date: stale side files must not replace it later.
  int32_t UpToDate() {
    noUpdate_ = true;
    ::DeleteFileW(tmp_.c_str());
    ::DeleteFileW(state_.Path().c_str());
    return 0;
  }

  int32_t Transfer() {
    win::CreateFolderTree(text::FolderOf(tmp_));
    const bool abort = Notify(dsBefore);
    std::wstring error;
    if (!OpenConnection(settings_, url_, connection_, error)) return Fail(error);
    if (abort) return -1;

    const int attempts = int(settings_.downloadRequestTimes);
    DWORD status = 0;
    int64_t start = 0;
    bool resume = false;
    if (settings_.resumeBrokenTransfer) {
      UniqueInternet head = OpenRequest(connection_, L"HEAD");
      if (!head || !SendWithAuth(head.get(), attempts, nullptr, connection_, status, error))
        return Fail(head ? L"获取下载包信息失败:" + error
                         : WithSystemMessage(L"获取下载包信息失败", ::GetLastError()));
      server_ = ReadServerFile(head.get());
      if (settings_.maxDownloadSize < server_.size) return Fail(L"超过下载文件大小限制！");
      if (FileMatchesServer(file_, server_)) return UpToDate();

      bool handled = false;
      if (onResume_) {
        std::wstring path = connection_.objectPath;
        uint64_t startSize = 0, contentLen = uint64_t(server_.size);
        BYTE need = 0, done = 0;
        onResume_.Code(onResume_.Data, &client_, &path, &file_, &param_, L"GET", &headers_,
                       &startSize, &contentLen, &need, &done);
        if (done) {
          handled = true;
          ifRange_ = false;  // the validators belong to the path of the HEAD, not to the handler's
          connection_.objectPath = path;
          start = int64_t(startSize);
          server_.size = int64_t(contentLen);
          resume = need != 0;
        }
      }
      if (!handled && server_.size != 0 && FileSize64(tmp_) >= 0 && state_.Matches(server_)) {
        start = std::min(FileSize64(tmp_), state_.DownloadedSize());
        if (start == server_.size) {
          // The data side file is complete: it replaces the target when finishing.
          noUpdate_ = true;
          return 0;
        }
        resume = start < server_.size;
      }
      state_.WriteServer(server_);
      if (!resume) {
        ::DeleteFileW(tmp_.c_str());
        start = 0;
      }
      state_.WriteDownloadedSize(start);
    } else {
      ::DeleteFileW(state_.Path().c_str());
    }

    request_ = OpenRequest(connection_, L"GET");
    const RangeRequest range{start, ifRange_ ? server_.IfRange() : std::wstring()};
    if (!request_ || !AddRequestHeaders(request_.get(), headers_, resume ? &range : nullptr))
      return Fail(L"组织请求头失败！");
    if (!SendWithAuth(request_.get(), attempts, nullptr, connection_, status, error))
      return Fail(error.empty() ? WithSystemMessage(L"发送下载请求失败", ::GetLastError()) : error);

    if (resume && start > 0 && status != HTTP_STATUS_PARTIAL_CONTENT) {
      // The server sent the whole file (it ignored the range, or the file changed): start over.
      start = 0;
      server_ = ReadServerFile(request_.get());
      state_.WriteServer(server_);
    } else if (!resume) {
      server_ = ReadServerFile(request_.get());
      if (server_.size != 0 && FileMatchesServer(file_, server_)) return UpToDate();
    }
    // The old target stays untouched until the new file is complete.
    data_.reset(::CreateFileW(tmp_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              resume ? OPEN_ALWAYS : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr));
    LARGE_INTEGER offset{};
    offset.QuadPart = start;
    if (!data_ || !::SetFilePointerEx(data_.get(), offset, nullptr, FILE_BEGIN) ||
        !::SetEndOfFile(data_.get())) {
      const DWORD code = ::GetLastError();
      data_.reset();
      return Fail(WithSystemMessage(L"创建下载文件失败", code));
    }
    return ReceiveBody(start);
  }

  int32_t ReceiveBody(int64_t start) {
    const size_t bufferSize = std::max<uint32_t>(settings_.downloadBufferSize, 1);
    workCount_ = start;
    checkpoint_ = start;
    std::function<void(int64_t)> onDurable;
    if (settings_.resumeBrokenTransfer) onDurable = [this](int64_t durable) { Record(durable); };
    std::unique_ptr<ChunkWriter> writer;
    try {
      FlushPolicy flush;
      if (settings_.resumeBrokenTransfer) flush = {kFlushBytes, kFlushInterval, server_.size};
      writer = std::make_unique<ChunkWriter>(data_.get(), bufferSize, start, flush, onDurable);
    } catch (const std::bad_alloc&) {
      return Fail(WithSystemMessage(L"创建缓冲区失败", ERROR_NOT_ENOUGH_MEMORY));
    }
    if (Notify(dsExecuting)) return 1;

    int64_t received = 0;
    bool windowOpen = false;
    ULONGLONG windowStart = 0;
    int64_t windowBytes = 0;
    for (;;) {
      if (!windowOpen) {
        windowOpen = true;
        windowStart = ::GetTickCount64();
        windowBytes = 0;
      }
      std::vector<char>& buffer = writer->Acquire();
      DWORD read = 0;
      if (!::WinHttpReadData(request_.get(), buffer.data(), DWORD(buffer.size()), &read)) {
        const DWORD code = ::GetLastError();
        return Fail(code ? L"从网络读取文件失败[" + std::to_wstring(code) + L"]:" +
                               SystemMessage(code)
                         : L"从网络读取文件失败!");
      }
      if (read == 0) break;
      if (!writer->Submit(read)) return Fail(writer->Error());
      received += read;
      workCount_ = start + received;

      windowBytes += read;
      const ULONGLONG elapsed = ::GetTickCount64() - windowStart;
      if (elapsed > 999) {
        speed_ = std::llround(double(windowBytes) * 1000.0 / double(elapsed));
        leftTime_ = server_.size != 0 && server_.size >= workCount_
                        ? std::llround(double(server_.size - workCount_) / double(windowBytes) *
                                       double(elapsed))
                        : -1;
        windowOpen = false;
      }
      if (elapsed >= 501 && Notify(dsExecuting)) return 1;
    }
    if (!writer->Drain()) return Fail(writer->Error());
    writer.reset();
    Notify(dsExecuting);

    LARGE_INTEGER size{};
    ::GetFileSizeEx(data_.get(), &size);
    if (server_.size == 0 || size.QuadPart == server_.size) {
      ::DeleteFileW(state_.Path().c_str());
      return 0;
    }
    if (size.QuadPart < server_.size) {
      if (client_.RetryCount() == 0) {
        client_.SetRetryCount(1);
        retry_ = true;
        return -1;
      }
      client_.SetRetryCount(0);
      return Fail(L"下载文件小于服务器上记录的大小，请重试!");
    }
    Fail(L"下载文件大于服务器上记录的大小，请重试!");
    // The side files are useless now; an older target stays.
    data_.reset();
    ::DeleteFileW(tmp_.c_str());
    ::DeleteFileW(state_.Path().c_str());
    return -1;
  }

  // Records a byte count already durable on disk (the writer's flushing thread while the
  // transfer runs, the calling thread after it).
  void Record(int64_t durable) {
    state_.WriteDownloadedSize(durable);
    checkpoint_ = durable;
  }

  // Makes the bytes written so far durable and only then records their count, so the state
  // file never claims more than the disk holds.
  void Checkpoint() {
    LARGE_INTEGER size{};
    if (::FlushFileBuffers(data_.get()) && ::GetFileSizeEx(data_.get(), &size) &&
        size.QuadPart != checkpoint_)
      Record(size.QuadPart);
  }

  void Finish() {
    const auto serverTime = server_.ModifiedFileTime();
    if (data_ && result_ == 0) {
      if (serverTime) ::SetFileTime(data_.get(), nullptr, nullptr, &*serverTime);
    } else if (data_ && settings_.resumeBrokenTransfer) {
      Checkpoint();  // stopped, failed or short: the next call continues from here
    }
    data_.reset();
    request_.reset();
    if (result_ == 0 && FileSize64(tmp_) >= 0) {
      // One step: the old target is replaced only by a complete file.
      if (!::MoveFileExW(tmp_.c_str(), file_.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        const DWORD code = ::GetLastError();
        result_ = -1;
        Notify(dsError, L"删除[" + file_ + L"]文件失败:" + SystemMessage(code));
      } else {
        ::DeleteFileW(state_.Path().c_str());
        // Also when the side file was complete from an earlier call: the next call must find
        // the target up to date.
        if (serverTime) SetFileModified(file_, *serverTime);
      }
    }
    if (!retry_) Notify(dsComplete);
    connection_ = Connection();
  }

  THttpClient& client_;
  const HttpSettings settings_;
  const TOnResumeBrokenTransfer onResume_;
  const std::wstring url_;
  std::wstring file_;
  const std::wstring tmp_;
  DownloadState state_;
  const TDownloadNotifyEvent notify_;
  void* param_;
  IHttpHeader*
      headers_;  // a replacement from the resume handler lives as long as the handler keeps it

  Connection connection_;
  UniqueInternet request_;
  win::UniqueFile data_;
  ServerFile server_;
  int32_t result_ = -1;
  bool retry_ = false;
  bool noUpdate_ = false;
  bool ifRange_ = true;  // a resumed GET names the validator it expects
  int64_t workCount_ = 0;
  int64_t checkpoint_ = 0;  // bytes recorded in the state file
  int64_t speed_ = 0;
  int64_t leftTime_ = -1;
  // The record the handler is given; its URL is empty until the first notification.
  THttpDownloadInfo info_;
};

}  // namespace

int32_t STDMETHODCALLTYPE THttpClient::DownloadFile(const std::wstring& url,
                                                    const std::wstring& fileName,
                                                    TDownloadNotifyEvent notify, void* param,
                                                    IHttpHeader* headers) {
  for (;;) {
    DownloadRun run(*this, url, fileName, notify, param, headers);
    const int32_t result = run.Run();
    if (!run.RetryFollows()) {
      SetRetryCount(0);
      return result;
    }
    ::Sleep(500);
  }
}

bool STDMETHODCALLTYPE THttpClient::DeleteDownloadFile(const std::wstring& fileName) {
  for (const std::wstring& path :
       {fileName, GetTempDownloadFile(fileName), GetDownloadConfigFile(fileName)})
    ::DeleteFileW(path.c_str());
  return true;
}

std::wstring STDMETHODCALLTYPE THttpClient::GetDownloadConfigFile(const std::wstring& file) {
  return file + L".sdc";
}

std::wstring STDMETHODCALLTYPE THttpClient::GetTempDownloadFile(const std::wstring& file) {
  return file + L".tmp";
}

int64_t STDMETHODCALLTYPE THttpClient::GetDownloadFileSize(const std::wstring& file) {
  int64_t size = FileSize64(GetTempDownloadFile(file));
  if (size < 0) size = FileSize64(file);
  return std::max<int64_t>(size, 0);
}

}  // namespace http
