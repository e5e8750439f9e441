#pragma once
// The open command another program sends a framework window with WM_COPYDATA (data tag 2035):
// ANSI text of blank-separated pieces, the core (not used), the URL and the window options. Any
// process may send it, also one of lower integrity (the main program lifts the message filter):
// only the bytes the sender declared are read, up to the first zero byte. Pure code: builds
// natively too.
#include <optional>
#include <string>
#include <string_view>

namespace windows {

struct OpenCommand {
  std::string url;      // the second piece, every "%20" in it a blank
  std::string options;  // the third piece: a KvList of window options ("Title"), ANSI
};

// The command the sender's declared bytes hold; nullopt with fewer than three pieces.
std::optional<OpenCommand> ParseOpenCommand(std::string_view declared);

}  // namespace windows
