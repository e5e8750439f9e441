/*
 * Keeps a list of clients in memory, backed by one INI file, and records the pre-download program
 * in it. The constructor reads all client lines; changes are made in memory and reach the file
 * only through SaveClient, one client at a time. A client's id is both its key in the client
 * section and part of the name of its status section, so a new client must be saved before its
 * status is written. The status entries are built from the product list in the version file that
 * libPath names.
 */
#include "predownload/ClientInfoMgr.h"

#include <windows.h>

#include <objbase.h>

#include <cwctype>

#include "Text/ValueText.h"
#include "Win/Ansi.h"
#include "Win/FileSystem.h"
#include "util/DaemonKv.h"
#include "util/DaemonLog.h"
#include "util/Folders.h"
#include "util/Ini.h"
#include "util/Version.h"

namespace wardmill {
namespace {

constexpr wchar_t kClients[] = L"ClientInfo";

std::wstring StatusSection(const ClientInfo& client) { return L"UpgradeStatus_" + client.id; }

// Returns "" when no GUID can be made, which SaveClient takes as a reason to write nothing. The
// braced text has 38 characters and a null, so 40 places are enough.
std::wstring NewGuidText() {
  GUID guid;
  if (FAILED(::CoCreateGuid(&guid))) return {};
  wchar_t text[40] = {};
  ::StringFromGUID2(guid, text, 40);
  return text;
}

}  // namespace

bool ReadFlag(const std::wstring& text) {
  const std::wstring t = text::Trim(text);
  if (win::WideEqualsNoCase(t, L"true")) return true;
  if (win::WideEqualsNoCase(t, L"false")) return false;
  // An empty value means yes, the same default the ClientInfo flags have.
  if (t.empty()) return true;
  wchar_t* end = nullptr;
  const long long value = std::wcstoll(t.c_str(), &end, 10);
  // Only a text that is a number to its end counts as one: "0" is no, "2" is yes, but "0abc" stops
  // early and falls through to yes.
  if (end && *end == 0) return value != 0;
  return true;  // unreadable
}

// Walks the text once, switching between quoted and plain state. Quotes only shield separators and
// are not kept: A=1;"B C=2" gives the items A=1 and B C=2. An unclosed quote runs to the end of
// the text.
std::vector<std::wstring> SplitProductInfo(const std::wstring& text) {
  std::vector<std::wstring> items;
  std::wstring current;
  bool quoted = false;
  const auto flush = [&] {
    const std::wstring item = text::Trim(current);
    if (!item.empty()) items.push_back(item);
    current.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    if (quoted) {
      // Inside quotes a doubled quote stands for one quote character, and the second is skipped so
      // that it does not end the quoted part.
      if (c == L'"' && i + 1 < text.size() && text[i + 1] == L'"') {
        current += L'"';
        ++i;
      } else if (c == L'"') {
        quoted = false;
      } else {
        current += c;
      }
    } else if (c == L'"') {
      quoted = true;
    } else if (c == L';' || (c > 0 && c <= L' ')) {
      flush();
    } else {
      current += c;
    }
  }
  // The last item has no separator after it and would be lost without this.
  flush();
  return items;
}

ClientInfoMgr::ClientInfoMgr(std::wstring iniFile) : file_(std::move(iniFile)) {
  for (const auto& id : IniKeys(file_, kClients)) {
    const std::wstring value = IniRead(file_, kClients, id, L"").value;
    ClientInfo client;
    client.id = id;
    client.path = KvGet(value, L"path");
    client.exeLst = KvGet(value, L"exeLst");
    client.libPath = KvGet(value, L"libPath");
    client.funcParams = KvGet(value, L"funcParams");
    client.autoUpdate = ReadFlag(KvGet(value, L"autoUpdate"));
    client.autoInstall = ReadFlag(KvGet(value, L"autoInstall"));
    client.preDeploy = ReadFlag(KvGet(value, L"preDeploy"));
    clients_.push_back(std::move(client));
  }
}

// Adding may move the stored clients, so a reference taken from Items must not be used after a
// later Add.
int ClientInfoMgr::Add(ClientInfo client) {
  clients_.push_back(std::move(client));
  return int(clients_.size()) - 1;
}

int ClientInfoMgr::IndexOfPath(const std::wstring& path) const {
  for (size_t i = 0; i < clients_.size(); ++i) {
    if (win::WideEqualsNoCase(clients_[i].path, path)) return int(i);
  }
  return -1;
}

// The new id is written into the caller's object, so that the status methods afterwards find the
// matching section. The line is built from an empty text and replaces the former one whole.
bool ClientInfoMgr::SaveClient(ClientInfo& client) {
  if (client.id.empty()) client.id = NewGuidText();
  if (client.id.empty()) return false;
  std::wstring value = KvSet(L"", L"path", client.path);
  value = KvSet(value, L"exeLst", client.exeLst);
  value = KvSet(value, L"libPath", client.libPath);
  value = KvSet(value, L"funcParams", client.funcParams);
  value = KvSet(value, L"autoUpdate", client.autoUpdate ? L"1" : L"0");
  value = KvSet(value, L"autoInstall", client.autoInstall ? L"1" : L"0");
  value = KvSet(value, L"preDeploy", client.preDeploy ? L"1" : L"0");
  return IniWrite(file_, kClients, client.id, value);
}

bool ClientInfoMgr::HasUpgradeStatus(const ClientInfo& client) const {
  return !IniKeys(file_, StatusSection(client)).empty();
}

std::optional<VersionInfo> ClientInfoMgr::ReadVersionInfo(const ClientInfo& client) const {
  const std::wstring& file = client.libPath;
  // The length is tested before the ending is cut out, since size() - 4 would wrap around for a
  // shorter name.
  if (!win::FileExists(file) || file.size() < 4 ||
      !win::WideEqualsNoCase(file.substr(file.size() - 4), L".ini")) {
    return std::nullopt;
  }
  VersionInfo info;
  info.nsrsbh = IniRead(file, L"INFO", L"NSRSBH", L"").value;
  info.productInfo = IniRead(file, L"INFO", L"PRODUCTINFO", L"").value;
  info.swjgdm = IniRead(file, L"INFO", L"SWJGDM", L"").value;
  info.funcParams = IniRead(file, L"INFO", L"FUNCPARAMS", L"").value;
  return info;
}

bool ClientInfoMgr::WriteUpgradeStatus(const ClientInfo& client) {
  const std::optional<VersionInfo> info = ReadVersionInfo(client);
  if (!info) return false;
  const std::wstring section = StatusSection(client);
  // Erased only after the version file was read, so a missing file leaves the old status in place.
  // Erasing also removes products that the new list no longer names.
  IniEraseSection(file_, section);
  for (const auto& item : SplitProductInfo(info->productInfo)) {
    const size_t eq = item.find(L'=');
    // An item needs a name before its "=": "App=1.2" is stored under App, while "App" and "=1.2"
    // are skipped.
    if (eq == std::wstring::npos || eq == 0) continue;
    const std::wstring version = NormalizeVersion(item.substr(eq + 1));
    // Current and upgrade version start out equal, with status 0 and no path or md5.
    std::wstring value = KvSet(L"", L"curVer", version);
    value = KvSet(value, L"upgradeVer", version);
    value = KvSet(value, L"path", L"");
    value = KvSet(value, L"status", L"0");
    value = KvSet(value, L"md5", L"");
    value = KvSet(value, L"lastUpdateTime", NowText());
    IniWrite(file_, section, item.substr(0, eq), value);
  }
  return true;
}

void RegisterPreDownloadClient(const Folders& folders) {
  const std::wstring cfg = folders.ServiceFolder() + L"PreDownload.cfg";
  const std::wstring path = IniRead(cfg, L"PreDownload", L"PreDownloadPath", L"").value;
  const std::wstring ver = IniRead(cfg, L"PreDownload", L"PreDownloadVer", L"").value;
  ClientInfoMgr mgr(folders.ImportantFolder() + L"\\ZqUpdate.ini");
  int index = mgr.IndexOfPath(path);
  bool changed;
  if (index < 0) {
    ClientInfo client;
    client.path = path;
    client.libPath = ver;
    index = mgr.Add(std::move(client));
    changed = true;
  } else {
    ClientInfo& client = mgr.Items(index);
    // Compared before libPath is overwritten below; afterwards the two would be equal and a new
    // version file would go unnoticed.
    changed = !win::WideEqualsNoCase(client.libPath, ver);
    client.path = path;
    client.libPath = ver;
    client.exeLst.clear();
    client.funcParams.clear();
  }
  // Fetched by index for both branches, after any Add has finished moving elements.
  ClientInfo& client = mgr.Items(index);
  if (!mgr.SaveClient(client)) return;
  // An unchanged client that already has a status keeps it, so entries stored there are not reset
  // on each call. Saving comes first because the section name needs the id.
  if (!changed && mgr.HasUpgradeStatus(client)) return;
  mgr.WriteUpgradeStatus(client);
}

}  // namespace wardmill
