// Multipart requests through the plug-in's exports: the body arrives at the fixture server byte
// for byte, the header members as request headers, and the callback gets the result and the
// response.
#include <gtest/gtest.h>

#include "JobTesting.h"
#include "Text/Utf.h"

using nlohmann::json;
using pluginhost::JobPage;
using pluginhost::TwoValues;

TEST(MultipartJobs, PostsTheFormBodyByteForByteAndGets) {
  JobPage page;
  ASSERT_TRUE(page.Bool(L"PostMultipartFormData", {{L"url", http_test::HttpUrl(L"/echo/post")},
                                                   {L"header", L"{\"X-Extra\":\"1\"}"},
                                                   {L"data", L"{\"a\":\"1\",\"名\":\"值\"}"},
                                                   {L"onDone", L"d"}}));
  ASSERT_TRUE(page.WaitForCalls(L"d"));
  // The callback gets two arguments, the success flag and the echoed request, which TwoValues
  // splits at the first comma.
  const auto [ok, echo] = TwoValues(page.CallsOf(L"d")[0]);
  EXPECT_EQ(ok, L"true");
  ASSERT_TRUE(echo.is_object()) << echo.dump();
  EXPECT_EQ(echo.value("method", ""), "POST");
  const json& headers = echo["headers"];
  EXPECT_EQ(headers.value("X-Extra", ""), "1");
  const std::string type = headers.value("Content-Type", "");
  ASSERT_EQ(type.rfind("multipart/form-data; boundary=", 0), 0u) << type;
  // The prefix checked above is 30 characters long. The boundary runs to the next ";" or, without
  // one, to the end of the header.
  const std::string boundary = type.substr(30, type.find(';', 30) - 30);
  EXPECT_EQ(boundary.size(), 17u);
  // Each part opens with "--" and the boundary, and the last boundary gets a closing "--". The
  // escapes are the UTF-8 bytes of 名 and 值, which must arrive raw, not percent-encoded.
  EXPECT_EQ(
      echo.value("body", ""),
      "--" + boundary + "\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--" + boundary +
          "\r\nContent-Disposition: form-data; name=\"\xE5\x90\x8D\"\r\n\r\n\xE5\x80\xBC\r\n--" +
          boundary + "--\r\n");

  // A header text that is not JSON does not stop the request.
  ASSERT_TRUE(page.Bool(
      L"GetMultipartFormData",
      {{L"url", http_test::HttpUrl(L"/echo/get")}, {L"header", L"not json"}, {L"onDone", L"g"}}));
  ASSERT_TRUE(page.WaitForCalls(L"g"));
  const auto [gotOk, got] = TwoValues(page.CallsOf(L"g")[0]);
  EXPECT_EQ(gotOk, L"true");
  EXPECT_EQ(got.value("method", ""), "GET");
  // The default "x" makes a missing body member fail, so the body must be present and empty.
  EXPECT_EQ(got.value("body", "x"), "");
}

TEST(MultipartJobs, AFailedRequestGivesFalseAndTheErrorText) {
  JobPage page;
  // The call still answers true when the connection cannot be made; the failure shows only in the
  // callback, as false and a text.
  ASSERT_TRUE(
      page.Bool(L"PostMultipartFormData",
                {{L"url", L"http://127.0.0.1:9/refused"}, {L"data", L"{}"}, {L"onDone", L"d"}}));
  ASSERT_TRUE(page.WaitForCalls(L"d"));
  const auto [ok, error] = TwoValues(page.CallsOf(L"d")[0]);
  EXPECT_EQ(ok, L"false");
  EXPECT_TRUE(error.is_string());
  EXPECT_FALSE(error.get<std::string>().empty());
}
