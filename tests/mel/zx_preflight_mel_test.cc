// zxpreflight through MEL: jobs with planted problems, whose findings a
// script reads from the report with zxunpack and the Script Editor shows
// as errors and warnings; and the farm menu's submission, which runs the
// preflight first and sends nothing while it finds errors.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "mel/melhost_runner.h"
#include "model/zx_job.h"
#include "net/zx_client_fixture.h"
#include "net/zx_scripted_supervisor.h"

using namespace zx;

namespace {

using nlohmann::json;
using zx::meltest::MelRun;

const std::string kShippedTypes = std::string(ZX_SOURCE_DIR) + "/jobtypes";

// A MEL string literal holding `text`.
std::string melQuoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Prints "finding <job> <level> <code> <key>" for every finding of a
// report, reading it a level at a time as any script would.
const char* const kReadFindings = R"mel(
global proc zxt_findings(string $report) {
  string $top[] = `zxunpack $report`;
  string $jobs[] = `zxunpack $top[2]`;
  int $j;
  for ($j = 1; $j < size($jobs); $j++) {
    string $job[] = `zxunpack $jobs[$j]`;
    int $i;
    for ($i = 1; $i + 1 < size($job); $i += 2) {
      if ($job[$i] != "findings") continue;
      string $list[] = `zxunpack $job[$i + 1]`;
      int $f;
      for ($f = 1; $f < size($list); $f++) {
        string $one[] = `zxunpack $list[$f]`;
        print ("finding " + $j + " " + $one[2] + " " + $one[4] + " " + $one[6] + "\n");
      }
    }
  }
}
)mel";

std::vector<std::string> linesStarting(const std::string& text, const std::string& head) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(head, 0) == 0) out.push_back(line);
  return out;
}

class MelPreflightTest : public zx::test::ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    tmp_.mkdir("types");
    tmp_.mkdir("types/oldmaya");
    tmp_.write("types/oldmaya/job.conf", "minimum_zexa_version = 9.0\n");
    env_.set("ZXPATH", tmp_.file("types") + ";" + kShippedTypes);
    // In the temporary folder on every platform (TMP on Windows is the
    // fixture's runtime folder).
    scene_ = tmp_.write("runtime/scene.mb", "scene");
    writeConf(1, "client_drive_map = {Z:|\\\\srv\\proj}\n");
  }
  static MelRun mel(const std::string& script) {
    return zx::meltest::runMelhost({"-p", ZX_PLUGIN_PATH, "--json", "-c", script});
  }
  std::string scene_;
};

TEST_F(MelPreflightTest, PlantedProblemsAreReadFromTheReportAndShown) {
  const std::string missing = tmp_.file("missing.tif");
  // Each job built as a script builds it: its package or agenda packed
  // first, then the job hash.
  const std::string jobs[] = {
      "$p = `zxpack {\"hash\", \"scene\", " + melQuoted(scene_) +
          "}`; $jobs[0] = `zxpack {\"hash\", \"name\", \"temp\", \"package\", $p}`;",
      "$p = `zxpack {\"array\", " + melQuoted(scene_) + ", " + melQuoted(missing) +
          "}`; $jobs[1] = `zxpack {\"hash\", \"name\", \"texture\", \"package\", $p}`;",
      "$p = `zxpack {\"hash\", \"texture\", " + melQuoted("Q:\\tex\\wood.tif") +
          "}`; $jobs[2] = `zxpack {\"hash\", \"name\", \"drive\", \"package\", $p}`;",
      "$p = `zxpack {\"hash\", \"scene\", " + melQuoted("Z:\\shots\\a.mb") +
          "}`; $jobs[3] = `zxpack {\"hash\", \"name\", \"mapped\", \"package\", $p}`;",
      "$p = `zxpack {\"{name 1-5}\", \"{name 5-10}\"}`; "
      "$jobs[4] = `zxpack {\"hash\", \"name\", \"overlap\", \"agenda\", $p}`;",
      "$w = `zxgenchunks {\"5\", \"1-12\"}`; $p = `zxpack $w`; "
      "$jobs[5] = `zxpack {\"hash\", \"name\", \"short\", \"agenda\", $p}`;",
      "$jobs[6] = `zxpack {\"hash\", \"name\", \"gated\", \"prototype\", \"oldmaya\"}`;",
      "$jobs[7] = `zxpack {\"hash\", \"name\", \"urgent\", \"priority\", \"5000\"}`;",
  };
  std::string script = kReadFindings;
  script += "string $jobs[];\nstring $p;\nstring $w[];\n";
  for (const std::string& job : jobs) script += job + "\n";
  script += "string $report = `zxpreflight $jobs`;\nzxt_findings($report);\n";
  MelRun r = mel(script);
  EXPECT_EQ(r.status, 0) << r.out << r.err;

  std::vector<std::string> expected = {
      "finding 1 warning path.temp package.scene",
      "finding 2 warning path.temp package[0]",
      "finding 2 error path.missing package[1]",
      zx::test::kWindows ? "finding 3 error path.missing package.texture"
                         : "finding 3 warning path.unmapped package.texture",
      "finding 4 note path.mapped package.scene",
      "finding 5 warning frames.overlap agenda[1]",
      "finding 6 note chunk.short agenda[2]",
      "finding 7 error jobtype.refused prototype",
      "finding 8 warning priority.range priority",
  };
  if (zx::test::kWindows) expected.insert(expected.begin() + 5, "finding 4 error path.missing package.scene");
  EXPECT_EQ(linesStarting(r.out, "finding "), expected) << r.out << r.err;

  // The Script Editor: errors with the statement, warnings on their own lines.
  std::set<std::string> errors;
  for (const json& line : r.json())
    for (const json& e : line["errors"]) errors.insert(e.get<std::string>());
  EXPECT_EQ(
      errors.count("job 7 (gated): prototype: The job type 'oldmaya' is installed but refused: it needs "
                   "library version 9.0 or later (minimum_zexa_version), and this is 5.4. [jobtype.refused]"),
      1u)
      << r.out;
  EXPECT_EQ(errors.size(), zx::test::kWindows ? 4u : 2u) << r.out;
  EXPECT_NE(r.err.find("// Warning: job 5 (overlap): agenda[1]: The work item '5-10' repeats frame 5 of the "
                       "work item '1-5', so those frames render more than once. [frames.overlap] //"),
            std::string::npos)
      << r.err;
}

