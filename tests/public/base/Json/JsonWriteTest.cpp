// Writing and whole-tree operations: lazy pass-through, compact and formatted output, escapes,
// copies, merge, search, sort, slice, join, methods, streams.
#include <gtest/gtest.h>

#include "Json/JsonIntf.h"
#include "Json/JsonStreams.h"

using namespace json;

TEST(JsonWrite, UntouchedMemberIsWrittenAsRead) {
  const std::wstring member = L"{ \"x\" : 1 ,\r\n /* keep */ \"y\":[ 2 ] }";
  const IJsonObjectPtr o = JsonObjectFromText(L"{\"a\":" + member + L", \"b\" : 3}");
  o->Count();  // the outer level is read; its members are not
  // Only the outer level is rebuilt: the spaces around the second key and its colon go, while the
  // text of `a` is copied as it stood, comment and line break included.
  EXPECT_EQ(o->ToString(), L"{\"a\":" + member + L",\"b\":3}");
  o->GetObject(L"a")->Count();  // reading its content parses it
  // Reading is one level at a time. The layout and comment inside `a` are lost once it is parsed,
  // yet `[ 2 ]` keeps its spaces because nothing has read that array.
  EXPECT_EQ(o->ToString(), L"{\"a\":{\"x\":1,\"y\":[ 2 ]},\"b\":3}");
}

// Nothing reads the content before ToString, so even the unquoted key and the comment survive. A
// call such as Count on the object would make the writer rebuild that level.
TEST(JsonWrite, RootTextIsPassedThroughWhenUntouched) {
  const std::wstring text = L"{ a : 1 /* c */ }";
  EXPECT_EQ(JsonValueFromText(text)->ToString(), text);
}

TEST(JsonWrite, ScalarsAndEscapes) {
  const IJsonArrayPtr a = NewJsonArray();
  a->AddString(L"\"/\t\u00e9\x01");
  IJsonValuePtr raw;
  // The new item comes back through the pointer, so it can be filled after it has joined the
  // array.
  a->Add(&raw);
  // A raw string is put between quotes without escaping: the line feed appears bare in the
  // expected text, whereas the tab given to AddString comes out as \t.
  raw->SetAsRawString(L"a\nb");
  a->AddInteger(-42);
  a->AddFloat(1.5);
  a->AddFloat(1e20);
  a->AddFloat(-2.5e-7);
  a->AddFloat(1.0 / 3);    // 15 significant digits
  a->AddFloat(1e15);       // sixteen digits take the exponent form
  a->AddFloat(0.1 + 0.2);  // 0.30000000000000004: rounded to 15 digits
  a->AddBoolean(false);
  // An item added without a value still takes a place and is written as null.
  a->Add();
  EXPECT_EQ(a->ToString(),
            L"[\"\\\"\\/\\t\u00e9\\u0001\",\"a\nb\",-42,1.5,1E20,-2.5E-7,"
            L"0.333333333333333,1E15,0.3,false,null]");
}

TEST(JsonWrite, CharactersFromU0080OnAreWrittenUnchangedAndReadBack) {
  for (const wchar_t* text : {L"\u007f", L"\u0080", L"a\u0080b\u00ff\u4e2d"}) {
    const IJsonArrayPtr a = NewJsonArray();
    a->AddString(text);
    const std::wstring written = a->ToString();
    EXPECT_EQ(written, L"[\"" + std::wstring(text) + L"\"]");
    EXPECT_EQ(JsonArrayFromText(written)->GetString(0), text);
  }
}

TEST(JsonWrite, CompactAndFormattedOutput) {
  const IJsonObjectPtr o = NewJsonObject();
  o->AddInteger(L"a", 1);
  // A null array pointer adds an empty array, not a null member.
  o->AddArray(L"b", nullptr);
  EXPECT_EQ(o->ToString(), L"{\"a\":1,\"b\":[]}");
  o->SetFormatted(true);
  EXPECT_EQ(o->ToString(), L"{\r\n  \"a\":1,\r\n  \"b\":[]\r\n}");

  const IJsonArrayPtr a = NewJsonArray();
  a->AddInteger(1);
  const IJsonObjectPtr x = NewJsonObject();
  x->AddInteger(L"x", 2);
  a->AddObject(x);
  a->SetFormatted(true);
  // Formatting set on the array also reaches `x`, which was never set itself. Array items start at
  // the margin, object members are indented by two spaces, and the empty array above stays on one
  // line.
  EXPECT_EQ(a->ToString(), L"[\r\n1,\r\n{\r\n  \"x\":2\r\n}\r\n]");
}

