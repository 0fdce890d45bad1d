// Tests of the preflight: jobs with planted problems, each found by its
// code and key and nothing else found (on a machine the test plants, so
// that local disks, shares and temporary folders are the test's); where
// the completed values came from; and a preflight's completed job against
// what submit() then sends, decoded on the supervisor's side.
#include "client/zx_preflight.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "client/zx_submit.h"
#include "commands/zx_package_string.h"
#include "commands/zx_package_tree.h"
#include "commands/zx_preflight_jobs.h"
#include "model/zx_flags.h"
#include "net/zx_client_fixture.h"
#include "net/zx_scripted_supervisor.h"
#include "serial/zx_writer.h"
#include "util/zx_frame_list.h"

using namespace zx;

namespace {

using Level = ZxFindingLevel;
using Found = std::tuple<Level, std::string, std::string>;  // level, code, key

// A machine of the test's making: the paths it holds, each with its kind.
struct PlantedMachine {
  // Each probed path is recorded in asked, in order, including repeats. This lets a test count how
  // often the preflight looked up storage.
  std::map<std::string, os::StorageKind> paths;
  std::vector<std::string> asked;

  ZxStorageProbe probe() {
    // The lambda captures this, so the returned probe is valid only while the machine object
    // lives. The fixture keeps it as a member for the whole test.
    return [this](const ZxString& path) {
      asked.push_back(str(path));
      os::Storage storage;
      const auto found = paths.find(str(path));
      // A path that was not planted comes back as a default os::Storage. The cases expect
      // path.missing for such paths.
      if (found == paths.end()) return storage;
      storage.exists = true;
      storage.kind = found->second;
      // The file system type follows the kind: "nfs4" for network paths and "ext4" for every other
      // planted kind.
      storage.fsType = found->second == os::StorageKind::kNetwork ? "nfs4" : "ext4";
      return storage;
    };
  }
};

// The package of a hash of `pairs`, as a job stores it (compact).
ZxString package(std::initializer_list<std::pair<std::string, std::string>> pairs) {
  ZxStringList hash;
  hash.add("hash");
  for (const auto& pair : pairs) {
    hash.add(pair.first.c_str());
    // Each value is built with its explicit length, so its bytes go in unchanged. The list opens
    // with "hash", then alternates keys and values before it is written and made compact.
    hash.add(ZxString(pair.second.c_str(), static_cast<int>(pair.second.size())));
  }
  ZxString text;
  writePackage(hash, text);
  return packageToCompact(text);
}

void agenda(ZxJob& job, std::initializer_list<const char*> names) {
  // Each name becomes one work item, and the items are appended in the order given. Tests refer to
  // them as agenda[0], agenda[1] and so on.
  for (const char* name : names) {
    ZxWork* work = new ZxWork;
    work->setName(name);
    job.agenda().append(work);
  }
}

class PreflightTest : public zx::test::ClientTest {
 protected:
  // ZXPATH points at the folder of job types that this fixture writes. "maya" is installed and
  // sets a kind and a priority. "oldmaya" asks for a minimum version, which is the gate that the
  // refused-type case trips.
  void SetUp() override {
    ClientTest::SetUp();
    tmp_.mkdir("types");
    env_.set("ZXPATH", tmp_.file("types"));
    jobType("maya", "job_kind = maya\njob_priority = 50\n");
    jobType("oldmaya", "job_kind = maya\nminimum_zexa_version = 9.0\n");
    // A drive map and a path map the hosts read, and flags as usual.
    writeConf(1, "client_drive_map = {Z:|\\\\srv\\proj}\n");
  }
  void jobType(const std::string& name, const std::string& conf) {
    tmp_.mkdir("types/" + name);
    tmp_.write("types/" + name + "/job.conf", conf);
  }

