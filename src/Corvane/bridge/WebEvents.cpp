/*
 * Builds event contexts and delivers web events, either by a direct call to the host's handler or
 * through a memory block shared with the parent process. SendEvent looks for a handler first and
 * turns to SendToParent only without one. The parent reads the event from the block and puts its
 * answer in the same text area, so one lock spans writing, sending and reading. The reply string
 * is both input and output: on the parent path it carries the parameters out and the answer back.
 */
#include "bridge/WebEvents.h"

#include <cstring>

#include "Text/KvList.h"
#include "Text/ValueText.h"
#include "Win/Ansi.h"
#include "Win/DayLog.h"
#include "bridge/ReplyProtocol.h"
#include "shell/ShareMem.h"

namespace bridge {
namespace {

// Sender and receiver are different processes and must agree on this number. It lies in the
// private message range, where Windows carries no pointed-to data across, hence the block.
constexpr UINT WM_WEB_CROSS_EVENT = 2034;

// Holds the block's lock until the scope ends, on every path.
class BlockLock {
 public:
  BlockLock(shell::TShareMem& mem, DWORD ms) : mem_(mem), locked_(mem.LockMap(ms)) {}
  ~BlockLock() {
    // Unlocks only what this object locked; after a timeout the lock belongs to someone else.
    if (locked_) mem_.unLockMap();
  }
  bool locked() const { return locked_; }

 private:
  shell::TShareMem& mem_;
  bool locked_;
};

}  // namespace

shell::ComRef<shell::TAppcontext> NewEventContext(IPageHost& frame) {
  auto ctx = shell::TAppcontext::Create();
  ctx->SetCaller(0, frame.WebId());
  ctx->FJsCallerInf().SetCall(0, frame.WebId(), "", "");
  rules::ParamBag& bag = ctx->FControlParamsInf().Bag();
  bag.Set("IsUserIE", frame.UsesIE() ? "1" : "0");
  bag.Set("OpenState", std::to_string(frame.OpenState()));
  bag.Set("SrcUrl", frame.SrcUrl());
  bag.Set("RootHandle", std::to_string(reinterpret_cast<std::uintptr_t>(frame.RootHandle())));
  return ctx;
}

bool TEventSender::SendEvent(IEventHost& host, int type, const std::string& name,
                             std::string& reply, shell::TAppcontext& context, int callerNo,
                             const std::string& ansiUrl) {
  shell::TJsCallerInf& caller = context.FJsCallerInf();
  context.SetCaller(callerNo, context.WebID());
  // SetCall replaces all four fields, so the present web ID, function name and parameters are
  // passed back in and only the caller number changes.
  caller.SetCall(callerNo, caller.WebID(), caller.FunName(), caller.JsonParams());
  const corvane::TProcWebBrowserEventEx handler = host.EventHandler();
  if (handler.Code) {
    auto code = reinterpret_cast<corvane::WebBrowserEventCode>(handler.Code);
    code(handler.Data, host.EventSender(), host.EventUserContext(), type, name.c_str(), &context);
    reply = caller.GetRetData();
    return true;
  }
  // Applies to the parent path alone; a handler installed later is still called after the parent
  // has stopped events.
  if (!bCanSendEvent) return false;
  win::WriteLogMsg("SendEvent url=" + ansiUrl);
  if (text::Trim(ansiUrl).empty()) return false;
  // The parent receives the incoming reply text, not this frame's context.
  return SendToParent(host, type, name, reply);
}

bool TEventSender::SendToParent(IEventHost& host, int type, const std::string& name,
                                std::string& reply) {
  shell::TShareMem& block = host.CrossProcessBlock();
  BlockLock lock(block, kCrossBlockLockMs);
  if (!lock.locked()) {
    win::WriteLogMsgW(L"SendEvent " + win::AnsiToWide(name) + L" 无法锁定");
    return false;
  }
  if (!block.OpenMap()) return false;
  unsigned char* data = block.pData();
  block.ReSetKqEvent();
  const std::int32_t t = type;
  std::memcpy(data, &t, sizeof t);
  // The record holds the type in bytes 0 to 3 and the name from 4. A name of the full 200 bytes
  // puts its zero at 204, just before the text at 205.
  const size_t nameLen = Cp936CutLength(name, kCrossEventNameMax);
  std::memcpy(data + kCrossEventNameOffset, name.data(), nameLen);
  data[kCrossEventNameOffset + nameLen] = 0;
  // One byte is kept back for the text's closing zero.
  const size_t capacity = shell::TShareMem::kBlockSize - kCrossEventTextOffset - 1;
  const size_t textLen = Cp936CutLength(reply, capacity);
  std::memcpy(data + kCrossEventTextOffset, reply.data(), textLen);
  data[kCrossEventTextOffset + textLen] = 0;
  const HWND caller = host.CallerHd();
  // Waits until the parent's window procedure returns, so the answer is in the block afterwards.
  // The parent has to return a value above 0; 0 also results when the window no longer exists.
  const LRESULT r = ::SendMessageW(caller, WM_WEB_CROSS_EVENT, WPARAM(type), LPARAM(type));
  if (r <= 0) {
    win::WriteLogMsgW(L"SendEvent PID=" + std::to_wstring(::GetCurrentProcessId()) +
                      L" sendmessage 失败:" +
                      std::to_wstring(reinterpret_cast<std::uintptr_t>(caller)));
    return false;
  }
  const char* text = reinterpret_cast<const char*>(data + kCrossEventTextOffset);
  // The length is bounded so that an answer without a closing zero is not read past the block.
  reply.assign(text, ::strnlen(text, capacity));
  if (win::AnsiEqualsNoCase(reply, kNoWebBrowserEvent)) {
    bCanSendEvent = false;
    win::WriteLogMsg(kNoWebBrowserEvent);
    // This event did reach the parent, hence true; the next one stops at the flag in SendEvent.
    return true;
  }
  const std::string state = text::GetKvValue(reply, "OpenState");
  // Only the single digits 0 to 2 are taken over, "2" becoming 2; a missing or different value
  // leaves the host's state alone.
  if (state == "0" || state == "1" || state == "2") host.SetOpenState(std::uint8_t(state[0] - '0'));
  return true;
}

}  // namespace bridge
