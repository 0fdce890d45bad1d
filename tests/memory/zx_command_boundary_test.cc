// The command boundary under memory that runs out: every allocation a
// command makes is failed in turn, and each run must either succeed with
// exactly the result of an undisturbed run or fail with an empty result and
// "<command>: out of memory". Nothing may throw out of doIt, crash, leak
// (AddressSanitizer checks at exit) or answer a shortened result.
#include <gtest/gtest.h>
#include <maya/MArgList.h>
#include <maya/MPxCommand.h>
#include <mayahost/host.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "memory/zx_failing_alloc.h"
#include "message/zx_protocol.h"
#include "model/zx_job.h"
#include "model/zx_job_id.h"
#include "model/zx_result.h"
#include "net/zx_client_fixture.h"
#include "net/zx_scripted_supervisor.h"
#include "plugin/zx_command_table.h"
#include "plugin/zx_job_type_folders.h"

using namespace zx;

namespace {

struct Arg {
  enum Kind { kString, kInt, kArray } kind;
  std::string text;
  std::vector<std::string> array;
};
Arg s(const std::string& t) { return {Arg::kString, t, {}}; }
Arg a(const std::vector<std::string>& items) { return {Arg::kArray, "", items}; }

MArgList argsOf(const std::vector<Arg>& args) {
  MArgList list;
  for (const Arg& arg : args) {
    if (arg.kind == Arg::kString) {
      mayahost::addString(list, arg.text);
    } else {
      MStringArray array;
      for (const std::string& item : arg.array) array.append(mayahost::mstring(item));
      mayahost::addStringArray(list, array);
    }
  }
  return list;
}

MCreatorFunction creatorOf(const char* name) {
  for (int i = 0; i < zxCommandCount(); ++i)
    if (std::strcmp(zxCommandTable()[i].melName, name) == 0) return zxCommandTable()[i].creator;
  return nullptr;
}

struct Outcome {
  MStatus status = MStatus::kFailure;
  mayahost::CommandResult result;
  std::vector<std::string> messages;
  long long allocations = 0;
  bool fired = false;
};

// Runs the registered (guarded) command once, failing its n-th allocation
// (none for n = 0); `host` is the recording host in place.
Outcome runGuarded(RecordingHost& host, const char* name, const MArgList& args, long long n) {
  Outcome o;
  MCreatorFunction creator = creatorOf(name);
  if (!creator) {
    ADD_FAILURE() << name << " is not in the command table";
    return o;
  }
  std::unique_ptr<MPxCommand> command(static_cast<MPxCommand*>(creator()));
  host.messages.clear();
  mayahost::currentResult().clear();
  {
    zx::test::FailNthAllocation failing(n);
    o.status = command->doIt(args);
    o.allocations = failing.count();
    o.fired = failing.fired();
  }
  o.result = mayahost::currentResult();
  o.messages = host.messages;
  host.messages.clear();
  mayahost::currentResult().clear();
  return o;
}

class CommandBoundary : public JobTypeFolders {
 protected:
  Outcome run(const char* name, const MArgList& args, long long n) {
    return runGuarded(host_, name, args, n);
  }
};

bool sameResult(const mayahost::CommandResult& x, const mayahost::CommandResult& y) {
  return x.kind == y.kind && x.text == y.text && x.number == y.number && x.array == y.array;
}

TEST_F(CommandBoundary, EveryFailedAllocationFailsTheCommandOrChangesNothing) {
  addType("maya", "maya_menu = zx_menu.mel\nkey = value\n");
  addType("nuke", "key = other\n");
  const std::string archive = tmp_.file("job.zx");
  struct Case {
    const char* command;
    std::vector<Arg> args;
  } cases[] = {
      {"zxversion", {}},
      {"zxpack", {a({"hash", "name", "my job", "cpus", "4"})}},
      {"zxpack", {s("array"), s("a b"), a({"x", "y"}), s("{k v}")}},
      {"zxunpack", {s("{name \"my job\" agenda \"({name 1} {name 2})\"}")}},
      {"zxrangesplit", {a({"1-3", "shot.[01-03].tif"})}},
      {"zxrangechunk", {a({"5", "1-12", "20-30x2"})}},
      {"zxgenframes", {a({"1-2"})}},
      {"zxgenchunks", {a({"3", "1-10x2"})}},
      {"zxjobflagint", {s("grid,mail")}},
      {"zxjobconfig", {s("maya"), s("maya_menu"), s("1")}},
      {"zxjobtypeavailable", {}},
      {"zxarchivejob",
       {s(archive), s(R"x({name a package "{x 1}" agenda "(\"{name 1}\" \"{name 2}\")" timelimit 5})x")}},
      // A job the preflight finds nothing to say about: a failure shows no finding.
      {"zxpreflight",
       {s(R"x({name a prototype maya package "{x 1}" agenda "(\"{name 1}\" \"{name 2}\")"})x")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    MArgList args = argsOf(c.args);
    Outcome good = run(c.command, args, 0);
    ASSERT_EQ(good.status, MStatus::kSuccess);
    ASSERT_TRUE(good.messages.empty());
    // Every allocation for small runs; an even spread of them for large ones.
    const long long total = good.allocations + 8;
    const long long step = total > 400 ? total / 400 : 1;
    int failures = 0;
    for (long long n = 1; n <= total; n += step) {
      SCOPED_TRACE("allocation " + std::to_string(n));
      Outcome o = run(c.command, args, n);
      if (!o.fired || o.status == MStatus::kSuccess) {
        // Untouched, or an allocation whose failure the command could do
        // without: then the answer is the full one.
        EXPECT_EQ(o.status, MStatus::kSuccess);
        EXPECT_TRUE(sameResult(o.result, good.result));
        EXPECT_TRUE(o.messages.empty());
        continue;
      }
      ++failures;
      EXPECT_EQ(o.result.kind, mayahost::CommandResult::Kind::kNone);
      ASSERT_EQ(o.messages.size(), 1u);
      EXPECT_EQ(o.messages[0], std::string(c.command) + ": out of memory");
    }
    // The sweep reached allocations that matter (zxversion makes none).
    if (good.allocations > 0) {
      EXPECT_GT(failures, 0);
    }
  }
}

// The commands that ask the supervisor, against a scripted one on loopback:
// whichever allocation fails, in the command or in the client operation it
// runs, the command fails with the boundary's one line and no other.
class SupervisorCommandBoundary : public zx::test::ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    mayahost::setHost(&host_);
  }
  void TearDown() override {
    mayahost::setHost(nullptr);
    ClientTest::TearDown();
  }
  RecordingHost host_;
};

TEST_F(SupervisorCommandBoundary, AFailedAllocationShowsOneLine) {
  struct Case {
    const char* command;
    std::vector<Arg> args;
    zx::test::Answer (*answer)();
  } cases[] = {
      {"zxsubmit",
       {s("{name a}")},
       [] {
         ZxJobList* jobs = new ZxJobList;
         jobs->append(new ZxJob);
         return zx::test::reply(ZxReplyTag::kDone, jobs);
       }},
      {"zxmodify",
       {s("{priority 1}"), s("12")},
       [] {
         ZxResult* result = new ZxResult;
         result->jobIdList().append(new ZxJobId(12));
         return zx::test::reply(ZxReplyTag::kDone, result);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    MArgList args = argsOf(c.args);
    Outcome good;
    long long total = 0;
    int failures = 0;
    for (long long n = 0; n == 0 || n <= total; n += n == 0 ? 1 : (total > 400 ? total / 400 : 1)) {
      SCOPED_TRACE("allocation " + std::to_string(n));
      zx::test::ScriptedSupervisor server;
      server.add(c.answer());
      writeConf(server.port());
      env_.set("ZX_SUPERVISOR", "127.0.0.1");
      Outcome o = runGuarded(host_, c.command, args, n);
      if (n == 0) {
        ASSERT_EQ(o.status, MStatus::kSuccess);
        ASSERT_TRUE(o.messages.empty());
        total = o.allocations;
        good = o;
        continue;
      }
      if (o.status == MStatus::kSuccess) {
        EXPECT_TRUE(sameResult(o.result, good.result));
        EXPECT_TRUE(o.messages.empty());
        continue;
      }
      ++failures;
      ASSERT_EQ(o.messages.size(), 1u) << o.messages[0];
      EXPECT_EQ(o.messages[0], std::string(c.command) + ": out of memory");
    }
    EXPECT_GT(failures, 0);
  }
}

}  // namespace
