/*
 * Turns typed argument lists into JSON with two parallel arrays, type codes and values, and reads
 * them back. Tagged values and variants go through PackJsonParams, which throws EPackParams for a
 * kind it cannot express. Caller descriptions wrap the same two arrays with a function name and
 * two numbers, and their parser, like ParseJsonParams, reports bad input by an empty optional
 * instead of an exception.
 */
#include <gtest/gtest.h>

#include <limits>

#include "Text/TypedParams.h"

TEST(TypedParams, PacksTaggedValuesWithTheirTypeCodes) {
  // The kind decides which field carries the value: the integer, boolean, number or text member.
  // The codes written are 0 for integers, 1 for Booleans, 3 for floating-point numbers and 4 for
  // text.
  std::vector<text::TaggedValue> values(4);
  values[0] = {text::TaggedKind::Integer, 7};
  values[1].kind = text::TaggedKind::Boolean, values[1].boolean = true;
  values[2].kind = text::TaggedKind::Extended, values[2].number = 2.5;
  values[3].kind = text::TaggedKind::UnicodeString, values[3].text = L"x";
  EXPECT_EQ(text::PackJsonParams(values),
            L"{\"paramTypes\":[0,1,3,4],\"paramValues\":[7,true,2.5,\"x\"]}");
}

TEST(TypedParams, TaggedKindsMapToTextNumberOrError) {
  // A pointer has no value that could be sent, so it becomes an empty text with code 4.
  text::TaggedValue pointer{text::TaggedKind::Pointer};
  EXPECT_EQ(text::PackJsonParams({pointer}), L"{\"paramTypes\":[4],\"paramValues\":[\"\"]}");
  // Currency is an integer count of ten-thousandths: 12345 / 10000 gives 1.2345, written with the
  // floating-point code.
  text::TaggedValue currency{text::TaggedKind::Currency, 12345};
  EXPECT_EQ(text::PackJsonParams({currency}), L"{\"paramTypes\":[3],\"paramValues\":[1.2345]}");
  // A character kind holds one character, whatever the text behind it.
  text::TaggedValue ch{text::TaggedKind::WideChar}, ansiCh{text::TaggedKind::Char};
  ch.text = L"\u4e2d\u6587";
  ansiCh.text = L"ab";
  EXPECT_EQ(text::PackJsonParams({ch, ansiCh}),
            L"{\"paramTypes\":[4,4],\"paramValues\":[\"\u4e2d\",\"a\"]}");
  // This value needs 63 bits, more than a double's 53-bit mantissa holds, so a detour through
  // floating point would change its last digits.
  text::TaggedValue big{text::TaggedKind::Int64, std::numeric_limits<std::int64_t>::max()};
  EXPECT_EQ(text::PackJsonParams({big}),
            L"{\"paramTypes\":[0],\"paramValues\":[9223372036854775807]}");

  for (text::TaggedKind rejected : {text::TaggedKind::Object, text::TaggedKind::Class,
                                    text::TaggedKind::Variant, text::TaggedKind::Interface}) {
    try {
      text::PackJsonParams({text::TaggedValue{rejected}});
      // FAIL returns from the test, so the first kind wrongly accepted ends the loop.
      FAIL() << "kind " << int(rejected) << " was accepted";
    } catch (const text::EPackParams& e) {
      // The message ends with the kind's numeric value, which makes the enum's numbers part of the
      // visible text.
      EXPECT_EQ(std::string(e.what()), "not support type: " + std::to_string(int(rejected)));
    }
  }
}

TEST(TypedParams, VariantsKeepSixtyFourBitIntegersWhole) {
  // 5000000000 does not fit in 32 bits, and 4294967295 would turn into -1 if it were read as a
  // signed 32-bit number.
  text::VariantValue i64{20, 5000000000LL};
  text::VariantValue i64max{20, std::numeric_limits<std::int64_t>::max()};
  text::VariantValue ansi{256};
  ansi.text = L"a";
  text::VariantValue u32{19, 4294967295LL};
  // An empty variant is accepted and packed as an empty text, code 4, rather than as null.
  text::VariantValue empty{0};
  text::VariantValue dbl{5};
  dbl.number = -0.5;
  text::VariantValue str{258};
  str.text = L"s";
  text::VariantValue boolean{11};
  boolean.boolean = false;
  EXPECT_EQ(text::PackJsonParams({i64, i64max, u32, empty, dbl, str, ansi, boolean}),
            L"{\"paramTypes\":[0,0,0,4,3,4,4,1],"
            L"\"paramValues\":[5000000000,9223372036854775807,4294967295,\"\",-0.5,\"s\",\"a\","
            L"false]}");
  // Unlisted types: dispatch, unsigned 64-bit, decimal, the string codes' neighbours.
  for (std::uint16_t vt : {9, 21, 14, 257, 259}) {
    try {
      text::PackJsonParams({text::VariantValue{vt}});
      FAIL() << "type " << vt << " was accepted";
    } catch (const text::EPackParams& e) {
      EXPECT_EQ(std::string(e.what()), "not support type: " + std::to_string(vt));
    }
  }
}

