// The Registry unit: TRegistry on the system's registry. Key paths are relative to the open key,
// or absolute (below RootKey) when they start with '\'; texts are ANSI in the script and wide in
// the registry. A value of the wrong type, or one that cannot be read or written, ends the script
// with the library's messages ("Invalid data type for 'X'", "Failed to get data for 'X'",
// "Failed to set data for 'X'"). The open key is closed by CloseKey, by another OpenKey and by
// Free. Main thread only.
#include <windows.h>

#include <cstring>

#include "Win/Ansi.h"
#include "Win/Handle.h"
#include "script/Classes.h"
#include "scripthost/Units.h"

namespace scripthost {
namespace {

constexpr std::uint32_t kCurrentUser = 0x80000001u;

// One script TRegistry. An empty key is a normal state, not an error: paths and value calls then
// work on the root itself. Open replaces key and path together, while CloseKey and a new RootKey
// clear both, so code that changes one must also change the other.
class RegistryObject final : public script::Object {
 public:
  using Object::Object;
  std::uint32_t root = kCurrentUser;
  // The rights asked for by the next OpenKey or CreateKey. Windows fixes a handle's rights when it
  // is opened, so a new Access does not alter the key that is already open.
  REGSAM access = KEY_ALL_ACCESS;
  win::UniqueRegKey key;
  std::string path;  // of the open key, below the root, without a leading '\'

 protected:
  bool FreeRequested() override {
    key.reset();
    return true;
  }
};

RegistryObject& Self(script::NativeArgs& a) { return a.Self<RegistryObject>(); }

// The predefined keys are small negative numbers as handles; a script holds them as Cardinals.
HKEY RootHandle(std::uint32_t root) {
  // Scripts can assign any Cardinal, so the range is checked before the number is used as a
  // handle; 0, for example, raises the error.
  if (root < 0x80000000u || root > 0x80000006u) throw script::Error("Invalid root key");
  // The step through signed LONG extends the sign on 64-bit Windows: 0x80000001 becomes
  // 0xFFFFFFFF80000001, the value the Windows headers give HKEY_CURRENT_USER. A direct widening
  // would leave the upper half zero and make a different handle.
  return reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(root)));
}

// The key a path starts from, and the path below it.
HKEY Base(RegistryObject& r, const std::string& path, std::string& below) {
  // With "Software" open, "Vendor" gives the open key and "Vendor", while "\Vendor" gives the root
  // and "Vendor". The returned handle is borrowed: callers must not close it, and one taken from
  // r.key is valid only until that key is reset.
  const bool absolute = !path.empty() && path[0] == '\\';
  below = absolute ? path.substr(1) : path;
  if (!absolute && r.key) return r.key.get();
  return RootHandle(r.root);
}

// Builds the path that Open records. With "Software" open, "Vendor\App" gives
// "Software\Vendor\App", "\Vendor" gives "Vendor", and an empty path gives "Software" again.
std::string Joined(const RegistryObject& r, const std::string& path, const std::string& below) {
  const bool absolute = !path.empty() && path[0] == '\\';
  // An open key with an empty path is the root itself opened by an empty path; returning below
  // alone avoids a leading backslash there.
  if (absolute || !r.key || r.path.empty()) return below;
  return below.empty() ? r.path : r.path + "\\" + below;
}

// Opens or creates a key and makes it the open one. On failure it returns false before touching
// the object, so the previous key and path stay in use.
bool Open(RegistryObject& r, const std::string& path, bool create, REGSAM access) {
  std::string below;
  HKEY base = Base(r, path, below);
  HKEY opened = nullptr;
  const std::wstring sub = win::AnsiToWide(below);
  // RegCreateKeyExW also opens a key that already exists, so with create set, true does not mean
  // that the key is new.
  const LONG status = create ? ::RegCreateKeyExW(base, sub.c_str(), 0, nullptr, 0, access, nullptr,
                                                 &opened, nullptr)
                             : ::RegOpenKeyExW(base, sub.c_str(), 0, access, &opened);
  if (status != ERROR_SUCCESS) return false;
  // Joined must run before the reset, as it reads the old key and path. The old key must also stay
  // open until here because base may be that very handle.
  r.path = Joined(r, path, below);
  r.key.reset(opened);
  return true;
}

// The open key (the root when none is open) for a value's calls.
HKEY Current(RegistryObject& r) { return r.key ? r.key.get() : RootHandle(r.root); }

