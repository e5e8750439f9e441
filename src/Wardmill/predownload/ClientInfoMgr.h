#pragma once
// The register of the clients that the maker's update programs keep up to date: the INI file
// "ZqUpdate.ini" of the important-files folder. [ClientInfo] holds one KvList per client id;
// [UpgradeStatus_<id>] one status KvList per product of the client's version file.
#include <optional>
#include <string>
#include <vector>

namespace wardmill {

struct Folders;

struct ClientInfo {
  bool autoUpdate = true;
  bool autoInstall = true;
  bool preDeploy = true;
  std::wstring libPath;
  std::wstring funcParams;
  std::wstring path;
  std::wstring id;
  std::wstring exeLst;
};

struct VersionInfo {
  std::wstring nsrsbh, productInfo, swjgdm, funcParams;
};

class ClientInfoMgr {
 public:
  // Reads every client of [ClientInfo].
  explicit ClientInfoMgr(std::wstring iniFile);

  int Add(ClientInfo client);
  ClientInfo& Items(int index) { return clients_[size_t(index)]; }
  int Count() const { return int(clients_.size()); }
  // The first client whose path equals the path, case ignored; -1 when none.
  int IndexOfPath(const std::wstring& path) const;
  // Writes the client's line (a client without id gets a new GUID first).
  bool SaveClient(ClientInfo& client);
  bool HasUpgradeStatus(const ClientInfo& client) const;
  // The [INFO] keys of the client's version file; nullopt when it is missing or no ".ini".
  std::optional<VersionInfo> ReadVersionInfo(const ClientInfo& client) const;
  // Rewrites the client's status section from its version file's PRODUCTINFO.
  bool WriteUpgradeStatus(const ClientInfo& client);

 private:
  std::wstring file_;
  std::vector<ClientInfo> clients_;
};

// "Yes" unless the text is "0" or "false" (case ignored); a number is yes when not zero.
bool ReadFlag(const std::wstring& text);
// The items of a PRODUCTINFO text: split at ";" and, outside double quotes, at blanks;
// trimmed, empty ones dropped.
std::vector<std::wstring> SplitProductInfo(const std::wstring& text);

// Records the pre-download program (its folder and version file from the service folder's
// "PreDownload.cfg") as a client, and its products' status when new or changed.
void RegisterPreDownloadClient(const Folders& folders);

}  // namespace wardmill
