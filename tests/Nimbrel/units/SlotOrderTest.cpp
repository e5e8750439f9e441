// The vtable slots and IDs of the interfaces that other code binds to by position.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "FormData/FormDataIntf.h"
#include "OsTools/AnonymousFunction.h"
#include "Win/ShareMemFile.h"
#include "support/TestSupport.h"

using testing_support::VtableSlot;

namespace {

// The text form has 38 characters: 32 hex digits, four hyphens and two braces. They are all ASCII,
// so copying each wide character into a char loses nothing; the buffer of 40 also holds the
// terminating zero.
std::string IidText(REFIID iid) {
  wchar_t text[40] = {};
  ::StringFromGUID2(iid, text, 40);
  return std::string(text, text + 38);
}

TEST(SlotOrder, ShareMemoryFile) {
  using I = win::IShareMemoryFile;
  EXPECT_EQ(IidText(__uuidof(I)), "{80F92525-9B87-4ACA-820E-DF63C07C8C27}");
  // Listed in the expected slot order. IUnknown's three methods take slots 0 to 2, so entry i must
  // be at 3 + i: Name at 3, and Signal, the eleventh, at 13. A method inserted or moved in the
  // interface shifts the later ones and fails here.
  const int slots[] = {
      VtableSlot(&I::Name),          VtableSlot(&I::AlreadyExists), VtableSlot(&I::Memory),
      VtableSlot(&I::Size),          VtableSlot(&I::EventHandle),   VtableSlot(&I::GetData),
      VtableSlot(&I::GetAttachment), VtableSlot(&I::SetData),       VtableSlot(&I::SetAttachment),
      VtableSlot(&I::WaitFor),       VtableSlot(&I::Signal)};
  for (int i = 0; i < int(std::size(slots)); ++i) EXPECT_EQ(slots[i], 3 + i) << i;
}

TEST(SlotOrder, FormDataAndEncoder) {
  using F = nimbrel::formdata::IFormData;
  using E = nimbrel::formdata::IMultiPartFormDataEncoder;
  EXPECT_EQ(IidText(__uuidof(F)), "{2023801B-190A-4789-80E1-86E94EB8C07B}");
  EXPECT_EQ(IidText(__uuidof(E)), "{9C6C751F-AEB8-4926-8713-24EBE0626E17}");
  // One run of numbers over both interfaces, as the encoder's own methods must follow those of
  // IFormData. The first twelve take slots 3 to 14, so GetBoundary is at 15 and AddFileData at 22.
  const int slots[] = {
      VtableSlot(&F::Count),          VtableSlot(&F::ValueFromIndex), VtableSlot(&F::Names),
      VtableSlot(&F::GetValues),      VtableSlot(&F::IndexOfName),    VtableSlot(&F::IsFile),
      VtableSlot(&F::FileContent),    VtableSlot(&F::SetValues),      VtableSlot(&F::Reset),
      VtableSlot(&F::SaveToFile),     VtableSlot(&F::SaveToStream),   VtableSlot(&F::GetText),
      VtableSlot(&E::GetBoundary),    VtableSlot(&E::GetContentType), VtableSlot(&E::SetBoundary),
      VtableSlot(&E::SetContentType), VtableSlot(&E::ResetEncoder),   VtableSlot(&E::AddField),
      VtableSlot(&E::AddFile),        VtableSlot(&E::AddFileData)};
  for (int i = 0; i < int(std::size(slots)); ++i) EXPECT_EQ(slots[i], 3 + i) << i;
}

TEST(SlotOrder, AnonymousFunction) {
  EXPECT_EQ(IidText(__uuidof(nimbrel::IAnonymousFunction)),
            "{15BEE839-A53A-4F81-B0C4-4A5969D38362}");
  // Slot 3 is the first one after IUnknown's.
  EXPECT_EQ(VtableSlot(&nimbrel::IAnonymousFunction::Invoke), 3);
}

}  // namespace