// A value's type and bytes; false when it is not there.
bool Query(RegistryObject& r, const std::string& name, DWORD& type, std::string& bytes) {
  // Asks twice: the first call, without a buffer, delivers only the size, and the second fills a
  // buffer of exactly that size. The bytes come back raw, so callers must check the type before
  // they interpret them.
  const std::wstring wide = win::AnsiToWide(name);
  DWORD size = 0;
  if (::RegQueryValueExW(Current(r), wide.c_str(), nullptr, &type, nullptr, &size) !=
      ERROR_SUCCESS) {
    return false;
  }
  bytes.assign(size, '\0');
  return ::RegQueryValueExW(Current(r), wide.c_str(), nullptr, &type,
                            reinterpret_cast<BYTE*>(bytes.data()), &size) == ERROR_SUCCESS;
}

// The size is in bytes, and for texts it must include the terminating zero. With no key open, the
// value is written directly to the root.
void Set(RegistryObject& r, const std::string& name, DWORD type, const void* data, DWORD size) {
  if (::RegSetValueExW(Current(r), win::AnsiToWide(name).c_str(), 0, type,
                       static_cast<const BYTE*>(data), size) != ERROR_SUCCESS) {
    throw script::Error("Failed to set data for '" + name + "'");
  }
}

std::string ReadString(RegistryObject& r, const std::string& name) {
  DWORD type = 0;
  std::string bytes;
  // A value that Query does not deliver reads as an empty text; ReadInteger raises an error in the
  // same case.
  if (!Query(r, name, type, bytes)) return std::string();
  // REG_EXPAND_SZ is accepted but not expanded: a reference such as %PATH% reaches the script as
  // it was stored.
  if (type != REG_SZ && type != REG_EXPAND_SZ)
    throw script::Error("Invalid data type for '" + name + "'");
  std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
  // The stored size normally counts the terminating zero: "Test" takes 10 bytes, which makes 5
  // characters, cut here to 4. A value stored without the zero works too, because c_str() supplies
  // one for wcslen to stop at.
  text.resize(std::wcslen(text.c_str()));
  return win::WideToAnsi(text);
}

std::int64_t ReadInteger(RegistryObject& r, const std::string& name) {
  DWORD type = 0;
  std::string bytes;
  if (!Query(r, name, type, bytes)) throw script::Error("Failed to get data for '" + name + "'");
  // The length is checked as well as the type, so that the copy below reads exactly four bytes.
  if (type != REG_DWORD || bytes.size() != sizeof(DWORD)) {
    throw script::Error("Invalid data type for '" + name + "'");
  }
  // Signed on purpose, as the script's Integer is: stored 0xFFFFFFFF reads as -1, not 4294967295.
  std::int32_t v;
  std::memcpy(&v, bytes.data(), sizeof v);
  return v;
}

void WriteString(RegistryObject& r, const std::string& name, const std::string& value, DWORD type) {
  const std::wstring wide = win::AnsiToWide(value);
  // The size is in bytes and includes the terminating zero: "abc" gives (3 + 1) * 2 = 8.
  Set(r, name, type, wide.c_str(), static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)));
}

// The names below the open key: its values' or its sub-keys'.
std::vector<std::string> Names(RegistryObject& r, bool keys) {
  std::vector<std::string> names;
  // Windows limits value names to 16,383 characters and key names to far fewer, so each name fits
  // here with its terminating zero.
  wchar_t name[16384];
  for (DWORD i = 0;; ++i) {
    // Set again for each name, because the call replaces the buffer size with the length of the
    // name it found. Kept from the round before, a short name would leave too little room for a
    // longer one, and the list would end early.
    DWORD length = static_cast<DWORD>(std::size(name));
    const LONG status =
        keys ? ::RegEnumKeyExW(Current(r), i, name, &length, nullptr, nullptr, nullptr, nullptr)
             : ::RegEnumValueW(Current(r), i, name, &length, nullptr, nullptr, nullptr, nullptr);
    // ERROR_NO_MORE_ITEMS is the usual end, but any other failure also ends the loop and returns
    // the names gathered so far.
    if (status != ERROR_SUCCESS) break;
    names.push_back(win::WideToAnsi(std::wstring_view(name, length)));
  }
  return names;
}

}  // namespace

