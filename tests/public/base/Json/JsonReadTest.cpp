// Reading: the lenient grammar, kinds, lazy members, typed access, keys, paths and errors.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "Json/JsonIntf.h"

using namespace json;

namespace {

// Runs f and returns the message of the EJsonException it throws. Any other exception type passes
// through and fails the test by itself. When nothing is thrown, the "(no error)" text makes a
// missing error show up as a plain mismatch against the expected message.
std::wstring ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const EJsonException& e) {
    return e.Message();
  }
  return L"(no error)";
}

}  // namespace

// The two-character minimum applies to the whole text, not to the texts inside it: "5" alone
// leaves the value null, while the equally short item of "[5]" is read as the integer 5.
TEST(JsonRead, ShortTextIsNotParsedButShortItemIs) {
  EXPECT_EQ(JsonValueFromText(L"5")->Kind(), jvNull);
  EXPECT_EQ(JsonArrayFromText(L"[5]")->GetInteger(0), 5);
}

TEST(JsonRead, KindAndValueOfMemberTexts) {
  const IJsonObjectPtr o = JsonObjectFromText(
      L"{a:0x1F, b:0X1F, c:$1F, d:x1F, e:1e3, f:12345678901234567890, g:-7, h:TRUE, i:Null,"
      L" j:what, k:1.25, l:\"s\", m:[1], n:{}, o:-, p:$, q:0x, r:$FFFFFFFFFFFFFFFF, s:1e400,"
      L" t:-1e-400, u:$1FFFFFFFFFFFFFFFF}");
  // All four hexadecimal spellings of 1F must give 1 * 16 + 15 = 31.
  for (const wchar_t* key : {L"a", L"b", L"c", L"d"}) EXPECT_EQ(o->GetInteger(key), 31) << key;
  EXPECT_EQ(o->Values(L"e")->Kind(), jvFloat);
  EXPECT_EQ(o->GetFloat(L"e"), 1000.0);
  // 12345678901234567890 is above the signed 64-bit maximum of 9223372036854775807, so it falls
  // back to a float instead of wrapping.
  EXPECT_EQ(o->Values(L"f")->Kind(), jvFloat);
  EXPECT_EQ(o->GetInteger(L"g"), -7);
  EXPECT_TRUE(o->GetBoolean(L"h"));
  EXPECT_EQ(o->Values(L"i")->Kind(), jvNull);
  EXPECT_EQ(o->Values(L"j")->Kind(), jvNull);  // fits no kind: null without an error
  EXPECT_EQ(o->GetFloat(L"k"), 1.25);
  EXPECT_EQ(o->Values(L"l")->Kind(), jvString);
  EXPECT_EQ(o->Values(L"m")->Kind(), jvArray);
  EXPECT_EQ(o->Values(L"n")->Kind(), jvObject);
  // A sign or a hexadecimal mark alone is no number; sixteen hexadecimal digits fill 64 bits.
  for (const wchar_t* key : {L"o", L"p", L"q", L"u"})
    EXPECT_EQ(o->Values(key)->Kind(), jvNull) << key;
  EXPECT_EQ(o->Values(L"r")->Kind(), jvInteger);
  // With all 64 bits set the pattern is taken as two's complement, hence -1. Member u has one
  // digit more and is therefore null above.
  EXPECT_EQ(o->GetInteger(L"r"), -1);
  // Overflow converts to nothing; underflow to a zero that keeps its sign.
  EXPECT_EQ(o->Values(L"s")->Kind(), jvNull);
  ASSERT_EQ(o->Values(L"t")->Kind(), jvFloat);
  EXPECT_EQ(o->GetFloat(L"t"), 0.0);
  // -0.0 compares equal to 0.0, so the check before this one cannot see a lost sign; signbit can.
  EXPECT_TRUE(std::signbit(o->GetFloat(L"t")));
}

TEST(JsonRead, LenientObjectText) {
  // Unquoted keys, a comma inside a comment and a trailing comma must all leave exactly two
  // members. A trailing comma adds nothing to an object, whereas in an array it adds a null item.
  const IJsonObjectPtr o = JsonObjectFromText(L"{ a : 1 , /* note, with comma */ \"b\" : 2 , }");
  ASSERT_EQ(o->Count(), 2);
  EXPECT_EQ(o->Keys(0), L"a");
  EXPECT_EQ(o->GetInteger(L"b"), 2);
}

