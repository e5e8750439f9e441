// Fuzzes the open command any process may send a framework window. The URL and options come
// from the declared bytes before their first zero byte (what follows it changes nothing); the
// options hold no blank, the URL no "%20" left, and both stand in the text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "windows/OpenCommand.h"

namespace {

std::string EscapedBlanks(const std::string& url) {
  std::string out;
  for (char c : url) out += c == ' ' ? std::string("%20") : std::string(1, c);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view declared(reinterpret_cast<const char*>(data), size);
  const auto command = windows::ParseOpenCommand(declared);
  const std::string_view text = declared.substr(0, declared.find('\0'));
  const std::string longer = std::string(text) + '\0' + "CEF x.html Title=Other";
  const auto again = windows::ParseOpenCommand(longer);
  if (command.has_value() != again.has_value()) __builtin_trap();
  if (!command) return 0;
  if (command->url != again->url || command->options != again->options) __builtin_trap();
  if (command->options.empty() ||
      command->options.find_first_of(std::string(" \0", 2)) != std::string::npos)
    __builtin_trap();
  if (command->url.find("%20") != std::string::npos) __builtin_trap();
  // Both are pieces of the text, the URL as it stood there.
  const std::string url = EscapedBlanks(command->url);
  if (url.empty() || url.find(' ') != std::string::npos ||
      text.find(url) == std::string_view::npos ||
      text.find(command->options) == std::string_view::npos)
    __builtin_trap();
  return 0;
}
