// UrlRequest against the local fixture server: the answer's text, failures, the least wait of
// 3,000 ms, and calls in flight at the same time.
#include <gtest/gtest.h>

#include <thread>

#include "HttpFixture.h"
#include "Win/Ansi.h"
#include "Win/FileText.h"
#include "cache/HostRequests.h"
#include "cache/UrlRequest.h"
#include "support/TestSupport.h"

namespace {

class UrlRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = http_test::SiteFolder(site_);
    for (const char* name : {"a", "b", "c", "d"}) {
      testing_support::WriteFileBytes(folder_ + win::Utf8ToWide(name) + L".txt",
                                      std::string("text ") + name);
    }
  }
  void TearDown() override { win::DeleteFolderTree(folder_); }
  std::string Url(const std::string& pathAndQuery) const {
    return win::WideToAnsi(http_test::HttpUrl(L"/site/" + site_ + L"/")) + pathAndQuery;
  }
  std::wstring site_ = http_test::UniqueName(L"url");
  std::wstring folder_;
};

TEST_F(UrlRequestTest, AnswersTheResponseText) {
  testing_support::WriteFileBytes(folder_ + L"hello.txt", "hello 世界");
  std::string result;
  EXPECT_EQ(cache::UrlRequest(Url("hello.txt").c_str(), 3000, &result), 1);
  EXPECT_EQ(result, win::Utf8ToAnsi("hello 世界"));
}

TEST_F(UrlRequestTest, AFailedGetAnswersZero) {
  for (const std::string& url :
       {Url("a.txt?drop=1"), std::string("not a url"), std::string("http://127.0.0.1:9/refused")}) {
    std::string result = "untouched";
    EXPECT_EQ(cache::UrlRequest(url.c_str(), 3000, &result), 0) << url;
    EXPECT_EQ(result, "untouched");
  }
}

TEST_F(UrlRequestTest, ShortTimeOutsStillWaitThreeSeconds) {
  EXPECT_EQ(cache::UrlRequestWaitMs(100), cache::kUrlRequestMinWaitMs);
  EXPECT_EQ(cache::UrlRequestWaitMs(-5), cache::kUrlRequestMinWaitMs);
  EXPECT_EQ(cache::UrlRequestWaitMs(7000), 7000u);
  // An answer after 1.5 s arrives within a 100 ms time-out; no answer at all gives up.
  std::string result;
  EXPECT_EQ(cache::UrlRequest(Url("a.txt?delay=1500").c_str(), 100, &result), 1);
  EXPECT_EQ(result, "text a");
  EXPECT_EQ(cache::UrlRequest(Url("b.txt?hang=4").c_str(), 100, &result), 0);
}

// Each request owns its answer: calls at the same time get their own texts, and a request that
// answers after its caller gave up never writes into a later call's result.
TEST_F(UrlRequestTest, CallsInFlightEachGetTheirOwnAnswer) {
  std::string late;
  EXPECT_EQ(cache::UrlRequest(Url("a.txt?delay=4000").c_str(), 0, &late), 0);
  std::vector<std::string> results(3);
  std::vector<int> answers(3, -1);
  std::vector<std::thread> callers;
  const char* names[] = {"b", "c", "d"};
  for (int i = 0; i < 3; ++i) {
    callers.emplace_back([&, i] {
      answers[i] =
          cache::UrlRequest(Url(std::string(names[i]) + ".txt?delay=1500").c_str(), 0, &results[i]);
    });
  }
  for (auto& t : callers) t.join();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(answers[i], 1);
    EXPECT_EQ(results[i], std::string("text ") + names[i]);
  }
}

}  // namespace
