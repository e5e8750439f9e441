// The model against nlohmann/json on the same strict documents: both must read the same
// values, and what the model writes must read back in nlohmann/json as the same document.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <random>

#include "Json/JsonIntf.h"
#include "Text/Utf.h"

using namespace json;
using Doc = nlohmann::ordered_json;

namespace {

// Floats pass through 15 significant digits on output.
bool NearlyEqual(double a, double b, double relative) {
  return a == b || std::fabs(a - b) <= relative * std::max(std::fabs(a), std::fabs(b));
}

// Empty when the model's value equals the document; otherwise where they differ.
std::string Diff(const IJsonValuePtr& v, const Doc& d, const std::string& where) {
  const JsonKind k = v->Kind();
  auto bad = [&](const std::string& what) { return where + ": " + what; };
  switch (d.type()) {
    case Doc::value_t::null: return k == jvNull ? "" : bad("not null");
    case Doc::value_t::boolean:
      return k == jvBoolean && v->AsBoolean() == d.get<bool>() ? "" : bad("boolean");
    case Doc::value_t::number_integer:
    case Doc::value_t::number_unsigned:
      return k == jvInteger && v->AsInteger() == d.get<std::int64_t>() ? "" : bad("integer");
    case Doc::value_t::number_float:
      return k == jvFloat && v->AsFloat() == d.get<double>() ? "" : bad("float");
    case Doc::value_t::string:
      return k == jvString && text::WideToUtf8(v->AsString()) == d.get<std::string>()
                 ? ""
                 : bad("string");
    case Doc::value_t::array: {
      if (k != jvArray) return bad("not an array");
      const IJsonArrayPtr a = v->AsArray();
      if (a->Count() != int(d.size())) return bad("item count");
      for (int i = 0; i < a->Count(); ++i) {
        const std::string r =
            Diff(a->Items(i), d[std::size_t(i)], where + "[" + std::to_string(i) + "]");
        if (!r.empty()) return r;
      }
      return "";
    }
    case Doc::value_t::object: {
      if (k != jvObject) return bad("not an object");
      const IJsonObjectPtr o = v->AsObject();
      if (o->Count() != int(d.size())) return bad("member count");
      int i = 0;
      for (const auto& [key, value] : d.items()) {
        if (text::WideToUtf8(o->Keys(i)) != key) return bad("key " + key);
        const std::string r = Diff(o->ValueAt(i), value, where + "." + key);
        if (!r.empty()) return r;
        ++i;
      }
      return "";
    }
    default: return bad("unexpected document type");
  }
}

// Structural equality with float tolerance (for the model's output read by nlohmann/json).
bool SameDoc(const Doc& a, const Doc& b) {
  if (a.is_number() && b.is_number()) {
    if (a.is_number_float() || b.is_number_float())
      return NearlyEqual(a.get<double>(), b.get<double>(), 1e-14);
    return a.get<std::int64_t>() == b.get<std::int64_t>();
  }
  if (a.type() != b.type() || a.size() != b.size()) return false;
  if (a.is_array()) {
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!SameDoc(a[i], b[i])) return false;
    return true;
  }
  if (a.is_object()) {
    auto ib = b.items().begin();
    for (const auto& [key, value] : a.items()) {
      if (key != ib.key() || !SameDoc(value, ib.value())) return false;
      ++ib;
    }
    return true;
  }
  return a == b;
}

// Reads the document with the model, compares, makes the model write it, reads that back.
void CheckDocument(const std::string& utf8) {
  SCOPED_TRACE(utf8.substr(0, 300));
  const Doc expected = Doc::parse(utf8);
  const std::wstring wide = text::Utf8ToWide(utf8);
  const IJsonValuePtr v = JsonValueFromText(wide);
  if (v->ToString().size() > 1) {  // untouched text is written back as read (trimmed)
    const std::size_t b = wide.find_first_not_of(L" \t\r\n"), e = wide.find_last_not_of(L" \t\r\n");
    EXPECT_EQ(v->ToString(), wide.substr(b, e - b + 1));
  }
  const std::string diff = Diff(v, expected, "$");
  ASSERT_EQ(diff, "");
  // Every node is parsed now: the output is the model's own writing.
  const std::string written = text::WideToUtf8(v->ToString());
  Doc reread;
  ASSERT_NO_THROW(reread = Doc::parse(written)) << written.substr(0, 300);
  EXPECT_TRUE(SameDoc(reread, expected)) << written.substr(0, 300);
  // Formatted output is valid JSON of the same document as well.
  v->SetFormatted(true);
  EXPECT_TRUE(SameDoc(Doc::parse(text::WideToUtf8(v->ToString())), expected));
}

}  // namespace

