// The account binder against the double "KQAccount.dll": binding by loading, binding through a
// class another module registered, and the slots of the module's interfaces.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cstring>

#include "Velmont/support/VelmontFixture.h"
#include "Binders/KQAccountBinder.h"

using testing_support::VtableSlot;

namespace {

namespace ka = binders::kqaccount;
using ::testing::ElementsAre;

TEST(AccountBinder, LoadsTheModuleAndLetsItGoAgain) {
  velmont_test::ProgramFolder folder;
  EXPECT_FALSE(binders::LoadKQAccount(folder / L"KQAccount.dll", L""));  // not there
  folder.InstallAccountModule();
  ASSERT_TRUE(binders::LoadKQAccount(folder / L"KQAccount.dll", L""));
  EXPECT_TRUE(binders::LoadKQAccount(folder / L"KQAccount.dll", L""));  // bound already
  ASSERT_NE(binders::KQAccountService(), nullptr);
  EXPECT_FALSE(binders::AccountSignedIn());
  binders::UnloadKQAccount();
  EXPECT_FALSE(binders::IsKQAccountBound());
  EXPECT_THAT(folder.Journal(L"KQAccount"),
              ElementsAre("Attach|velmont_outside_tests.exe", "Detach"));
}

// A module another module of the process loaded is found through its class, and is left
// attached at the end.
TEST(AccountBinder, AttachesThroughTheRegisteredClass) {
  velmont_test::ProgramFolder folder;
  folder.InstallAccountModule();
  HMODULE other = ::LoadLibraryW((folder / L"KQAccount.dll").c_str());
  ASSERT_NE(other, nullptr);
  EXPECT_TRUE(binders::LoadKQAccount(L"Z:\\nowhere\\KQAccount.dll", L""));
  binders::UnloadKQAccount();
  EXPECT_THAT(folder.Journal(L"KQAccount"), ElementsAre("Attach|velmont_outside_tests.exe"));
  ::FreeLibrary(other);
}

TEST(AccountBinder, InterfaceSlotsOfTheModule) {
  EXPECT_EQ(VtableSlot(&ka::IKQABase::LoginManager), 10);
  EXPECT_EQ(VtableSlot(&ka::IKQABase::Initialize), 12);
  EXPECT_EQ(VtableSlot(&ka::IKQABase::SignIn), 17);
  EXPECT_EQ(VtableSlot(&ka::IKQABase::UserFromJson), 20);
  EXPECT_EQ(VtableSlot(&ka::IKQALoginManager::SignedIn), 7);
  EXPECT_EQ(VtableSlot(&ka::IKQALoginManager::CurrentUser), 8);
  EXPECT_EQ(VtableSlot(&ka::IKQALoginManager::SetAppId), 13);
  EXPECT_EQ(VtableSlot(&ka::IKQALoginManager::SetCurrentUser), 14);
  EXPECT_EQ(VtableSlot(&ka::IKQAUser::UserJson), 4);
  EXPECT_EQ(VtableSlot(&ka::IKQAUser::Token), 6);
  EXPECT_EQ(VtableSlot(&ka::IKQAUser::AccountId), 7);
  EXPECT_EQ(VtableSlot(&ka::IKQAUser::Refresh), 15);
  EXPECT_EQ(VtableSlot(&ka::IKQAError::Message), 7);
}

}  // namespace