void DeclareRegistry(script::Environment& env) {
  env.AddUnit("Registry");
  const script::Type* cardinal = env.FindType("cardinal");
  const std::pair<const char*, std::uint32_t> constants[] = {
      {"HKEY_CLASSES_ROOT", 0x80000000u},
      {"HKEY_CURRENT_USER", kCurrentUser},
      {"HKEY_LOCAL_MACHINE", 0x80000002u},
      {"HKEY_USERS", 0x80000003u},
      {"HKEY_CURRENT_CONFIG", 0x80000005u},
      {"KEY_READ", KEY_READ},
      {"KEY_WRITE", KEY_WRITE},
      {"KEY_ALL_ACCESS", KEY_ALL_ACCESS},
      {"KEY_WOW64_32KEY", KEY_WOW64_32KEY},
      {"KEY_WOW64_64KEY", KEY_WOW64_64KEY},
  };
  for (const auto& [name, value] : constants)
    env.AddConstant(name, cardinal, script::Value::Int(value));

  script::HostClass& registry = env.AddClass("TRegistry", env.ObjectClass());
  const script::HostClass* registryClass = &registry;
  env.AddMethod(registry, "constructor Create", [registryClass](script::NativeArgs& a) {
    a.Result().SetObj(std::make_shared<RegistryObject>(registryClass));
  });
  env.AddProperty(
      registry, "property RootKey: Cardinal",
      [](script::NativeArgs& a) { a.Result().SetInt(Self(a).root); },
      [](script::NativeArgs& a) {
        RegistryObject& r = Self(a);
        // Called only for its check. It comes before the changes below, so a refused number leaves
        // the open key, its path and the old root as they were.
        RootHandle(static_cast<std::uint32_t>(a.Int(0)));  // a predefined key, or an error
        r.key.reset();
        r.path.clear();
        r.root = static_cast<std::uint32_t>(a.Int(0));
      });
  env.AddProperty(
      registry, "property Access: Cardinal",
      [](script::NativeArgs& a) { a.Result().SetInt(Self(a).access); },
      [](script::NativeArgs& a) { Self(a).access = static_cast<REGSAM>(a.Int(0)); });
  env.AddProperty(
      registry, "property CurrentPath: string",
      [](script::NativeArgs& a) { a.Result().SetStr(Self(a).path); }, nullptr);
  env.AddMethod(registry, "function OpenKey(Key: string; CanCreate: Boolean): Boolean",
                [](script::NativeArgs& a) {
                  a.Result().SetBool(Open(Self(a), a.Str(0), a.Int(1) != 0, Self(a).access));
                });
  env.AddMethod(registry, "function OpenKeyReadOnly(Key: string): Boolean",
                [](script::NativeArgs& a) {
                  // Only the choice of the 32-bit or 64-bit registry view is taken from Access.
                  // With KEY_ALL_ACCESS | KEY_WOW64_64KEY the key is opened with KEY_READ |
                  // KEY_WOW64_64KEY, so no write rights slip in.
                  const REGSAM wow = Self(a).access & (KEY_WOW64_32KEY | KEY_WOW64_64KEY);
                  a.Result().SetBool(Open(Self(a), a.Str(0), false, KEY_READ | wow));
                });
  env.AddMethod(registry, "function CreateKey(Key: string): Boolean", [](script::NativeArgs& a) {
    std::string below;
    // Unlike OpenKey with CanCreate, this leaves the open key and CurrentPath alone; the handle
    // made is closed when the call returns. A key that already exists also gives True.
    HKEY base = Base(Self(a), a.Str(0), below);
    HKEY made = nullptr;
    const bool ok = ::RegCreateKeyExW(base, win::AnsiToWide(below).c_str(), 0, nullptr, 0,
                                      Self(a).access, nullptr, &made, nullptr) == ERROR_SUCCESS;
    win::UniqueRegKey closing(made);
    a.Result().SetBool(ok);
  });
  env.AddMethod(registry, "procedure CloseKey", [](script::NativeArgs& a) {
    Self(a).key.reset();
    Self(a).path.clear();
  });
  env.AddMethod(registry, "function KeyExists(Key: string): Boolean", [](script::NativeArgs& a) {
    std::string below;
    HKEY base = Base(Self(a), a.Str(0), below);
    HKEY opened = nullptr;
    // Asks for KEY_QUERY_VALUE only, whatever Access holds, so a key that the user may read but
    // not change is still found.
    const bool ok = ::RegOpenKeyExW(base, win::AnsiToWide(below).c_str(), 0, KEY_QUERY_VALUE,
                                    &opened) == ERROR_SUCCESS;
    win::UniqueRegKey closing(opened);
    a.Result().SetBool(ok);
  });
  // With everything below it, as the library always deleted keys.
  env.AddMethod(registry, "function DeleteKey(Key: string): Boolean", [](script::NativeArgs& a) {
    std::string below;
    HKEY base = Base(Self(a), a.Str(0), below);
    // An empty path, or "\" alone, would name the base itself, which is the open key or a whole
    // root, so it is refused before anything is deleted.
    if (below.empty()) throw script::Error("A key cannot delete itself");
    a.Result().SetBool(::RegDeleteTreeW(base, win::AnsiToWide(below).c_str()) == ERROR_SUCCESS);
  });
  env.AddMethod(registry, "function DeleteValue(Name: string): Boolean", [](script::NativeArgs& a) {
    a.Result().SetBool(::RegDeleteValueW(Current(Self(a)), win::AnsiToWide(a.Str(0)).c_str()) ==
                       ERROR_SUCCESS);
  });
  env.AddMethod(registry, "function ValueExists(Name: string): Boolean", [](script::NativeArgs& a) {
    a.Result().SetBool(::RegQueryValueExW(Current(Self(a)), win::AnsiToWide(a.Str(0)).c_str(),
                                          nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS);
  });
  env.AddMethod(registry, "function HasSubKeys: Boolean", [](script::NativeArgs& a) {
    // Starts at zero so that a failed query answers False.
    DWORD keys = 0;
    ::RegQueryInfoKeyW(Current(Self(a)), nullptr, nullptr, nullptr, &keys, nullptr, nullptr,
                       nullptr, nullptr, nullptr, nullptr, nullptr);
    a.Result().SetBool(keys > 0);
  });
  env.AddMethod(registry, "function ReadString(Name: string): string",
                [](script::NativeArgs& a) { a.Result().SetStr(ReadString(Self(a), a.Str(0))); });
  env.AddMethod(registry, "procedure WriteString(Name, Value: string)",
                [](script::NativeArgs& a) { WriteString(Self(a), a.Str(0), a.Str(1), REG_SZ); });
  env.AddMethod(
      registry, "procedure WriteExpandString(Name, Value: string)",
      [](script::NativeArgs& a) { WriteString(Self(a), a.Str(0), a.Str(1), REG_EXPAND_SZ); });
  env.AddMethod(registry, "function ReadInteger(Name: string): Integer",
                [](script::NativeArgs& a) { a.Result().SetInt(ReadInteger(Self(a), a.Str(0))); });
  env.AddMethod(registry, "procedure WriteInteger(Name: string; Value: Integer)",
                [](script::NativeArgs& a) {
                  // Keeps the low 32 bits: -1 is stored as 0xFFFFFFFF, which ReadInteger turns
                  // back into -1.
                  const auto v = static_cast<DWORD>(static_cast<std::int32_t>(a.Int(1)));
                  Set(Self(a), a.Str(0), REG_DWORD, &v, sizeof v);
                });
  env.AddMethod(registry, "function ReadBool(Name: string): Boolean", [](script::NativeArgs& a) {
    // Any number other than 0 is True, and the errors are those of ReadInteger: a missing value
    // ends the script instead of reading as False.
    a.Result().SetBool(ReadInteger(Self(a), a.Str(0)) != 0);
  });
  env.AddMethod(registry, "procedure WriteBool(Name: string; Value: Boolean)",
                [](script::NativeArgs& a) {
                  const DWORD v = a.Int(1) != 0;
                  Set(Self(a), a.Str(0), REG_DWORD, &v, sizeof v);
                });
  env.AddMethod(registry, "procedure GetValueNames(Strings: TStrings)", [](script::NativeArgs& a) {
    script::FillStrings(script::StringsArg(a, 0), Names(Self(a), false));
  });
  env.AddMethod(registry, "procedure GetKeyNames(Strings: TStrings)", [](script::NativeArgs& a) {
    script::FillStrings(script::StringsArg(a, 0), Names(Self(a), true));
  });
  DeclareIniFiles(env);
}

}  // namespace scripthost
