#pragma once
// A growable memory stream for the model's output and loading, and UTF-16LE byte conversion
// of wide text (wide characters are 16 bits on Windows and 32 bits natively).
#include <string>
#include <string_view>

#include "JsonIntf.h"

namespace json {

class JsonMemoryStream final : public JsonStream {
 public:
  JsonMemoryStream() = default;
  explicit JsonMemoryStream(std::string bytes) : bytes_(std::move(bytes)) {}

  std::uint64_t Size() override { return bytes_.size(); }
  std::uint64_t Position() override { return position_; }
  void Seek(std::uint64_t position) override { position_ = std::size_t(position); }
  void SetSize(std::uint64_t size) override;
  std::size_t Read(void* buffer, std::size_t count) override;
  void Write(const void* buffer, std::size_t count) override;

  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
  std::size_t position_ = 0;
};

std::string WideToUtf16Le(std::wstring_view text);
std::wstring Utf16LeToWide(std::string_view bytes);

}  // namespace json
