// The workbench's command-line argument "WBParams=..." among arbitrary arguments: without one the
// record is all zero; with one, the record written back as an argument reads back the same, and
// arguments after the first workbench argument change nothing.
// Input: arguments separated by NUL.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Text/ValueText.h"
#include "fuzzinput/FuzzInput.h"
#include "windows/WorkbenchParams.h"

namespace {

bool Same(const windows::TWorkbenchParams& a, const windows::TWorkbenchParams& b) {
  return a.ParentHD == b.ParentHD && a.OpenMode == b.OpenMode && a.MgnAddr == b.MgnAddr &&
         a.WorkbenchMainHD == b.WorkbenchMainHD;
}

std::wstring Written(const windows::TWorkbenchParams& p) {
  const wchar_t* mode = p.OpenMode == windows::OMInTab     ? L"tab"
                        : p.OpenMode == windows::showmodal ? L"showmodal"
                                                           : L"show";
  return L"WBParams=" + std::to_wstring(p.ParentHD) + L";" + mode + L";" +
         std::to_wstring(p.MgnAddr) + L";" + std::to_wstring(p.WorkbenchMainHD);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::wstring> args = fuzzinput::WidePieces(data, size, 6);
  const windows::TWorkbenchParams p = windows::ParseWorkbenchParams(args);
  bool named = false;
  for (const std::wstring& arg : args) named = named || text::StartsWithNoCase(arg, L"wbparams=");
  if (!named) {
    if (!Same(p, windows::TWorkbenchParams{})) __builtin_trap();
    return 0;
  }
  if (!Same(windows::ParseWorkbenchParams({Written(p)}), p)) __builtin_trap();
  args.push_back(L"WBParams=1;tab;2;3");
  if (!Same(windows::ParseWorkbenchParams(args), p)) __builtin_trap();
  return 0;
}
