// The job type and job flag commands driven through the Maya API stand-in,
// against job type folders made in a temporary folder.
#include "plugin/zx_jobtype_commands.h"

#include <gtest/gtest.h>
#include <maya/MArgList.h>
#include <maya/MStringArray.h>
#include <mayahost/host.h>
#if defined(__linux__)
#include <sys/inotify.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "model/zx_flags.h"
#include "plugin/zx_job_type_folders.h"

using namespace zx;

namespace {

using mayahost::CommandResult;

struct Outcome {
  MStatus status;
  CommandResult result;
};

Outcome run(void* (*creator)(), const MArgList& args) {
  mayahost::currentResult().clear();
  std::unique_ptr<MPxCommand> command(static_cast<MPxCommand*>(creator()));
  Outcome r{command->doIt(args), mayahost::currentResult()};
  mayahost::currentResult().clear();
  return r;
}

MArgList strings(const std::vector<std::string>& words) {
  MArgList list;
  for (const std::string& w : words) mayahost::addString(list, w);
  return list;
}

class JobTypeCommands : public JobTypeFolders {};

TEST_F(JobTypeCommands, JobConfigAnswersKeysWithAndWithoutResolution) {
  std::string maya = addType("maya", "maya_menu = menu/farm.mel\nabs = /opt/farm.mel\ndetail = \"a b\"\n");
  // The library joins the folder and a relative value with its separator.
  const std::string sep(1, zx::test::kSeparator);
  struct Case {
    std::vector<std::string> args;
    std::string expected;
  };
  const Case cases[] = {
      {{"maya", "maya_menu", "1"}, maya + sep + "menu/farm.mel"},
      {{"maya", "maya_menu", "0"}, "menu/farm.mel"},
      {{"maya", "maya_menu"}, "menu/farm.mel"},
      {{"maya", "maya_menu", "256"}, "menu/farm.mel"},  // only the low byte counts
      {{"maya", "maya_menu", "257"}, maya + sep + "menu/farm.mel"},
      {{"maya", "maya_menu", "yes"}, "menu/farm.mel"},  // not a number: off
      {{"maya", "abs", "1"}, "/opt/farm.mel"},
      {{"maya", "detail", "0"}, "a b"},
      {{"maya", "missing", "0"}, ""},
      {{"maya", "missing", "1"}, maya + sep},
      {{"houdini", "maya_menu", "0"}, ""},
      {{"houdini", "maya_menu", "1"}, sep},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&c - &cases[0]));
    Outcome r = run(zxJobconfig::creator, strings(c.args));
    std::string what = c.args[0] + " " + c.args[1] + (c.args.size() > 2 ? " " + c.args[2] : "");
    EXPECT_EQ(r.status, MStatus::kSuccess) << what;
    EXPECT_EQ(r.result.kind, CommandResult::Kind::kString) << what;
    EXPECT_EQ(r.result.text, c.expected) << what;
  }
  // A numeric third argument counts like its text.
  MArgList withInt = strings({"maya", "maya_menu"});
  mayahost::addInt(withInt, 1);
  EXPECT_EQ(run(zxJobconfig::creator, withInt).result.text, maya + sep + "menu/farm.mel");
}

TEST_F(JobTypeCommands, JobConfigFailsSilentlyWithoutTypeAndKey) {
  MArgList arrayFirst;
  mayahost::addStringArray(arrayFirst, MStringArray());
  mayahost::addString(arrayFirst, "maya_menu");
  MArgList arraySecond = strings({"maya"});
  mayahost::addStringArray(arraySecond, MStringArray());
  const MArgList lists[] = {MArgList(), strings({"maya"}), arrayFirst, arraySecond};
  for (const MArgList& args : lists) {
    SCOPED_TRACE(testing::Message() << "row " << (&args - &lists[0]));
    Outcome r = run(zxJobconfig::creator, args);
    EXPECT_EQ(r.status, MStatus::kFailure);
    EXPECT_EQ(r.result.kind, CommandResult::Kind::kNone);
  }
}

