#pragma once
// Splits script text into tokens. Names are case-insensitive (each identifier carries its
// lower-case key); string literals may join quoted parts and #nn character codes; comments are
// { }, (* *) and //, with compiler directives {$...} taken as comments. The text is ANSI: a
// double-byte code page's trail byte can equal '}', so the lexer skips the byte after a lead byte
// inside { } comments (the host says which bytes lead).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace script {

enum class Tok : std::uint8_t {
  Eof,
  Ident,
  IntLit,
  RealLit,
  StrLit,
  // symbols
  Plus,
  Minus,
  Star,
  Slash,
  Eq,
  Ne,
  Lt,
  Gt,
  Le,
  Ge,
  Assign,
  Dot,
  DotDot,
  Comma,
  Semi,
  Colon,
  LParen,
  RParen,
  LBrack,
  RBrack,
  Caret,
  At,
  // reserved words
  And,
  Array,
  As,
  Asm,
  Begin,
  Case,
  Class,
  Const,
  Constructor,
  Div,
  Do,
  Downto,
  Else,
  End,
  Except,
  Finally,
  For,
  Function,
  Goto,
  If,
  Implementation,
  In,
  Inherited,
  Interface,
  Is,
  Label,
  Mod,
  Nil,
  Not,
  Object,
  Of,
  Or,
  Procedure,
  Program,
  Property,
  Raise,
  Record,
  Repeat,
  Set,
  Shl,
  Shr,
  Then,
  To,
  Try,
  Type,
  Unit,
  Until,
  Uses,
  Var,
  While,
  With,
  Xor,
};

struct Token {
  Tok kind = Tok::Eof;
  int row = 1, col = 1;
  std::string text;  // identifier as written, string literal's bytes, or the symbol
  std::string key;   // identifier in lower case
  std::int64_t ival = 0;
  double rval = 0;
};

// Thrown for text that is not a token (unterminated string or comment, stray character).
struct LexError {
  int row, col;
  std::string text;
};

class Lexer {
 public:
  using LeadBytePredicate = std::function<bool(unsigned char)>;
  Lexer(std::string_view text, LeadBytePredicate isLeadByte);
  Token Next();

 private:
  char Peek(std::size_t ahead = 0) const {
    return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0';
  }
  bool AtEnd() const { return pos_ >= text_.size(); }
  void Advance();
  void SkipSpaceAndComments();
  Token Number(Token t);
  Token String(Token t);

  std::string_view text_;
  LeadBytePredicate isLeadByte_;
  std::size_t pos_ = 0;
  int row_ = 1, col_ = 1;
};

// The display form of a token kind ("'end'", "';'") for messages.
std::string TokName(Tok t);
// Lower-case ASCII.
std::string LowerKey(std::string_view s);

}  // namespace script
