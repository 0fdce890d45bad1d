// End to end: the supervisor commands driven through melhost and the
// plug-in against a real zxsupervisor process. The CTest fixture
// "zxsupervisor" starts it on a free port of 127.0.0.1 with a fresh
// database and leaves the port in ZX_SUPERVISOR_FIXTURE_DIR; each test
// points a zx.conf of its own at it. The supervisor is shared by the tests
// that run at once, so each test acts only on the jobs it submitted.
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "commands/zx_job_hash.h"
#include "commands/zx_package_string.h"
#include "config/zx_env_fixture.h"
#include "config/zx_paths.h"
#include "mel/melhost_runner.h"
#include "model/zx_job.h"
#include "model/zx_string_list.h"
#include "os/zx_os_user.h"
#include "support/zx_test_strings.h"

using namespace zx;

namespace {

using nlohmann::json;
using zx::meltest::MelRun;

// The job a hash of MEL's answer describes.
std::unique_ptr<ZxJob> jobOf(const json& hash) {
  const std::string text = hash.get<std::string>();
  return std::unique_ptr<ZxJob>(hashToJob(ZxString(text.c_str(), static_cast<int>(text.size()))));
}

// The value of `key` in one level of a package string ("" without it).
std::string field(const std::string& package, const char* key) {
  ZxStringList items;
  parsePackage(ZxString(package.c_str(), static_cast<int>(package.size())), items);
  for (int i = 1; i + 1 < items.count(); i += 2)
    if (*items.get(i) == key) return str(*items.get(i + 1));
  return std::string();
}

// "pending 0:pending 1:pending": the status of a job hash and those of
// the subjobs it holds.
std::string statusesOf(const json& hash) {
  const std::string job = hash.get<std::string>();
  std::string s = field(job, "status");
  ZxStringList subjobs;
  parsePackage(ZxString(field(job, "subjobs").c_str()), subjobs);
  for (int i = 1; i < subjobs.count(); ++i) {
    const std::string sub = str(*subjobs.get(i));
    s += " " + field(sub, "id") + ":" + field(sub, "status");
  }
  return s;
}

class CommandsAgainstSupervisor : public testing::Test {
 protected:
  void SetUp() override {
    std::ifstream portFile(std::string(ZX_SUPERVISOR_FIXTURE_DIR) + "/port");
    int port = 0;
    portFile >> port;
    ASSERT_GT(port, 0) << "no supervisor of the fixture: run these tests through ctest";
    tmp_.mkdir("etc");
    tmp_.mkdir("home");
    tmp_.mkdir("runtime", 0700);
    tmp_.write("etc/zx.conf", "zx_supervisor = 127.0.0.1\nsupervisor_port = " + std::to_string(port) +
                                  "\nclient_timeout = 10000\n");
    env_.set("ZX_CONF_DIR", tmp_.file("etc"))
        .set("HOME", tmp_.file("home"))
        .set("XDG_RUNTIME_DIR", tmp_.file("runtime"))
        .set("ZX_SUPERVISOR", "127.0.0.1")
        .set("ZX_BROADCAST_ADDRESS", "127.0.0.1")
        .unset("ZX_DIR")
        .unset("ZX_DOMAIN")
        .unset("ZXPATH");
    resetInstallDir();
  }
  void TearDown() override { resetInstallDir(); }

  // Runs `script` and answers its JSON lines; every statement must succeed.
  static std::vector<json> mel(const std::string& script) {
    MelRun r = zx::meltest::runMelhost({"-p", ZX_PLUGIN_PATH, "--json", "-c", script});
    EXPECT_EQ(r.status, 0) << script << "\n" << r.out << r.err;
    return r.json();
  }

  // A name no other test uses for its jobs.
  std::string unique(const std::string& what) const {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info->name()) + "-" + what + "-" + std::to_string(::getpid());
  }

