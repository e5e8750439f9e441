// Names of the shared blocks that follow downloads and installs across processes.
#include <gtest/gtest.h>

#include "Text/BlockNames.h"

using namespace text;

TEST(BlockNames, SharedBlockNamesFoldTheFileName) {
  EXPECT_EQ(SharedBlockName(kDownloadBlockPrefix, L"C:/Soft/A.exe"), L"download_c__soft_a.exe");
  EXPECT_EQ(SharedBlockName(kDownloadBlockPrefix, L"C:\\Soft\\A.exe"), L"download_c__soft_a.exe");
  EXPECT_EQ(SharedBlockName(kInstallBlockPrefix, L"D:\\\\x\\\\\\Setup.EXE"),
            L"inno_d__x_setup.exe");
  // Six in a row: two triples fold to two, and the pair to one.
  EXPECT_EQ(SharedBlockName(kDownloadBlockPrefix, L"a\\\\\\\\\\\\b"), L"download_a_b");
  EXPECT_EQ(SharedBlockName(kDownloadBlockPrefix, L"a//////b"), L"download_a_b");
  EXPECT_EQ(SharedBlockName(kDownloadBlockPrefix, L"C:\\软件\\安装.exe"),
            L"download_c__软件_安装.exe");
}
