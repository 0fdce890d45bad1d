// Tests of the preflight report's faces: the JSON and the package string
// hold the same report, key for key and value for value; the sources say
// where each value came from; the text for people names each finding.
#include "commands/zx_preflight_report.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "commands/zx_package_string.h"
#include "commands/zx_package_tree.h"
#include "commands/zx_preflight_jobs.h"
#include "net/zx_client_fixture.h"

using namespace zx;

namespace {

using Json = nlohmann::ordered_json;

struct Text : ZxTextOut {
  std::string text;
  bool write(const char* bytes, size_t n) override {
    text.append(bytes, n);
    return true;
  }
};

// Whether the package string `package` holds `value`, level by level: an
// object a hash of the same keys in the same order, an array an array, a
// string its text, a number its decimal text. `where` names the place of
// the first difference.
bool samePackage(const Json& value, const ZxString& package, std::string& where) {
  ZxStringList level;
  if (value.is_object() || value.is_array()) {
    parsePackage(package, level);
    const bool object = value.is_object();
    if (level.count() == 0 || str(*level.get(0)) != (object ? "hash" : "array")) {
      where += ": not a " + std::string(object ? "hash" : "array") + ": " + str(package);
      return false;
    }
    const size_t per = object ? 2 : 1;
    if (static_cast<size_t>(level.count() - 1) != value.size() * per) {
      where += ": " + std::to_string(level.count() - 1) + " elements for " + std::to_string(value.size());
      return false;
    }
    int i = 1;
    for (const auto& member : value.items()) {
      const std::string place = where + "/" + member.key();
      if (object && str(*level.get(i++)) != member.key()) {
        where = place + ": key " + str(*level.get(i - 1));
        return false;
      }
      std::string inner = place;
      if (!samePackage(member.value(), *level.get(i++), inner)) {
        where = inner;
        return false;
      }
    }
    return true;
  }
  const std::string expected = value.is_string() ? value.get<std::string>() : value.dump();
  if (str(package) == expected) return true;
  where += ": " + str(package) + " for " + expected;
  return false;
}

class PreflightReportTest : public zx::test::ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    tmp_.mkdir("types");
    tmp_.mkdir("types/maya");
    tmp_.write("types/maya/job.conf", "job_kind = maya\njob_priority = 50\n");
    env_.set("ZXPATH", tmp_.file("types"));
    writeConf(1, "client_account = conf-account\nclient_drive_map = {Z:|\\\\srv\\proj}\n");
  }

  // Two jobs: one with planted problems, work items and a child; one plain.
  void preflightJobs(ZxPreflightReport& report) {
    ZxJobList jobs;
    ZxJob* job = new ZxJob;
    job->setName("shot 10");
    job->setPrototype("maya");
    job->setPriority(5000);
    job->setData(packageToCompact("{scene /gone/a.mb layers \"(beauty shadow)\" camera persp}"));
    for (const char* name : {"1-5", "6-10", "11-12"}) {
      ZxWork* work = new ZxWork;
      work->setName(name);
      job->agenda().append(work);
    }
    job->children().append(new ZxJob);
    jobs.append(job);
    jobs.append(new ZxJob);
    ZxPreflightOptions options;
    options.storage = [](const ZxString&) { return os::Storage(); };
    options.windows = false;
    ZxCall call;
    ASSERT_TRUE(runPreflight(call, jobs, report, options));
  }
};