  // Submits one job of two cpus and three work items; its id, or 0.
  int submitOne(const std::string& name) {
    std::vector<json> lines =
        mel("string $work[] = `zxgenchunks {\"2\", \"1-5\"}`;\n"
            "zxsubmit `zxpack {\"hash\"} \"name\" \"" +
            name + "\" \"cpus\" \"2\" \"priority\" \"50\" \"agenda\" $work`;");
    if (lines.size() != 1 || !lines[0]["result"].is_array() || lines[0]["result"].size() != 1) {
      ADD_FAILURE() << "submit of " << name << " failed";
      return 0;
    }
    return jobOf(lines[0]["result"][0])->id();
  }

  zx::test::TempDir tmp_;
  zx::test::ScopedEnv env_;
};

TEST_F(CommandsAgainstSupervisor, SubmittedJobsComeBackNumberedAndJobinfoFindsThem) {
  const std::string a = unique("a"), b = unique("b");
  std::vector<json> lines =
      mel("string $work[] = `zxgenchunks {\"2\", \"1-5\"}`;\n"
          "string $a = `zxpack {\"hash\"} \"name\" \"" +
          a +
          "\" \"cpus\" \"2\" \"agenda\" $work`;\n"
          "zxsubmit $a \"{name " +
          b + "}\";");
  ASSERT_EQ(lines.size(), 1u);
  const json accepted = lines[0]["result"];
  ASSERT_EQ(accepted.size(), 2u) << lines[0];
  std::unique_ptr<ZxJob> first = jobOf(accepted[0]), second = jobOf(accepted[1]);
  ZxString me;
  ASSERT_TRUE(zx::os::userName(me));
  EXPECT_EQ(str(first->name()), a);
  EXPECT_EQ(str(second->name()), b);
  EXPECT_GT(first->id(), 0);
  EXPECT_GT(second->id(), first->id()) << "ids in the order of submission";
  EXPECT_EQ(str(first->user()), str(me));
  EXPECT_EQ(statusesOf(accepted[0]), "pending 0:pending 1:pending");
  ASSERT_EQ(first->agenda().count(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(first->agenda().get(i)->id(), i);
    EXPECT_EQ(first->agenda().get(i)->statusCode(), 320);
  }
  EXPECT_EQ(str(first->agenda().get(2)->name()), "5");

  const std::string ids = std::to_string(first->id()) + " " + std::to_string(second->id());
  lines = mel("zxjobinfo -long " + ids + ";\nzxjobinfo -pending -user all " + ids + ";\nzxjobinfo -running " +
              ids + ";\nzxjobinfo -user nobody-at-all " + ids + ";");
  ASSERT_EQ(lines.size(), 4u);
  // The current user's jobs by default, with their subjobs under -long.
  ASSERT_EQ(lines[0]["result"].size(), 2u) << lines[0];
  std::unique_ptr<ZxJob> listed = jobOf(lines[0]["result"][0]);
  EXPECT_EQ(listed->id(), first->id());
  EXPECT_EQ(str(listed->name()), a);
  EXPECT_EQ(statusesOf(lines[0]["result"][0]), "pending 0:pending 1:pending");
  EXPECT_EQ(jobOf(lines[0]["result"][1])->id(), second->id());
  EXPECT_EQ(lines[1]["result"].size(), 2u);
  // Nothing found is an empty array.
  EXPECT_EQ(lines[2]["result"], json::array());
  EXPECT_EQ(lines[3]["result"], json::array());
}

// Each job control command on one job, and the job as zxjobinfo shows it
// afterwards.
TEST_F(CommandsAgainstSupervisor, EveryJobControlCommandChangesTheJob) {
  const int id = submitOne(unique("job"));
  ASSERT_GT(id, 0);
  const std::string n = std::to_string(id);
  struct Step {
    std::string statement;
    std::vector<std::string> answer;
    std::string after;  // statuses, or "" when the job is gone
  };
  const Step steps[] = {
      {"zxblock " + n, {n}, "blocked 0:pending 1:pending"},
      {"zxunblock " + n, {n}, "pending 0:pending 1:pending"},
      {"zxsuspend " + n, {n}, "suspended 0:pending 1:pending"},
      {"zxresume " + n, {n}, "pending 0:pending 1:pending"},
      {"zxinterrupt " + n, {n}, "pending 0:pending 1:pending"},
      {"zxpreempt " + n, {n}, "pending 0:pending 1:pending"},
      {"zxsuspend \"" + n + ".1\"", {n + ".1"}, "pending 0:pending 1:suspended"},
      {"zxkill \"" + n + ".0\"", {n + ".0"}, "pending 0:killed 1:suspended"},
      {"zxkill " + n, {n}, "killed 0:killed 1:killed"},
      {"zxretry " + n, {n}, "pending 0:pending 1:pending"},
      {"zxrequeue " + n, {n}, "pending 0:pending 1:pending"},
      {"zxretire " + n, {n}, "killed 0:killed 1:killed"},
      // A command that finds nothing to do answers no ids.
      {"zxresume " + n, {}, "killed 0:killed 1:killed"},
      {"zxremove " + n, {n}, ""},
      {"zxkill " + n, {}, ""},
  };
  std::string script;
  for (const Step& s : steps) script += s.statement + ";\nzxjobinfo -long " + n + ";\n";
  std::vector<json> lines = mel(script);
  ASSERT_EQ(lines.size(), 2 * std::size(steps));
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(steps[i].statement);
    EXPECT_EQ(lines[2 * i]["result"], json(steps[i].answer));
    const json& found = lines[2 * i + 1]["result"];
    if (steps[i].after.empty()) {
      EXPECT_EQ(found, json::array());
      continue;
    }
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(statusesOf(found[0]), steps[i].after);
  }
}

