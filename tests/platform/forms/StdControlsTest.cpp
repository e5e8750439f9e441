// The system's standard controls as the forms layer wraps them: list and combo boxes keep their
// items and selection, their notifications reach the events, radio buttons of one parent are
// exclusive.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "forms/Application.h"
#include "forms/Form.h"
#include "forms/StdControls.h"

using namespace forms;

namespace {

class TPlainForm : public TForm {
 public:
  TPlainForm() : TForm(L"TStdControlsForm") {}
};

class StdControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form = Application().CreateForm<TPlainForm>();
    form->SetBounds(0, 0, 400, 300);
  }
  void TearDown() override { Application().FreeAllForms(); }
  TForm* form = nullptr;
};

using Items = std::vector<std::wstring>;

// What the parent hears from a control (as the system sends it).
void Notify(const TStdControl& control, WORD code) {
  ::SendMessageW(::GetParent(control.Handle()), WM_COMMAND, MAKEWPARAM(0, code),
                 reinterpret_cast<LPARAM>(control.Handle()));
}

}  // namespace

TEST_F(StdControlsTest, ListAndComboBoxesKeepTheirItemsAndSelection) {
  for (TStdControlKind kind : {TStdControlKind::ListBox, TStdControlKind::ComboBox}) {
    SCOPED_TRACE(static_cast<int>(kind));
    TStdControl list(kind, form->Handle());
    EXPECT_EQ(list.ItemIndex(), -1);
    list.SetItems({L"a", L"中文", L"c"});
    list.SetItemIndex(1);
    list.SetItems({L"a", L"中文", L"c", L"d"});  // appended: the selection stays
    EXPECT_EQ(list.Items(), (Items{L"a", L"中文", L"c", L"d"}));
    EXPECT_EQ(list.ItemIndex(), 1);
    list.SetItems({L"a", L"x"});  // the selected item went
    EXPECT_EQ(list.Items(), (Items{L"a", L"x"}));
    EXPECT_EQ(list.ItemIndex(), -1);
    list.SetItemIndex(5);  // no such item: nothing selected
    EXPECT_EQ(list.ItemIndex(), -1);
    list.SetItems({});
    EXPECT_TRUE(list.Items().empty());
  }
}

TEST_F(StdControlsTest, ListNotificationsReachTheirEventsInOrder) {
  TStdControl list(TStdControlKind::ListBox, form->Handle());
  list.SetItems({L"a", L"b"});
  std::string heard;
  list.OnClick = [&] { heard += "click "; };
  list.OnDblClick = [&] { heard += "dbl "; };
  // A click on the first item selects it and tells the parent.
  ::SendMessageW(list.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 3));
  ::SendMessageW(list.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 3));
  EXPECT_EQ(list.ItemIndex(), 0);
  Notify(list, LBN_DBLCLK);

  auto combo = std::make_unique<TStdControl>(TStdControlKind::ComboBox, form->Handle());
  combo->OnClick = [&] { heard += "pick "; };
  combo->OnChange = [&] { heard += "change "; };
  Notify(*combo, CBN_SELCHANGE);
  Notify(*combo, CBN_EDITCHANGE);
  // A handler that frees its control: the events after it are not raised.
  combo->OnClick = [&] {
    heard += "pick-and-free";
    combo.reset();
  };
  Notify(*combo, CBN_SELCHANGE);
  EXPECT_EQ(heard, "click dbl pick change change pick-and-free");
}

TEST_F(StdControlsTest, CheckingARadioButtonUnchecksTheOthersOfItsParent) {
  TStdControl first(TStdControlKind::RadioButton, form->Handle());
  TStdControl second(TStdControlKind::RadioButton, form->Handle());
  TStdControl group(TStdControlKind::GroupBox, form->Handle());
  TStdControl inGroup(TStdControlKind::RadioButton, group.Handle());
  TStdControl check(TStdControlKind::CheckBox, form->Handle());
  first.SetChecked(true);
  inGroup.SetChecked(true);
  check.SetChecked(true);
  second.SetChecked(true);
  EXPECT_FALSE(first.Checked());
  EXPECT_TRUE(second.Checked());
  EXPECT_TRUE(inGroup.Checked());
  EXPECT_TRUE(check.Checked());
}
