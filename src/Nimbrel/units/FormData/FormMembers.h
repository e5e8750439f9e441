#pragma once
// The ordered members of a form: named text fields and named files (the value is then the file
// name). Names match without regard to letter case. Pure code.
#include <string>
#include <string_view>
#include <vector>

namespace nimbrel::formdata {

enum FormMemberKind : int { kFormField = 0, kFormFile = 1 };

struct FormMember {
  std::wstring name;
  std::wstring value;
  int kind = kFormField;
};

class FormMembers {
 public:
  size_t Count() const { return members_.size(); }
  const FormMember& At(size_t index) const { return members_.at(index); }
  const std::vector<FormMember>& All() const { return members_; }
  int IndexOfName(std::wstring_view name) const;
  // The value of the member; "" when absent.
  std::wstring Value(std::wstring_view name) const;
  bool IsFile(std::wstring_view name) const;
  // Sets the value of an existing member (its kind stays) or appends a text field; an empty
  // value removes the member.
  void SetValue(std::wstring_view name, std::wstring_view value);
  // Sets value and kind of an existing member, or appends one.
  void Put(std::wstring_view name, std::wstring_view value, int kind);
  void Clear() { members_.clear(); }

 private:
  std::vector<FormMember> members_;
};

}  // namespace nimbrel::formdata
