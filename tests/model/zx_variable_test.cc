// Tests of ZxVariable: the key text in both directions and its encoded
// forms.
#include "model/zx_variable.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "zx_record_checks.h"

using namespace zx;

namespace {

// Keys are "<pid>-<scope>.<name>", except the global scope, which writes no pid; scope 0 is
// written as "unknown", and a dotted name such as "a.b" is kept whole after the scope.
TEST(ZxVariable, KeyTexts) {
  struct Case {
    int pid, scope;
    const char* name;
    const char* key;
  } cases[] = {
      {12, VariableScope::kJob, "frame", "12-job.frame"},
      {12, VariableScope::kGlobal, "quota", "global.quota"},
      {7, VariableScope::kHost, "load", "7-host.load"},
      {7, VariableScope::kScoped, "a.b", "7-scoped.a.b"},
      {-1, VariableScope::kJob, "frame", "-1-job.frame"},
      {3, 0, "x", "3-unknown.x"},
      {3, VariableScope::kJob, "", "3-job."},
  };
  for (const Case& c : cases) {
    ZxVariable v(c.pid);
    v.setScope(c.scope);
    v.setName(c.name);
    EXPECT_EQ(std::string(v.keyText().c_str()), c.key);

    // Starting back at pid 99 shows that reading a global key leaves the pid as it was.
    ZxVariable back(99);
    back.fromKeyText(c.key);
    EXPECT_EQ(std::string(back.name().c_str()), c.name) << c.key;
    EXPECT_EQ(back.scope(), c.scope) << c.key;
    EXPECT_EQ(back.pid(), c.scope == VariableScope::kGlobal ? 99 : c.pid) << c.key;
  }

  // Partial keys: without a leading number the pid stays 5, a bare number sets only the pid, a
  // word that is no scope leaves scope 0 and an empty name, and "job-x" still gives scope 1 with
  // name "x".
  struct Read {
    const char* key;
    int pid, scope;
    const char* name;
  } reads[] = {
      {"global.quota", 5, 2, "quota"},  // the job number is kept
      {"job-x", 5, 1, "x"},
      {"12", 12, 0, ""},
      {"quota", 5, 0, ""},
      {"", 5, 0, ""},
      {"12.job.x", 12, 1, "x"},  // either separator may follow the number
  };
  for (const Read& r : reads) {
    ZxVariable v(5);
    v.fromKeyText(r.key);
    EXPECT_EQ(v.pid(), r.pid) << r.key;
    EXPECT_EQ(v.scope(), r.scope) << r.key;
    EXPECT_EQ(std::string(v.name().c_str()), r.name) << r.key;
  }
}

TEST(ZxVariable, EncodedFormsAndOutput) {
  // The string given to the constructor is the value, and the value is all that operator<< prints.
  ZxVariable v(ZxString("42"));
  v.setPid(12);
  v.setName("frame");
  v.setScopeText("job");
  v.setLastUpdate(ZxTime(1234));
  std::ostringstream os;
  os << v;
  EXPECT_EQ(os.str(), "42");
  EXPECT_STREQ(v.scopeText(), "job");

  ZxVariable a, b;
  zx::test::expectBinaryRoundTrip(v, a);
  zx::test::expectTextRoundTrip(v, b);
  EXPECT_EQ(a, v);
  EXPECT_EQ(b, v);
  // The text form carries the last update time, 1234, through the round trip.
  EXPECT_EQ(b.lastUpdate().value(), 1234);
  zx::test::expectPrefixesDecode(v);

  ZxVariableList list, listBack;
  // The list takes both heap items; the second holds nothing but pid 3.
  list.append(new ZxVariable(v));
  list.append(new ZxVariable(3));
  zx::test::expectBinaryRoundTrip(list, listBack);
  ASSERT_EQ(listBack.count(), 2);
  EXPECT_EQ(*listBack.get(0), v);
  EXPECT_EQ(ZxVariableHash().typeId(), 122);
}

}  // namespace
