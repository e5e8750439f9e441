// The vtable slots of the client interfaces are a contract between modules.
#include <gtest/gtest.h>

#include "Http/HttpClientIntf.h"
#include "support/TestSupport.h"

using testing_support::VtableSlot;

// Callers built against the interface reach a method by its slot number, so the order of
// declarations must hold. Pins are spread over the table: one method inserted before
// SetMaxDownloadSize would turn its 23 into 24 and shift every later pin.
TEST(InterfaceLayout, HttpClientSlots) {
  using I = http::IHttpClient;
  EXPECT_EQ(VtableSlot(&I::Agent), 3);
  EXPECT_EQ(VtableSlot(&I::LastError), 15);
  EXPECT_EQ(VtableSlot(&I::SetAgent), 16);
  EXPECT_EQ(VtableSlot(&I::SetMaxDownloadSize), 23);
  EXPECT_EQ(VtableSlot(&I::SetOnResumeBrokenTransfer), 27);
  EXPECT_EQ(VtableSlot(&I::Clone), 28);
  EXPECT_EQ(VtableSlot(&I::CrackUrl), 31);
  EXPECT_EQ(VtableSlot(&I::DownloadFile), 33);
  EXPECT_EQ(VtableSlot(&I::GetDownloadFileSize), 37);
  EXPECT_EQ(VtableSlot(&I::GetText), 38);
  EXPECT_EQ(VtableSlot(&I::GetStream), 39);
  EXPECT_EQ(VtableSlot(&I::PostText), 40);
  EXPECT_EQ(VtableSlot(&I::PostStream), 43);
  EXPECT_EQ(VtableSlot(&I::Request), 44);
}

// SetTextUtf8 and Text are pinned side by side at 18 and 19, so nothing can be declared between
// them unnoticed.
TEST(InterfaceLayout, HttpHeaderSlots) {
  using I = http::IHttpHeader;
  EXPECT_EQ(VtableSlot(&I::Count), 3);
  EXPECT_EQ(VtableSlot(&I::LastModified), 8);
  EXPECT_EQ(VtableSlot(&I::SetValues), 9);
  EXPECT_EQ(VtableSlot(&I::Clear), 13);
  EXPECT_EQ(VtableSlot(&I::SetTextUtf8), 18);
  EXPECT_EQ(VtableSlot(&I::Text), 19);
}