TEST(JsonDifferential, TableOfDocuments) {
  const char* docs[] = {
      R"({"a":1,"b":[true,false,null],"c":{"d":"e"}})",
      R"([0,-0,1,-1,9223372036854775807,-9223372036854775808,123456789012])",
      R"([1.5,-2.25,1e3,1E-3,6.02214076e23,-1.7976931348623157e308,5e-324,0.1,3.0])",
      R"(["","\"","\\","\/","\b\f\n\r\t","\u0000x","\u0001\u001f","\u00e9\u4e2d","\ud83d\ude00"])",
      "[\"\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80\", \"caf\xc3\xa9\"]",
      R"({"\u00e9key":1,"with space":2,"quote\"key":3})",
      "  {\n  \"spaced\" : [ 1 , 2 ] ,\r\n \"x\" : { } \t}  ",
      R"([[],{},[[]],[{}],{"a":{}},{"a":[]}])",
      R"("just a string")",
      R"([[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]])",
  };
  for (const char* d : docs) CheckDocument(d);
}

namespace {

// Random documents: nested containers, strings with escapes and characters beyond ASCII
// (also beyond the basic plane), integers, floats.
class DocGenerator {
 public:
  explicit DocGenerator(unsigned seed) : rng_(seed) {}

  Doc Value(int depth) {
    const int pick = Int(0, depth >= 6 ? 5 : 8);
    switch (pick) {
      case 0: return nullptr;
      case 1: return Int(0, 1) == 1;
      case 2: return std::int64_t(rng_()) - std::int64_t(rng_() >> 1) * (Int(0, 1) ? 1 : 1000003);
      case 3: return std::ldexp(double(std::int64_t(rng_() % 2000001) - 1000000), Int(-60, 60));
      case 4:
      case 5: return String();
      case 6:
      case 7: {
        Doc o = Doc::object();
        const int n = Int(0, 6);
        for (int i = 0; i < n; ++i) o[String() + "#" + std::to_string(i)] = Value(depth + 1);
        return o;
      }
      default: {
        Doc a = Doc::array();
        const int n = Int(0, 6);
        for (int i = 0; i < n; ++i) a.push_back(Value(depth + 1));
        return a;
      }
    }
  }

 private:
  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  std::string String() {
    static const char32_t kChars[] = {
        U'a',    U'Z',      U'0',      U' ',          U'"', U'\\', U'/', U'\n', U'\t', U'\x01',
        U'\x7f', U'\u00e9', U'\u4e2d', U'\U0001F600', U'{', U'}',  U'[', U']',  U',',  U':'};
    std::u32string s;
    const int n = Int(0, 12);
    for (int i = 0; i < n; ++i) s += kChars[Int(0, int(std::size(kChars)) - 1)];
    std::wstring w;
    for (char32_t c : s) {
      if (sizeof(wchar_t) == 2 && c > 0xFFFF) {
        w += wchar_t(0xD800 + ((c - 0x10000) >> 10));
        w += wchar_t(0xDC00 + ((c - 0x10000) & 0x3FF));
      } else {
        w += wchar_t(c);
      }
    }
    return text::WideToUtf8(w);
  }

  std::mt19937 rng_;
};

// A generated document of two members, "root" and "more".
Doc GeneratedDoc(unsigned seed) {
  DocGenerator gen(seed);
  Doc doc = Doc::object();
  doc["root"] = gen.Value(0);
  doc["more"] = gen.Value(1);
  return doc;
}

}  // namespace

TEST(JsonDifferential, GeneratedDocuments) {
  for (unsigned seed = 1; seed <= 150; ++seed) {
    Doc doc = GeneratedDoc(seed);
    // Compact, indented and ASCII-only (\u escapes, surrogate pairs) spellings.
    CheckDocument(doc.dump());
    CheckDocument(doc.dump(seed % 4 + 1));
    CheckDocument(doc.dump(-1, ' ', true));
  }
}

