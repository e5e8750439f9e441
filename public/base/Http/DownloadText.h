#pragma once
// Texts of download progress: byte sizes and remaining time.
#include <cstdint>
#include <string>

namespace http {

// "--" for a negative value; otherwise the value with two decimals and the largest unit of
// B, KB, MB, GB, TB, PB that leaves it at most 1024 ("1.50KB", "1024.00B").
std::wstring FormatByteSize(double value);
// "--:--:--" for a negative value, "大于999天..." from 1000 days, "<days>天 " from one day,
// otherwise "hh:mm:ss".
std::wstring FormatLeftTime(int64_t milliseconds);

}  // namespace http
