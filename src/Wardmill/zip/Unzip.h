#pragma once
// Extraction of the daemon's package archives. The daemon asks an Extractor, so that tests of
// the installing steps can hand in packages without building archives.
#include <string>

namespace wardmill {

class Extractor {
 public:
  virtual ~Extractor() = default;
  // Extracts every entry whose name matches the mask into the folder, keeping the entries'
  // relative folders. False with an error text when the archive cannot be read or is refused
  // (then nothing has been written).
  virtual bool Extract(const std::wstring& archive, const std::wstring& folder,
                       const std::wstring& mask, std::wstring& error) = 0;
};

struct UnzipResult {
  bool ok = false;
  std::wstring error;
};
// Extracts the archive into the folder; a missing archive or a failed extraction gives the
// error texts the daemon logs.
UnzipResult ForgeUnZipFile(Extractor& extractor, const std::wstring& archive,
                           const std::wstring& folder, const std::wstring& mask);

}  // namespace wardmill
