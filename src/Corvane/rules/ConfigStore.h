#pragma once
// The named configuration store: the process's one settings store. A configuration has a name
// (compared exactly) and holds sections of key/value texts (section and key names without
// regard to case). It lives in memory only, or is backed by a JSON file (".cfg", loaded once,
// never written) or an INI file (".ini", read and written on disk at every call).
// Pure code: files and macros are reached through IConfigFiles. No lock: main thread only.
#include <map>
#include <memory>
#include <string>

namespace rules {

enum TConfigType { CTERR = 0, CTIni = 1, CTJson = 2, CTMemory = 3 };

// What the store needs from the system.
class IConfigFiles {
 public:
  virtual ~IConfigFiles() = default;
  virtual bool FileExists(const std::wstring& path) = 0;
  // The whole file as text; false when it cannot be read.
  virtual bool ReadText(const std::wstring& path, std::wstring& text) = 0;
  virtual std::wstring IniRead(const std::wstring& file, const std::wstring& section,
                               const std::wstring& key, const std::wstring& def) = 0;
  virtual bool IniWrite(const std::wstring& file, const std::wstring& section,
                        const std::wstring& key, const std::wstring& value) = 0;
  // The frame object's macro replacement.
  virtual std::wstring ExpandMacros(const std::wstring& text) = 0;
};

// A memory configuration; the base of the file-backed kinds.
class TBaseConfigSection {
 public:
  TBaseConfigSection(std::wstring file, IConfigFiles& files);
  virtual ~TBaseConfigSection() = default;
  TBaseConfigSection(const TBaseConfigSection&) = delete;
  TBaseConfigSection& operator=(const TBaseConfigSection&) = delete;

  // Loads the backing file; true when something was loaded (memory kind: never).
  virtual bool LoadFromFile(bool forReading, const std::wstring& file);
  virtual std::wstring ReadValue(const std::wstring& section, const std::wstring& key,
                                 const std::wstring& def);
  virtual bool WriteValue(const std::wstring& section, const std::wstring& key,
                          const std::wstring& value);
  void Clear() { FConfigItems.clear(); }

  // Loads the file on first use, then reads or writes.
  std::wstring GetParamsValue(const std::wstring& section, const std::wstring& key,
                              const std::wstring& def);
  bool SetParamsValue(const std::wstring& section, const std::wstring& key,
                      const std::wstring& value);

  TConfigType ConfigType() const { return FConfigType; }
  const std::wstring& CfgFile() const { return FCfgFile; }

 protected:
  bool Fparsed = false;
  std::wstring FCfgFile;
  TConfigType FConfigType = CTERR;
  std::map<std::wstring, std::map<std::wstring, std::wstring>> FConfigItems;
  IConfigFiles& files_;
};

class TMemoryRecord : public TBaseConfigSection {
 public:
  TMemoryRecord(std::wstring file, IConfigFiles& files);
};

class TJsonConfigSection : public TBaseConfigSection {
 public:
  using TBaseConfigSection::TBaseConfigSection;
  bool LoadFromFile(bool forReading, const std::wstring& file) override;
};

class TIniConfigSection : public TBaseConfigSection {
 public:
  using TBaseConfigSection::TBaseConfigSection;
  bool LoadFromFile(bool forReading, const std::wstring& file) override;
  std::wstring ReadValue(const std::wstring& section, const std::wstring& key,
                         const std::wstring& def) override;
  bool WriteValue(const std::wstring& section, const std::wstring& key,
                  const std::wstring& value) override;
};

class TConfigsManage {
 public:
  explicit TConfigsManage(IConfigFiles& files) : files_(files) {}

  // The kind follows the file name's extension without regard to case: ".cfg" JSON, ".ini"
  // INI, anything else memory. False when the name is registered already. Nothing is read yet.
  bool AppendConfig(const std::wstring& name, const std::wstring& file);
  TBaseConfigSection* GetConfig(const std::wstring& name) const;
  // GetConfig, or a new memory configuration of that name.
  TBaseConfigSection* GetConfigEx(const std::wstring& name);
  void Clear() { FConfigs.clear(); }

 private:
  IConfigFiles& files_;
  std::map<std::wstring, std::unique_ptr<TBaseConfigSection>> FConfigs;
};

// The value named by a reference "configuration<delimiter>section<delimiter>key" (pieces split
// as SplitReference does), `def` when the key is absent. When there are not three pieces or
// the configuration does not exist the result is "" and `error` gets the log line.
std::wstring ResolveConfigReference(TConfigsManage& store, const std::wstring& reference,
                                    const std::wstring& def, wchar_t delimiter,
                                    std::wstring* error);

}  // namespace rules
