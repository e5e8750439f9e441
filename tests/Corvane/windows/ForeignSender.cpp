// A module of the test process other than the library and the test program, standing for the
// host program's module: it sends a window message whose parameters point into memory of its own
// (its own heap), which the library never registered.
//   SendWithOwnMemory(window, message, wpBytes, wpSize, lpBytes, lpSize, lpOut)
// A parameter with bytes is copied into a block of this module and its address is sent; a
// parameter without bytes is sent as the number `size`. After the call the LParam block is
// copied back into lpOut (an output buffer of lpSize bytes), when given.
#include <windows.h>

#include <cstring>

namespace {

// This module's own heap: the blocks lie in memory no other module allocated.
HANDLE OwnHeap() {
  static const HANDLE heap = ::HeapCreate(0, 0, 0);
  return heap;
}

void* OwnCopy(const void* bytes, SIZE_T size) {
  void* block = ::HeapAlloc(OwnHeap(), 0, size);
  if (block) std::memcpy(block, bytes, size);
  return block;
}

}  // namespace

extern "C" LRESULT __stdcall SendWithOwnMemory(HWND window, UINT message, const void* wpBytes,
                                               SIZE_T wpSize, const void* lpBytes, SIZE_T lpSize,
                                               void* lpOut) {
  void* wpBlock = wpBytes ? OwnCopy(wpBytes, wpSize) : nullptr;
  void* lpBlock = lpBytes ? OwnCopy(lpBytes, lpSize) : nullptr;
  const WPARAM wp = wpBytes ? reinterpret_cast<WPARAM>(wpBlock) : WPARAM(wpSize);
  const LPARAM lp = lpBytes ? reinterpret_cast<LPARAM>(lpBlock) : LPARAM(lpSize);
  const LRESULT result = ::SendMessageW(window, message, wp, lp);
  if (lpBlock && lpOut) std::memcpy(lpOut, lpBlock, lpSize);
  if (wpBlock) ::HeapFree(OwnHeap(), 0, wpBlock);
  if (lpBlock) ::HeapFree(OwnHeap(), 0, lpBlock);
  return result;
}
