// Behaviour that must hold on hostile or large input and on any system locale: numbers with
// ".", bounded nesting, a sort that stays in range, memory that grows with the content.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "Json/JsonIntf.h"

using namespace json;

namespace {

// Switches the C library to a locale with a decimal comma while a test runs (when the system
// has one), restoring the previous locale afterwards.
class CommaLocale {
 public:
  CommaLocale() {
    if (const char* cur = std::setlocale(LC_ALL, nullptr)) saved_ = cur;
    for (const char* name :
         {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "German_Germany.1252", "German", "de-DE"}) {
      if (std::setlocale(LC_ALL, name)) {
        active_ = true;
        break;
      }
    }
  }
  ~CommaLocale() { std::setlocale(LC_ALL, saved_.c_str()); }
  bool Active() const { return active_; }

 private:
  std::string saved_ = "C";
  bool active_ = false;
};

}  // namespace

TEST(JsonRobustness, NumbersUseDotWhateverTheLocale) {
  CommaLocale locale;
  if (locale.Active()) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.1f", 1.5);
    EXPECT_STREQ(buf, "1,5");  // the locale really has a decimal comma
  }
  const IJsonObjectPtr o = NewJsonObject();
  o->AddFloat(L"f", 1.5);
  o->AddFloat(L"g", -0.000125);
  EXPECT_EQ(o->ToString(), L"{\"f\":1.5,\"g\":-0.000125}");
  EXPECT_EQ(o->GetString(L"f"), L"1.5");
  const IJsonObjectPtr back = JsonObjectFromText(o->ToString());
  EXPECT_EQ(back->Values(L"f")->Kind(), jvFloat);
  EXPECT_EQ(back->GetFloat(L"f"), 1.5);
  EXPECT_EQ(back->GetFloat(L"g"), -0.000125);
  EXPECT_EQ(JsonValueFromText(L"\"2.25\"")->AsFloat(), 2.25);
  EXPECT_EQ(JsonValueFromText(L"1,5")->Kind(), jvNull);
}

TEST(JsonRobustness, DeepNestingRaisesInsteadOfOverflowingTheStack) {
  for (int depth : {kJsonMaxNesting + 1, 200000}) {
    const std::wstring text = L"{\"a\":" + std::wstring(std::size_t(depth), L'[') +
                              std::wstring(std::size_t(depth), L']') + L"}";
    const IJsonObjectPtr o = JsonObjectFromText(text);
    try {
      o->Count();
      FAIL() << depth;
    } catch (const EJsonException& e) {
      EXPECT_NE(e.Message().find(L"<TJsonObject>parse error: nesting deeper than"),
                std::wstring::npos);
    }
  }
  // Unclosed groups and brackets inside strings do not count as nesting they do not have.
  EXPECT_THROW(JsonArrayFromText(L"[" + std::wstring(100000, L'{') + L"]")->Count(),
               EJsonException);
  EXPECT_EQ(JsonArrayFromText(L"[\"" + std::wstring(100000, L'[') + L"\"]")->Count(), 1);
}

TEST(JsonRobustness, ACommentEndingThatMatchesAnOpeningInsideTheKeyIsAParseError) {
  for (const wchar_t* text : {L"{\"/*\":*/}", L"{\"a/*\" : 1 */}"}) {
    EXPECT_THROW(JsonObjectFromText(text)->Count(), EJsonException);
  }
}

