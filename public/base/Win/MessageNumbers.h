#pragma once
// The compile-time check of a window's message table: the private messages one window receives
// must have different numbers, or one of them is handled as the other. Numbers may repeat across
// windows. Pure code.
#include <initializer_list>

namespace win {

constexpr bool AllDifferent(std::initializer_list<unsigned> numbers) {
  for (const unsigned* a = numbers.begin(); a != numbers.end(); ++a) {
    for (const unsigned* b = a + 1; b != numbers.end(); ++b) {
      if (*a == *b) return false;
    }
  }
  return true;
}

}  // namespace win