TEST_F(MelPreflightTest, AReportWithoutFindingsAndRefusedArguments) {
  MelRun plain =
      mel(kReadFindings + std::string("string $r = `zxpreflight \"{name plain}\"`;\nzxt_findings($r);\n"));
  EXPECT_EQ(plain.status, 0) << plain.out << plain.err;
  EXPECT_TRUE(linesStarting(plain.out, "finding ").empty()) << plain.out;
  // Refused as zxsubmit refuses them: no job, an agenda written without quotes.
  for (const char* call : {"zxpreflight", "zxpreflight \"{name a agenda {name 1}}\""}) {
    MelRun r = mel(call);
    std::vector<json> lines = r.json();
    ASSERT_EQ(lines.size(), 1u) << call << r.out << r.err;
    EXPECT_EQ(lines[0]["ok"], false) << call;
    EXPECT_EQ(lines[0]["errors"].size(), 1u) << call << r.out;
    EXPECT_EQ(r.status, 1) << call;
  }
}

// ---- The farm menu ---------------------------------------------------------------

class MelMenuPreflightTest : public MelPreflightTest {
 protected:
  MelRun submit(const std::string& scene, bool anyway = false) {
    server_.reset(new zx::test::ScriptedSupervisor);
    ZxJobList* accepted = new ZxJobList;
    ZxJob* job = new ZxJob;
    job->setId(77);
    accepted->append(job);
    server_->add(zx::test::reply(201, accepted));
    writeConf(server_->port());
    env_.set("ZX_SUPERVISOR", "127.0.0.1");
    return zx::meltest::runMelhost(
        {"-p", ZX_PLUGIN_PATH, "-c",
         "zx_menu_submit_job(" + melQuoted(scene) + ", 1, 3, " + (anyway ? "1" : "0") + ")"});
  }
  std::unique_ptr<zx::test::ScriptedSupervisor> server_;
};

TEST_F(MelMenuPreflightTest, TheSubmitItemChecksFirstAndSendsNothingWhileThereAreErrors) {
  const std::string missing = tmp_.file("gone.mb");
  MelRun refused = submit(missing);
  EXPECT_EQ(server_->count(), 0) << refused.out << refused.err;
  EXPECT_NE(refused.out.find("Checked " + missing + " for the farm: errors 1, warnings 0, notes 0."),
            std::string::npos)
      << refused.out << refused.err;
  EXPECT_NE(refused.err.find("[path.missing]"), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find("// Warning: Nothing was submitted: the farm could not run " + missing),
            std::string::npos)
      << refused.err;
  // Submit Scene Anyway: the same check, and the job goes all the same (a
  // path only the render hosts see reads as missing here).
  MelRun forced = submit(missing, true);
  EXPECT_EQ(server_->count(), 1) << forced.out << forced.err;
  EXPECT_NE(forced.err.find("[path.missing]"), std::string::npos) << forced.err;

  // A warning (a scene in a temporary folder) is shown, and the job goes.
  MelRun sent = submit(scene_);
  EXPECT_EQ(sent.status, 0) << sent.out << sent.err;
  EXPECT_EQ(server_->count(), 1) << sent.out << sent.err;
  EXPECT_NE(sent.err.find("[path.temp] //"), std::string::npos) << sent.err;
  EXPECT_NE(sent.out.find("Checked " + scene_ + " for the farm: errors 0, warnings 1, notes 0.\nSubmitted " +
                          scene_ + " frames 1-3 as job 77."),
            std::string::npos)
      << sent.out << sent.err;
}

}  // namespace