TEST_F(JobTypeCommands, JobTypeAvailableListsValidTypes) {
  Outcome none = run(zxJobtypeavailable::creator, MArgList());
  EXPECT_EQ(none.status, MStatus::kSuccess);
  EXPECT_EQ(none.result.kind, CommandResult::Kind::kStringArray);  // an empty array, not nothing
  EXPECT_TRUE(none.result.array.empty());

  addType("maya", "");
  addType("nuke", "");
  addType(".svn", "");
  addType("old", "required_zexa_version = 5.3\n");
  Outcome r = run(zxJobtypeavailable::creator, strings({"ignored", "arguments"}));
  EXPECT_EQ(r.status, MStatus::kSuccess);
  EXPECT_EQ(std::set<std::string>(r.result.array.begin(), r.result.array.end()),
            (std::set<std::string>{"maya", "nuke"}));
  EXPECT_EQ(r.result.array.size(), 2u);
}

#if defined(__linux__)  // counts the opens with Linux's inotify
// Counts the times a file is opened, through inotify, while it lives. Closes
// are watched too: inotify folds an event into the one before it when they
// are alike, so two opens in a row would count once.
class OpenCounter {
 public:
  explicit OpenCounter(const std::string& path) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ >= 0) watch_ = inotify_add_watch(fd_, path.c_str(), IN_OPEN | IN_CLOSE);
  }
  ~OpenCounter() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool ok() const { return fd_ >= 0 && watch_ >= 0; }
  // Opens since the last call.
  int take() {
    int opens = 0;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->mask & IN_OPEN) ++opens;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return opens;
  }

 private:
  int fd_;
  int watch_ = -1;
};

// A command reads zx.conf once and the job type's job.conf at most once,
// however large they are: a file of a million lines read four times over
// made one command take seconds.
TEST_F(JobTypeCommands, EachCommandReadsTheConfigurationOnce) {
  tmp_.write("etc/zx.conf", "worker_template_path = \n");
  addType("maya", "maya_menu = menu/farm.mel\n");
  OpenCounter zxConf(tmp_.file("etc/zx.conf"));
  OpenCounter jobConf(tmp_.file("types/maya/job.conf"));
  ASSERT_TRUE(zxConf.ok() && jobConf.ok());
  struct Case {
    const char* what;
    void* (*creator)();
    std::vector<std::string> args;
    int jobConfReads;
  } cases[] = {
      {"zxjobconfig", zxJobconfig::creator, {"maya", "maya_menu"}, 1},
      {"zxjobconfig resolving", zxJobconfig::creator, {"maya", "maya_menu", "1"}, 1},
      {"zxjobconfig of a missing type", zxJobconfig::creator, {"nuke", "maya_menu"}, 0},
      {"zxjobtypeavailable", zxJobtypeavailable::creator, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(run(c.creator, strings(c.args)).status, MStatus::kSuccess);
    EXPECT_EQ(zxConf.take(), 1);
    EXPECT_EQ(jobConf.take(), c.jobConfReads);
  }
}
#endif

TEST_F(JobTypeCommands, JobFlagIntConvertsNumbersAndNames) {
  struct Case {
    const char* text;
    int expected;
  };
  const Case cases[] = {
      {"12", 12},
      {"auto_mount,export_environment", JobFlag::kAutoMount | JobFlag::kExportEnvironment},
      {"mail", JobFlag::kMail},
      {"mail,no_such_flag", JobFlag::kMail},
      {"no_such_flag", 0},
      {"", 0},
  };
  for (const Case& c : cases) {
    Outcome r = run(zxJobflagint::creator, strings({c.text}));
    EXPECT_EQ(r.status, MStatus::kSuccess) << c.text;
    EXPECT_EQ(r.result.kind, CommandResult::Kind::kInt) << c.text;
    EXPECT_EQ(r.result.number, c.expected) << c.text;
  }
  MArgList number;
  mayahost::addInt(number, 24);
  EXPECT_EQ(run(zxJobflagint::creator, number).result.number, 24);

  MArgList array;
  mayahost::addStringArray(array, MStringArray());
  const MArgList failing[] = {MArgList(), array};
  for (const MArgList& args : failing) {
    SCOPED_TRACE(testing::Message() << "row " << (&args - &failing[0]));
    Outcome r = run(zxJobflagint::creator, args);
    EXPECT_EQ(r.status, MStatus::kFailure);
    EXPECT_EQ(r.result.kind, CommandResult::Kind::kNone);
  }
}

}  // namespace
