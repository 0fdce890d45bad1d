// The supervisor commands run in process against a scripted supervisor on
// 127.0.0.1, with the clock seam replaced: the job id words, that a failed
// command leaves no result behind, including one whose supervisor answered
// "no result" (a pause, recorded instead of slept), and that a failed
// command shows the reason of its own failure after any other failure.
#include <gtest/gtest.h>
#include <maya/MArgList.h>
#include <maya/MPxCommand.h>
#include <mayahost/host.h>

#include <memory>
#include <string>
#include <vector>

#include "model/zx_err.h"
#include "model/zx_error_record.h"
#include "model/zx_job.h"
#include "model/zx_job_id_list.h"
#include "net/zx_client_fixture.h"
#include "net/zx_scripted_supervisor.h"
#include "plugin/zx_archivejob_command.h"
#include "plugin/zx_job_arguments.h"
#include "plugin/zx_operation_commands.h"

using namespace zx;

namespace {

using zx::test::FakeClock;
using zx::test::ScriptedSupervisor;

TEST(JobIdWords, OnlyJobIdsAreRead) {
  struct Case {
    const char* word;
    bool ok;
    int id;
    int sub;
  };
  const Case cases[] = {
      {"12", true, 12, -1},
      {"13.2", true, 13, 2},
      {"12.", true, 12, 0},
      {"12.*", true, 12, 0},
      {"7.0", true, 7, 0},
      {"2147483647", true, 2147483647, -1},
      {"0", false, 0, 0},  // the end of the list, never a job
      {"00", false, 0, 0},
      {"0.3", false, 0, 0},
      {"", false, 0, 0},
      {"abc", false, 0, 0},
      {"12x", false, 0, 0},
      {"x12", false, 0, 0},
      {"-4", false, 0, 0},
      {"+4", false, 0, 0},
      {" 12", false, 0, 0},
      {"12 ", false, 0, 0},
      {"12.3.4", false, 0, 0},
      {"12.3x", false, 0, 0},
      {"12.*3", false, 0, 0},
      {"12.-1", false, 0, 0},
      {"12..", false, 0, 0},
      {"2147483648", false, 0, 0},
      {"12.2147483648", false, 0, 0},
      {"99999999999999999999", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    // The id starts at 99.99 so that a rejected word can be shown to leave it unwritten; an
    // accepted word must set both parts, with a sub id of -1 when the word has no dot and 0 for a
    // bare dot or ".*".
    ZxJobId id(99, 99);
    ASSERT_EQ(readJobId(c.word, id), c.ok);
    if (c.ok) {
      EXPECT_EQ(id.id(), c.id);
      EXPECT_EQ(id.subId(), c.sub);
    } else {
      EXPECT_EQ(id, ZxJobId(99, 99));  // untouched
    }
  }
}

// A host that accepts every registration, sourced file and executed command, drops warnings and
// info, and keeps each error message in order, so tests can compare the exact error lines a
// command showed.
class ErrorHost : public mayahost::Host {
 public:
  MStatus registerCommand(const MString&, MCreatorFunction) override { return MStatus::kSuccess; }
  MStatus deregisterCommand(const MString&) override { return MStatus::kSuccess; }
  MStatus sourceFile(const MString&) override { return MStatus::kSuccess; }
  MStatus executeCommand(const MString&, bool, bool) override { return MStatus::kSuccess; }
  void displayError(const MString& message) override { errors.push_back(message.asChar()); }
  void displayWarning(const MString&) override {}
  void displayInfo(const MString&) override {}
  std::vector<std::string> errors;
};

struct Outcome {
  MStatus status;
  mayahost::CommandResult result;
  std::vector<std::string> errors;
};

template <class Command>
Outcome run(const std::vector<std::string>& words) {
  MArgList args;
  for (const std::string& w : words) mayahost::addString(args, w);
  ErrorHost host;
  mayahost::setHost(&host);
  mayahost::currentResult().clear();
  std::unique_ptr<MPxCommand> command(static_cast<MPxCommand*>(Command::creator()));
  // A braced initializer is evaluated left to right, so doIt runs before the result and the error
  // lines are copied, and both are copied before the clearing below.
  Outcome o{command->doIt(args), mayahost::currentResult(), host.errors};
  mayahost::currentResult().clear();
  mayahost::setHost(nullptr);
  return o;
}

class SupervisorCommandTest : public zx::test::ClientTest {
 protected:
  // Destroys any earlier scripted supervisor and starts one that gives the listed answers in
  // order. The config is pointed at its port and ZX_SUPERVISOR at the loopback address, so each
  // call starts from a clean server.
  void serve(std::vector<zx::test::Answer> answers) {
    server_.reset(new ScriptedSupervisor);
    for (zx::test::Answer& a : answers) server_->add(std::move(a));
    writeConf(server_->port());
    env_.set("ZX_SUPERVISOR", "127.0.0.1");
  }
  std::unique_ptr<ScriptedSupervisor> server_;
};

TEST_F(SupervisorCommandTest, AFailedCommandLeavesNoResult) {
  struct Case {
    const char* name;
    // A plain function pointer; the captureless lambdas in the table convert to it.
    Outcome (*run)();
    std::string first;  // the first error line
  };
  const Case cases[] = {
      {"zxkill", [] { return run<zxKill>({"12"}); }, "couldn't obtain data from supervisor."},
      {"zxmodify",
       [] {
         return run<zxModify>({"{priority 1}", "12"});
       },
       "couldn't obtain data from supervisor."},
      {"zxjobinfo",
       [] {
         return run<zxJobinfo>({"-user", "all"});
       },
       "couldn't obtain data from supervisor."},
      {"zxsubmit", [] { return run<zxSubmit>({"{name a}"}); }, "supervisor not accepting jobs."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own supervisor answering tag 3 with a ZxErr of 3057. The same answer
    // yields "supervisor not accepting jobs." for zxsubmit and the fixed line for the other three.
    serve({zx::test::reply(3, new ZxErr(3057))});
    Outcome o = c.run();
    EXPECT_EQ(o.status, MStatus::kFailure);
    ASSERT_FALSE(o.errors.empty());
    EXPECT_EQ(o.errors[0], c.first);
    // kNone means the failed command set no result at all, not even an empty one.
    EXPECT_EQ(o.result.kind, mayahost::CommandResult::Kind::kNone);
  }
}

// Answer tag 0 stands for "no result". The pause is recorded by FakeClock instead of slept, so the
// test checks that there is exactly one pause, that its length is between 1 and 10, and that the
// supervisor counts one request.
TEST_F(SupervisorCommandTest, ASupervisorWithNoResultFailsAfterAPause) {
  serve({zx::test::reply(0)});
  Outcome o = run<zxSuspend>({"12"});
  EXPECT_EQ(o.status, MStatus::kFailure);
  ASSERT_FALSE(o.errors.empty());
  EXPECT_EQ(o.errors[0], "couldn't obtain data from supervisor.");
  EXPECT_EQ(o.result.kind, mayahost::CommandResult::Kind::kNone);
  ASSERT_EQ(FakeClock::pauses().size(), 1u);
  EXPECT_GE(FakeClock::pauses()[0], 1);
  EXPECT_LE(FakeClock::pauses()[0], 10);
  EXPECT_EQ(server_->count(), 1);
}

// Every pair of a failed command and a later one that fails another way,
// among zxsubmit, zxjobinfo and zxkill: each shows exactly the lines of its
// own failure, in MEL and on standard error, whatever failed before it.
TEST_F(SupervisorCommandTest, AFailedCommandShowsItsOwnReasonAfterAnyOtherFailure) {
  enum Command { kSubmit, kJobinfo, kKill, kCommands };
  // Each trailing k-count sizes the name and expectation tables below, so a new command or failure
  // needs a row in each.
  enum Failure { kUnreachable, kRefusedWithReason, kRefusedBare, kWrongClass, kEmpty, kNoResult, kFailures };
  const char* const commandNames[kCommands] = {"zxsubmit", "zxjobinfo", "zxkill"};
  const char* const failureNames[kFailures] = {
      "unreachable",         "refused with a reason", "refused without content",
      "wrong content class", "empty reply",           "no result"};
  const std::string fixed = "couldn't obtain data from supervisor.";
  const std::string refused = "unable to connect to host: Connection refused";
  const std::string blank = "ERROR: data returned blank";
  const std::string wrongList = "ERROR: list object returned invalid. - 18";
  const std::string wrongReport = "ERROR: report object returned invalid. - 5";
  struct Lines {
    std::vector<std::string> mel;
    std::string standardError;
  };
  // What each command shows for each failure.
  const Lines expected[kCommands][kFailures] = {
      {{{refused}, ""},
       {{"queue closed"}, ""},
       {{"unspecifed error"}, ""},
       {{wrongList}, ""},
       {{blank}, ""},
       {{"unspecifed error"}, ""}},
      {{{fixed, refused}, "ERROR: unable to contact supervisor.\n"},
       {{fixed, "queue closed"}, ""},
       {{fixed, "unspecifed error"}, ""},
       {{fixed, wrongList}, wrongList + "\n"},
       {{fixed, blank}, blank + "\n"},
       {{fixed}, "ERROR: unable to contact supervisor.\n"}},
      {{{fixed, refused}, ""},
       {{fixed, "queue closed"}, ""},
       {{fixed, blank}, blank + "\n"},
       {{fixed, wrongReport}, wrongReport + "\n"},
       {{fixed, blank}, blank + "\n"},
       {{fixed}, ""}},
  };
  // The tag of a successful answer to each command.
  const int answerTags[kCommands] = {201, 101, 230};

  // Sets up one failure for the next run. For "unreachable" no supervisor runs and the config
  // names a port that refuses connections. Every other failure gets a fresh supervisor with
  // exactly one answer.
  auto arrange = [&](Command command, Failure failure) {
    if (failure == kUnreachable) {
      server_.reset();
      writeConf(zx::test::refusingPort());
      return;
    }
    zx::test::Answer answer;
    switch (failure) {
      case kRefusedWithReason:
        answer = zx::test::reply(4, new ZxErrorRecord("queue closed"));
        break;
      case kRefusedBare:
        answer = zx::test::reply(4);
        break;
      case kWrongClass:
        // The content has the wrong class for the command: zxkill gets a ZxJobList and the others
        // a ZxJobIdList. The tag is the command's success tag, so only the class is wrong.
        answer = zx::test::reply(answerTags[command],
                                 command == kKill ? static_cast<ZxPack*>(new ZxJobList) : new ZxJobIdList);
        break;
      case kEmpty:
        // The success tag with no content gives the "empty reply" case.
        answer = zx::test::reply(answerTags[command]);
        break;
      default:
        answer = zx::test::reply(0);  // "no result"
        break;
    }
    serve({});
    server_->add(std::move(answer));
  };
  auto runOne = [](Command command) {
    if (command == kSubmit) return run<zxSubmit>({"{name a}"});
    if (command == kJobinfo) return run<zxJobinfo>({"-user", "all", "12"});
    return run<zxKill>({"12"});
  };
  // Standard error is captured only around the run itself, so only this command's output is
  // compared. The error lines are compared as a whole vector, so an extra, missing or reordered
  // line fails the check.
  auto check = [&](Command command, Failure failure) {
    arrange(command, failure);
    testing::internal::CaptureStderr();
    const Outcome o = runOne(command);
    const std::string standardError = testing::internal::GetCapturedStderr();
    EXPECT_EQ(o.status, MStatus::kFailure);
    EXPECT_EQ(o.errors, expected[command][failure].mel);
    EXPECT_EQ(standardError, expected[command][failure].standardError);
  };

  // Set once before the loops because the unreachable arrangement never calls serve, which would
  // otherwise set it.
  env_.set("ZX_SUPERVISOR", "127.0.0.1");
  // Covers every command with every failure, followed by every command with every other failure,
  // including the same command: 3 × 6 × 3 × 5 = 270 pairs, each run as two checks.
  for (int first = 0; first < kCommands; ++first)
    for (int firstFailure = 0; firstFailure < kFailures; ++firstFailure)
      for (int second = 0; second < kCommands; ++second)
        for (int secondFailure = 0; secondFailure < kFailures; ++secondFailure) {
          // Pairs whose two failures match are skipped, so the second command always fails
          // differently from the first. Lines left over from the first failure would then differ
          // from the expected ones.
          if (secondFailure == firstFailure) continue;
          SCOPED_TRACE(std::string(commandNames[first]) + " " + failureNames[firstFailure] + ", then " +
                       commandNames[second] + " " + failureNames[secondFailure]);
          check(static_cast<Command>(first), static_cast<Failure>(firstFailure));
          check(static_cast<Command>(second), static_cast<Failure>(secondFailure));
        }
}

}  // namespace
