#pragma once
// Extraction through the project's zip reader, which checks the whole archive before it writes
// anything: a hostile name (absolute, drive or UNC, ":", "..", a device name, a path leaving the
// folder) refuses the archive and the folder stays as it was.
#include "zip/Unzip.h"

namespace wardmill {

class ZipExtractor : public Extractor {
 public:
  // Packages are extracted whole; the daemon's only mask is "*.*" (every entry).
  bool Extract(const std::wstring& archive, const std::wstring& folder, const std::wstring& mask,
               std::wstring& error) override;
};

}  // namespace wardmill
