// Decoding the splash pictures with the system's imaging component.
#include <wincodec.h>
#include <wrl/client.h>

#include <cstring>

#include "splash/SplashForm.h"

namespace velmont::splash {
namespace {

using Microsoft::WRL::ComPtr;

// Joins the failed step's name and the code as eight hex digits, for example "factory 0x80040154".
// The longest step word passed in this file, "converter", gives 20 characters, well within the 64
// of the buffer.
std::wstring HResultText(const wchar_t* step, HRESULT hr) {
  wchar_t text[64];
  swprintf(text, 64, L"%ls 0x%08lX", step, static_cast<unsigned long>(hr));
  return text;
}

// A 16-bit unsigned value of the frame's metadata, or `def`.
int MetadataInt(IWICBitmapFrameDecode& frame, const wchar_t* name, int def) {
  // The ComPtr constructor takes a reference of its own, so the one that came with the raw pointer
  // is released right after it. The other COM objects in this file are taken over in the same two
  // steps.
  IWICMetadataQueryReader* raw = nullptr;
  if (FAILED(frame.GetMetadataQueryReader(&raw)) || !raw) return def;
  ComPtr<IWICMetadataQueryReader> reader(raw);
  raw->Release();
  PROPVARIANT value;
  PropVariantInit(&value);
  int out = def;
  // A missing entry or a value of another type than VT_UI2 leaves `def` in place, so a format
  // without this metadata is no error.
  if (SUCCEEDED(reader->GetMetadataByName(name, &value)) && value.vt == VT_UI2) out = value.uiVal;
  PropVariantClear(&value);
  return out;
}

// Copies a frame's pixels (converted to 32-bit BGRA) into a new top-down DIB section.
bool FramePicture(IWICImagingFactory& factory, IWICBitmapFrameDecode& frame, Picture& out,
                  std::wstring& error) {
  IWICFormatConverter* rawConverter = nullptr;
  HRESULT hr = factory.CreateFormatConverter(&rawConverter);
  if (FAILED(hr)) return error = HResultText(L"converter", hr), false;
  ComPtr<IWICFormatConverter> converter(rawConverter);
  rawConverter->Release();
  // Alpha comes out premultiplied, the form that AlphaBlend and layered windows take.
  hr = converter->Initialize(&frame, GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone,
                             nullptr, 0.0, WICBitmapPaletteTypeCustom);
  if (FAILED(hr)) return error = HResultText(L"convert", hr), false;
  UINT w = 0, h = 0;
  converter->GetSize(&w, &h);
  // A failed GetSize leaves both sides 0 and ends here too. The upper limit also keeps the byte
  // count in range: 8192 * 8192 * 4 is 268435456, which fits a UINT.
  if (w == 0 || h == 0 || w > 8192 || h > 8192) return error = L"size", false;

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = LONG(w);
  // The negative height puts the top row first in memory, the order in which CopyPixels writes.
  info.bmiHeader.biHeight = -LONG(h);  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  // The section's memory belongs to the bitmap, so `bits` is valid just as long as the handle and
  // is not freed on its own.
  out.bitmap.reset(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!out.bitmap || !bits) return error = L"bitmap", false;
  // At four bytes a pixel, a row is already a multiple of four bytes, so the stride is w * 4
  // without padding.
  hr = converter->CopyPixels(nullptr, w * 4, w * h * 4, static_cast<BYTE*>(bits));
  if (FAILED(hr)) return error = HResultText(L"pixels", hr), false;
  out.width = int(w);
  out.height = int(h);
  out.left = MetadataInt(frame, L"/imgdesc/Left", 0);
  out.top = MetadataInt(frame, L"/imgdesc/Top", 0);
  return true;
}

}  // namespace

// Needs COM initialised on the calling thread, and `error` empty on entry, because text found in
// it at the end discards the frames. The result is either the full list of frames or an empty one
// with a reason in `error`.
std::vector<Picture> LoadPictureFrames(const std::wstring& path, std::wstring& error) {
  std::vector<Picture> frames;
  IWICImagingFactory* rawFactory = nullptr;
  HRESULT hr = ::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_PPV_ARGS(&rawFactory));
  if (FAILED(hr)) {
    error = HResultText(L"factory", hr);
    return frames;
  }
  ComPtr<IWICImagingFactory> factory(rawFactory);
  rawFactory->Release();

  IWICBitmapDecoder* rawDecoder = nullptr;
  hr = factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ,
                                          WICDecodeMetadataCacheOnLoad, &rawDecoder);
  if (FAILED(hr)) {
    error = HResultText(L"decoder", hr);
    return frames;
  }
  ComPtr<IWICBitmapDecoder> decoder(rawDecoder);
  rawDecoder->Release();

  UINT count = 0;
  // The result is not needed here: on failure `count` stays 0 and the call ends with "no frame".
  decoder->GetFrameCount(&count);
  for (UINT i = 0; i < count; ++i) {
    IWICBitmapFrameDecode* rawFrame = nullptr;
    hr = decoder->GetFrame(i, &rawFrame);
    if (FAILED(hr)) {
      error = HResultText(L"frame", hr);
      break;
    }
    ComPtr<IWICBitmapFrameDecode> frame(rawFrame);
    rawFrame->Release();
    Picture picture;
    // FramePicture has already put the reason in `error`, which makes the end of the function drop
    // the frames gathered so far.
    if (!FramePicture(*factory.Get(), *frame.Get(), picture, error)) break;
    frames.push_back(std::move(picture));
  }
  if (frames.empty() && error.empty()) error = L"no frame";
  if (!error.empty()) frames.clear();  // a file that decodes only in part counts as broken
  return frames;
}

}  // namespace velmont::splash
