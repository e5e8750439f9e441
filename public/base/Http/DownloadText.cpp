#include "Http/DownloadText.h"

#include <cstdio>

namespace http {

std::wstring FormatByteSize(double value) {
  if (value < 0) return L"--";
  static const wchar_t* const kUnits[] = {L"B", L"KB", L"MB", L"GB", L"TB", L"PB"};
  size_t unit = 0;
  while (value > 1024 && unit + 1 < std::size(kUnits)) {
    value /= 1024;
    ++unit;
  }
  wchar_t buf[64];
  std::swprintf(buf, std::size(buf), L"%.2f%ls", value, kUnits[unit]);
  return buf;
}

std::wstring FormatLeftTime(int64_t milliseconds) {
  if (milliseconds < 0) return L"--:--:--";
  const int64_t seconds = milliseconds / 1000;
  const int64_t days = seconds / 86400;
  if (days >= 1000) return L"大于999天...";
  if (days >= 1) return std::to_wstring(days) + L"天 ";
  wchar_t buf[16];
  std::swprintf(buf, std::size(buf), L"%02d:%02d:%02d", int(seconds / 3600), int(seconds / 60 % 60),
                int(seconds % 60));
  return buf;
}

}  // namespace http
