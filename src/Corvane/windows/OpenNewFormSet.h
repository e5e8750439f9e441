#pragma once
// The record that tells a browser window how to open: 5,040 bytes, little-endian, the same bytes
// in this process and at offset 0 of the shared window block of another process. Read and
// written as whole bytes (memcpy), never by pointing a struct at shared memory. Pure code.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace windows {

// Run mode of a browser window.
enum TWebRunMode : std::uint8_t {
  RMBrowser = 0,
  RMMutiProcInc = 1,    // window of a pre-started child process
  RMSingleProcInc = 2,  // window owned by a caller window of this process
  RMAsAppForm = 3,      // ordinary application window
  RMAsPopBubble = 4,    // notification bubble
};

struct TOpenNewFormSet {
  static constexpr std::size_t kUrlBytes = 4988;  // zero-terminated: at most 4,987 characters

  std::uint32_t CallerHd;       // caller window (0: none)
  std::uint32_t BrowserForm;    // answer: the new window object (in the answering process)
  std::uint32_t BrowserFormHd;  // answer: the new window's handle
  std::uint32_t MainFormHd;     // answer: the answering process's framework main window
  std::uint8_t bUseIE;
  std::uint8_t bNeedShow;
  std::uint8_t iOpenStat;  // TOpenState
  std::uint8_t bHideBoard;
  std::uint8_t bHidePageControl;
  std::uint8_t bHideToolBar;
  char sUrl[kUrlBytes];  // ANSI
  std::uint8_t bHideHeadBar;
  std::uint8_t bHideStatusBar;
  std::uint8_t bHideWebBoarder;
  std::uint8_t pad1[3];
  std::uint32_t bHideActionButton;  // caption-button set 0..5
  char frameCode[4];                // ANSI, not terminated
  std::uint8_t popMax;
  std::uint8_t bFixed;
  std::uint8_t pad2[2];
  std::int32_t iWidth;   // used when above 0
  std::int32_t iHeight;  // used when above 0
  std::uint8_t RunMode;  // TWebRunMode
  std::uint8_t pad3[3];

  // The URL up to its terminator (or the end of the field).
  std::string Url() const;
  // Stores the URL, cut to 4,987 bytes, zero-filling the rest of the field.
  void SetUrl(std::string_view ansiUrl);
  std::string FrameCode() const;  // up to 4 characters
};

static_assert(sizeof(TOpenNewFormSet) == 5040);
static_assert(offsetof(TOpenNewFormSet, CallerHd) == 0);
static_assert(offsetof(TOpenNewFormSet, BrowserForm) == 4);
static_assert(offsetof(TOpenNewFormSet, BrowserFormHd) == 8);
static_assert(offsetof(TOpenNewFormSet, MainFormHd) == 12);
static_assert(offsetof(TOpenNewFormSet, bUseIE) == 16);
static_assert(offsetof(TOpenNewFormSet, bNeedShow) == 17);
static_assert(offsetof(TOpenNewFormSet, iOpenStat) == 18);
static_assert(offsetof(TOpenNewFormSet, bHideBoard) == 19);
static_assert(offsetof(TOpenNewFormSet, bHidePageControl) == 20);
static_assert(offsetof(TOpenNewFormSet, bHideToolBar) == 21);
static_assert(offsetof(TOpenNewFormSet, sUrl) == 22);
static_assert(offsetof(TOpenNewFormSet, bHideHeadBar) == 5010);
static_assert(offsetof(TOpenNewFormSet, bHideStatusBar) == 5011);
static_assert(offsetof(TOpenNewFormSet, bHideWebBoarder) == 5012);
static_assert(offsetof(TOpenNewFormSet, pad1) == 5013);
static_assert(offsetof(TOpenNewFormSet, bHideActionButton) == 5016);
static_assert(offsetof(TOpenNewFormSet, frameCode) == 5020);
static_assert(offsetof(TOpenNewFormSet, popMax) == 5024);
static_assert(offsetof(TOpenNewFormSet, bFixed) == 5025);
static_assert(offsetof(TOpenNewFormSet, pad2) == 5026);
static_assert(offsetof(TOpenNewFormSet, iWidth) == 5028);
static_assert(offsetof(TOpenNewFormSet, iHeight) == 5032);
static_assert(offsetof(TOpenNewFormSet, RunMode) == 5036);
static_assert(offsetof(TOpenNewFormSet, pad3) == 5037);

// A zero-filled record.
TOpenNewFormSet EmptyOpenNewFormSet();
// The record held by `bytes` (at least sizeof(TOpenNewFormSet) of them).
TOpenNewFormSet ReadOpenNewFormSet(const void* bytes);
void WriteOpenNewFormSet(void* bytes, const TOpenNewFormSet& record);

}  // namespace windows
