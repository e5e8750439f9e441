/*
 * Turns script text into one token per call of Next, moving a single cursor forward with no way
 * back. Next skips spaces and comments, notes the row and column where the token starts, and then
 * lets the first character choose the branch: a name or reserved word, a number, a string, or a
 * symbol. The cursor moves only through Advance, which keeps row and column in step with the
 * position. Text that fits no token ends in a LexError that carries the place where the faulty
 * piece began. The table of reserved words serves both recognition and the names shown in
 * messages.
 */
#include "script/Lexer.h"

#include <charconv>
#include <cstdlib>
#include <map>

namespace script {
namespace {

// Built at the first call and shared afterwards. The words must be in lower case, because Next
// looks them up by the token's lower-case key.
const std::map<std::string, Tok, std::less<>>& Reserved() {
  static const std::map<std::string, Tok, std::less<>> words = {
      {"and", Tok::And},
      {"array", Tok::Array},
      {"as", Tok::As},
      {"asm", Tok::Asm},
      {"begin", Tok::Begin},
      {"case", Tok::Case},
      {"class", Tok::Class},
      {"const", Tok::Const},
      {"constructor", Tok::Constructor},
      {"div", Tok::Div},
      {"do", Tok::Do},
      {"downto", Tok::Downto},
      {"else", Tok::Else},
      {"end", Tok::End},
      {"except", Tok::Except},
      {"finally", Tok::Finally},
      {"for", Tok::For},
      {"function", Tok::Function},
      {"goto", Tok::Goto},
      {"if", Tok::If},
      {"implementation", Tok::Implementation},
      {"in", Tok::In},
      {"inherited", Tok::Inherited},
      {"interface", Tok::Interface},
      {"is", Tok::Is},
      {"label", Tok::Label},
      {"mod", Tok::Mod},
      {"nil", Tok::Nil},
      {"not", Tok::Not},
      {"object", Tok::Object},
      {"of", Tok::Of},
      {"or", Tok::Or},
      {"procedure", Tok::Procedure},
      {"program", Tok::Program},
      {"property", Tok::Property},
      {"raise", Tok::Raise},
      {"record", Tok::Record},
      {"repeat", Tok::Repeat},
      {"set", Tok::Set},
      {"shl", Tok::Shl},
      {"shr", Tok::Shr},
      {"then", Tok::Then},
      {"to", Tok::To},
      {"try", Tok::Try},
      {"type", Tok::Type},
      {"unit", Tok::Unit},
      {"until", Tok::Until},
      {"uses", Tok::Uses},
      {"var", Tok::Var},
      {"while", Tok::While},
      {"with", Tok::With},
      {"xor", Tok::Xor},
  };
  return words;
}

// ASCII letters and the underscore only, whatever the locale: a byte above 127 outside strings and
// comments reaches the invalid-character error in Next.
bool IsIdentStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

// Changes only A to Z and leaves other bytes as they are, so the result has the same length and
// does not depend on the locale.
std::string LowerKey(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string TokName(Tok t) {
  static const char* const kSymbols[] = {"+", "-",  "*", "/", "=", "<>", "<", ">", "<=", ">=", ":=",
                                         ".", "..", ",", ";", ":", "(",  ")", "[", "]",  "^",  "@"};
  switch (t) {
    case Tok::Eof: return "end of file";
    case Tok::Ident: return "identifier";
    case Tok::IntLit:
    case Tok::RealLit: return "number";
    case Tok::StrLit: return "string constant";
    default: break;
  }
  // The symbols' names are found by distance from Tok::Plus, so kSymbols must keep the order of
  // the enum from Plus to At. Tok::Semi, for example, is 14 places after Plus and gives ';'.
  if (t >= Tok::Plus && t <= Tok::At) {
    return std::string("'") + kSymbols[static_cast<int>(t) - static_cast<int>(Tok::Plus)] + "'";
  }
  // The map is keyed by word, so finding a word from its token takes a walk through the entries.
  for (const auto& [word, tok] : Reserved()) {
    if (tok == t) return "'" + word + "'";
  }
  return "token";
}

// Only a view of the text is kept, so the caller's buffer must outlive the lexer. The predicate
// may be empty; then no byte counts as a lead byte.
Lexer::Lexer(std::string_view text, LeadBytePredicate isLeadByte)
    : text_(text), isLeadByte_(std::move(isLeadByte)) {}

// Must not be called at the end of the text, since it reads the current byte unchecked. Columns
// count bytes, and only a line feed starts a new row.
void Lexer::Advance() {
  if (text_[pos_] == '\n') {
    ++row_;
    col_ = 1;
  } else {
    ++col_;
  }
  ++pos_;
}

void Lexer::SkipSpaceAndComments() {
  // Loops because spaces and comments may follow each other in any order; it returns at the end of
  // the text or at the first byte of a token.
  for (;;) {
    while (!AtEnd() && static_cast<unsigned char>(Peek()) <= ' ') Advance();
    if (AtEnd()) return;
    // Kept before the comment is read, so that an unterminated one is reported where it opens and
    // not at the end of the text.
    const int row = row_, col = col_;
    if (Peek() == '{') {
      Advance();
      while (!AtEnd() && Peek() != '}') {
        // Asked before Advance, while the byte is still current. The second step is guarded
        // because a lead byte may be the last byte of the text.
        const bool lead = isLeadByte_ && isLeadByte_(static_cast<unsigned char>(Peek()));
        Advance();
        if (lead && !AtEnd()) Advance();
      }
      if (AtEnd()) throw LexError{row, col, "Unterminated comment"};
      Advance();
    } else if (Peek() == '(' && Peek(1) == '*') {
      // Both opening characters are passed before the search for the end, so the star in "(*)"
      // cannot also close the comment.
      Advance();
      Advance();
      while (!AtEnd() && !(Peek() == '*' && Peek(1) == ')')) Advance();
      if (AtEnd()) throw LexError{row, col, "Unterminated comment"};
      Advance();
      Advance();
    } else if (Peek() == '/' && Peek(1) == '/') {
      while (!AtEnd() && Peek() != '\n') Advance();
    } else {
      return;
    }
  }
}

Token Lexer::Next() {
  SkipSpaceAndComments();
  Token t;
  t.row = row_;
  t.col = col_;
  // The token's default kind is Eof, and the cursor stays at the end, so further calls give Eof
  // again.
  if (AtEnd()) return t;
  const char c = Peek();
  if (IsIdentStart(c)) {
    const std::size_t start = pos_;
    while (!AtEnd() && (IsIdentStart(Peek()) || IsDigit(Peek()))) Advance();
    t.text = std::string(text_.substr(start, pos_ - start));
    t.key = LowerKey(t.text);
    const auto& words = Reserved();
    auto it = words.find(t.key);
    t.kind = it == words.end() ? Tok::Ident : it->second;
    return t;
  }
  if (IsDigit(c) || c == '$') return Number(std::move(t));
  if (c == '\'' || c == '#') return String(std::move(t));
  auto one = [&](Tok k) {
    t.text = std::string(1, c);
    Advance();
    t.kind = k;
    return t;
  };
  auto two = [&](Tok k) {
    t.text = std::string(text_.substr(pos_, 2));
    Advance();
    Advance();
    t.kind = k;
    return t;
  };
  switch (c) {
    case '+': return one(Tok::Plus);
    case '-': return one(Tok::Minus);
    case '*': return one(Tok::Star);
    case '/': return one(Tok::Slash);
    case '=': return one(Tok::Eq);
    // The longer symbols are tried first; otherwise "<=" would come out as Lt followed by Eq.
    case '<':
      if (Peek(1) == '>') return two(Tok::Ne);
      if (Peek(1) == '=') return two(Tok::Le);
      return one(Tok::Lt);
    case '>':
      if (Peek(1) == '=') return two(Tok::Ge);
      return one(Tok::Gt);
    case ':':
      if (Peek(1) == '=') return two(Tok::Assign);
      return one(Tok::Colon);
    case '.':
      if (Peek(1) == '.') return two(Tok::DotDot);
      return one(Tok::Dot);
    case ',': return one(Tok::Comma);
    case ';': return one(Tok::Semi);
    case '(': return one(Tok::LParen);
    case ')': return one(Tok::RParen);
    case '[': return one(Tok::LBrack);
    case ']': return one(Tok::RBrack);
    case '^': return one(Tok::Caret);
    case '@': return one(Tok::At);
    default: break;
  }
  throw LexError{t.row, t.col, "Invalid character in script text"};
}

// Reads an unsigned constant; a leading minus is a token of its own. For "1.5e-3" the fraction and
// the exponent each mark it as real. Without a digit after the point or the exponent letter, that
// character is left for the next token, so "2e" gives the number 2 and then the name e.
Token Lexer::Number(Token t) {
  const std::size_t start = pos_;
  if (Peek() == '$') {
    Advance();
    const std::size_t digits = pos_;
    while (!AtEnd() && IsHex(Peek())) Advance();
    const auto hex = text_.substr(digits, pos_ - digits);
    std::uint64_t v = 0;
    const auto r = std::from_chars(hex.data(), hex.data() + hex.size(), v, 16);
    // A lone "$" has no digits, and values above the signed 64-bit maximum are refused, so the
    // cast below cannot turn negative.
    if (hex.empty() || r.ec != std::errc() || v > std::uint64_t(INT64_MAX)) {
      throw LexError{t.row, t.col, "Invalid hexadecimal constant"};
    }
    t.kind = Tok::IntLit;
    t.ival = static_cast<std::int64_t>(v);
    t.text = std::string(text_.substr(start, pos_ - start));
    return t;
  }
  while (!AtEnd() && IsDigit(Peek())) Advance();
  bool real = false;
  // "1..5" is a range, not a real number.
  if (Peek() == '.' && IsDigit(Peek(1))) {
    real = true;
    Advance();
    while (!AtEnd() && IsDigit(Peek())) Advance();
  }
  if ((Peek() == 'e' || Peek() == 'E') &&
      (IsDigit(Peek(1)) || ((Peek(1) == '+' || Peek(1) == '-') && IsDigit(Peek(2))))) {
    real = true;
    Advance();
    if (Peek() == '+' || Peek() == '-') Advance();
    while (!AtEnd() && IsDigit(Peek())) Advance();
  }
  t.text = std::string(text_.substr(start, pos_ - start));
  if (real) {
    t.kind = Tok::RealLit;
    const auto r = std::from_chars(t.text.data(), t.text.data() + t.text.size(), t.rval);
    if (r.ec != std::errc()) throw LexError{t.row, t.col, "Invalid real constant"};
    return t;
  }
  t.kind = Tok::IntLit;
  const auto r = std::from_chars(t.text.data(), t.text.data() + t.text.size(), t.ival);
  // The digits are already checked, so the conversion fails only on range: 9223372036854775807 is
  // still accepted, one more is not.
  if (r.ec != std::errc()) throw LexError{t.row, t.col, "Integer constant too large"};
  return t;
}

// Joins parts that touch, with no space between them: 'a'#66'c' becomes aBc. A doubled quote
// inside a quoted part stands for one quote, so 'it''s' gives it's.
Token Lexer::String(Token t) {
  t.kind = Tok::StrLit;
  for (;;) {
    if (Peek() == '\'') {
      const int row = row_, col = col_;
      Advance();
      for (;;) {
        if (AtEnd() || Peek() == '\n' || Peek() == '\r') {
          throw LexError{row, col, "Unterminated string"};
        }
        if (Peek() == '\'') {
          if (Peek(1) == '\'') {
            t.text += '\'';
            Advance();
            Advance();
            continue;
          }
          Advance();
          break;
        }
        t.text += Peek();
        Advance();
      }
    } else if (Peek() == '#') {
      const int row = row_, col = col_;
      Advance();
      std::int64_t code = 0;
      bool any = false;
      if (Peek() == '$') {
        Advance();
        // Stopping once the code passes 0xFFFF keeps a long run of digits from overflowing; such a
        // code then fails the check against 255.
        while (!AtEnd() && IsHex(Peek()) && code <= 0xFFFF) {
          const char h = Peek();
          // Setting bit 0x20 makes a hex letter lower case, so 'F' and 'f' both give 15. For #$4F
          // the code goes from 4 to 4 * 16 + 15 = 79.
          code = code * 16 + (IsDigit(h) ? h - '0' : (h | 0x20) - 'a' + 10);
          any = true;
          Advance();
        }
      } else {
        while (!AtEnd() && IsDigit(Peek()) && code <= 0xFFFF) {
          code = code * 10 + (Peek() - '0');
          any = true;
          Advance();
        }
      }
      if (!any || code > 255) throw LexError{row, col, "Invalid character code"};
      t.text += static_cast<char>(code);
    } else {
      return t;
    }
  }
}

}  // namespace script