TEST(JsonRead, CommentsAroundArrayItems) {
  // A line comment before a separator stays part of the item; a block comment is trimmed.
  EXPECT_EQ(JsonArrayFromText(L"[1 // c\n, 2]")->Items(0)->Kind(), jvNull);
  EXPECT_EQ(JsonArrayFromText(L"[1 /* c */, 2]")->GetInteger(0), 1);
  const IJsonArrayPtr a = JsonArrayFromText(L"[1, // c\n 2]");
  EXPECT_EQ(a->GetInteger(0), 1);
  EXPECT_EQ(a->GetInteger(1), 2);
}

// Once an array holds a separator, each piece around it counts, even an empty one: "[1,]" has the
// pieces "1" and "", so two items. Only an array with nothing but blanks or comments between its
// brackets has none.
TEST(JsonRead, EmptyArrayPiecesAreNullItems) {
  struct Case {
    const wchar_t* text;
    int count;
  } cases[] = {{L"[1,,2]", 3}, {L"[1,]", 2}, {L"[  ]", 0}, {L"[]", 0}, {L"[ /* c */ ]", 0}};
  for (const Case& c : cases) {
    const IJsonArrayPtr a = JsonArrayFromText(c.text);
    EXPECT_EQ(a->Count(), c.count) << c.text;
    if (c.count == 3) {
      EXPECT_TRUE(a->Items(1)->IsNull());
    }
  }
}

TEST(JsonRead, BracketsInsideStringsAndNestedGroups) {
  // The string holds every character that could end a piece or a group, plus an escaped quote.
  // Taking that quote for the end of the string would expose the "y:" after it and split the
  // object in the wrong places.
  const IJsonObjectPtr o = JsonObjectFromText(LR"({"a":"x,]}\"y:", "b":[{"c":"]"},[1,2]], "d":3})");
  ASSERT_EQ(o->Count(), 3);
  EXPECT_EQ(o->GetString(L"a"), L"x,]}\"y:");
  EXPECT_EQ(o->GetArray(L"b")->GetObject(0)->GetString(L"c"), L"]");
  EXPECT_EQ(o->GetInteger(L"d"), 3);
}

TEST(JsonRead, DuplicateKeysFindTheLastOne) {
  const IJsonObjectPtr o = JsonObjectFromText(L"{a:1, a:2}");
  EXPECT_EQ(o->GetInteger(L"a"), 2);
  EXPECT_EQ(o->Count(), 2);
  // Also through the key index of a larger object, and after positional changes.
  const IJsonObjectPtr big = NewJsonObject();
  // Each key is added twice: k3 sits at index 3 with the value 3 and at index 23 with the value
  // 23.
  for (int i = 0; i < 40; ++i) big->AddInteger(L"k" + std::to_wstring(i % 20), i);
  EXPECT_EQ(big->GetInteger(L"k3"), 23);
  // Inserting at the front shifts the others by one, so k3 is now at 0, 4 and 24. The look-up goes
  // by position, not by time of insertion: the newest member, at index 0, must not win.
  big->Insert(0, L"k3")->SetAsInteger(-1);
  EXPECT_EQ(big->GetInteger(L"k3"), 23);
  big->Delete(24);  // the member k3 = 23
  // With index 24 gone, k3 remains at 0 and 4; the last of these is the old first one, with the
  // value 3.
  EXPECT_EQ(big->GetInteger(L"k3"), 3);
  EXPECT_EQ(big->IndexOf(L"k3"), 4);
  big->AddInteger(L"k3", 99);
  EXPECT_EQ(big->GetInteger(L"k3"), 99);
}

TEST(JsonRead, KeyLookUpAfterCapacityChangeAndReparse) {
  const IJsonObjectPtr o = NewJsonObject();
  for (int i = 0; i < 100; ++i) o->AddInteger(L"key" + std::to_wstring(i), i);
  o->SetCapacity(2048);
  EXPECT_EQ(o->Capacity(), 2048);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(o->IndexOf(L"key" + std::to_wstring(i)), i);
  o->Parse(L"{b:1}");
  // Parse replaces the members, so a key of the old content must not be found through a leftover
  // index entry.
  EXPECT_EQ(o->IndexOf(L"key5"), -1);
  EXPECT_EQ(o->IndexOf(L"b"), 0);
}