TEST_F(CommandsAgainstSupervisor, ModifyChangesTheNamedFieldsOfTheJobsNamed) {
  const std::string name = unique("job");
  const int id = submitOne(name), other = submitOne(name);
  ASSERT_GT(id, 0);
  ASSERT_GT(other, 0);
  const std::string n = std::to_string(id);
  std::vector<json> lines = mel("zxmodify \"{priority 90 name " + name + "-renamed}\" " + n +
                                ";\n"
                                "zxjobinfo -user all " +
                                n + " " + std::to_string(other) + ";");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["result"], json({n}));
  ASSERT_EQ(lines[1]["result"].size(), 2u);
  std::unique_ptr<ZxJob> changed = jobOf(lines[1]["result"][0]), untouched = jobOf(lines[1]["result"][1]);
  EXPECT_EQ(changed->priority(), 90);
  EXPECT_EQ(str(changed->name()), name + "-renamed");
  EXPECT_EQ(untouched->priority(), 50);
  EXPECT_EQ(str(untouched->name()), name);

  // Filters narrow the ids: only the job still at priority 50 is named.
  lines = mel("zxsuspend -priority 50 " + n + " " + std::to_string(other) + ";");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["result"], json({std::to_string(other)}));
}

// A job nobody has is no error: nothing is affected. A command the
// supervisor refuses fails with its reason and changes nothing.
TEST_F(CommandsAgainstSupervisor, UnknownJobsAffectNothingAndRefusalsShowTheirReason) {
  const int id = submitOne(unique("job"));
  ASSERT_GT(id, 0);
  const std::string n = std::to_string(id);
  std::vector<json> lines = mel("zxkill 999999999;\nzxkill \"" + n + ".7\";");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["result"], json::array());
  EXPECT_EQ(lines[1]["result"], json::array());

  struct Case {
    std::string statement;
    std::string reason;
  };
  const Case cases[] = {
      {"zxkill -status bogus " + n, "unknown status: bogus"},
      {"zxjobinfo " + n + " abc", "not a job id: abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    MelRun r = zx::meltest::runMelhost({"-p", ZX_PLUGIN_PATH, "--json", "-c", c.statement});
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    std::vector<json> failed = r.json();
    ASSERT_EQ(failed.size(), 1u) << r.out << r.err;
    EXPECT_EQ(failed[0]["ok"], false);
    EXPECT_TRUE(failed[0]["result"].is_null());
    EXPECT_EQ(failed[0]["errors"], json({"couldn't obtain data from supervisor.", c.reason}));
  }
  lines = mel("zxjobinfo -long " + n + ";");
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(lines[0]["result"].size(), 1u);
  EXPECT_EQ(statusesOf(lines[0]["result"][0]), "pending 0:pending 1:pending");
}

}  // namespace