  // The findings of one job, as (level, code, key).
  static std::set<Found> found(const ZxJobPreflight& job) {
    // A set ignores the order of findings and merges findings with the same level, code and key.
    // Tests that care about order or count check the findings list directly.
    std::set<Found> out;
    for (const ZxFinding& f : job.findings) out.emplace(f.level, f.code, f.key);
    return out;
  }
  static std::string messages(const ZxJobPreflight& job) {
    std::string out;
    for (const ZxFinding& f : job.findings) out += "  " + f.code + " " + f.key + ": " + f.message + "\n";
    return out;
  }

  bool run(const ZxJobList& jobs, ZxPreflightReport& report, bool windows = false) {
    ZxPreflightOptions options;
    // Every run asks the planted machine about storage, never the real disks. The windows flag
    // chooses the path form that the preflight reads as local.
    options.storage = machine_.probe();
    options.windows = windows;
    ZxCall call;
    return runPreflight(call, jobs, report, options);
  }

  PlantedMachine machine_;
};

TEST_F(PreflightTest, PlantedProblemsAreFoundByCodeAndKey) {
  // Every planted path exists with the given kind. Any other path a case uses comes back as
  // missing.
  machine_.paths = {
      {"/home/ann/shots/a.mb", os::StorageKind::kLocal},  {"/net/proj/a.mb", os::StorageKind::kNetwork},
      {"/net/proj/tex", os::StorageKind::kNetwork},       {"/tmp/a.mb", os::StorageKind::kTemporary},
      {"/media/stick/a.mb", os::StorageKind::kRemovable}, {"/net/renders", os::StorageKind::kNetwork},
      {"C:\\shots\\a.mb", os::StorageKind::kLocal},       {"Z:\\shots\\a.mb", os::StorageKind::kNetwork},
      {"\\\\srv\\proj\\a.mb", os::StorageKind::kNetwork},
  };
  struct Case {
    const char* name;
    bool windows;  // whose form this machine's paths have
    std::function<void(ZxJob&)> plant;
    std::set<Found> expected;
  };
  const auto scene = [](const char* path) {
    return [path](ZxJob& j) { j.setData(package({{"scene", path}})); };
  };
  const std::vector<Case> cases = {
      {"a sound job on a share",
       false,
       [](ZxJob& j) {
         j.setPrototype("maya");
         // The output file itself is not planted, but its folder /net/renders is, and no finding
         // appears. The output value is therefore checked through its folder.
         j.setData(package({{"scene", "/net/proj/a.mb"}, {"output", "/net/renders/shot.####.exr"}}));
         agenda(j, {"1-5", "6-10"});
       },
       {}},
      {"a scene on a local folder",
       false,
       scene("/home/ann/shots/a.mb"),
       {{Level::kWarning, "path.local", "package.scene"}}},
      {"a scene on a removable disk",
       false,
       scene("/media/stick/a.mb"),
       {{Level::kWarning, "path.local", "package.scene"}}},
      {"a scene in a temporary folder",
       false,
       scene("/tmp/a.mb"),
       {{Level::kWarning, "path.temp", "package.scene"}}},
      {"a missing texture among others, and a missing output folder",
       false,
       [](ZxJob& j) {
         // The first texture entry, the folder /net/proj/tex, is planted, and only the second
         // entry is reported, under index [1]. The output's folder /nowhere does not exist, so the
         // output is reported as well.
         j.setData(
             packageToCompact("{scene /net/proj/a.mb textures \"(/net/proj/tex /net/proj/tex/wood.tif)\" "
                              "output /nowhere/shot.%04d.exr}"));
       },
       {{Level::kError, "path.missing", "package.textures[1]"},
        {Level::kError, "path.missing", "package.output"}}},
      {"a texture of a work item's own package",
       false,
       [](ZxJob& j) {
         agenda(j, {"1"});
         // A work item's own package is checked too, and its findings are keyed under
         // agenda[i].package.
         j.agenda().get(0)->setData(package({{"texture", "/net/proj/tex/gone.tif"}}));
       },
       {{Level::kError, "path.missing", "agenda[0].package.texture"}}},
      {"a drive letter outside the drive map, read on Linux",
       false,
       scene("N:\\tex\\wood.tif"),
       {{Level::kWarning, "path.unmapped", "package.scene"}}},
      {"a drive letter of the drive map, read on Linux",
       false,
       scene("Z:\\shots\\a.mb"),
       {{Level::kNote, "path.mapped", "package.scene"}}},
      {"a Windows path with a path map to Linux",
       false,
       [](ZxJob& j) {
         // The path map source is written with backslashes and an uppercase drive, while the scene
         // uses a lowercase drive and forward slashes. The cases expect the two to match.
         j.pathMap().directMap().insert("P:\\proj", "/mnt/proj");
         j.setData(package({{"scene", "p:/proj/shots/a.mb"}}));
       },
       {{Level::kNote, "path.mapped", "package.scene"}}},
      {"a share, read on Linux", false, scene("\\\\srv\\proj\\a.mb"), {}},
      {"a local drive, on Windows",
       true,
       scene("C:\\shots\\a.mb"),
       {{Level::kWarning, "path.local", "package.scene"}}},
      {"a local drive with a path map, on Windows",
       true,
       [](ZxJob& j) {
         // On Windows, a local drive under a path map gives a note instead of the path.local
         // warning.
         j.pathMap().directMap().insert("C:\\shots", "/mnt/shots");
         j.setData(package({{"scene", "C:\\shots\\a.mb"}}));
       },
       {{Level::kNote, "path.mapped", "package.scene"}}},
      {"a mapped drive, on Windows",
       true,
       scene("Z:\\shots\\a.mb"),
       {{Level::kNote, "path.mapped", "package.scene"}}},
      {"a missing drive path, on Windows",
       true,
       scene("Y:\\gone.mb"),
       {{Level::kError, "path.missing", "package.scene"}}},
      {"a share, on Windows", true, scene("\\\\srv\\proj\\a.mb"), {}},
      {"a POSIX path, on Windows",
       true,
       scene("/net/proj/a.mb"),
       {{Level::kWarning, "path.unmapped", "package.scene"}}},
      {"overlapping agenda frames",
       false,
       [](ZxJob& j) {
         // The second item repeats frame 5 from the first item, and the finding is keyed on the
         // later item, agenda[1].
         agenda(j, {"1-5", "5-10", "11-15"});
       },
       {{Level::kWarning, "frames.overlap", "agenda[1]"}}},
      {"a frame repeated inside one work item",
       false,
       [](ZxJob& j) { agenda(j, {"1-3,2"}); },
       {{Level::kWarning, "frames.overlap", "agenda[0]"}}},
      {"a short last chunk",
       false,
       [](ZxJob& j) {
         // The first items have 5 frames each and the last has 2. A shorter last chunk gives only
         // a note.
         agenda(j, {"1-5", "6-10", "11-12"});
       },
       {{Level::kNote, "chunk.short", "agenda[2]"}}},
      {"a work item with no frame",
       false,
       [](ZxJob& j) {
         // The case expects the second item's spec to list no frame at all, which is an error. The
         // first item's range is not reported.
         agenda(j, {"1-4", "1-10X1"});
       },
       {{Level::kError, "frames.empty", "agenda[1]"}}},
      {"work items that are no frame ranges",
       false,
       [](ZxJob& j) {
         // Names that are not frame ranges give no frame findings.
         agenda(j, {"beauty", "shadow"});
       },
       {}},
      {"a job type refused by its gate",
       false,
       [](ZxJob& j) { j.setPrototype("oldmaya"); },
       {{Level::kError, "jobtype.refused", "prototype"}}},
      {"a job type that is not installed",
       false,
       [](ZxJob& j) { j.setPrototype("houdini"); },
       {{Level::kError, "jobtype.missing", "prototype"}}},
      {"a priority out of range",
       false,
       [](ZxJob& j) { j.setPriority(5000); },
       {{Level::kWarning, "priority.range", "priority"}}},
      {"cpus out of range",
       false,
       [](ZxJob& j) { j.setCpus(2000); },
       {{Level::kWarning, "cpus.range", "cpus"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZxJobList jobs;
    ZxJob* job = new ZxJob;
    // The case name doubles as the job's name.
    job->setName(c.name);
    c.plant(*job);
    jobs.append(job);
    ZxPreflightReport report;
    ASSERT_TRUE(run(jobs, report, c.windows));
    ASSERT_EQ(report.jobs.size(), 1u);
    // When the check fails, every finding is printed with its message.
    EXPECT_EQ(found(report.jobs[0]), c.expected) << messages(report.jobs[0]);
  }
}

TEST_F(PreflightTest, MappedPathsSayHowTheHostsReadThem) {
  struct Case {
    const char* path;
    const char* source;
    const char* target;
    const char* reads;  // in the note
  };
  // In the third case, the source "/mnt/proj/" has a trailing slash while the path has none, and
  // the note shows the bare target "P:\" followed by a space. In the fourth case there is no path
  // map, so the drive map from the configuration gives the mount hint.
  const Case cases[] = {
      {"P:\\proj\\shots\\a.mb", "p:/proj", "/mnt/proj", "read P:\\proj\\shots\\a.mb as /mnt/proj/shots/a.mb"},
      {"/mnt/proj/shots/a.mb", "/mnt/proj", "\\\\srv\\proj", "as \\\\srv\\proj\\shots\\a.mb"},
      {"/mnt/proj", "/mnt/proj/", "P:\\", "as P:\\ "},
      {"Z:\\shots\\a.mb", "", "", "mount Z: from \\\\srv\\proj"},
  };
  // Both /mnt paths are planted as local, but each case expects the path.mapped note alone. A
  // mapped path does not also get the local warning.
  machine_.paths = {{"/mnt/proj/shots/a.mb", os::StorageKind::kLocal},
                    {"/mnt/proj", os::StorageKind::kLocal}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ZxJobList jobs;
    ZxJob* job = new ZxJob;
    // An empty source means no path map is inserted, which leaves the fourth case to the drive map
    // alone.
    if (*c.source) job->pathMap().directMap().insert(c.source, c.target);
    job->setData(package({{"scene", c.path}}));
    jobs.append(job);
    ZxPreflightReport report;
    ASSERT_TRUE(run(jobs, report));
    ASSERT_EQ(report.jobs[0].findings.size(), 1u) << messages(report.jobs[0]);
    const ZxFinding& note = report.jobs[0].findings[0];
    EXPECT_EQ(note.code, "path.mapped");
    EXPECT_NE(note.message.find(c.reads), std::string::npos) << note.message;
  }
}

TEST_F(PreflightTest, UnknownFlagNamesOfZxConfAndTheJobType) {
  // The job type has one known flag and one unknown flag, and so does the configuration written
  // next.
  jobType("flagged", "job_flags = mail,mial\n");
  writeConf(1, "client_job_flags = auto_mount,bogus\n");
  ZxJobList jobs;
  jobs.append(new ZxJob);
  jobs.get(0)->setPrototype("flagged");
  ZxPreflightReport report;
  ASSERT_TRUE(run(jobs, report));
  const std::set<Found> expected = {{Level::kWarning, "flag.unknown", "flags"}};
  EXPECT_EQ(found(report.jobs[0]), expected);
  // The two unknown names share one level, code and key, so the set above holds one entry. This
  // check counts both findings: the configuration's first, then the job type's.
  ASSERT_EQ(report.jobs[0].findings.size(), 2u) << messages(report.jobs[0]);
  EXPECT_NE(report.jobs[0].findings[0].message.find("'bogus' in zx.conf"), std::string::npos);
  EXPECT_NE(report.jobs[0].findings[1].message.find("'mial' in the job type"), std::string::npos);
  // The known names still did their work.
  EXPECT_EQ(report.jobs[0].job->flags(), JobFlag::kAutoMount | JobFlag::kMail);
}

TEST_F(PreflightTest, EachPathIsLookedUpOnceAndTheCallersJobsStayAsTheyWere) {
  machine_.paths = {{"/net/proj/a.mb", os::StorageKind::kNetwork}};
  ZxJobList jobs;
  for (int i = 0; i < 3; ++i) {
    ZxJob* job = new ZxJob;
    job->setPrototype("maya");
    // Each of the three jobs names the same path twice. That is 6 uses, yet the check below
    // expects a single lookup.
    job->setData(package({{"scene", "/net/proj/a.mb"}, {"again", "/net/proj/a.mb"}}));
    jobs.append(job);
  }
  ZxWriter before;
  // The caller's jobs are packed before and after the run. Equal bytes show that the preflight
  // worked on its own copies.
  before.pack(jobs);
  const std::string packedBefore(before.data(), static_cast<size_t>(before.used()));
  ZxPreflightReport report;
  ASSERT_TRUE(run(jobs, report));
  EXPECT_EQ(machine_.asked, std::vector<std::string>{"/net/proj/a.mb"});
  ZxWriter after;
  after.pack(jobs);
  EXPECT_EQ(std::string(after.data(), static_cast<size_t>(after.used())), packedBefore);
  ASSERT_EQ(report.jobs.size(), 3u);
  // The report's copy of the job got the kind from the job type, while the caller's job still has
  // an empty kind.
  EXPECT_EQ(str(report.jobs[2].job->kind()), "maya");
  EXPECT_EQ(str(jobs.get(2)->kind()), "");
}

TEST_F(PreflightTest, FramesOfTheWorkItemsAndChildJobs) {
  ZxJobList jobs;
  ZxJob* parent = new ZxJob;
  agenda(*parent, {"1-3", "7-9", "beauty"});
  ZxJob* child = new ZxJob;
  child->setPrototype("houdini");
  // The child's range counts down in steps of 2, from 10 to 8 to 6. Its job type is not installed.
  agenda(*child, {"10-6x2"});
  parent->children().append(child);
  jobs.append(parent);
  ZxPreflightReport report;
  ASSERT_TRUE(run(jobs, report));
  ASSERT_EQ(report.jobs.size(), 2u);
  const ZxJobPreflight& p = report.jobs[0];
  ASSERT_EQ(p.work.size(), 3u);
  EXPECT_EQ(p.work[0].frames, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(p.work[1].frames, (std::vector<int>{7, 8, 9}));
  EXPECT_EQ(p.work[2].name, "beauty");
  EXPECT_TRUE(p.work[2].frames.empty());
  EXPECT_EQ(p.parent, -1);
  // The child is a job of the report, after its parent, with its own findings.
  const ZxJobPreflight& c = report.jobs[1];
  // The report lists jobs flat, with each child after its parent. parent holds the parent's index
  // in that list, or -1 for a top-level job.
  EXPECT_EQ(c.parent, 0);
  // The child's entry points into the report's own completed copies, not into the caller's list.
  EXPECT_EQ(c.job, report.completed.get(0)->children().get(0));
  EXPECT_EQ(c.work[0].frames, (std::vector<int>{10, 8, 6}));
  EXPECT_EQ(found(c), (std::set<Found>{{Level::kError, "jobtype.missing", "prototype"}}));
  // The child's missing job type does not appear among the parent's findings.
  EXPECT_TRUE(found(p).empty()) << messages(p);
}

TEST_F(PreflightTest, HostileInputStaysWithinItsBounds) {
  // A job whose work items ask for far more frames than one job may list,
  // and a package of more path values than one preflight looks up.
  ZxJobList jobs;
  ZxJob* job = new ZxJob;
  // The two identical items ask for 200000 frames each and overlap completely. The third asks for
  // far more frames than the bound.
  agenda(*job, {"1-200000", "1-200000", "1-2000000000"});
  std::string many = "{";
  for (int i = 0; i < kMaxPathsChecked + 10; ++i)
    many += " p" + std::to_string(i) + " /gone/" + std::to_string(i);
  // Adding "}" closes the hash that was opened with "{", so it holds kMaxPathsChecked + 10 keys,
  // each naming a path that does not exist.
  job->setData(packageToCompact(ZxString(many.c_str(), static_cast<int>(many.size())).append("}")));
  jobs.append(job);
  ZxPreflightReport report;
  ASSERT_TRUE(run(jobs, report));
  const ZxJobPreflight& p = report.jobs[0];
  size_t listed = 0;
  for (const ZxWorkFrames& w : p.work) listed += w.frames.size();
  EXPECT_LE(listed, static_cast<size_t>(FrameList::kMaxFrames));
  // Findings stop at kMaxFindingsPerJob, and the last slot is taken by the findings.more marker.
  EXPECT_EQ(p.findings.size(), static_cast<size_t>(kMaxFindingsPerJob));
  EXPECT_EQ(p.findings.back().code, "findings.more");
  EXPECT_LE(machine_.asked.size(), static_cast<size_t>(kMaxPathsChecked));
  std::set<std::string> codes;
  for (const ZxFinding& f : p.findings) codes.insert(f.code);
  // These are exactly the four codes expected: the overlap of the two identical items, the item
  // too large to list, the missing paths, and the marker.
  EXPECT_EQ(codes,
            (std::set<std::string>{"frames.overlap", "frames.unchecked", "path.missing", "findings.more"}));
}

TEST_F(PreflightTest, TheFrameBoundHoldsOverAllJobsAndOverOneLongRange) {
  // A work item past the frame bound on its own (its frames are not all
  // there to list), then two jobs that each fit the bound but not together.
  ZxJobList jobs;
  // The first job's frames are never listed, so they do not count toward the total. The second
  // job's 300000 frames fit, and the third job's 300000 would push the running total past the
  // bound.
  for (const char* range : {"1-500000", "1-300000", "1-300000"}) {
    ZxJob* job = new ZxJob;
    agenda(*job, {range});
    jobs.append(job);
  }
  ZxPreflightReport report;
  ASSERT_TRUE(run(jobs, report));
  ASSERT_EQ(report.jobs.size(), 3u);
  const auto unchecked = [](const ZxJobPreflight& p) {
    for (const ZxFinding& f : p.findings)
      if (f.code == "frames.unchecked") return true;
    return false;
  };
  EXPECT_TRUE(unchecked(report.jobs[0]));
  // A work item that is not checked keeps an empty frame list.
  EXPECT_TRUE(report.jobs[0].work[0].frames.empty());
  EXPECT_FALSE(unchecked(report.jobs[1]));
  EXPECT_EQ(report.jobs[1].work[0].frames.size(), 300000u);
  EXPECT_TRUE(unchecked(report.jobs[2]));
  EXPECT_TRUE(report.jobs[2].work[0].frames.empty());
}

TEST_F(PreflightTest, SourcesNameWhereTheCompletionTookEachValue) {
  // This configuration adds an account to the drive map from SetUp, so the account is traced to
  // the configuration.
  writeConf(1, "client_account = conf-account\nclient_drive_map = {Z:|\\\\srv\\proj}\n");
  env_.set("ZXJOBID", "12");
  ZxJobList jobs;
  ZxJob* job = new ZxJob;
  job->setName("mine");
  job->setPrototype("maya");
  jobs.append(job);
  ZxPreflightReport report;
  ASSERT_TRUE(run(jobs, report));
  const ZxCompletionTrace& trace = *report.jobs[0].trace;
  const std::map<std::string, ZxValueSource> expected = {
      {"account", ZxValueSource::kConfig},
      {"flags", ZxValueSource::kConfig},
      {"flags.auto_mount", ZxValueSource::kConfig},
      {"kind", ZxValueSource::kJobType},
      {"priority", ZxValueSource::kJobType},
      {"cwd", ZxValueSource::kMachine},
      {"pid", ZxValueSource::kMachine},
      {"mounts", ZxValueSource::kConfig},
      {"mounts.Z:", ZxValueSource::kConfig},
      {"path", ZxValueSource::kMachine},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(e.first);
    // sourceOf returns null for any value the completion did not fill.
    const ZxValueSource* source = trace.sourceOf(e.first);
    ASSERT_NE(source, nullptr);
    EXPECT_STREQ(valueSourceName(*source), valueSourceName(e.second));
  }
  // What the caller gave, the completion did not touch.
  EXPECT_EQ(trace.sourceOf("name"), nullptr);
  // The type state is valid because "maya" is one of the job types installed in SetUp.
  EXPECT_EQ(trace.typeState, ZxCompletionTrace::TypeState::kValid);
}

// ---- The same record as submit sends ---------------------------------------------

TEST_F(PreflightTest, ThePreflightShowsExactlyTheRecordSubmitSends) {
  zx::test::ScriptedSupervisor s;
  writeConf(s.port(),
            "client_account = acct\nclient_job_flags = auto_mount,export_environment\n"
            "client_drive_map = {Z:|\\\\srv\\proj}\nclient_path_map = {[direct]\n/home = /net/home\n}\n");
  // set() returns the environment, which lets several variables be set in one statement.
  env_.set("ZX_SUPERVISOR", "127.0.0.1").set("ZXJOBID", "7").set("ZXPGRPID", "7");
  env_.set("ZX_PREFLIGHT_MARK", "here");
  // The "cb" job type points at a callback library in its own folder. The file written next gives
  // that library one callback section.
  jobType("cb", "job_kind = cb\ncallback_library = callbacks.conf\n");
  tmp_.write("types/cb/callbacks.conf", "[done-job-self]\nlanguage = python\ncode = \"notify()\"\n");
  ZxJobList jobs;
  // Each job gets one child, so the completed list has more jobs than its top level. The
  // comparison below walks the top-level jobs.
  for (const char* type : {"maya", "cb", "houdini"}) {
    ZxJob* job = new ZxJob;
    job->setPrototype(type);
    job->setData(package({{"scene", "/net/proj/a.mb"}}));
    agenda(*job, {"1-5", "6-8"});
    job->children().append(new ZxJob);
    jobs.append(job);
  }
  ZxPreflightReport report;
  ASSERT_TRUE(run(jobs, report));
  ZxJobList* echo = new ZxJobList;
  echo->append(new ZxJob);
  // The supervisor answers submit with one accepted job. Only the request is checked here, not the
  // accepted list.
  s.add(zx::test::reply(201, echo));
  ZxJobList accepted;
  ZxCall call;
  ASSERT_TRUE(submit(call, jobs, accepted)) << str(call.reason());
  std::unique_ptr<ZxMessage> sent = s.received().at(0).message();
  const ZxJobList* wire = dynamic_cast<const ZxJobList*>(sent->content());
  ASSERT_NE(wire, nullptr);
  // submit sends as many top-level jobs as the preflight completed.
  ASSERT_EQ(wire->count(), report.completed.count());
  for (int i = 0; i < wire->count(); ++i) {
    SCOPED_TRACE(i);
    ZxWriter shown, received;
    // Both records are packed and compared byte for byte. This covers every field, the children
    // included, and not just the ones spot-checked below.
    shown.pack(*report.completed.get(i));
    received.pack(*wire->get(i));
    EXPECT_EQ(std::string(shown.data(), static_cast<size_t>(shown.used())),
              std::string(received.data(), static_cast<size_t>(received.used())));
  }
  // The comparison means something: the completion did fill the jobs.
  EXPECT_EQ(str(wire->get(1)->kind()), "cb");
  // The callback comes from the job type's library, which shows that the completion ran on the
  // path that submit took.
  EXPECT_EQ(wire->get(1)->callbacks().count(), 1);
  EXPECT_EQ(wire->get(0)->pid(), 7);
  EXPECT_GT(wire->get(0)->env().keys().count(), 0);
}

}  // namespace
