#pragma once
// The start-up record of the framework library: every start-up parameter, merged once from the
// built-in defaults, the program's INI file, the command line and the application manifest.
// Texts are wide. Pure code: builds natively too.
#include <cstdint>
#include <string>
#include <vector>

namespace rules {

// How new windows open.
enum TOpenState : std::uint8_t { OSInSelf = 0, OSNewWindow = 1, OSInTAB = 2, OSAuto = 3 };

// Window options.
struct TFormParams {
  bool bHidePageControl = false;
  bool bHideToolBar = false;
  bool bHideBoard = false;
  std::uint32_t bHideActionButton = 0;
  std::uint8_t gHideWebBoard = 0;
  std::wstring statusInfo;
  bool FullScreen = false;
  bool bHideHeadBar = true;
  bool bHideStatusBar = true;
  std::int32_t iWidth = 800;
  std::int32_t iHeight = 600;
  std::uint32_t iMinWidth = 0;
  std::uint32_t iMinHeight = 0;
  std::uint8_t formPostion = 4;  // centred on the screen
  bool bFixed = false;
  bool SubFormFullScreen = false;
};

// Engine and offline-cache options.
struct Tbrowser {
  std::wstring cache_path;
  std::wstring proxy_server;
  bool EnableDebugLog = false;
  std::int32_t remote_debugging_port = 0;  // 0: the engine's default
  bool EnablePreBuffer = true;
  std::int32_t AutoTestCnt = 0;
  std::uint32_t CloseDelay = 0;
  bool switchhttps = false;
  std::int32_t iAutoClearBuffer = 0;
  bool SaveCookies = true;
};

// Member initialisers are the built-in defaults; the three marked "applied last" are filled by
// FinishStartupParams when nothing configured them.
struct TControlParams {
  std::wstring sparams;  // KvList of window options (third command-line argument)
  bool gIsUseCef = true;
  std::wstring surl;     // index page as used now
  std::wstring sVerUrl;  // version file of the offline cache
  std::wstring sSrcUrl;  // index page as configured, before a start-time https switch
  std::wstring AppID;
  TOpenState aOpenMode = OSInTAB;
  bool bOpenAlony = false;
  std::wstring sGlobalTitle;  // applied last: "Tamberk浏览器"
  std::wstring gsFrameCode;   // applied last: "A01"
  std::wstring sGroup;
  bool gUseMutex = false;
  std::wstring TamberkClassRoomMutex;
  bool gUserTamberkClassRoom = false;
  bool bNeedShow = true;
  std::wstring ProductCode;
  std::wstring AreaCode;
  std::wstring ico;
  bool bInSubProc = false;
  std::wstring version;  // applied last: "0.0.0"
  std::wstring sProxyServer;
  std::wstring sEXERootPath;
  bool bIsPreRun = false;
  std::wstring sMainFestContent;
  TFormParams FormParam;
  Tbrowser Browser;
  std::int32_t installType = 0;
  std::int32_t iTaskbarICOMode = 1;
  bool bMinFormAutoHide = false;
  bool bWhenCloseNeedAsk = true;
  std::wstring BufferDir;  // with a trailing backslash
  std::uint32_t iLimitRequest = 15;
  std::uint32_t iRequestTimeOut = 3000;  // ms
  std::vector<std::wstring> lstPopupMenus;
  std::wstring PopForm;
};

}  // namespace rules
