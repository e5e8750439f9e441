#pragma once
// The hand-over to another installed product in the sibling mode: when the program was started
// with "runmode=qov" in the sibling environment, the repository records the product to run,
// and both it and the sibling product are recent enough and name a taxpayer, that product is
// started in this program's place. Main thread.
#include <string>
#include <vector>

namespace binders {
class TKQAppRepoAPIHelper;
class TKWBExtInterface;
}  // namespace binders

namespace velmont::startup {

// The product the repository is asked for, and the minimum versions (whole triplets).
inline constexpr wchar_t kHandOffProductCode[] = L"09730100010000";

struct HandOffInputs {
  std::vector<std::wstring> args;  // this program's arguments
  std::wstring appPath;            // the program's folder with a trailing backslash
  // The binders asked; nullptr: the process's own.
  binders::TKQAppRepoAPIHelper* repository = nullptr;
  binders::TKWBExtInterface* sibling = nullptr;
};

// True only when it started the repository's program.
bool TryHandOff(const HandOffInputs& inputs);

// The sibling product's version (its KvList "version") is at least V6.1.3.
bool CheckKwbVersion(binders::TKWBExtInterface& sibling);
// The sibling product's taxpayer file names a taxpayer.
bool CheckKwbTaxpayer(binders::TKWBExtInterface& sibling);

}  // namespace velmont::startup