TEST_F(PreflightReportTest, TheJsonAndThePackageStringHoldTheSameReport) {
  ZxPreflightReport report;
  preflightJobs(report);
  Text out;
  ASSERT_TRUE(writePreflightJson(report, out));
  const Json json = Json::parse(out.text);
  ASSERT_EQ(json["jobs"].size(), 3u);
  std::string where = "report";
  EXPECT_TRUE(samePackage(json, preflightPackage(report), where)) << where;

  // The shape every face shares.
  const Json& first = json["jobs"][0];
  std::vector<std::string> keys;
  for (const auto& member : first.items()) keys.push_back(member.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"job", "sources", "work", "findings"}));
  EXPECT_EQ(json["jobs"][1]["parent"], 0);
  EXPECT_EQ(first["job"]["package"],
            Json({{"scene", "/gone/a.mb"}, {"layers", {"beauty", "shadow"}}, {"camera", "persp"}}));
  EXPECT_EQ(first["work"][2], Json({{"name", "11-12"}, {"frames", {11, 12}}}));
  EXPECT_EQ(first["findings"][0], Json({{"level", "warning"},
                                        {"code", "priority.range"},
                                        {"key", "priority"},
                                        {"message", "The priority 5000 is outside 0 to 1000."}}));
  std::vector<std::string> codes;
  for (const Json& f : first["findings"]) codes.push_back(f["code"]);
  EXPECT_EQ(codes, (std::vector<std::string>{"priority.range", "chunk.short", "path.missing"}));

  // Compact JSON is the same report on one line.
  Text compact;
  ASSERT_TRUE(writePreflightJson(report, compact, false));
  EXPECT_EQ(compact.text.find('\n'), std::string::npos);
  EXPECT_EQ(Json::parse(compact.text), json);
}

TEST_F(PreflightReportTest, SourcesNameTheCallerZxConfTheJobTypeAndTheMachine) {
  ZxPreflightReport report;
  preflightJobs(report);
  Text out;
  ASSERT_TRUE(writePreflightJson(report, out));
  const Json json = Json::parse(out.text);
  const Json& sources = json["jobs"][0]["sources"];
  const Json expected = {{"priority", "caller"},  {"name", "caller"},
                         {"prototype", "caller"}, {"package", "caller"},
                         {"data", "caller"},      {"agenda", "caller"},
                         {"kind", "job type"},    {"account", "zx.conf"},
                         {"flags", "zx.conf"},    {"flags.auto_mount", "zx.conf"},
                         {"path", "machine"},     {"cwd", "machine"},
                         {"mounts", "zx.conf"},   {"mounts.Z:", "zx.conf"}};
  for (const auto& e : expected.items()) {
    SCOPED_TRACE(e.key());
    ASSERT_TRUE(sources.contains(e.key())) << sources.dump();
    EXPECT_EQ(sources[e.key()], e.value());
  }
  // A value the job holds as a fresh one does has no source to name.
  EXPECT_FALSE(sources.contains("status"));
  EXPECT_FALSE(sources.contains("requirements"));
  // And the completed job holds what the sources say.
  const Json& job = json["jobs"][0]["job"];
  EXPECT_EQ(job["priority"], 5000);
  EXPECT_EQ(job["kind"], "maya");
  EXPECT_EQ(job["account"], "conf-account");
  EXPECT_EQ(job["flags"], "auto_mount");
  EXPECT_EQ(job["mounts"], Json({{"Z:", "\\\\srv\\proj"}}));
  // The plain job took its priority from nowhere: -1, and no source.
  EXPECT_FALSE(json["jobs"][2]["sources"].contains("priority"));
}

TEST_F(PreflightReportTest, TheTextNamesEachJobAndFinding) {
  ZxPreflightReport report;
  preflightJobs(report);
  Text out;
  ASSERT_TRUE(writePreflightText(report, out));
  EXPECT_EQ(
      out.text,
      "job 1 (shot 10), type maya: 3 work items, 12 frames\n"
      "  warning priority.range priority: The priority 5000 is outside 0 to 1000.\n"
      "  note chunk.short agenda[2]: The last work item '11-12' holds 2 frames where the others hold 5.\n"
      "  error path.missing package.scene: /gone/a.mb does not exist on this machine.\n"
      "job 2, child of job 1: 0 work items, 0 frames\n"
      "job 3: 0 work items, 0 frames\n"
      "3 jobs: 1 error, 1 warning, 1 note\n");
  EXPECT_EQ(findingLine(report, 0, report.jobs[0].findings[2]),
            "job 1 (shot 10): package.scene: /gone/a.mb does not exist on this machine. [path.missing]");
}

}  // namespace
