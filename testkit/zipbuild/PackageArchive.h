#pragma once
// Writes package archives: zip files whose entries are deflated (or stored), names in UTF-8
// (flag bit 11) so that Chinese names travel intact. Any name can be written, hostile ones
// included ("..\x", "C:\x", "CON"), so tests can check that they are refused.
// Pure code: builds natively too.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "zipbuild/ZipBuilder.h"

namespace zipbuild {

class ZipWriter {
 public:
  // `name` as stored (use "/" between folders); `deflate` false stores the bytes as they are.
  void Add(std::wstring_view name, std::string_view bytes, bool deflate = true);
  // The whole archive.
  std::string Finish() const;

 private:
  std::vector<BuildEntry> entries_;
};

// Bytes for a file of a package: `size` bytes from `seed`, about half compressible (text-like
// runs mixed with noise), as real program files are.
std::string PackageFileBytes(std::uint32_t seed, std::size_t size);

}  // namespace zipbuild