namespace {
int gCalled = 0;
// Adds up all four inputs, so a lost argument changes the sum. The three untyped pointers must
// point to ints and `param` must not be null, as each is dereferenced unchecked.
void Record(void* data, void* arg1, const IJsonValuePtr& param, void* arg2) {
  gCalled = *static_cast<int*>(data) + int(param->AsInteger()) + *static_cast<int*>(arg1) +
            *static_cast<int*>(arg2);
}
}  // namespace

TEST(JsonWrite, MethodsAreNotWrittenAndCanBeCalled) {
  int data = 1000;
  const JsonMethod m{&Record, &data};
  const IJsonObjectPtr o = NewJsonObject();
  o->AddInteger(L"a", 1);
  // Placed between two written members to show that a skipped method leaves no stray comma. The
  // null value added last is left out in the same way.
  o->AddMethod(L"m", m);
  o->AddInteger(L"b", 2);
  o->AddValue(L"nothing", nullptr);
  EXPECT_EQ(o->ToString(), L"{\"a\":1,\"b\":2}");
  const IJsonArrayPtr a = NewJsonArray();
  a->AddMethod(m);
  EXPECT_EQ(a->ToString(), L"[]");
}

TEST(JsonWrite, CallMethodPassesArgumentsAndReportsMissingOnes) {
  int data = 1000, x = 20, y = 300;
  const IJsonObjectPtr o = NewJsonObject();
  o->AddMethod(L"m", JsonMethod{&Record, &data});
  // The parameter is given as JSON text and reaches the callback as a parsed value: 1000 + 40 + 20
  // + 300 = 1360.
  o->CallMethodText(L"m", L"40", &x, &y);
  EXPECT_EQ(gCalled, 1360);
  const IJsonArrayPtr a = NewJsonArray();
  a->AddInteger(1);
  try {
    // Index 0 exists but holds an integer. An item that is not a method is reported in the same
    // way as an absent one.
    a->CallMethod(0, nullptr, nullptr, nullptr);
    FAIL();
  } catch (const EJsonException& e) {
    EXPECT_EQ(e.Message(), L"<TJsonArray>Method [0] not exist in JsonArray!");
  }
  try {
    o->CallMethod(L"zz", nullptr, nullptr, nullptr);
    FAIL();
  } catch (const EJsonException& e) {
    EXPECT_EQ(e.Message(), L"<TJsonObject>Method [zz] not exist in JsonObject!");
  }
}

TEST(JsonWrite, ValuesWriteReplacesContent) {
  const IJsonObjectPtr o = JsonObjectFromText(L"{a:1, b:[1,2]}");
  o->SetValues(L"a", JsonValueFromText(L"{\"z\":true}"));
  EXPECT_TRUE(o->GetObject(L"a")->GetBoolean(L"z"));
  EXPECT_EQ(o->ToString(), L"{\"a\":{\"z\":true},\"b\":[1,2]}");
}

// The copy and the clone must both be taken before the source changes. Writing 2 through the
// source leaves the copy's `b` at 1, but shows in the clone, which shares the nested object.
TEST(JsonWrite, AssignIsDeepCloneIsShallow) {
  const IJsonValuePtr src = JsonValueFromText(L"{a:{b:1}, c:[1]}");
  const IJsonValuePtr copy = NewJsonValue();
  copy->Assign(src);
  const IJsonValuePtr clone = src->Clone();
  src->AsObject()->GetObject(L"a")->SetInteger(L"b", 2);
  EXPECT_EQ(copy->AsObject()->GetObject(L"a")->GetInteger(L"b"), 1);
  EXPECT_EQ(clone->AsObject()->GetObject(L"a")->GetInteger(L"b"), 2);

  const IJsonArrayPtr arr = NewJsonArray();
  try {
    arr->Assign(src->AsObject());
    FAIL();
  } catch (const EJsonException& e) {
    EXPECT_EQ(e.Message(), L"<TJsonArray>assign error: TJsonObject to TJsonArray");
  }
  // A null source is an error for an object, whereas a plain value accepts it and becomes null.
  EXPECT_THROW(NewJsonObject()->Assign(nullptr), EJsonException);
  const IJsonValuePtr v = JsonValueFromText(L"[1]");
  v->Assign(nullptr);
  EXPECT_TRUE(v->IsNull());
}

TEST(JsonWrite, ClearOfUnparsedValueLeavesNull) {
  const IJsonValuePtr v = JsonValueFromText(L"{a:1}");
  // Clearing must also drop the text still waiting to be parsed, or ToString would pass `{a:1}`
  // through.
  v->Clear();
  EXPECT_TRUE(v->IsNull());
  EXPECT_EQ(v->ToString(), L"null");
}

