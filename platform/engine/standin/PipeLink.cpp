/*
 * Carries messages between two processes over a pair of one-way pipes, and creates or takes over
 * the handles. Send encodes a message and writes it behind a 4-byte length; Receive collects bytes
 * through Fill and decodes one message per call. Senders share the output under m_, while the read
 * buffer has no lock and belongs to the one reader thread. StartRenderProcess puts the child's
 * handle values on its command line, from which LinkFromCommandLine builds the other end.
 */
#include "PipeLink.h"

#include <algorithm>
#include <cstring>

#include "Wire.h"

namespace standin {

bool PipeLink::Send(const std::wstring& name, CefRefPtr<CefListValue> args) {
  std::string bytes = EncodeMessage(name, args);
  uint32_t n = uint32_t(bytes.size());
  // Length and body go out in one write under the lock, so messages of two threads cannot mix. A
  // 10-byte message is written as 14 bytes.
  bytes.insert(0, reinterpret_cast<const char*>(&n), 4);
  std::lock_guard lock(m_);
  if (!out_) return false;
  DWORD written = 0;
  return WriteFile(out_.get(), bytes.data(), DWORD(bytes.size()), &written, nullptr) &&
         written == bytes.size();
}

void PipeLink::CloseOutput() {
  std::lock_guard lock(m_);
  out_.reset();
}

bool PipeLink::Fill(size_t want) {
  while (in_buffer_.size() - in_start_ < want) {
    if (in_start_ > 0) {  // drop what was taken before growing the buffer
      in_buffer_.erase(0, in_start_);
      in_start_ = 0;
    }
    // A long message is read in as few pieces as the pipe gives.
    const size_t have = in_buffer_.size();
    // The loop condition keeps want above have, so the difference cannot wrap. With 4 bytes held
    // and 20004 wanted it asks for 20000; for a bare length it asks for 16384.
    const size_t ask = std::max(kReadChunk, want - have);
    in_buffer_.resize(have + ask);
    DWORD got = 0;
    const bool read =
        ReadFile(in_.get(), in_buffer_.data() + have, DWORD(ask), &got, nullptr) && got > 0;
    in_buffer_.resize(have + (read ? got : 0));
    if (!read) return false;
  }
  return true;
}

bool PipeLink::Receive(std::wstring& name, CefRefPtr<CefListValue>& args) {
  uint32_t n = 0;
  if (!Fill(4)) return false;
  memcpy(&n, in_buffer_.data() + in_start_, 4);
  // The limit is tested before Fill, which would otherwise grow the buffer to whatever length was
  // sent.
  if (n > kMaxMessageBytes || !Fill(4 + size_t(n))) return false;
  const std::string_view bytes(in_buffer_.data() + in_start_ + 4, n);
  in_start_ += 4 + size_t(n);
  // The view points into in_buffer_, so the buffer may be cleared only after decoding.
  const bool decoded = DecodeMessage(bytes, name, args);
  if (in_start_ == in_buffer_.size()) {
    in_buffer_.clear();
    in_start_ = 0;
  }
  return decoded;
}

std::unique_ptr<PipeLink> StartRenderProcess(const std::wstring& program,
                                             win::UniqueHandle& process) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  win::UniqueHandle toChildRead, toChildWrite, fromChildRead, fromChildWrite;
  if (!CreatePipe(toChildRead.put(), toChildWrite.put(), &inherit, 0) ||
      !CreatePipe(fromChildRead.put(), fromChildWrite.put(), &inherit, 0))
    return nullptr;
  // Only the child's ends are inherited.
  SetHandleInformation(toChildWrite.get(), HANDLE_FLAG_INHERIT, 0);
  // If the child inherited the parent's write end, it would hold its own input open and not see
  // the end when the parent closes it.
  SetHandleInformation(fromChildRead.get(), HANDLE_FLAG_INHERIT, 0);
  std::wstring cmd = L"\"" + program + L"\" --type=renderer --engine-pipe=" +
                     std::to_wstring(reinterpret_cast<uintptr_t>(toChildRead.get())) + L"," +
                     std::to_wstring(reinterpret_cast<uintptr_t>(fromChildWrite.get()));
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(program.c_str(), cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si,
                      &pi))
    return nullptr;
  win::UniqueHandle thread(pi.hThread);
  process.reset(pi.hProcess);
  return std::make_unique<PipeLink>(std::move(fromChildRead), std::move(toChildWrite));
}

std::unique_ptr<PipeLink> LinkFromCommandLine(const std::wstring& value) {
  size_t comma = value.find(L',');
  if (comma == std::wstring::npos) return nullptr;
  // For "640,652" the first conversion stops at the comma and the second starts behind it. Text
  // that is no number gives 0 and so no link.
  auto in =
      reinterpret_cast<HANDLE>(static_cast<uintptr_t>(std::wcstoull(value.c_str(), nullptr, 10)));
  auto out = reinterpret_cast<HANDLE>(
      static_cast<uintptr_t>(std::wcstoull(value.c_str() + comma + 1, nullptr, 10)));
  if (!in || !out) return nullptr;
  return std::make_unique<PipeLink>(win::UniqueHandle(in), win::UniqueHandle(out));
}

}  // namespace standin
