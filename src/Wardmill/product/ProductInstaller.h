#pragma once
// Installing the product packages ("*.dat") that lie beside the daemon: each archive is
// unpacked into its own folder, its manifest read, and every package entry installed unless
// the application repository already records it at that version. Then the installations noted
// as under way that no entry led to are settled (PendingInstalls.h).
#include <memory>
#include <string>

#include "manifest/InstallManifest.h"

namespace wardmill {

class AppRepository;
class Extractor;
class FileOps;
class ServiceHost;
struct Folders;

struct ProductDeps {
  const Folders& folders;
  FileOps& files;
  Extractor& extractor;
  AppRepository& repository;
  ServiceHost& serviceHost;
};

struct ManifestLoad {
  bool ok = false;
  std::shared_ptr<InstallManifest> manifest;
  std::wstring error;
};
// Reads the manifest file (by its byte-order mark: UTF-8 or UTF-16; otherwise the ANSI code
// page). A text that is not JSON gives a manifest without entries.
ManifestLoad LoadJsonDemonInstall(const std::wstring& path);

// The repository parameter text of an entry, values escaped as KvList values.
std::wstring RepositoryParams(PackageBinding& entry);
// The service-host argument text of an entry.
std::wstring ServiceHostArgs(PackageBinding& entry);

// False when at least one entry failed to install (or the processing of an archive raised).
bool DoProductInstall(const ProductDeps& deps);

}  // namespace wardmill