// Covers each pairing: two objects merge member by member, two arrays are joined, and a number
// replaces an object. Members found only in the target stay, new ones go to the end, and the
// target's order is kept.
TEST(JsonWrite, MergeObjects) {
  const IJsonObjectPtr target = JsonObjectFromText(L"{o:{y:2}, n:{k:1}, l:[1], s:1}");
  target->Merge(JsonObjectFromText(L"{o:{x:1}, n:5, l:[2], new:{d:1}}"));
  EXPECT_EQ(target->ToString(),
            L"{\"o\":{\"y\":2,\"x\":1},\"n\":5,\"l\":[1,2],\"s\":1,\"new\":{\"d\":1}}");
}

TEST(JsonWrite, ArraySearch) {
  const IJsonArrayPtr a = JsonArrayFromText(LR"([{"n":"Ann"},{"n":"bob"},{"n":"ann"}, null])");
  EXPECT_EQ(a->IndexOf(L"n", L"ann", false), 0);
  // The last argument turns case sensitivity on: "Ann" at 0 no longer matches, so the exact "ann"
  // at 2 is found.
  EXPECT_EQ(a->IndexOf(L"n", L"ann", true), 2);
  EXPECT_EQ(a->LastIndexOf(L"n", L"ANN", false), 2);
  EXPECT_EQ(a->IndexOf(L"n", L"zed", false), -1);
  EXPECT_EQ(a->Find(L"n", L"bob"), a->Items(1));
  a->Replace(L"n", L"bob", JsonValueFromText(L"{\"n\":\"Bo\"}"));
  EXPECT_EQ(a->GetObject(1)->GetString(L"n"), L"Bo");
  // Returns the index the removed item had. Later items move down, so the former null item at 3 is
  // at 2 below.
  EXPECT_EQ(a->Remove(L"n", L"ANN", false), 0);
  EXPECT_EQ(a->Count(), 3);
  EXPECT_EQ(a->Items(2)->Kind(), jvObject);  // the null item was read as an empty object
  // With an empty key the items themselves are compared, not a member of theirs.
  EXPECT_EQ(JsonArrayFromText(L"[\"x\", \"y\"]")->IndexOf(L"", L"y", true), 1);
}

TEST(JsonWrite, SortSliceJoinReverse) {
  const IJsonArrayPtr a = JsonArrayFromText(LR"(["b","A","c"])");
  a->Sort(nullptr, L"", false);
  EXPECT_EQ(a->Join(L",", L""), L"A,b,c");
  a->Reverse();
  EXPECT_EQ(a->Join(L",", L""), L"c,b,A");

  const IJsonArrayPtr four = JsonArrayFromText(L"[1,2,3,4]");
  // Positions count from 1 and `stop` is included. Negative ones count from the end, so -2 of four
  // items is the third. A stop of 0 or beyond the end means the last item, but a start of 0 or
  // beyond the end gives nothing, as does a start after the stop.
  struct Case {
    int start, stop;
    const wchar_t* items;
  } cases[] = {{2, -1, L"2,3,4"}, {0, 3, L""}, {-2, 0, L"3,4"},
               {2, 9, L"2,3,4"},  {5, 6, L""}, {3, 2, L""}};
  for (const Case& c : cases)
    EXPECT_EQ(four->Slice(c.start, c.stop)->Join(L",", L""), c.items) << c.start << "," << c.stop;
  EXPECT_EQ(four->Slice(1, 1)->Items(0), four->Items(0));  // shared, not copied

  // An empty first item brings no separator, while an empty one in the middle does.
  EXPECT_EQ(JsonArrayFromText(LR"(["","a","b"])")->Join(L",", L""), L"a,b");
  EXPECT_EQ(JsonArrayFromText(LR"(["a","","b"])")->Join(L",", L""), L"a,,b");
  // A dotted key is followed through nested objects, here `p` and then `q`.
  EXPECT_EQ(JsonArrayFromText(LR"([{"p":{"q":1}},{"p":{"q":2}}])")->Join(L"-", L"p.q"), L"1-2");
}

TEST(JsonWrite, SortWithCompareFunctionAndKey) {
  const IJsonArrayPtr a = JsonArrayFromText(L"[{k:3},{k:1},{k:2},{k:1}]");
  // The key given to Sort is handed on to the compare function, whose result counts by sign and
  // need not be -1, 0 or 1.
  a->Sort([](const IJsonValuePtr& x, const IJsonValuePtr& y, const std::wstring& key,
             bool) { return int(x->AsObject()->GetInteger(key) - y->AsObject()->GetInteger(key)); },
          L"k", true);
  EXPECT_EQ(a->Join(L",", L"k"), L"1,1,2,3");
}

