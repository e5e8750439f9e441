// INativeMethod is a binary contract with callers built apart from the plug-in: the declared
// order of its 126 slots, and the plug-in library itself (loaded from beside the test) answering
// calls made raw through its table, slot by slot, under both of its GUIDs.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Web/WebNativeCall.h"
#include "nimbrel/INativeMethod.h"
#include "support/TestSupport.h"

namespace {

using nimbrel::INativeMethod;
using I = INativeMethod;

// Pins every operation to the next slot, from `first` on.
template <typename... Pmf>
void ExpectSlotsFrom(int first, Pmf... pmfs) {
  // A braced list is evaluated left to right, so slots keeps the order of the arguments. With
  // first = 22 the third entry, GetStrMd5Code, must sit at 22 + 2 = 24. A failure names the index
  // within the group, to which first must be added.
  const std::vector<int> slots = {testing_support::VtableSlot(pmfs)...};
  for (size_t i = 0; i < slots.size(); ++i) EXPECT_EQ(slots[i], first + int(i)) << "entry " << i;
}

// Counting starts at 3 because the methods of IUnknown take slots 0 to 2. Each group starts where
// the one before ends: 19 entries from 3 fill 3 to 21, and the next starts at 22. The last group
// runs from 114 to 125, which makes 126 slots. An operation inserted in the middle would shift
// those after it and break callers already built.
TEST(NativeMethodAbi, TheTableHas126SlotsInTheirOrder) {
  ExpectSlotsFrom(3, &I::GetAreaCode, &I::GetDownloadDir, &I::GetDebugMode, &I::SetAreaCode,
                  &I::SetDownloadDir, &I::SetDebugMode, &I::Instance, &I::HttpConfig,
                  &I::FunctionToDispatch, &I::CrackUrl, &I::DownloadFile, &I::Download,
                  &I::IsDownloading, &I::StopDownload, &I::Install, &I::IsInstalling,
                  &I::SilentInstall, &I::PostMultipartFormData, &I::GetMultipartFormData);
  ExpectSlotsFrom(22, &I::CreateTimeStamp, &I::CreateAppKey, &I::GetStrMd5Code, &I::GetStrSHA1Code,
                  &I::GetAllDownloadUrls, &I::GetAllInstallInfos, &I::CreateGUID,
                  &I::GetCommandLineOp, &I::CurrentProcessFile, &I::CurrentProcessFilename,
                  &I::CurrentProcessDir, &I::CurrentProcessPath, &I::CurrentProcessId);
  ExpectSlotsFrom(35, &I::ChangeFileExt, &I::ExtractFilePath, &I::ExtractFileDir,
                  &I::ExtractFileDrive, &I::ExtractFileName, &I::ExtractFileExt, &I::ExtractZipFile,
                  &I::ExtractZipRes, &I::DecompressGZip, &I::ForceDir, &I::FileExists,
                  &I::GetFileSize, &I::GetFileMd5Code, &I::GetFileSHA1Code);
  // Variants with different argument counts are separate slots, the digit telling them apart:
  // GetFileStr2 is 49 and GetFileStr1 is 50. Swapping such a pair would still compile but send raw
  // callers to the wrong one.
  ExpectSlotsFrom(49, &I::GetFileStr2, &I::GetFileStr1, &I::SaveStrToFile3, &I::SaveStrToFile2,
                  &I::DirExists, &I::CopyFile3, &I::CopyFile2, &I::CopyDir3, &I::CopyDir2,
                  &I::DeleteFileOp, &I::RenameFile, &I::RemoveDir, &I::EmptyDir2, &I::EmptyDir1,
                  &I::GetFileVersion, &I::GetFileLastModified);
  ExpectSlotsFrom(65, &I::GetSystemDrive, &I::GetDesktopDir1, &I::GetDesktopDir0, &I::GetFontsDir,
                  &I::GetProgramsDir1, &I::GetProgramsDir0, &I::GetSendToDir, &I::GetStartMenuDir1,
                  &I::GetStartMenuDir0, &I::GetStartupDir1, &I::GetStartupDir0);
  ExpectSlotsFrom(76, &I::GetPathFromLink, &I::GetWorkPathFromLink, &I::SetPathOfLink,
                  &I::CreateLink4, &I::CreateLink3, &I::CreateLink2, &I::EnvVarExists,
                  &I::GetEnvVar, &I::SetEnvVar);
  ExpectSlotsFrom(85, &I::RegKeyExists, &I::GetRegKeyValue, &I::SetRegKeyValue, &I::DeleteRegKey,
                  &I::GetIniSections, &I::GetIniSectionValues, &I::GetIniValue4, &I::GetIniValue3,
                  &I::SetIniValue, &I::DeleteIniSection, &I::DeleteIniKey);
  ExpectSlotsFrom(96, &I::CopyStrToClip, &I::GetProcessID, &I::GetProcessFile, &I::KillProcess,
                  &I::Restart, &I::ExecAndWait, &I::ShellExecute5, &I::ShellExecute4,
                  &I::ShellExecute3, &I::ShellExecute2, &I::GetFilesOfDir, &I::GetAllDrivers,
                  &I::DiskFree, &I::DiskSize, &I::NeedAdminPrivileges, &I::LoadLibraryOp,
                  &I::FreeLibraryOp, &I::Log);
  ExpectSlotsFrom(114, &I::GetZQPortalAppInfo, &I::GetOSInfo, &I::GetMacAddress,
                  &I::GetMemoryStatus, &I::AESEncrypt2, &I::AESEncrypt1, &I::AESDecrypt2,
                  &I::AESDecrypt1, &I::Base64Encode, &I::Base64Decode, &I::FindCefLib,
                  &I::GetZQPortalNsrInfos);
}

// In the 32-bit interface a slot's address lies at 4 bytes per slot.
TEST(NativeMethodAbi, SlotOffsetsOfThe32BitInterface) {
  // Relies on the member pointer layout of the Itanium C++ ABI, where the first word of a pointer
  // to a virtual method is its byte offset in the table plus 1. The copy takes that word and the
  // subtraction removes the 1.
  auto offset = [](auto pmf) {
    std::uintptr_t raw = 0;
    std::memcpy(&raw, &pmf, sizeof raw);
    return raw - 1;
  };
  // Slot 3 times 4 bytes gives 12; likewise 9 gives 36, 49 gives 196 and the last slot, 125, gives
  // 500.
  EXPECT_EQ(offset(&I::GetAreaCode), 12u);
  EXPECT_EQ(offset(&I::Instance), 36u);
  EXPECT_EQ(offset(&I::GetFileStr2), 196u);
  EXPECT_EQ(offset(&I::GetZQPortalNsrInfos), 500u);
}

// The plug-in library's object, called raw through its table: each call names its slot.
class NativeMethodExport : public ::testing::Test {
 protected:
  void SetUp() override {
    // The altered search path makes Windows look for the library's own dependencies in its folder
    // first, and it calls for a full path, which ExeDir supplies.
    module = ::LoadLibraryExW((testing_support::ExeDir() + L"Nimbrel.dll").c_str(), nullptr,
                              LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_NE(module, nullptr);
    get = reinterpret_cast<nimbrel::NativeMethodFn>(
        reinterpret_cast<void*>(::GetProcAddress(module, "NativeMethod")));
    ASSERT_NE(get, nullptr);
    // The export returns the address of a variable that holds the interface pointer, not the
    // pointer itself, so both levels are checked before use.
    variable = get();
    ASSERT_TRUE(variable && *variable);
    object = *variable;
    // A COM object begins with the pointer to its function table, so its first word read as void**
    // gives the slots by index.
    table = *reinterpret_cast<void***>(object);
  }
  void TearDown() override {
    // The module is null when loading failed: GoogleTest runs TearDown even after a fatal failure
    // in SetUp.
    if (module) ::FreeLibrary(module);
  }
  // Calls slot `slot` as a function of the given type.
  template <typename R, typename... A>
  R Raw(int slot, A... args) {
    // The object goes first, as the hidden this argument of a COM method. The argument types are
    // deduced from the call and define the signature used, so callers must pass the exact width,
    // as in std::uint8_t(1); with 32-bit stdcall a wrong size would unbalance the stack. R cannot
    // be deduced and is always written out.
    return reinterpret_cast<R(STDMETHODCALLTYPE*)(I*, A...)>(table[slot])(object, args...);
  }
  // A text operation's result.
  template <typename... A>
  std::wstring Text(int slot, A... args) {
    // Text operations return void and hand their result over through a trailing BSTR
    // out-parameter, which is added after the caller's arguments; web::Bstr then owns the string.
    web::Bstr result;
    Raw<void>(slot, args..., result.put());
    return result.str();
  }
  HMODULE module = nullptr;
  nimbrel::NativeMethodFn get = nullptr;
  I** variable = nullptr;
  I* object = nullptr;
  void** table = nullptr;
};

TEST_F(NativeMethodExport, SlotsCalledRawReachTheirOperations) {
  I* second = nullptr;
  // Asking for the second GUID must give the same pointer, so callers knowing either one share a
  // single table. A successful query adds a reference, which is released again below.
  ASSERT_EQ(object->QueryInterface(nimbrel::IID_INativeMethod2, reinterpret_cast<void**>(&second)),
            S_OK);
  EXPECT_EQ(second, object);
  second->Release();

  testing_support::ScratchDir dir;
  const std::wstring file = dir / L"a.txt";
  const wchar_t* name = file.c_str();
  // Setter and getter are checked as a pair: 3301 goes in through slot 6 and comes back from slot
  // 3 filled up to six digits, 330100.
  Raw<void>(6, L"3301");
  EXPECT_EQ(Text(3), L"330100");
  Raw<void>(8, std::uint8_t(1));
  EXPECT_EQ(Raw<std::uint8_t>(5), 1);
  EXPECT_NE(Raw<void*>(9), nullptr);
  // Zeroed first, so a text the operation does not set stays null; SysFreeString accepts null. The
  // caller owns the strings in the structure and has to free each one.
  nimbrel::TNativeUrlParts parts{};
  ASSERT_EQ(Raw<std::uint8_t>(12, L"http://h.example:81/a/b?q=1", &parts), 1);
  EXPECT_EQ(std::wstring(parts.HostName), L"h.example");
  EXPECT_EQ(parts.Port, 81);
  for (BSTR text : {parts.Scheme, parts.HostName, parts.UserName, parts.Password, parts.UrlPath,
                    parts.ExtraInfo}) {
    ::SysFreeString(text);
  }
  // The two digests differ in letter case, MD5 in lower and SHA-1 in upper. Callers may compare
  // them as text, so the case is part of the contract.
  EXPECT_EQ(Text(24, L"abc"), L"900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(Text(25, L"abc"), L"A9993E364706816ABA3E25717850C26C9CD0D89D");
  // A GUID in braces has 32 hexadecimal digits, 4 hyphens and 2 braces, 38 characters in all.
  EXPECT_EQ(Text(28).size(), 38u);
  EXPECT_EQ(Raw<std::uint32_t>(34), ::GetCurrentProcessId());
  EXPECT_EQ(Text(35, L"C:\\a\\b.txt", L".log"), L"C:\\a\\b.log");
  EXPECT_EQ(Text(39, L"C:\\a\\b.txt"), L"b.txt");
  EXPECT_EQ(Text(40, L"C:\\a\\b.txt"), L".txt");
  ASSERT_EQ(Raw<std::uint8_t>(51, name, L"汉字", L"utf-8"), 1);
  EXPECT_EQ(Raw<std::uint8_t>(45, name), 1);
  // Two Chinese characters take 3 bytes each in UTF-8, so 6 also shows that no byte order mark was
  // written.
  EXPECT_EQ(Raw<std::int64_t>(46, name), 6);
  EXPECT_EQ(Text(50, name), L"汉字");
  EXPECT_EQ(Raw<std::uint8_t>(53, dir.path().c_str()), 1);
  ASSERT_EQ(Raw<std::uint8_t>(55, name, (dir / L"b.txt").c_str()), 1);
  EXPECT_EQ(Raw<std::uint8_t>(58, (dir / L"b.txt").c_str()), 1);
  // The second delete finds the file gone and answers 0, so success means that something was
  // really deleted.
  EXPECT_EQ(Raw<std::uint8_t>(58, (dir / L"b.txt").c_str()), 0);
  EXPECT_EQ(Text(63, name), L"");
  ASSERT_EQ(Raw<std::uint8_t>(84, L"CORVANE_ABI_VAR", L"v1"), 1);
  EXPECT_EQ(Raw<std::uint8_t>(82, L"CORVANE_ABI_VAR"), 1);
  EXPECT_EQ(Text(83, L"CORVANE_ABI_VAR"), L"v1");
  const std::wstring ini = dir / L"s.ini";
  ASSERT_EQ(Raw<std::uint8_t>(93, ini.c_str(), L"S", L"k", L"v"), 1);
  // The form with four arguments returns the given default for a missing key; the one with three,
  // in the next line, has none to give.
  EXPECT_EQ(Text(91, ini.c_str(), L"S", L"none", L"dflt"), L"dflt");
  EXPECT_EQ(Text(92, ini.c_str(), L"S", L"k"), L"v");
  EXPECT_EQ(Raw<std::uint32_t>(97, L"C:\\nowhere\\none.exe"), 0u);
  EXPECT_GT(Raw<std::int64_t>(109, dir.path().c_str()), 0);
  // Slots 119 and 121 take no key, 118 and 120 take one as the last argument. Just the round trip
  // is checked, so the cipher text itself is not pinned here.
  const std::wstring cipher = Text(119, L"secret");
  EXPECT_EQ(Text(121, cipher.c_str()), L"secret");
  EXPECT_EQ(Text(120, Text(118, L"x", L"k2").c_str(), L"k2"), L"x");
  EXPECT_EQ(Text(122, L"abc"), L"YWJj");
  EXPECT_EQ(Text(123, L"YWJj"), L"abc");
  EXPECT_EQ(Text(124, L"0.0"), L"");  // no engine of that version
  EXPECT_EQ(Text(125, dir.path().c_str()), L"[]");
}

// The interface's last reference takes the operations object with it: the export then makes a
// new one, whose settings start afresh.
TEST_F(NativeMethodExport, ReleasingTheLastReferenceFreesTheObject) {
  Raw<void>(8, std::uint8_t(1));
  ASSERT_EQ(Raw<std::uint8_t>(5), 1);
  // The exported variable is cleared before the release, because the next get() makes a new object
  // when it finds null there; otherwise it would still hold the address of the freed one.
  std::exchange(*variable, nullptr)->Release();
  ASSERT_EQ(get(), variable);
  ASSERT_NE(*variable, nullptr);
  // The pointers from SetUp refer to the freed object, and Raw uses both, so they must be read
  // anew before the next call.
  object = *variable;
  table = *reinterpret_cast<void***>(object);
  // Debug mode was set to 1 on the old object, so 0 shows that the setting belonged to it and not
  // to the module.
  EXPECT_EQ(Raw<std::uint8_t>(5), 0);
}

// A failing operation answers its failure value through the table: nothing escapes.
TEST_F(NativeMethodExport, FailuresComeBackAsValues) {
  EXPECT_EQ(Text(121, L"not hex"), L"");
  // A missing file gives -1, which keeps it apart from an empty file of size 0.
  EXPECT_EQ(Raw<std::int64_t>(46, L"C:\\nowhere\\none.txt"), -1);
}

}  // namespace
