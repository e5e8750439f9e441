/*
 * Decides whether another installed product should run instead of this one, and starts it. The
 * tests go from cheap to costly: the arguments, the local environment file, the repository's
 * record, the recorded program on disk, and last the sibling's version and taxpayer. The first
 * test that fails ends the attempt before anything is started, so a refusal leaves the caller free
 * to go on with its own start-up.
 */
#include "startup/HandOff.h"

#include <windows.h>
#include <shellapi.h>

#include "Binders/KQAppRepoAPIHelper.h"
#include "Text/KvList.h"
#include "Win/Ansi.h"
#include "Win/FileSystem.h"
#include "Win/FileText.h"
#include "logic/CommandLineRules.h"
#include "logic/EnviParamsRules.h"
#include "logic/TaxpayerRules.h"
#include "logic/VersionRules.h"
#include "outside/SiblingBinder.h"

namespace velmont::startup {
namespace {

constexpr logic::VersionTriplet kMinimumRepositoryVersion{2, 1, 1};
constexpr logic::VersionTriplet kMinimumSiblingVersion{6, 1, 3};
// Sizes of the repository's answers (characters).
constexpr std::size_t kVersionChars = 255;
constexpr std::size_t kPathChars = 500;
constexpr std::size_t kParamsChars = 500;

// The file as single-byte text; "" when it cannot be read.
std::string ReadWholeFile(const std::wstring& path) {
  std::string bytes;
  win::ReadFileBytes(path, bytes);
  return bytes;
}

// A text that does not parse as a version counts as too old.
bool AtLeast(const std::wstring& version, const logic::VersionTriplet& minimum) {
  const auto v = logic::ParseVersionTriplet(version);
  return v && logic::VersionAtLeast(*v, minimum);
}

}  // namespace

bool CheckKwbVersion(binders::TKWBExtInterface& sibling) {
  const auto list = sibling.GetKWBVersion();
  return list &&
         AtLeast(win::AnsiToWide(text::GetKvValue(*list, "version", text::Cp936NameEqualsNoCase)),
                 kMinimumSiblingVersion);
}

// A std::exception while asking the sibling or reading its file counts as no taxpayer, so it turns
// the hand-over down instead of ending the start-up.
bool CheckKwbTaxpayer(binders::TKWBExtInterface& sibling) {
  try {
    const auto list = sibling.GetKWBGetTaxpayer();
    if (!list) return false;
    const std::string file = text::GetKvValue(*list, "taxpayerfile", text::Cp936NameEqualsNoCase);
    if (file.empty()) return false;
    // Both the file's name and its content are single-byte text and are widened separately.
    return logic::TaxpayerFileNamesATaxpayer(win::AnsiToWide(ReadWholeFile(win::AnsiToWide(file))));
  } catch (const std::exception&) {
    return false;
  }
}

bool TryHandOff(const HandOffInputs& inputs) {
  if (!logic::JoinedArgsAskQov(inputs.args)) return false;
  const std::wstring enviFile = inputs.appPath + L"Config\\EnviParams.cfg";
  if (!win::FileExists(enviFile)) return false;
  if (!logic::IsQovHandOffEnvironment(win::StreamToText(ReadWholeFile(enviFile)))) return false;

  binders::WideBuf version(kVersionChars), appPath(kPathChars), params(kParamsChars);
  params.Clear();
  binders::TKQAppRepoAPIHelper& repository =
      inputs.repository ? *inputs.repository : binders::AppRepo();
  // Zero means the product is recorded; the three buffers are read only after that answer.
  if (repository.QueryAppRepo(kHandOffProductCode, version, appPath, params) != 0) {
    return false;
  }
  const std::wstring funParams = params.Text();
  const std::wstring mainFile = text::GetKvValueW(funParams, L"Main");
  const std::wstring extra = text::GetKvValueW(funParams, L"Exccmd");
  // With the path "C:\App" and Main "Run.exe" this gives "C:\App\Run.exe".
  const std::wstring program = appPath.Text() + L"\\" + mainFile;
  if (!win::FileExists(program)) return false;
  if (!AtLeast(version.Text(), kMinimumRepositoryVersion)) return false;
  binders::TKWBExtInterface& sibling =
      inputs.sibling ? *inputs.sibling : outside::KwbExtInterface();
  // The version is asked first, so a sibling that is too old is not asked for its taxpayer.
  if (!CheckKwbVersion(sibling) || !CheckKwbTaxpayer(sibling)) return false;

  // The new program gets this program's arguments combined with the repository's "Exccmd" text,
  // and the recorded path as its working folder.
  const std::wstring parameters = logic::HandOffParameters(inputs.args, extra);
  ::ShellExecuteW(nullptr, L"open", program.c_str(), parameters.c_str(), appPath.Text().c_str(),
                  SW_SHOW);
  return true;
}

}  // namespace velmont::startup