TEST(JsonWrite, ArrayListOperations) {
  const IJsonArrayPtr a = JsonArrayFromText(L"[1,2,3]");
  // Step by step: [1,90,2,3] after the insert, [3,90,2,1] after the exchange, [3,90,1] after the
  // delete.
  a->Insert(1, JsonValueFromText(L"90"));
  a->Exchange(0, 3);
  a->Delete(2);
  EXPECT_EQ(a->ToString(), L"[3,90,1]");
  EXPECT_EQ(a->First()->AsInteger(), 3);
  EXPECT_EQ(a->Last()->AsInteger(), 1);
  EXPECT_THROW(a->Items(3), std::out_of_range);
  EXPECT_THROW(a->Delete(-1), std::out_of_range);
  a->SetItems(0, JsonValueFromText(L"\"s\""));
  a->Merge(JsonArrayFromText(L"[true]"));
  EXPECT_EQ(a->ToString(), L"[\"s\",90,1,true]");
  // Returns the index of the new item, which is the count before the call.
  EXPECT_EQ(a->AddJson(L"{q:1}"), 4);
  a->Clear();
  EXPECT_TRUE(a->IsEmpty());
  // On an empty array First gives a null pointer, unlike Items, which throws for a bad index.
  EXPECT_FALSE(a->First());
}

TEST(JsonWrite, SaveToStreamWritesFromPositionAndCutsTheRest) {
  const IJsonValuePtr v = JsonValueFromText(L"[1]");
  JsonMemoryStream stream(std::string(20, 'x'));
  stream.Seek(2);
  // Three characters take two bytes each, low byte first, with no byte order mark. Writing from
  // position 2 ends at 8, and the remaining twelve bytes are cut off.
  EXPECT_EQ(v->SaveToStream(stream), 6u);
  EXPECT_EQ(stream.Bytes(), std::string("xx[\0"
                                        "1\0]\0",
                                        8));
  // Counts characters, not the six bytes written above.
  EXPECT_EQ(v->GetTextLength(), 3u);
}

TEST(JsonWrite, LoadFromStreamByByteOrderMark) {
  // A byte order mark decides the encoding even against the flag: the second case is read as UTF-8
  // although `utf8` is false. The third has no mark and relies on the flag.
  struct Case {
    std::string bytes;
    bool utf8;
    const wchar_t* text;
  } cases[] = {
      {std::string("\xFF\xFE[\0"
                   "1\0]\0",
                   8),
       false, L"[1]"},
      {"\xEF\xBB\xBF[\"\xC3\xA9\"]", false, L"[\"\u00e9\"]"},
      {"[\"\xC3\xA9\"]", true, L"[\"\u00e9\"]"},
      {"{}", false, L"{}"},
  };
  for (const Case& c : cases) {
    const IJsonValuePtr v = NewJsonValue();
    JsonMemoryStream stream(c.bytes);
    stream.Seek(3);  // read from the beginning whatever the position
    v->LoadFromStream(stream, c.utf8);
    EXPECT_EQ(v->ToString(), c.text);
  }
}

// Parsed containers share one block among their values and member list: lists grow past it,
// shrink, are parsed anew, and values taken out stay valid after their container is gone.
TEST(JsonWrite, ParsedContainersGrowShrinkAndOutliveTheirValues) {
  // Declared outside the block so that it outlives the object it is taken from.
  IJsonValuePtr kept;
  {
    const IJsonObjectPtr o = JsonObjectFromText(L"{a:1, b:\"two\", c:[1,2,3]}");
    ASSERT_EQ(o->Count(), 3);
    for (int i = 0; i < 20; ++i) o->AddInteger(L"n" + std::to_wstring(i), i);
    o->Delete(0);
    o->Insert(0, L"z")->SetAsString(L"first");
    EXPECT_EQ(o->GetInteger(L"n19"), 19);
    EXPECT_EQ(o->GetString(L"b"), L"two");
    const IJsonArrayPtr c = o->GetArray(L"c");
    c->AddInteger(4);
    c->Delete(0);
    EXPECT_EQ(c->ToString(), L"[2,3,4]");
    // Taken before Parse replaces all members, so the value has to survive both that and the end
    // of its object.
    kept = o->Values(L"b");
    o->Parse(L"{x:{y:[5]}}");
    EXPECT_EQ(o->GetObject(L"x")->GetArray(L"y")->GetInteger(0), 5);
  }
  EXPECT_EQ(kept->AsString(), L"two");
  // Emptied member by member, a parsed container still takes new members (its list leaves
  // the block it was read into before that block can go).
  const IJsonObjectPtr o = JsonObjectFromText(L"{a:1, b:2}");
  // Index 0 both times, because the second member moves down once the first is gone.
  o->Delete(0);
  o->Delete(0);
  o->AddInteger(L"c", 3);
  EXPECT_EQ(o->ToString(), L"{\"c\":3}");
  const IJsonArrayPtr a = JsonArrayFromText(L"[1]");
  a->Delete(0);
  a->AddInteger(2);
  EXPECT_EQ(a->ToString(), L"[2]");
}
