/*
 * Copies a screen area into a GDI bitmap and lets GDI+ write it as a JPEG file. SaveScreenSnapshot
 * goes through fixed stages: find the rectangle, start GDI+, blit, wrap the bitmap, encode; the
 * first failing stage ends it with false. SnapshotFileName works separately and only builds the
 * path, so a caller runs it first when the page's name may be empty or relative.
 */
#include "bridge/ScreenSnapshot.h"

#include <objbase.h>
#include <gdiplus.h>

#include <mutex>
#include <vector>

#include "Win/GuidText.h"
#include "Win/Handle.h"

namespace bridge {
namespace {

std::wstring TempFolder() {
  wchar_t buf[MAX_PATH + 1] = {};
  const DWORD n = ::GetTempPathW(MAX_PATH + 1, buf);
  // Windows ends this path with a backslash, so names are appended directly. On failure n is 0 and
  // the result is empty.
  return std::wstring(buf, n);
}

// GDI+ stays started for the rest of the process once a picture was taken.
bool StartGdiPlus() {
  // The static initializer runs once, so a failed start is remembered too and not tried again.
  static bool started = [] {
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput input;
    return Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
  }();
  return started;
}

bool JpegEncoder(CLSID* clsid) {
  UINT count = 0, size = 0;
  if (Gdiplus::DllExports::GdipGetImageEncodersSize(&count, &size) != Gdiplus::Ok || !size)
    return false;
  // The size is in bytes and covers the codec entries plus the strings they point to, hence a byte
  // buffer and not an array of count entries. The class ID is copied out before the buffer goes.
  std::vector<unsigned char> buf(size);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buf.data());
  if (Gdiplus::DllExports::GdipGetImageEncoders(count, size, codecs) != Gdiplus::Ok) return false;
  for (UINT i = 0; i < count; ++i) {
    if (codecs[i].MimeType && std::wstring(codecs[i].MimeType) == L"image/jpeg") {
      *clsid = codecs[i].Clsid;
      return true;
    }
  }
  return false;
}

struct GdipImage {
  Gdiplus::GpBitmap* image = nullptr;
  ~GdipImage() {
    if (image) Gdiplus::DllExports::GdipDisposeImage(image);
  }
};

}  // namespace

std::wstring SnapshotFileName(const std::wstring& requested) {
  if (requested.empty()) return TempFolder() + win::NewGuidText() + L".jpg";
  // The length test guards the index: "a" and "pic.jpg" go to the temporary folder, "C:\pic.jpg"
  // stays as it is.
  if (requested.size() < 2 || requested[1] != L':') return TempFolder() + requested;
  return requested;
}

bool SaveScreenSnapshot(HWND window, const std::wstring& file, int quality) {
  RECT rc{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  // The rectangle is in screen coordinates, which is why the blit can read from the screen context
  // at rc.left, rc.top; windows lying over this one are captured with it.
  if (window && !::GetWindowRect(window, &rc)) return false;
  const int w = rc.right - rc.left, h = rc.bottom - rc.top;
  if (w <= 0 || h <= 0 || !StartGdiPlus()) return false;
  win::WindowDc screen;
  if (!screen.get()) return false;
  win::UniqueMemoryDc mem(::CreateCompatibleDC(screen.get()));
  win::UniqueBitmap bmp(::CreateCompatibleBitmap(screen.get(), w, h));
  if (!mem || !bmp) return false;
  {
    // The inner scope selects the bitmap out again before GDI+ reads it;
    // GdipCreateBitmapFromHBITMAP must not get a bitmap that is still selected.
    const win::SelectedObject selected(mem.get(), bmp.get());
    ::BitBlt(mem.get(), 0, 0, w, h, screen.get(), rc.left, rc.top, SRCCOPY);
  }
  CLSID jpeg;
  GdipImage image;
  if (!JpegEncoder(&jpeg) || Gdiplus::DllExports::GdipCreateBitmapFromHBITMAP(
                                 bmp.get(), nullptr, &image.image) != Gdiplus::Ok)
    return false;
  // Clamps the quality: -5 becomes 0 and 250 becomes 100. The parameter block stores a pointer to
  // q, so q has to live until the save returns.
  ULONG q = ULONG(quality < 0 ? 0 : quality > 100 ? 100 : quality);
  Gdiplus::EncoderParameters params;
  params.Count = 1;
  params.Parameter[0].Guid = Gdiplus::EncoderQuality;
  params.Parameter[0].Type = Gdiplus::EncoderParameterValueTypeLong;
  params.Parameter[0].NumberOfValues = 1;
  params.Parameter[0].Value = &q;
  return Gdiplus::DllExports::GdipSaveImageToFile(image.image, file.c_str(), &jpeg, &params) ==
         Gdiplus::Ok;
}

}  // namespace bridge
