#pragma once
// The parameter buffer of the update library's entry points: a buffer of a fixed size holding
// the caller's text, passed as the address of a pointer to it; the library may write its answer
// into it. Pure code.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace update {

// The size the library expects of every parameter buffer.
inline constexpr std::size_t kParamBufferSize = 102400;

class ParamBuffer {
 public:
  // The text is cut to fit with its terminator (at the end of a whole character of code page
  // 936), so the buffer always ends in a zero byte when the library gets it.
  explicit ParamBuffer(std::string_view ansiText);
  ParamBuffer(const ParamBuffer&) = delete;
  ParamBuffer& operator=(const ParamBuffer&) = delete;

  // What the entry point receives. The pointer it points to is reset for every call, so a
  // library that turned it elsewhere never makes us read outside our buffer.
  char** Address();
  // The buffer's text up to its first zero byte, and never past the buffer's end (a library may
  // fill it without a terminator).
  std::string Text() const;

 private:
  std::vector<char> bytes_;
  char* pointer_ = nullptr;
};

// The longest prefix of `text` of at most `limit` bytes that ends at a character boundary of
// code page 936 (a lead byte 0x81..0xFE takes the next byte with it).
std::size_t Cp936Prefix(std::string_view text, std::size_t limit);

}  // namespace update
