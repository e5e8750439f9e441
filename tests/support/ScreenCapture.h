#pragma once
// Pictures of the whole screen (the virtual display of the tests): taken into memory, looked at,
// saved as PNG through the system's imaging component. The caller has initialised COM on its
// thread before saving.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

class ScreenPicture {
 public:
  // Takes the picture now.
  ScreenPicture();
  bool Taken() const { return !pixels_.empty(); }
  // Pixels inside the rectangle (screen coordinates) darker than mid grey: text on a light
  // page.
  std::size_t DarkPixels(const RECT& area) const;
  // The colour at a point (0x00RRGGBB), and how many pixels of the rectangle have it.
  std::uint32_t PixelAt(int x, int y) const;
  std::size_t CountColor(const RECT& area, std::uint32_t color) const;
  // The smallest rectangle holding every pixel of the area with that colour (empty when none):
  // where a failed check looks.
  RECT ColorBounds(const RECT& area, std::uint32_t color) const;
  bool SavePng(const std::wstring& path) const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint32_t> pixels_;  // BGRX, top-down
};

// Takes a picture and saves it.
bool CaptureScreenPng(const std::wstring& path);

// Writes 32-bit pixels (BGRX or BGRA, top-down, width * height) as a PNG file.
bool WritePng(const std::wstring& path, int width, int height, const std::uint32_t* pixels);

}  // namespace testing_support
