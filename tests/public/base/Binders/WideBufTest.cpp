// WideBuf: the size prefix, and that copies and reads stay inside the block.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Binders/WideBuf.h"

namespace {

using binders::CopyStringToWideBuf;
using binders::ReadWideBuf;

TEST(WideBuf, PrefixHoldsTheBlockSize) {
  binders::WideBuf buf(255);
  std::uint32_t size = 0;
  std::memcpy(&size, reinterpret_cast<const char*>(buf.data()) - 4, 4);
  EXPECT_EQ(size, 514u);
  EXPECT_EQ(buf.capacity(), 255u);
  EXPECT_EQ(buf.Text(), L"");  // a new WideBuf starts empty
}

// A block of 8 characters laid out by hand inside a larger array, so that a write past its end
// shows in the guard characters behind it.
struct GuardedBlock {
  static constexpr std::size_t kChars = 8;
  GuardedBlock() : raw(4 / sizeof(wchar_t) + kChars + 16, L'#') {
    const std::uint32_t size = 2 * kChars + 4;
    std::memcpy(raw.data(), &size, 4);
  }
  wchar_t* chars() { return raw.data() + 4 / sizeof(wchar_t); }
  bool GuardIntact() {
    for (std::size_t i = 4 / sizeof(wchar_t) + kChars; i < raw.size(); ++i) {
      if (raw[i] != L'#') return false;
    }
    return true;
  }
  std::vector<wchar_t> raw;
};

TEST(WideBuf, CopyStringToWideBufNeverWritesPastTheBlock) {
  const struct {
    const wchar_t* text;
    const wchar_t* expected;
  } cases[] = {
      {L"", L""},
      {L"short", L"short"},
      {L"seven77", L"seven77"},           // exactly capacity - 1: fits with its terminator
      {L"eight888", L"eight88"},          // capacity: cut by one for the terminator
      {L"much longer text", L"much lo"},  // far too long
  };
  for (const auto& c : cases) {
    GuardedBlock block;
    CopyStringToWideBuf(block.chars(), c.text);
    EXPECT_STREQ(block.chars(), c.expected) << c.text;
    EXPECT_TRUE(block.GuardIntact()) << c.text;
  }
}

TEST(WideBuf, ReadTerminatesABlockFilledToItsEnd) {
  GuardedBlock block;
  for (std::size_t i = 0; i < GuardedBlock::kChars; ++i) block.chars()[i] = L'x';
  EXPECT_EQ(ReadWideBuf(block.chars()), L"xxxxxxx");
  EXPECT_TRUE(block.GuardIntact());
}

TEST(WideBuf, CopyWideBufNStopsAtCountOrZero) {
  wchar_t dst[16];
  EXPECT_STREQ(binders::CopyWideBufN(dst, L"abcdef", 3), L"abc");
  EXPECT_STREQ(binders::CopyWideBufN(dst, L"ab\0cd", 5), L"ab");
}

}  // namespace