TEST(JsonRead, HashIndexKeepsNewestFirstAcrossGrowth) {
  const IJsonHashPtr h = NewJsonHash(64);
  // Each key gets five entries; those of k7 hold 7, 107, 207, 307 and 407.
  for (int i = 0; i < 500; ++i) h->Add(L"k" + std::to_wstring(i % 100), i);
  EXPECT_EQ(h->IndexOf(L"k7"), 407);
  // Remove takes away only the newest entry, which uncovers the one before it. Update then changes
  // that entry in place and reports whether the key was found.
  h->Remove(L"k7");
  EXPECT_EQ(h->IndexOf(L"k7"), 307);
  EXPECT_TRUE(h->Update(L"k7", 1));
  EXPECT_EQ(h->IndexOf(L"k7"), 1);
  EXPECT_FALSE(h->Update(L"nope", 1));
  EXPECT_EQ(h->IndexOf(L"nope"), -1);
  h->Clear();
  EXPECT_EQ(h->IndexOf(L"k1"), -1);
}

TEST(JsonRead, Unescaping) {
  const IJsonObjectPtr o =
      JsonObjectFromText(LR"({"a":"\u00e9\u00E9","b":"\b\f\n\r\t\"\/\\\q", "c":"x\u00"})");
  EXPECT_EQ(o->GetString(L"a"), L"\u00e9\u00e9");
  // An unknown escape loses its backslash and keeps its character: "\\" gives the backslash and
  // "\q" gives just q.
  EXPECT_EQ(o->GetString(L"b"), L"\b\f\n\r\t\"/\\q");
  EXPECT_EQ(ErrorOf([&] { o->GetString(L"c"); }), L"<TJsonValue>parse error: Json is not correct!");
  EXPECT_EQ(ErrorOf([] { JsonValueFromText(LR"("\u12G4xy")")->AsString(); }),
            L"Illegal four-hex-digits \"12G4xy\"");
}

TEST(JsonRead, ParseErrors) {
  struct Case {
    const wchar_t* text;
    const wchar_t* error;
  } cases[] = {
      {L"{\"\":1}", L"<TJsonPair>parse error: \"\""},
      {L"{a:1, b}", L"<TJsonPair>parse error: b"},
      {L"{a:1:2}", L"<TJsonPair>parse error: a:1:2"},
  };
  for (const Case& c : cases) {
    // An object's own level is parsed by Parse at once.
    EXPECT_EQ(ErrorOf([&] { NewJsonObject()->Parse(c.text); }), c.error) << c.text;
    // Under a value it is parsed by the first access.
    const IJsonObjectPtr lazy = JsonObjectFromText(c.text);
    EXPECT_EQ(ErrorOf([&] { lazy->Count(); }), c.error) << c.text;
  }
  // A failed parse keeps the members read before the error.
  const IJsonObjectPtr o = NewJsonObject();
  EXPECT_ANY_THROW(o->Parse(L"{a:1, b}"));
  EXPECT_EQ(o->Count(), 1);
  // The error of a lazy member comes from the access that parses it.
  const IJsonObjectPtr lazy = JsonObjectFromText(L"{x:{bad}}");
  // Counting the members succeeds although the value of x is malformed, because that value is
  // still unparsed text.
  EXPECT_EQ(lazy->Count(), 1);
  EXPECT_EQ(ErrorOf([&] { lazy->GetObject(L"x")->Count(); }), L"<TJsonPair>parse error: bad");
  EXPECT_EQ(ErrorOf([] {
              const IJsonArrayPtr a = NewJsonArray();
              a->Parse(L"{a:1}");
            }),
            L"<TJsonArray>parse error: {a:1}");
}

TEST(JsonRead, TypeErrorsNameBothKinds) {
  // A text that fits no kind becomes null, and null reads as an empty object. "[1]" has a kind of
  // its own, so asking for an object is an error.
  EXPECT_EQ(JsonObjectFromText(L"what")->Count(), 0);
  EXPECT_EQ(ErrorOf([] { JsonObjectFromText(L"[1]"); }),
            L"<TJsonValue>value type error: jvArray to jvObject");
  const IJsonObjectPtr o = JsonObjectFromText(LR"({"s":"abc","o":{}})");
  EXPECT_EQ(ErrorOf([&] { o->GetObject(L"s"); }),
            L"<TJsonValue>value type error: jvString to jvObject");
  EXPECT_EQ(ErrorOf([&] { o->GetInteger(L"o"); }),
            L"<TJsonValue>value type error: jvObject to jvInteger");
  EXPECT_THROW(o->GetFloat(L"s"), std::invalid_argument);  // the platform's conversion error
}

