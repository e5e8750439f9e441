/*
 * Checks that a URL filled into the loading page is escaped, so that it cannot end the attribute
 * or script string around it.
 */
#include <gtest/gtest.h>

#include "windows/LoadingPage.h"

TEST(LoadingPageTest, TargetUrlCannotLeaveItsPlaceInThePage) {
  // The placeholder stands once in double and once in single quotes, so one escaping must suit
  // both.
  const std::string page = "<a href=\"#targetURL#\">go</a><script>location='#targetURL#';</script>";
  struct Case {
    std::string url;
    std::string escaped;
  } cases[] = {
      {"http://a/b?c=1&d=2#e", "http://a/b?c=1&d=2#e"},  // ordinary URLs stay as they are
      {"http://a/\"><script>alert(1)</script>", "http://a/%22%3E%3Cscript%3Ealert(1)%3C/script%3E"},
      {"http://a/';alert(1);'", "http://a/%27;alert(1);%27"},
      {"http://a/\\x27 `x`\n", "http://a/%5Cx27%20%60x%60%0A"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(windows::EscapeUrlForPage(c.url), c.escaped);
    EXPECT_EQ(windows::FillLoadingPage(page, c.url),
              "<a href=\"" + c.escaped + "\">go</a><script>location='" + c.escaped + "';</script>");
  }
}
