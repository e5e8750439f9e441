#pragma once
// The edit masks of TMaskEdit ("!999-9999;1;_": the mask, whether literals are kept in Text, the
// blank character). Mask characters: 0 a digit, 9 an optional digit, # an optional digit or sign,
// L a letter, l an optional letter, A a letter or digit, a an optional one, C any character, c an
// optional one; \ takes the next character as a literal; < > ! only shape the input and take no
// place; every other character is a literal. Pure text rules; ANSI single-byte positions.
#include <string>
#include <vector>

namespace scripthost {

class EditMask {
 public:
  explicit EditMask(const std::string& mask);
  bool Empty() const { return places_.empty(); }
  // The text the edit box shows for the script's Text (literals in place, blanks where nothing).
  std::string EditText(const std::string& text) const;
  // The script's Text of what the edit box shows (without literals unless the mask keeps them).
  std::string Text(const std::string& editText) const;
  // Whether every required place of the shown text holds a fitting character.
  bool Valid(const std::string& editText) const;

 private:
  struct Place {
    char mask;  // the mask character; 0 for a literal
    char literal;
  };
  static bool Fits(char mask, char c);
  std::vector<Place> places_;
  bool keepLiterals_ = true;
  char blank_ = '_';
};

}  // namespace scripthost
