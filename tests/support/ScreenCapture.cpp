/*
 * Copies the primary screen into an array of pixels once, in the constructor, and answers the
 * later questions from that array. If the copy fails, the size stays 0 and the array empty, so the
 * queries find nothing and SavePng returns false. The queries over an area share one loop that
 * clips the rectangle to the picture. Saving goes through WritePng, which also takes pixels from
 * elsewhere.
 */
#include "ScreenCapture.h"

#include <wincodec.h>
#include <wrl/client.h>

#include <algorithm>
#include <cstring>

namespace testing_support {

ScreenPicture::ScreenPicture() {
  const int width = ::GetSystemMetrics(SM_CXSCREEN);
  const int height = ::GetSystemMetrics(SM_CYSCREEN);
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  // At 32 bits a pixel the rows have no padding at their ends, so the picture can be copied as one
  // run of width * height values.
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap) {
    // A bitmap can be drawn on only while it is selected into a device context, and it has to be
    // taken out again before it is deleted.
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    if (::BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY)) {
      // Set only after the copy has worked, so that the size and `pixels_` agree.
      width_ = width;
      height_ = height;
      pixels_.resize(std::size_t(width) * std::size_t(height));
      std::memcpy(pixels_.data(), bits, pixels_.size() * sizeof(std::uint32_t));
    }
    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
  }
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
}

namespace {

// Calls `visit(x, y, colour)` for each pixel of the area that lies on the picture.
template <typename Visit>
void ForEachPixel(const std::vector<std::uint32_t>& pixels, int width, int height, const RECT& area,
                  Visit visit) {
  // Right and bottom are exclusive, and what lies off the picture is cut away: left -5 and right
  // 10 visit columns 0 to 9. The mask drops the unused top byte, so colours compare as 0x00RRGGBB.
  for (int y = std::max<int>(area.top, 0); y < std::min<int>(area.bottom, height); ++y) {
    for (int x = std::max<int>(area.left, 0); x < std::min<int>(area.right, width); ++x)
      visit(x, y, pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] & 0xFFFFFF);
  }
}

template <typename Test>
std::size_t Count(const std::vector<std::uint32_t>& pixels, int width, int height, const RECT& area,
                  Test test) {
  std::size_t n = 0;
  ForEachPixel(pixels, width, height, area, [&](int, int, std::uint32_t p) { n += test(p); });
  return n;
}

}  // namespace

std::size_t ScreenPicture::DarkPixels(const RECT& area) const {
  // The sum of the three channels is compared with 384, an average of 128. Pure red (255) counts
  // as dark, while 0x808080 gives exactly 384 and does not.
  return Count(pixels_, width_, height_, area, [](std::uint32_t p) {
    return (p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF) < 3 * 128;
  });
}

std::uint32_t ScreenPicture::PixelAt(int x, int y) const {
  // A point off the picture reads as 0, which is also the value of black.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return pixels_[std::size_t(y) * std::size_t(width_) + std::size_t(x)] & 0xFFFFFF;
}

std::size_t ScreenPicture::CountColor(const RECT& area, std::uint32_t color) const {
  return Count(pixels_, width_, height_, area, [color](std::uint32_t p) { return p == color; });
}

RECT ScreenPicture::ColorBounds(const RECT& area, std::uint32_t color) const {
  RECT bounds{};
  ForEachPixel(pixels_, width_, height_, area, [&](int x, int y, std::uint32_t p) {
    // UnionRect ignores an empty rectangle, so the first match replaces the zero start instead of
    // stretching from the corner. Matches at (3,4) and (7,5) give left 3, top 4, right 8, bottom
    // 6.
    const RECT pixel{x, y, x + 1, y + 1};
    if (p == color) ::UnionRect(&bounds, &bounds, &pixel);
  });
  return bounds;
}

bool ScreenPicture::SavePng(const std::wstring& path) const {
  return Taken() && WritePng(path, width_, height_, pixels_.data());
}

bool WritePng(const std::wstring& path, int width, int height, const std::uint32_t* pixels) {
  using Microsoft::WRL::ComPtr;
  ComPtr<IWICImagingFactory> factory;
  ComPtr<IWICStream> stream;
  ComPtr<IWICBitmapEncoder> encoder;
  ComPtr<IWICBitmapFrameEncode> frame;
  WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
  // Each step uses objects made by the ones before it, and the chain stops at the first failure,
  // so no step works on an object that was not made.
  if (FAILED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(&factory))) ||
      FAILED(factory->CreateStream(&stream)) ||
      FAILED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE)) ||
      FAILED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) ||
      FAILED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)) ||
      FAILED(encoder->CreateNewFrame(&frame, nullptr)) || FAILED(frame->Initialize(nullptr)) ||
      FAILED(frame->SetSize(UINT(width), UINT(height))) || FAILED(frame->SetPixelFormat(&format))) {
    return false;
  }
  // Screen pixels carry no alpha: they are written opaque.
  std::vector<std::uint32_t> opaque(pixels, pixels + std::size_t(width) * std::size_t(height));
  for (std::uint32_t& p : opaque) p |= 0xFF000000u;
  const UINT stride = UINT(width) * 4;
  // The frame has to be committed before the encoder; the PNG is complete only after both.
  return SUCCEEDED(frame->WritePixels(UINT(height), stride, stride * UINT(height),
                                      reinterpret_cast<BYTE*>(opaque.data()))) &&
         SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
}

bool CaptureScreenPng(const std::wstring& path) { return ScreenPicture().SavePng(path); }

}  // namespace testing_support