TEST(JsonRobustness, NestingWithinTheLimitIsReadAndWrittenToTheBottom) {
  const int depth = kJsonMaxNesting - 1;
  // Arrays only, and arrays alternating with objects {"k":...}: a closer of the wrong kind
  // must not end a group, also beyond the first 64 levels.
  for (const bool mixed : {false, true}) {
    const auto isObject = [&](int level) { return mixed && level % 2 == 1; };
    std::wstring open, close;
    for (int i = 0; i < depth; ++i) open += isObject(i) ? L"{\"k\":" : L"[";
    for (int i = depth - 1; i >= 0; --i) close += isObject(i) ? L"}" : L"]";
    const IJsonValuePtr root = JsonValueFromText(open + L"7" + close);
    IJsonValuePtr v = root;
    for (int i = 0; i < depth; ++i) {
      v = isObject(i) ? v->AsObject()->Values(L"k") : v->AsArray()->Items(0);
    }
    EXPECT_EQ(v->AsInteger(), 7) << mixed;
    v->SetAsInteger(8);
    const std::wstring expected = open + L"8" + close;
    EXPECT_EQ(root->ToString(), expected);
    const IJsonArrayPtr copy = NewJsonArray();
    copy->Assign(root->AsArray());
    EXPECT_EQ(copy->ToString(), expected);
  }
  // A group deeper than the first 64 levels, mixing both kinds, ends where it closes: the items
  // after it are items of the outer array.
  std::wstring open, close;
  for (int i = 0; i < 100; ++i) {
    open += i % 2 ? L"{\"k\":" : L"[";
    close.insert(0, i % 2 ? L"}" : L"]");
  }
  const IJsonArrayPtr outer = JsonArrayFromText(L"[" + open + L"0" + close + L",5]");
  ASSERT_EQ(outer->Count(), 2);
  EXPECT_EQ(outer->GetInteger(1), 5);
}

namespace {

int InconsistentCompare(const IJsonValuePtr&, const IJsonValuePtr&, const std::wstring&, bool) {
  return (std::rand() % 3) - 1;
}

}  // namespace

TEST(JsonRobustness, SortStaysInRangeWithAnInconsistentCompare) {
  const IJsonArrayPtr a = NewJsonArray();
  const int n = 2000;
  for (int i = 0; i < n; ++i) a->AddInteger(i);
  std::srand(7);
  a->Sort(&InconsistentCompare, L"", true);
  std::vector<bool> seen(n, false);
  for (int i = 0; i < n; ++i) seen[std::size_t(a->GetInteger(i))] = true;
  EXPECT_EQ(std::count(seen.begin(), seen.end(), true), n);
}

TEST(JsonRobustness, LargeSortsOfSortedReversedAndEqualItems) {
  const int n = 20000;
  for (int pattern = 0; pattern < 3; ++pattern) {
    const IJsonArrayPtr a = NewJsonArray();
    for (int i = 0; i < n; ++i) a->AddInteger(pattern == 0 ? i : pattern == 1 ? n - i : 5);
    a->Sort(
        [](const IJsonValuePtr& x, const IJsonValuePtr& y, const std::wstring&, bool) {
          const auto d = x->AsInteger() - y->AsInteger();
          return d < 0 ? -1 : d > 0 ? 1 : 0;
        },
        L"", true);
    for (int i = 1; i < n; ++i) ASSERT_LE(a->GetInteger(i - 1), a->GetInteger(i)) << pattern;
  }
}

// Arrays and objects take memory as their content grows: many small containers, each looked
// up by key, fit a 32-bit process (reserving 1024 slots and buckets each would not).
TEST(JsonRobustness, ContainersAllocateOnDemand) {
  EXPECT_LT(NewJsonArray()->Capacity(), 1024);
  const int n = 150000;
  std::wstring text = L"[";
  for (int i = 0; i < n; ++i) {
    if (i) text += L',';
    text += L"{\"k\":" + std::to_wstring(i) + L",\"l\":[" + std::to_wstring(i) + L"]}";
  }
  text += L']';
  const IJsonArrayPtr a = JsonArrayFromText(text);
  long long sum = 0;
  for (int i = 0; i < n; ++i) {
    const IJsonObjectPtr o = a->GetObject(i);
    sum += o->GetInteger(L"k") + o->GetArray(L"l")->GetInteger(0);
    ASSERT_EQ(o->IndexOf(L"l"), 1);
  }
  EXPECT_EQ(sum, 2LL * n * (n - 1) / 2);
}

TEST(JsonRobustness, ControlCharactersAreWrittenEscaped) {
  const IJsonValuePtr v = NewJsonValue();
  v->SetAsString(
      std::wstring(L"a\x01\x1f"
                   L"b",
                   4));
  EXPECT_EQ(v->ToString(), L"\"a\\u0001\\u001fb\"");
  EXPECT_EQ(JsonValueFromText(v->ToString())->AsString(), v->AsString());
}
