// The checks and builders of job selections that the command line relies
// on before it sends anything: status texts read by name, and a query
// narrowed by the job commands' conditions.
#include <gtest/gtest.h>

#include <string>

#include "commands/zx_job_selection.h"
#include "model/zx_query.h"

using namespace zx;

namespace {

std::string str(const ZxString& s) { return std::string(s.c_str(), static_cast<size_t>(s.length())); }

TEST(StatusText, NamesClassesAndCodesPassAndAnythingElseIsNamed) {
  struct Case {
    const char* text;
    const char* refused;  // the value named, null when the text passes
  };
  const Case cases[] = {
      {"running", nullptr},
      {"running,pending", nullptr},
      {">pending", nullptr},
      {" done ", nullptr},
      {"336", nullptr},
      {"\tkilled\n", nullptr},
      {"active,,assigned", nullptr},  // an empty piece is no value, as makeFilter() reads it
      {"bogus", "bogus"},
      {"running,runing", "runing"},
      {"=", ""},
      {"Running", "Running"},
      {"3x", "3x"},
  };
  for (const Case& c : cases) {
    ZxString error;
    const bool passed = checkStatusText(ZxString(c.text), error);
    EXPECT_EQ(passed, c.refused == nullptr) << c.text;
    if (c.refused) {
      EXPECT_EQ(
          str(error).rfind(std::string("'") + c.refused + "' is not a status: none, saved, complete", 0), 0u)
          << str(error);
    }
  }
}

// The values of the query's filter `name`, joined by "|"; "-" when absent.
std::string valuesOf(const ZxQuery& query, const char* name) {
  for (int i = 0; i < query.filterList().count(); ++i) {
    const ZxFilter* f = query.filterList().get(i);
    if (!f || f->name() != name) continue;
    std::string values;
    for (int k = 0; k < f->fields().count(); ++k) {
      const ZxField* v = f->fields().get(k);
      values += (k ? "|" : "") + (v->sign() ? std::string(1, v->sign()) : std::string()) + str(v->name());
    }
    return values;
  }
  return "-";
}

TEST(JobinfoQuery, TakesTheCommandsConditionsWithItsOwnUser) {
  JobinfoSelection selection;
  selection.hasUser = true;
  selection.user = "all";
  selection.pending = true;
  selection.hasStatus = true;
  selection.status = "blocked";
  ASSERT_TRUE(selection.setFilter("name", "*shot*"));
  ASSERT_TRUE(selection.setFilter("priority", ">50,<10"));
  ASSERT_TRUE(selection.setFilter("user", "mallory"));  // the query's own user stands for it
  ZxQuery query;
  ZxString error;
  ASSERT_TRUE(buildJobinfoQuery(selection, query, error));
  EXPECT_EQ(valuesOf(query, "name"), "*shot*");
  EXPECT_EQ(valuesOf(query, "priority"), ">50|<10");
  // The flags' codes join the status text's values: either matches.
  EXPECT_EQ(valuesOf(query, "status"), "blocked|320");
  EXPECT_EQ(valuesOf(query, "user"), "-");  // "all": no user filter at all

  JobinfoSelection plain;
  plain.hasUser = true;
  plain.user = "bob";
  plain.running = true;
  ZxQuery mine;
  ASSERT_TRUE(buildJobinfoQuery(plain, mine, error));
  EXPECT_EQ(valuesOf(mine, "user"), "bob");
  EXPECT_EQ(valuesOf(mine, "status"), "336");
  EXPECT_EQ(valuesOf(mine, "name"), "-");
}

}  // namespace