// Containers of several thousand characters are parsed from the separators that the scan of
// their parent noted; they must read exactly as small ones.
TEST(JsonDifferential, LargeContainers) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    DocGenerator gen(seed);
    Doc doc = Doc::object();
    Doc& list = doc["list"] = Doc::array();
    for (int i = 0; i < 400; ++i) list.push_back(gen.Value(3));
    Doc& map = doc["map"] = Doc::object();
    for (int i = 0; i < 300; ++i) map["k" + std::to_string(i)] = gen.Value(4);
    CheckDocument(doc.dump());
    CheckDocument(doc.dump(1));
  }
}

namespace {

// The document made in code, member by member and item by item: the model's blocks for
// members added in code (keys, short and long strings, nested containers made or created on
// access) must write the same document. Containers are alternately made first and added, and
// created through Add.
void AddDoc(const IJsonArrayPtr& a, const Doc& d, int depth);

void AddDoc(const IJsonObjectPtr& o, const std::wstring& key, const Doc& d, int depth) {
  switch (d.type()) {
    case Doc::value_t::null: o->Add(key); break;
    case Doc::value_t::boolean: o->AddBoolean(key, d.get<bool>()); break;
    case Doc::value_t::number_integer:
    case Doc::value_t::number_unsigned: o->AddInteger(key, d.get<std::int64_t>()); break;
    case Doc::value_t::number_float: o->AddFloat(key, d.get<double>()); break;
    case Doc::value_t::string: o->AddString(key, text::Utf8ToWide(d.get<std::string>())); break;
    case Doc::value_t::object: {
      const IJsonObjectPtr child = depth % 2 ? o->Add(key)->AsObject() : NewJsonObject();
      for (const auto& [k, v] : d.items()) AddDoc(child, text::Utf8ToWide(k), v, depth + 1);
      if (depth % 2 == 0) o->AddObject(key, child);
      break;
    }
    default: {
      const IJsonArrayPtr child = depth % 2 ? o->Add(key)->AsArray() : NewJsonArray();
      for (const auto& v : d) AddDoc(child, v, depth + 1);
      if (depth % 2 == 0) o->AddArray(key, child);
    }
  }
}

void AddDoc(const IJsonArrayPtr& a, const Doc& d, int depth) {
  switch (d.type()) {
    case Doc::value_t::null: a->Add(); break;
    case Doc::value_t::boolean: a->AddBoolean(d.get<bool>()); break;
    case Doc::value_t::number_integer:
    case Doc::value_t::number_unsigned: a->AddInteger(d.get<std::int64_t>()); break;
    case Doc::value_t::number_float: a->AddFloat(d.get<double>()); break;
    case Doc::value_t::string: a->AddString(text::Utf8ToWide(d.get<std::string>())); break;
    case Doc::value_t::object: {
      const IJsonObjectPtr child = NewJsonObject();
      for (const auto& [k, v] : d.items()) AddDoc(child, text::Utf8ToWide(k), v, depth + 1);
      a->AddObject(child);
      break;
    }
    default: {
      IJsonValuePtr item;
      a->Add(&item);
      const IJsonArrayPtr child = item->AsArray();
      for (const auto& v : d) AddDoc(child, v, depth + 1);
    }
  }
}

}  // namespace

TEST(JsonDifferential, DocumentsBuiltInCode) {
  for (unsigned seed = 1; seed <= 60; ++seed) {
    Doc doc = GeneratedDoc(seed);
    // Keys and strings longer than any room a block keeps for them.
    doc[std::string(40, 'k') + std::to_string(seed)] = std::string(seed * 3, 'v');
    const IJsonObjectPtr built = NewJsonObject();
    for (const auto& [key, value] : doc.items()) AddDoc(built, text::Utf8ToWide(key), value, 0);
    const std::string written = text::WideToUtf8(built->ToString());
    SCOPED_TRACE(written.substr(0, 300));
    EXPECT_TRUE(SameDoc(Doc::parse(written), doc));
    // Emptied and filled again, it writes the same.
    built->Clear();
    for (const auto& [key, value] : doc.items()) AddDoc(built, text::Utf8ToWide(key), value, 1);
    EXPECT_TRUE(SameDoc(Doc::parse(text::WideToUtf8(built->ToString())), doc));
  }
}
