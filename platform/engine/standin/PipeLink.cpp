#include "PipeLink.h"

#include "Wire.h"

namespace standin {

bool PipeLink::Send(const std::wstring& name, CefRefPtr<CefListValue> args) {
  std::string bytes = EncodeMessage(name, args);
  uint32_t n = uint32_t(bytes.size());
  bytes.insert(0, reinterpret_cast<const char*>(&n), 4);
  std::lock_guard lock(m_);
  if (!out_) return false;
  DWORD written = 0;
  return WriteFile(out_.get(), bytes.data(), DWORD(bytes.size()), &written, nullptr) && written == bytes.size();
}

void PipeLink::CloseOutput() {
  std::lock_guard lock(m_);
  out_.reset();
}

namespace {
bool ReadAll(HANDLE h, void* p, size_t n) {
  auto* b = static_cast<char*>(p);
  while (n) {
    DWORD got = 0;
    if (!ReadFile(h, b, DWORD(n), &got, nullptr) || got == 0) return false;
    b += got;
    n -= got;
  }
  return true;
}
}  // namespace

bool PipeLink::Receive(std::wstring& name, CefRefPtr<CefListValue>& args) {
  uint32_t n = 0;
  if (!ReadAll(in_.get(), &n, 4) || n > (256u << 20)) return false;
  std::string bytes(n, '\0');
  if (!ReadAll(in_.get(), bytes.data(), n)) return false;
  return DecodeMessage(bytes, name, args);
}

std::unique_ptr<PipeLink> StartRenderProcess(const std::wstring& program, win::UniqueHandle& process) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  win::UniqueHandle toChildRead, toChildWrite, fromChildRead, fromChildWrite;
  if (!CreatePipe(toChildRead.put(), toChildWrite.put(), &inherit, 0) ||
      !CreatePipe(fromChildRead.put(), fromChildWrite.put(), &inherit, 0))
    return nullptr;
  // Only the child's ends are inherited.
  SetHandleInformation(toChildWrite.get(), HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(fromChildRead.get(), HANDLE_FLAG_INHERIT, 0);
  std::wstring cmd = L"\"" + program + L"\" --type=renderer --engine-pipe=" +
                     std::to_wstring(reinterpret_cast<uintptr_t>(toChildRead.get())) + L"," +
                     std::to_wstring(reinterpret_cast<uintptr_t>(fromChildWrite.get()));
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(program.c_str(), cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi))
    return nullptr;
  win::UniqueHandle thread(pi.hThread);
  process.reset(pi.hProcess);
  return std::make_unique<PipeLink>(std::move(fromChildRead), std::move(toChildWrite));
}

std::unique_ptr<PipeLink> LinkFromCommandLine(const std::wstring& value) {
  size_t comma = value.find(L',');
  if (comma == std::wstring::npos) return nullptr;
  auto in = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(std::wcstoull(value.c_str(), nullptr, 10)));
  auto out = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(std::wcstoull(value.c_str() + comma + 1, nullptr, 10)));
  if (!in || !out) return nullptr;
  return std::make_unique<PipeLink>(win::UniqueHandle(in), win::UniqueHandle(out));
}

}  // namespace standin
