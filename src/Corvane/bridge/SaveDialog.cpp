/*
 * Hands each save request to the installed handler if there is one, else to the Windows common
 * dialog. The handler sits in one static slot that ScopedSaveDialogHandler swaps on construction
 * and restores on destruction, so nested scopes must end in reverse order.
 */
#include "bridge/SaveDialog.h"

#include <commdlg.h>

#include <vector>

namespace bridge {
namespace {

SaveDialogHandler& Handler() {
  static SaveDialogHandler handler;
  return handler;
}

bool SystemSaveDialog(HWND owner, std::wstring& fileName) {
  std::vector<wchar_t> buf(32768, L'\0');
  // copy writes no terminator; the zero-filled buffer and the size - 1 limit leave one in place.
  fileName.copy(buf.data(), std::min(fileName.size(), buf.size() - 1));
  // "文本文件|*.txt|全部文件|*.*" as the dialog wants it: pairs ended by zeros.
  static const wchar_t kFilter[] = L"文本文件\0*.txt\0全部文件\0*.*\0";
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = kFilter;
  ofn.lpstrFile = buf.data();
  ofn.nMaxFile = DWORD(buf.size());
  ofn.lpstrDefExt = L"txt";
  ofn.Flags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  // On cancel or failure fileName still holds the proposal.
  if (!::GetSaveFileNameW(&ofn)) return false;
  fileName = buf.data();
  return true;
}

}  // namespace

bool RunSaveDialog(HWND owner, std::wstring& fileName) {
  if (Handler()) return Handler()(owner, fileName);
  return SystemSaveDialog(owner, fileName);
}

ScopedSaveDialogHandler::ScopedSaveDialogHandler(SaveDialogHandler handler)
    : previous_(std::move(Handler())) {
  // An empty handler brings the system dialog back for this scope.
  Handler() = std::move(handler);
}

ScopedSaveDialogHandler::~ScopedSaveDialogHandler() { Handler() = std::move(previous_); }

}  // namespace bridge
