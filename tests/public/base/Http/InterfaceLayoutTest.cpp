// The vtable slots of the client interfaces are a contract between modules.
#include <gtest/gtest.h>

#include <cstring>

#include "Http/HttpClientIntf.h"

namespace {

// The Itanium C++ ABI stores a pointer to a virtual member function as 1 + its byte offset in
// the vtable.
template <typename Pmf>
int Slot(Pmf pmf) {
  uintptr_t raw = 0;
  std::memcpy(&raw, &pmf, sizeof(raw));
  return int((raw - 1) / sizeof(void*));
}

}  // namespace

TEST(InterfaceLayout, HttpClientSlots) {
  using I = http::IHttpClient;
  EXPECT_EQ(Slot(&I::Agent), 3);
  EXPECT_EQ(Slot(&I::LastError), 15);
  EXPECT_EQ(Slot(&I::SetAgent), 16);
  EXPECT_EQ(Slot(&I::SetMaxDownloadSize), 23);
  EXPECT_EQ(Slot(&I::SetOnResumeBrokenTransfer), 27);
  EXPECT_EQ(Slot(&I::Clone), 28);
  EXPECT_EQ(Slot(&I::CrackUrl), 31);
  EXPECT_EQ(Slot(&I::DownloadFile), 33);
  EXPECT_EQ(Slot(&I::GetDownloadFileSize), 37);
  EXPECT_EQ(Slot(&I::GetText), 38);
  EXPECT_EQ(Slot(&I::GetStream), 39);
  EXPECT_EQ(Slot(&I::PostText), 40);
  EXPECT_EQ(Slot(&I::PostStream), 43);
  EXPECT_EQ(Slot(&I::Request), 44);
}

TEST(InterfaceLayout, HttpHeaderSlots) {
  using I = http::IHttpHeader;
  EXPECT_EQ(Slot(&I::Count), 3);
  EXPECT_EQ(Slot(&I::LastModified), 8);
  EXPECT_EQ(Slot(&I::SetValues), 9);
  EXPECT_EQ(Slot(&I::Clear), 13);
  EXPECT_EQ(Slot(&I::SetTextUtf8), 18);
  EXPECT_EQ(Slot(&I::Text), 19);
}