TEST(JsonRead, TypedReadingTable) {
  const IJsonArrayPtr a = JsonArrayFromText(LR"(["2.7", -2.7, true, null, 12, "TRUE"])");
  EXPECT_EQ(a->GetInteger(0), 2);
  // Conversion to an integer truncates toward zero; rounding down would give -3.
  EXPECT_EQ(a->GetInteger(1), -2);
  EXPECT_EQ(a->GetInteger(2), 1);
  EXPECT_EQ(a->GetInteger(3), 0);
  EXPECT_EQ(a->GetString(1), L"-2.7");
  EXPECT_EQ(a->GetString(2), L"true");
  EXPECT_EQ(a->GetString(3), L"");
  EXPECT_EQ(a->GetString(4), L"12");
  EXPECT_TRUE(a->GetBoolean(5));
  EXPECT_TRUE(a->GetBoolean(4));
  // The scalar reads of item 3 have to come before the GetArray call below, which turns the null
  // into an array for good.
  EXPECT_FALSE(a->GetBoolean(3));
  // Null reads as an empty container and becomes one.
  EXPECT_EQ(a->GetArray(3)->Count(), 0);
  EXPECT_EQ(a->Items(3)->Kind(), jvArray);
  const IJsonValuePtr v = NewJsonValue();
  v->SetAsString(L"a\nb");
  EXPECT_EQ(v->AsRawString(), L"a\\nb");
  v->SetAsRawString(L"a\\nb");
  EXPECT_EQ(v->AsString(), L"a\nb");
  // 1e300 is a valid float but far outside the 64-bit integer range, so the conversion throws
  // instead of returning a meaningless number.
  EXPECT_THROW(JsonValueFromText(L"1e300")->AsInteger(), std::range_error);
}

TEST(JsonRead, AutoCreateOfContainersOnly) {
  const IJsonObjectPtr o = NewJsonObject();
  // Reading an absent scalar returns the default and adds no member; asking for an absent
  // container adds one.
  EXPECT_EQ(o->GetString(L"s"), L"");
  EXPECT_EQ(o->Count(), 0);
  EXPECT_TRUE(o->GetObject(L"x"));
  EXPECT_EQ(o->Count(), 1);
  o->SetAutoCreate(false);
  EXPECT_FALSE(o->GetObject(L"y"));
  EXPECT_FALSE(o->GetArray(L"y"));
  // With automatic creation off, setting an absent key is silently ignored, so the count stays at
  // 1.
  o->SetInteger(L"y", 1);
  EXPECT_EQ(o->Count(), 1);
}

TEST(JsonRead, ValueByPathCreatesTheWay) {
  const IJsonObjectPtr o = NewJsonObject();
  o->SetAutoCreate(false);
  // The path creates its missing steps even with automatic creation off: objects for a and b, then
  // a null member c. That is why the next line finds a and b, and one member in b.
  EXPECT_TRUE(o->ValueByPath(L"a.b.c")->IsNull());
  EXPECT_EQ(o->GetObject(L"a")->GetObject(L"b")->Count(), 1);
  // The trailing dot leaves an empty last key, for which no value is returned.
  EXPECT_FALSE(o->ValueByPath(L"a."));
  o->SetAutoCreate(true);
  o->SetValueByPath(L"a.b.c", JsonValueFromText(L"42"));
  EXPECT_EQ(o->ValueByPath(L"a.b.c")->AsInteger(), 42);
  const IJsonObjectPtr s = JsonObjectFromText(L"{a:\"text\"}");
  // The member a is a string, so the path cannot continue through it and raises an error instead
  // of replacing it.
  EXPECT_THROW(s->ValueByPath(L"a.b"), EJsonException);
}

TEST(JsonRead, FillTemplate) {
  const IJsonObjectPtr o = JsonObjectFromText(L"{name:\"N\", n:5}");
  struct Case {
    const wchar_t* templ;
    const wchar_t* out;
  } cases[] = {{L"x[name]y", L"xNy"},
               {L"x[name", L"x"},
               {L"[n]-[missing]-[name]", L"5--N"},
               {L"plain", L"plain"}};
  // An unclosed mark drops the rest of the template from the mark on, and an unknown name is
  // replaced by nothing.
  for (const Case& c : cases) EXPECT_EQ(o->FillTemplate(c.templ, L'[', L']'), c.out) << c.templ;
}

