// Tests of the supervisor's filters, read into selections and run against
// a store of six jobs: every field and sign, negation, several filters
// together, id lists with subjobs, and the filters that are refused.
#include "zx_sup_filters.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/zx_field.h"
#include "model/zx_filter.h"
#include "model/zx_flags.h"
#include "support/zx_test_strings.h"
#include "zx_sup_sqlite_store.h"

using namespace zx;

namespace {

using zx::sup::Store;

// One stored job's fields, in the order kRows lists them. A row's position in kRows gives the job
// id, from 1 to 6.
struct Row {
  const char* user;
  const char* name;
  int status, pid, pgrp, priority;
  const char* cluster;
  int cpus;
};

// Jobs 1 to 6.
const Row kRows[] = {
    {"alice", "shot_010", StatusCode::kPending, -1, 1, 50, "/fx", 1},
    {"bob", "Shot_020", StatusCode::kRunning, 1, 1, 80, "/fx/big", 4},
    {"alice", "lighting", StatusCode::kComplete, -1, 3, 10, "", 2},
    {"carol", "shot_030 final", StatusCode::kKilled, 1, 1, 50, "/comp", 1},
    {"bob", "comp", StatusCode::kSuspended, -1, 5, -1, "/comp", 8},
    {"alice", "100", StatusCode::kBlocked, -1, 6, 5, "/fx", 1},
};

// Each test gets a fresh in-memory store holding the six kRows jobs, so ids and contents are the
// same in every test.
class SupervisorFilters : public testing::Test {
 protected:
  void SetUp() override {
    ZxErr error;
    ASSERT_TRUE(store_.open(":memory:", zx::sup::SqliteStore::kSyncFull, error));
    std::vector<std::unique_ptr<ZxJob>> jobs;
    for (const Row& r : kRows) {
      std::unique_ptr<ZxJob> j(new ZxJob);
      j->setUser(r.user);
      j->setName(r.name);
      j->status().setCode(r.status);
      j->setPid(r.pid);
      j->setPgrp(r.pgrp);
      j->setPriority(r.priority);
      j->setCluster(r.cluster);
      j->setCpus(r.cpus);
      jobs.push_back(std::move(j));
    }
    // addJobs passes the first free id to the callback, which numbers the jobs consecutively from
    // it. On a fresh store that id is 1, and every expected id list in this file relies on it.
    ASSERT_TRUE(store_.addJobs(
        static_cast<int>(jobs.size()),
        [&](int first, std::vector<Store::NewJob>& out, ZxErr&) {
          for (size_t i = 0; i < jobs.size(); ++i) {
            jobs[i]->setId(first + static_cast<int>(i));
            out.push_back({jobs[i].get(), -1});
          }
          return true;
        },
        error));
  }

  // The ids of the jobs the filter list lets through.
  std::vector<int> match(const ZxFilterList& filters, zx::sup::Filters* read = nullptr) {
    // readFilters turns the filter list into conditions, and only those conditions go into the
    // selection. The ids come back in readJobs' order, which the expectations list in ascending
    // order.
    zx::sup::Filters f;
    ZxErr error;
    EXPECT_TRUE(zx::sup::readFilters(filters, f, error)) << str(error.message());
    zx::sup::Selection sel;
    sel.conditions = f.conditions;
    ZxJobList out;
    EXPECT_TRUE(store_.readJobs(sel, Store::kHead, 0, out, error)) << str(error.message());
    std::vector<int> ids;
    for (int i = 0; i < out.count(); ++i) ids.push_back(out.get(i)->id());
    // Handing back the read filters lets a test inspect what is not a condition, such as
    // subjobsNamed.
    if (read) *read = f;
    return ids;
  }

