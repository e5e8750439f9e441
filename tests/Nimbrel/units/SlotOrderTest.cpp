// The vtable slots and IDs of the interfaces that other code binds to by position.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "FormData/FormDataIntf.h"
#include "OsTools/AnonymousFunction.h"
#include "Win/ShareMemFile.h"

namespace {

// Slot of a virtual member function (a pointer to it holds 1 + the slot's byte offset).
template <typename Method>
int SlotOf(Method method) {
  struct {
    uintptr_t ptr;
    ptrdiff_t adjust;
  } rep;
  static_assert(sizeof(method) == sizeof(rep));
  std::memcpy(&rep, &method, sizeof rep);
  return int((rep.ptr - 1) / sizeof(void*));
}

std::string IidText(REFIID iid) {
  wchar_t text[40] = {};
  ::StringFromGUID2(iid, text, 40);
  return std::string(text, text + 38);
}

TEST(SlotOrder, ShareMemoryFile) {
  using I = win::IShareMemoryFile;
  EXPECT_EQ(IidText(__uuidof(I)), "{80F92525-9B87-4ACA-820E-DF63C07C8C27}");
  const int slots[] = {
      SlotOf(&I::Name),          SlotOf(&I::AlreadyExists), SlotOf(&I::Memory),
      SlotOf(&I::Size),          SlotOf(&I::EventHandle),   SlotOf(&I::GetData),
      SlotOf(&I::GetAttachment), SlotOf(&I::SetData),       SlotOf(&I::SetAttachment),
      SlotOf(&I::WaitFor),       SlotOf(&I::Signal)};
  for (int i = 0; i < int(std::size(slots)); ++i) EXPECT_EQ(slots[i], 3 + i) << i;
}

TEST(SlotOrder, FormDataAndEncoder) {
  using F = formdata::IFormData;
  using E = formdata::IMultiPartFormDataEncoder;
  EXPECT_EQ(IidText(__uuidof(F)), "{2023801B-190A-4789-80E1-86E94EB8C07B}");
  EXPECT_EQ(IidText(__uuidof(E)), "{9C6C751F-AEB8-4926-8713-24EBE0626E17}");
  const int slots[] = {
      SlotOf(&F::Count),          SlotOf(&F::ValueFromIndex), SlotOf(&F::Names),
      SlotOf(&F::GetValues),      SlotOf(&F::IndexOfName),    SlotOf(&F::IsFile),
      SlotOf(&F::FileContent),    SlotOf(&F::SetValues),      SlotOf(&F::Reset),
      SlotOf(&F::SaveToFile),     SlotOf(&F::SaveToStream),   SlotOf(&F::GetText),
      SlotOf(&E::GetBoundary),    SlotOf(&E::GetContentType), SlotOf(&E::SetBoundary),
      SlotOf(&E::SetContentType), SlotOf(&E::ResetEncoder),   SlotOf(&E::AddField),
      SlotOf(&E::AddFile),        SlotOf(&E::AddFileData)};
  for (int i = 0; i < int(std::size(slots)); ++i) EXPECT_EQ(slots[i], 3 + i) << i;
}

TEST(SlotOrder, AnonymousFunction) {
  EXPECT_EQ(IidText(__uuidof(nimbrel::IAnonymousFunction)),
            "{15BEE839-A53A-4F81-B0C4-4A5969D38362}");
  EXPECT_EQ(SlotOf(&nimbrel::IAnonymousFunction::Invoke), 3);
}

}  // namespace
