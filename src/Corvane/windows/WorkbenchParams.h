#pragma once
// The workbench's command-line argument "WBParams=<window>;<open mode>;<manager address>;
// <workbench main window>[;]". Pure code.
#include <cstdint>
#include <string>
#include <vector>

namespace windows {

enum TOpenMode : std::uint8_t { OMInTab = 0, OMShow = 1, showmodal = 2 };

struct TWorkbenchParams {
  std::uint32_t ParentHD = 0;  // window that receives the protocol messages
  TOpenMode OpenMode = OMShow;
  std::int32_t MgnAddr = 0;  // sent back as WParam of every message
  std::uint32_t WorkbenchMainHD = 0;
};

// The first argument that starts with "WBParams=" (any case), parsed; all zero without one.
TWorkbenchParams ParseWorkbenchParams(const std::vector<std::wstring>& args);

}  // namespace windows
