// The typed job input under memory that runs out: every allocation of a
// reading is failed in turn (the parser's own strings included, which throw),
// and each run must either give exactly the jobs of an undisturbed run or
// fail with "out of memory", the caller's list as it was, nothing thrown and
// nothing leaked.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "commands/zx_job_hash.h"
#include "commands/zx_job_input.h"
#include "memory/zx_failing_alloc.h"
#include "model/zx_job.h"

using namespace zx;

namespace {

std::string hashesOf(const ZxJobList& jobs) {
  std::string text;
  ZxString hash;
  for (int i = 0; i < jobs.count(); ++i)
    if (jobToHash(jobs.get(i), hash))
      text += std::string(hash.c_str(), static_cast<size_t>(hash.length())) + "\n";
  return text;
}

TEST(JobInputUnderFailingMemory, ReadsWholeOrFailsWithOutOfMemory) {
  const std::string inputs[] = {
      R"x([{"name": "a job name longer than a string holds inline", "priority": 5,)x"
      R"x( "agenda": [{"name": "1", "package": {"frame": [1, 2]}}, {"name": "2"}],)x"
      R"x( "callbacks": [{"code": "print 1", "language": "python"}], "timelimit": 60,)x"
      R"x( "package": {"scene": "a scene path longer than a string holds inline"}}, {"name": "b"}])x",
      R"x({name "a job name longer than a string holds inline" agenda "(\"{name 1 package \\\"{f 1}\\\"}\")")x"
      R"x( package "{scene \"a b.ma\"}" timelimit 60})x",
  };
  for (const std::string& input : inputs) {
    SCOPED_TRACE(input);
    ZxJobList whole;
    ZxString error;
    ASSERT_TRUE(readJobs(input.data(), input.size(), whole, error)) << error.c_str();
    const std::string expected = hashesOf(whole);
    ZxJobList one;
    one.append(new ZxJob);
    const std::string before = hashesOf(one);
    bool reachedTheEnd = false;
    for (long long n = 1; n < 100000 && !reachedTheEnd; ++n) {
      SCOPED_TRACE(testing::Message() << "failing allocation " << n);
      ZxJobList jobs;
      jobs.append(new ZxJob);
      bool ok = false;
      {
        zx::test::FailNthAllocation failing(n);
        EXPECT_NO_THROW(ok = readJobs(input.data(), input.size(), jobs, error));
        reachedTheEnd = !failing.fired();
      }
      if (ok) {
        EXPECT_TRUE(reachedTheEnd) << "a failed allocation nobody heard about";
        EXPECT_EQ(hashesOf(jobs), before + expected);
      } else {
        EXPECT_STREQ(error.c_str(), "out of memory");
        EXPECT_EQ(jobs.count(), 1);
      }
      jobs.clear();
      ASSERT_FALSE(zx::test::leaked());
    }
    EXPECT_TRUE(reachedTheEnd);
  }
}

}  // namespace