TEST(TypedParams, CallerDescriptionRoundTripsItsKeys) {
  text::CallerDescription call;
  call.funName = L"app.getUser";
  call.webId = 0x1234;
  call.callerNo = 42;
  // The C++ type of the element picks the code, so the integer and the text are spelled with
  // explicit types. The quote and the backslash test JSON escaping; the Chinese character is
  // written unescaped.
  call.params = {std::int64_t{1}, true, 2.25, std::wstring(L"\u7a0e\"\\")};
  const std::wstring json = text::MakeCallerDescription(call);
  // The comparison is on exact text, so the order of the keys is fixed too. WebID is written in
  // decimal: 0x1234 is 4660.
  EXPECT_EQ(json,
            L"{\"FunName\":\"app.getUser\",\"WebID\":4660,\"CallerNo\":42,"
            L"\"paramTypes\":[0,1,3,4],\"paramValues\":[1,true,2.25,\"\u7a0e\\\"\\\\\"]}");
  const auto back = text::ParseCallerDescription(json);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->funName, call.funName);
  EXPECT_EQ(back->webId, call.webId);
  EXPECT_EQ(back->callerNo, call.callerNo);
  EXPECT_EQ(back->params, call.params);
}

TEST(TypedParams, ParseRejectsMalformedLists) {
  // Among the rows are arrays of different length, an unknown code 2, and a number under the text
  // code 4. 4294967296 cut to 32 bits would be the valid code 0, and 18446744073709551615 wrapped
  // to 64 signed bits would be -1.
  for (const wchar_t* bad :
       {L"", L"[]", L"{\"paramTypes\":[0]}", L"{\"paramTypes\":[0,1],\"paramValues\":[1]}",
        L"{\"paramTypes\":[2],\"paramValues\":[1]}", L"{\"paramTypes\":[4],\"paramValues\":[1]}",
        L"{\"paramTypes\":0,\"paramValues\":0}", L"{\"paramTypes\":[0],\"paramValues\":[1e300]}",
        // Numbers beyond 64 signed bits must not wrap into valid ones.
        L"{\"paramTypes\":[4294967296],\"paramValues\":[1]}",
        L"{\"paramTypes\":[0],\"paramValues\":[18446744073709551615]}",
        // Floats from 2^63 on are no 64-bit integer.
        L"{\"paramTypes\":[0],\"paramValues\":[9223372036854775808.0]}",
        // A type code is an integer, not a text or a float, and one that is not is refused
        // before its value is read: each value here would suit the code the text spells.
        L"{\"paramTypes\":[\"0\"],\"paramValues\":[1]}",
        L"{\"paramTypes\":[0.0],\"paramValues\":[1]}",
        L"{\"paramTypes\":[\"1\"],\"paramValues\":[true]}",
        L"{\"paramTypes\":[3.0],\"paramValues\":[2.5]}",
        L"{\"paramTypes\":[\"4\"],\"paramValues\":[\"x\"]}",
        L"{\"paramTypes\":[true],\"paramValues\":[true]}",
        L"{\"paramTypes\":[null],\"paramValues\":[1]}",
        L"{\"paramTypes\":[[4]],\"paramValues\":[\"x\"]}"}) {
    // The rows are plain ASCII, so copying them character by character into a narrow string loses
    // nothing in the message.
    EXPECT_FALSE(text::ParseJsonParams(bad)) << std::string(bad, bad + wcslen(bad));
  }
  // The two keys may come in either order, and two empty arrays are a valid list: the optional is
  // set and holds an empty vector, unlike the unset one of a refusal.
  const auto empty = text::ParseJsonParams(L"{\"paramValues\":[],\"paramTypes\":[]}");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
  // The 64-bit limits themselves are integers.
  const auto limits = text::ParseJsonParams(
      L"{\"paramTypes\":[0,0],\"paramValues\":[9223372036854775807,-9223372036854775808.0]}");
  // The lower limit is accepted even as a float because -2^63 is exactly representable and in
  // range, while +2^63 in the rows above is one past the maximum.
  ASSERT_TRUE(limits);
  EXPECT_EQ(*limits, (std::vector<text::JsParam>{std::numeric_limits<std::int64_t>::max(),
                                                 std::numeric_limits<std::int64_t>::min()}));
}

TEST(TypedParams, CallerDescriptionWithoutAStringFunctionNameHasAnEmptyName) {
  // The name is optional and a wrong type counts as absent, so a call without a usable name still
  // parses. CallerNo is missing in both rows as well.
  for (const wchar_t* json :
       {L"{\"WebID\":1,\"paramTypes\":[],\"paramValues\":[]}",
        L"{\"FunName\":5,\"WebID\":1,\"paramTypes\":[],\"paramValues\":[]}"}) {
    const auto call = text::ParseCallerDescription(json);
    ASSERT_TRUE(call);
    EXPECT_EQ(call->funName, L"");
    EXPECT_EQ(call->webId, 1);
  }
}