  zx::sup::SqliteStore store_;
};

// A filter whose values are read from `text` as a job command reads them
// (split at commas, each with its own leading sign).
ZxFilter* filter(const char* name, const char* text, bool neg = false) {
  ZxFilter* f = makeFilter(ZxString(name), ZxString(text));
  // makeFilter's result is checked for null before use, and callers assert on it.
  if (f) f->setNeg(neg);
  return f;
}

// A filter with one value taken whole (a job listing's id filter).
ZxFilter* single(const char* name, const char* value, char filterSign = '=') {
  ZxFilter* f = new ZxFilter(ZxString(name));
  f->setSign(filterSign);
  // Sign 0 gives the value no sign of its own, so it takes the filter's sign, '=' by default.
  f->fields().append(new ZxField(ZxString(value), 0));
  return f;
}

// Traced on kRows: % matches a substring case-sensitively, so name %shot gives shot_010 and
// shot_030 final but not Shot_020, and priority %5 gives 50, 50 and 5. * and ? are anchored
// wildcards, and ~ ignores case. > compares names as text (Shot_020 sorts before s) and numbers as
// numbers. Values split from one text are alternatives (<2,>5 gives 1 and 6). A non-number such as
// priority abc matches nothing instead of failing.
TEST_F(SupervisorFilters, EveryFieldAndSign) {
  struct Case {
    const char* name;
    const char* text;
    bool whole;  // the text is one value, not split
    bool neg;
    std::vector<int> ids;
  } cases[] = {
      {"id", "2", true, false, {2}},
      {"id", "1,3", true, false, {1, 3}},
      {"id", "1, 3", true, false, {1, 3}},
      {"id", "2.1", true, false, {2}},
      {"id", "5.*", true, false, {5}},
      {"id", ">4", false, false, {5, 6}},
      {"id", "<2,>5", false, false, {1, 6}},
      {"id", "4", true, true, {1, 2, 3, 5, 6}},
      {"user", "alice", false, false, {1, 3, 6}},
      {"user", "alice,bob", false, false, {1, 2, 3, 5, 6}},
      {"user", "alice", false, true, {2, 4, 5}},
      {"user", "Alice", false, false, {}},
      {"user", "~Alice", false, false, {1, 3, 6}},
      {"status", "running", false, false, {2}},
      {"status", "336", false, false, {2}},
      {"status", "16,0", false, false, {3}},
      {"status", "active", false, false, {1, 2, 5, 6}},
      {"status", "done", false, false, {3, 4}},
      {"status", "assigned", false, false, {2, 5}},
      {"status", ">300", false, false, {1, 2, 5}},
      {"status", "complete,killed", false, false, {3, 4}},
      {"name", "%shot", false, false, {1, 4}},
      {"name", "*shot_0?0", false, false, {1}},
      {"name", "~shot_*", false, false, {1, 2, 4}},
      {"name", "100", false, false, {6}},
      {"name", ">s", false, false, {1, 4}},
      {"pid", "1", false, false, {2, 4}},
      {"pgrp", "1", false, false, {1, 2, 4}},
      {"priority", ">40", false, false, {1, 2, 4}},
      {"priority", "<0", false, false, {5}},
      {"priority", "%5", false, false, {1, 4, 6}},
      {"priority", "abc", false, false, {}},
      {"cpus", ">1", false, false, {2, 3, 5}},
      {"cluster", "*/fx*", false, false, {1, 2, 6}},
      {"cluster", "", true, false, {3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.neg ? " not " : " ") + c.text);
    ZxFilterList list;
    ZxFilter* f = c.whole ? single(c.name, c.text) : filter(c.name, c.text, c.neg);
    ASSERT_TRUE(f);
    // Set again here because single() takes no negation; this line gives the whole-value cases
    // theirs.
    f->setNeg(c.neg);
    list.append(f);
    EXPECT_EQ(match(list), c.ids);
  }
}

TEST_F(SupervisorFilters, FiltersTogetherAndTheFiltersOwnSign) {
  ZxFilterList both;
  // Separate filters must all pass. Of alice's jobs 1, 3 and 6, job 3 is complete and so not
  // active.
  both.append(filter("user", "alice"));
  both.append(filter("status", "active"));
  EXPECT_EQ(match(both), (std::vector<int>{1, 6}));

  // Values without a sign take the filter's.
  ZxFilterList greater;
  // The value 40 has no sign of its own, so it takes the filter's '>' and keeps the priorities 50,
  // 80 and 50.
  greater.append(single("priority", "40", '>'));
  EXPECT_EQ(match(greater), (std::vector<int>{1, 2, 4}));

  // A filter without values lets everything through.
  ZxFilterList empty;
  empty.append(new ZxFilter(ZxString("user")));
  EXPECT_EQ(match(empty).size(), 6u);
}

TEST_F(SupervisorFilters, IdsNamedBySubjobsOnly) {
  ZxFilterList list;
  // Job 12 does not exist and job 5 is also named whole, so only jobs 2 and 5 match. subjobsNamed
  // keeps entries for 2 and 12 only, because a job named whole drops its subjob list.
  list.append(single("id", "2.1,2.3,5,5.0,12."));
  zx::sup::Filters read;
  EXPECT_EQ(match(list, &read), (std::vector<int>{2, 5}));
  ASSERT_EQ(read.subjobsNamed.size(), 2u);
  EXPECT_EQ(read.subjobsNamed[2], (std::set<int>{1, 3}));
  EXPECT_EQ(read.subjobsNamed[12], (std::set<int>{0})) << "'12.' names subjob 0";
  EXPECT_EQ(read.subjobsNamed.count(5), 0u) << "job 5 was named whole too";
}

// No fixture is needed, since readFilters refuses each of these before any store is read. The
// exact message is part of what is checked.
TEST(SupervisorFilterErrors, RefusedRatherThanIgnored) {
  struct Case {
    const char* name;
    const char* value;
    char sign;
    const char* message;
  } cases[] = {
      {"colour", "red", '=', "unknown filter: colour"},
      {"status", "runing", '=', "unknown status: runing"},
      {"status", "run", '%', "status compares with =, > or < only"},
      {"status", "active", '>', "the status class active compares with = only"},
      {"id", "abc", '=', "not a job id: abc"},
      {"id", "2.x", '=', "not a job id: 2.x"},
      {"id", "-3", '=', "not a job id: -3"},
      {"user", "bob", '!', "filter user: unknown comparison '!'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    ZxFilterList list;
    ZxFilter* f = new ZxFilter(ZxString(c.name));
    f->fields().append(new ZxField(ZxString(c.value), c.sign));
    list.append(f);
    zx::sup::Filters out;
    ZxErr error;
    EXPECT_FALSE(zx::sup::readFilters(list, out, error));
    EXPECT_EQ(str(error.message()), c.message);
  }
  // More values than a statement can carry.
  ZxFilterList many;
  ZxFilter* f = new ZxFilter(ZxString("pid"));
  // The loop runs kMaxSelectionValues + 1 times, one value past the limit.
  for (int i = 0; i <= zx::sup::kMaxSelectionValues; ++i) f->fields().append(new ZxField(ZxString(i), 0));
  many.append(f);
  zx::sup::Filters out;
  ZxErr error;
  EXPECT_FALSE(zx::sup::readFilters(many, out, error));
  EXPECT_NE(str(error.message()).find("too many filter values"), std::string::npos);
}

TEST_F(SupervisorFilters, TheLargestSelectionStillRuns) {
  // As many values as allowed, as text values (one IN list) and as
  // patterns (one OR tree, which must stay within SQLite's nesting limit).
  for (char sign : {'=', '%'}) {
    SCOPED_TRACE(sign);
    ZxFilterList list;
    ZxFilter* f = new ZxFilter(ZxString("name"));
    // kMaxSelectionValues - 1 names that match nothing, plus comp, make exactly the limit. Only
    // job 5's name is or contains comp, so a result of {5} shows that the largest statement ran in
    // both sign forms.
    for (int i = 0; i < zx::sup::kMaxSelectionValues - 1; ++i)
      f->fields().append(new ZxField(ZxString("nothing-").appendInt(i), sign));
    f->fields().append(new ZxField(ZxString("comp"), sign));
    list.append(f);
    EXPECT_EQ(match(list), std::vector<int>{5});
  }
}

}  // namespace
