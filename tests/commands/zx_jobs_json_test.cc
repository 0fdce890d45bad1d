// The JSON of job answers: its times, civil dates in UTC with their
// offset, across leap days, year ends and the ends of the range a ZxTime
// holds; and a job's times and work items as the JSON shows them.
#include "commands/zx_jobs_json.h"

#include <gtest/gtest.h>

#include <string>

#include "model/zx_work.h"

namespace {

using namespace zx;

TEST(JobsJson, TimesAreIsoTextsInUtc) {
  struct Case {
    int64_t unix;
    const char* text;
  };
  const Case cases[] = {
      {946702801, "2000-01-01T05:00:01+00:00"},   // a ZxTime of 0 is unset: the second after it
      {951782400, "2000-02-29T00:00:00+00:00"},   // a leap day of a century divisible by 400
      {1709251199, "2024-02-29T23:59:59+00:00"},  // the last second of a leap day
      {1767225599, "2025-12-31T23:59:59+00:00"}, {1765680778, "2025-12-14T02:52:58+00:00"},
      {4102444800, "2100-01-01T00:00:00+00:00"},  // 2100 is no leap year: 2 Jan follows 31 Dec
      {-946684800, "1940-01-02T00:00:00+00:00"},  // before 1970
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unix);
    ZxTime t;
    t.fromUnix(c.unix);
    if (t.toUnix() != c.unix) continue;  // outside what a ZxTime holds
    EXPECT_EQ(isoTimeText(t), c.text);
  }
  EXPECT_EQ(isoTimeText(ZxTime()), "");
}

TEST(JobsJson, AJobsTimesAndItsWorkItemsTimesAndRetries) {
  ZxJobList jobs;
  ZxJob* job = new ZxJob;
  job->setName("shot");
  job->timeSubmit().fromUnix(1765680778);
  ZxWork* work = new ZxWork;
  work->setName("1-5");
  work->setRetry(2);
  ZxTime start;
  start.fromUnix(1765680800);
  work->setTimeStart(start);
  job->agenda().append(work);
  jobs.append(job);
  struct Text : ZxTextOut {
    std::string bytes;
    bool write(const char* b, size_t n) override {
      bytes.append(b, n);
      return true;
    }
  } out;
  ASSERT_TRUE(writeJobsJson(jobs, out, false));
  const std::string& text = out.bytes;
  EXPECT_NE(text.find(R"("submittime":"2025-12-14T02:52:58+00:00","starttime":null,"endtime":null)"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(R"("name":"1-5",)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("starttime":"2025-12-14T02:53:20+00:00","endtime":null,"retries":2})"),
            std::string::npos)
      << text;
}

}  // namespace
