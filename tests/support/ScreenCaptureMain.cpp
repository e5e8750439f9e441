// screen_capture.exe <file.png>: saves a picture of the screen (used by scripts/run.sh on a
// virtual display).
#include <windows.h>
#include <objbase.h>

#include "ScreenCapture.h"

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const bool saved = testing_support::CaptureScreenPng(argv[1]);
  ::CoUninitialize();
  return saved ? 0 : 1;
}
