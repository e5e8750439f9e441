#pragma once
// The protocol between the library and an outside workbench that embeds its main window
// (WParam: the manager address), one table for each receiving window. Pure code.
#include "Win/MessageNumbers.h"

namespace windows::wm {

// Sent or posted to the workbench's window.
constexpr unsigned kWmRegisterProcess = 2025;
constexpr unsigned kWmEmbedWindow = 2026;
constexpr unsigned kWmAnswerWindow = 2027;
constexpr unsigned kWmMinRestore = 2029;  // LParam kWbMinimized or kWbRestored
constexpr unsigned kWmLoadFinished = 2031;
constexpr unsigned kWmActivated = 2033;
constexpr unsigned kWbMinimized = 101;
constexpr unsigned kWbRestored = 102;
static_assert(win::AllDifferent({kWmRegisterProcess, kWmEmbedWindow, kWmAnswerWindow, kWmMinRestore,
                                 kWmLoadFinished, kWmActivated}),
              "two messages to the workbench share a number");

// Received from the workbench by the library's own workbench window (TWorkbenchApp).
constexpr unsigned kWmShowEmbedded = 2028;
constexpr unsigned kWmAlive = 2030;  // answers kWorkbenchAlive
constexpr long kWorkbenchAlive = 201;
static_assert(win::AllDifferent({kWmShowEmbedded, kWmAlive}),
              "two messages of the workbench window share a number");

}  // namespace windows::wm