TEST(JsonRead, OnPairFiresPerMemberBeforeValuesAreParsed) {
  const IJsonObjectPtr o = NewJsonObject();
  std::wstring seen;
  o->SetOnPair([&](IJsonObject&, const std::wstring& key, const IJsonValuePtr& value) {
    seen += key + L"=" + value->ToString() + L";";
  });
  o->Parse(L"{a: { x : 1 }, b:2}");
  o->Count();
  // The blanks inside "{ x : 1 }" show that the handler got the text as read. Each member appears
  // once, so the Count call after Parse does not fire the handler again.
  EXPECT_EQ(seen, L"a={ x : 1 };b=2;");
}

TEST(JsonRead, SplitCallsPerPieceAndAtTheEnd) {
  std::vector<std::wstring> calls;
  IJsonBase::Split(
      L" a , [b,c] ,, d ", L',',
      [](void* t, const wchar_t*, int index, bool isPiece, std::wstring_view piece) {
        // The lambda has no captures; the vector reaches it through the untyped context pointer. A
        // colon marks a piece, an exclamation mark the closing call, whose index is the number of
        // pieces, here 4.
        static_cast<std::vector<std::wstring>*>(t)->push_back(
            std::to_wstring(index) + (isPiece ? L":" : L"!") + std::wstring(piece));
      },
      &calls);
  EXPECT_EQ(calls, (std::vector<std::wstring>{L"0:a", L"1:[b,c]", L"2:", L"3:d", L"4!"}));
}

TEST(JsonRead, TextPredicates) {
  EXPECT_TRUE(IJsonBase::IsObjectText(L"{}"));
  EXPECT_FALSE(IJsonBase::IsArrayText(L"["));
  EXPECT_TRUE(IJsonBase::IsStringText(L"\"\""));
  EXPECT_TRUE(IJsonBase::IsNumberText(L"-1.5e3"));
  // Hexadecimal is no number text for this predicate, although a member written 0x1F does read as
  // an integer.
  EXPECT_FALSE(IJsonBase::IsNumberText(L"0x10"));
  EXPECT_TRUE(IJsonBase::IsBooleanText(L"FaLsE"));
  EXPECT_TRUE(IJsonBase::IsNullText(L"NULL"));
  EXPECT_EQ(IJsonBase::KindOfText(L" 7 "), jvInteger);
}

// The lenient grammar inside containers large enough to be parsed from a noted layout.
TEST(JsonRead, LargeLenientContainers) {
  std::wstring items, members;
  // Every member string contains a colon and a comma, so a noted separator position that ignored
  // quotes would break the members apart.
  for (int i = 0; i < 600; ++i) {
    items += std::to_wstring(i) + L", ";
    members += L"k" + std::to_wstring(i) + L" : \"v:" + std::to_wstring(i) + L",\" ,";
  }
  const IJsonObjectPtr o = JsonObjectFromText(L"{\"a\": [" + items + L",], b : {" + members +
                                              L"}, c: [" + items + L"/* 1, 2 */ 7], d: [[" + items +
                                              L"0] x], e: [" + std::wstring(3000, L' ') + L"]}");
  const IJsonArrayPtr a = o->GetArray(L"a");
  ASSERT_EQ(a->Count(), 602);  // ", ," and the trailing comma give null items
  EXPECT_EQ(a->GetInteger(599), 599);
  EXPECT_TRUE(a->Items(600)->IsNull());
  const IJsonObjectPtr b = o->GetObject(L"b");
  ASSERT_EQ(b->Count(), 600);
  EXPECT_EQ(b->GetString(L"k421"), L"v:421,");
  const IJsonArrayPtr c = o->GetArray(L"c");  // a comment: scanned, not taken from the layout
  ASSERT_EQ(c->Count(), 601);
  // The comma inside the comment adds no item: 600 numbers are followed by the 7 at index 600.
  EXPECT_EQ(c->GetInteger(600), 7);
  const IJsonArrayPtr d = o->GetArray(L"d");  // the item is not an array text: null
  ASSERT_EQ(d->Count(), 1);
  EXPECT_TRUE(d->Items(0)->IsNull());
  EXPECT_EQ(o->GetArray(L"e")->Count(), 0);  // only blanks: no items
}
