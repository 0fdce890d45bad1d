// Tests of the query and command operations against a scripted supervisor:
// queryJobs and its failure lines, runCommand with the accepted codes, the
// bump form, new and old answers and refusals, the per-command operations
// and modifyJobs, the command name table, the process-wide overrides, and
// that every operation gives the caller's record back intact.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "client/zx_call.h"
#include "client/zx_command_code.h"
#include "client/zx_job_operations.h"
#include "client/zx_job_query.h"
#include "client/zx_last_error.h"
#include "client/zx_modify_jobs.h"
#include "client/zx_ping.h"
#include "client/zx_run_command.h"
#include "client/zx_submit.h"
#include "model/zx_bump_command.h"
#include "model/zx_err.h"
#include "model/zx_error_record.h"
#include "model/zx_time.h"
#include "net/zx_client_fixture.h"
#include "net/zx_scripted_supervisor.h"
#include "serial/zx_log_capture.h"

using namespace zx;

namespace {

using zx::test::Answer;
using zx::test::FakeClock;
using zx::test::ScriptedSupervisor;

// Returns a newly allocated list holding the ids in the given order. The tests hand it straight to
// zx::test::reply as an answer's content and keep no pointer to it.
ZxJobIdList* ids(std::initializer_list<int> numbers) {
  ZxJobIdList* list = new ZxJobIdList;
  for (int n : numbers) list->append(new ZxJobId(n));
  return list;
}

// Builds a result whose job id list holds the given ids, in the form the cases name a new
// supervisor's answer. Called as resultWith({}), it gives the empty result that the record-lending
// test uses as a plain success.
ZxResult* resultWith(std::initializer_list<int> numbers) {
  ZxResult* r = new ZxResult;
  for (int n : numbers) r->jobIdList().append(new ZxJobId(n));
  return r;
}

// Joins the ids with commas, so that {1, 12, 11} reads "1,12,11". A whole list then compares as
// one string, and a difference in order or count shows in the failure message.
std::string idText(const ZxJobIdList& list) {
  std::string out;
  for (int i = 0; i < list.count(); ++i) out += (i ? "," : "") + std::to_string(list.get(i)->id());
  return out;
}

// Each test or case calls serve() or serveNobody() before it runs an operation. Both rewrite the
// configuration and ZX_SUPERVISOR, so the operation under test always reaches the route the case
// has just set up.
class OperationsTest : public zx::test::ClientTest {
 protected:
  // A supervisor answering `answers` in order, configured as the only one.
  void serve(std::vector<Answer> answers) {
    // Resetting replaces the previous supervisor. Each loop iteration therefore starts with its
    // own script and its own empty list of received messages, and sent(0) always means the first
    // request of the current case.
    server_.reset(new ScriptedSupervisor);
    for (Answer& a : answers) server_->add(std::move(a));
    writeConf(server_->port());
    env_.set("ZX_SUPERVISOR", "127.0.0.1");
  }
  void serveNobody() {
    // server_ is left null here, so sent() and server_->count() must not be called after
    // serveNobody().
    server_.reset();
    // A port with no listener makes the connection fail, which gives the cases their code 35,
    // "unable to connect to host".
    writeConf(zx::test::refusingPort());
    env_.set("ZX_SUPERVISOR", "127.0.0.1");
  }
  std::unique_ptr<ZxMessage> sent(int i = 0) {
    // at() throws when fewer requests arrived than asked for. A test that expected a request then
    // fails outright instead of reading past the end.
    return server_->received().at(static_cast<size_t>(i)).message();
  }

  std::unique_ptr<ScriptedSupervisor> server_;
};

// ---- queries -----------------------------------------------------------------------

ZxJobList* jobs(int firstId, int n) {
  // Ids run from firstId upward, so jobs(7, 3) gives jobs 7, 8 and 9.
  ZxJobList* list = new ZxJobList;
  for (int i = 0; i < n; ++i) {
    ZxJob* job = new ZxJob;
    job->setId(firstId + i);
    list->append(job);
  }
  return list;
}

TEST_F(OperationsTest, AQueryHandsBackTheMatchingJobsInOrder) {
  serve({zx::test::reply(101, jobs(7, 3)), zx::test::reply(101, jobs(20, 2))});
  ZxQuery query;
  query.filterList().append(makeFilter("id", "7,8,9"));
  ZxJobList found;
  // The second call adds its jobs after the first call's, so found ends with 3 + 2 = 5 jobs and is
  // never cleared between calls.
  ASSERT_TRUE(queryJobs(query, found));
  ASSERT_TRUE(queryJobs(query, found));  // appended after the first answer
  ASSERT_EQ(found.count(), 5);
  const int expected[] = {7, 8, 9, 20, 21};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(found.get(i)->id(), expected[i]);
  std::unique_ptr<ZxMessage> request = sent();
  // Queries are sent under tag 100, and the scripted answers come back under 101.
  EXPECT_EQ(request->tag(), 100);
  const ZxQuery* wire = dynamic_cast<const ZxQuery*>(request->content());
  ASSERT_NE(wire, nullptr);
  ASSERT_EQ(wire->filterList().count(), 1);
  // The single filter "7,8,9" arrives with three fields, one for each comma-separated value.
  EXPECT_EQ(wire->filterList().get(0)->fields().count(), 3);
  // The caller's query still holds its filter after the send, because the record was only lent to
  // the request.
  EXPECT_EQ(query.filterList().count(), 1);
}

TEST_F(OperationsTest, AFailedQueryNamesItsReason) {
  struct Case {
    const char* name;
    std::function<Answer()> answer;  // null: nobody listens
    std::string line;                // on standard error
    int code;                        // of the last error
    std::string message;
  };
  // The expected error codes are 35 when the connection fails and 100000 for a refusal carrying
  // text. A refusal carrying an error record keeps that record's own code, and a bare refusal
  // gives 2051. An answer with no content gives 2052, and content of the wrong kind gives 2053.
  // The number after the dash is 21 where it is passed to reply and 175 where the answer carries
  // an error record.
  const std::vector<Case> cases = {
      {"supervisor down", nullptr, "ERROR: unable to contact supervisor.\n", 35, "unable to connect to host"},
      {"refusal with text", [] { return zx::test::reply(4, new ZxErrorRecord("queue closed")); }, "", 100000,
       "queue closed"},
      {"refusal with an error record", [] { return zx::test::reply(4, new ZxErr(3063)); }, "", 3063,
       "couldn't find jobs(s)."},
      {"bare refusal", [] { return zx::test::reply(4); }, "", 2051, "unspecifed error"},
      {"no content", [] { return zx::test::reply(101); }, "ERROR: data returned blank\n", 2052,
       "ERROR: data returned blank"},
      {"declared type differs", [] { return zx::test::reply(101, jobs(1, 1), 530, 21); },
       "ERROR: list object returned invalid. - 21\n", 2053, "general error"},
      {"not a job list", [] { return zx::test::reply(3, new ZxErr(3057)); },
       "ERROR: list object returned invalid. - 175\n", 2053, "general error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.answer)
      serve({c.answer()});
    else
      serveNobody();
    // Seeding the last error with code 1 matters because no case expects 1. A failure path that
    // forgot to set the last error would therefore show up in the code check.
    lastError() = ZxErr(1);
    ZxQuery query;
    ZxJobList found;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(queryJobs(query, found));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    // A failed query adds nothing to the caller's list.
    EXPECT_EQ(found.count(), 0);
    EXPECT_EQ(lastError().code(), c.code);
    EXPECT_EQ(str(ZxErr(lastError()).message()), c.message);
    // Only the blank and invalid answers, codes 2052 and 2053, print exactly the reason that
    // failureReason gives back. The connection failure also prints a line, but that line is not
    // compared with its reason.
    if (!c.line.empty() && c.code >= 2052) {  // a standard-error line is the line a command shows
      EXPECT_EQ(str(failureReason(lastError())) + "\n", c.line);
    }
  }
}

// ---- ping --------------------------------------------------------------------------

TEST_F(OperationsTest, APingReportsTheSupervisorItsRouteAndItsClock) {
  struct Case {
    const char* name;
    std::function<Answer()> answer;
    bool clockKnown;
    int offset;
  };
  // Sent at 1000, answered at 1004: with the supervisor saying 1500 the
  // offset is 2 + 1500 - 1000.
  const std::vector<Case> cases = {
      {"a time", [] { return zx::test::reply(108, new ZxTime(1500)); }, true, 502},
      {"no time", [] { return zx::test::reply(108); }, false, 0},
      {"a record that is not a time", [] { return zx::test::reply(108, jobs(1, 1)); }, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    serve({c.answer()});
    // Each clock reading is taken from this list in turn: the first reading is the send time and
    // the second is the answer time. The 2 in the offset matches half of the 4-second gap between
    // the two readings.
    FakeClock::nows() = {946702800LL + 1000, 946702800LL + 1004};
    ZxPing ping;
    ASSERT_TRUE(pingSupervisor(ping));
    EXPECT_EQ(str(ping.host), "127.0.0.1");
    EXPECT_EQ(ping.port, server_->port());
    // The route came from the written configuration, so the ping reports "configured" as its
    // source, and there is no redirect to record.
    EXPECT_STREQ(sourceName(ping.source), "configured");
    EXPECT_TRUE(ping.redirectedFrom.isEmpty());
    EXPECT_EQ(ping.clockKnown, c.clockKnown);
    EXPECT_EQ(ping.offsetSeconds, c.offset);
    EXPECT_EQ(sent()->tag(), 107);
    // A ping goes out under tag 107 with no content, and its answer comes back under 108.
    EXPECT_EQ(sent()->content(), nullptr);
    // Only reported: the process-wide offset is not touched.
    FakeClock::nows().clear();
    EXPECT_EQ(clockoffset::clockOffset(), 0);
  }

  // The explicit supervisor of a call, and a supervisor nobody runs: the
  // call keeps its error and its standard-error line, the last error is
  // not touched.
  serve({zx::test::reply(108, new ZxTime(5))});
  // A call that names its own supervisor and port bypasses the configuration, so the ping reports
  // "explicit" as its source.
  ZxCall call;
  call.supervisor = "127.0.0.1";
  call.port = server_->port();
  ZxPing ping;
  EXPECT_TRUE(pingSupervisor(call, ping));
  EXPECT_STREQ(sourceName(ping.source), "explicit");
  call.port = zx::test::refusingPort();
  // The last error is cleared, so the check at the end can show that the failure stayed on the
  // call.
  lastError() = ZxErr();
  testing::internal::CaptureStderr();
  EXPECT_FALSE(pingSupervisor(call, ping));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: unable to contact supervisor.\n");
  EXPECT_EQ(call.error().code(), 35);
  // The call's error lines hold the same text that went to standard error, without the trailing
  // newline.
  EXPECT_EQ(str(call.errorLines().join("|")), "ERROR: unable to contact supervisor.");
  EXPECT_EQ(lastError().code(), 0);
}

// ---- commands ----------------------------------------------------------------------

TEST(CommandCodes, NamesAndTheAcceptedSet) {
  struct Named {
    const char* name;
    int code;
  };
  // Names are matched exactly: the lowercase form, a trailing space and the empty string each give
  // 0. The INTERRUPT name also maps to 0, the same value as an unknown name.
  const Named names[] = {{"ZX_COMMAND_REMOVE_JOB", 201},  {"ZX_COMMAND_KILL_JOB", 207},
                         {"ZX_COMMAND_MODIFY_JOB", 211},  {"ZX_COMMAND_RESET_JOB", 231},
                         {"ZX_COMMAND_RETRY_WORK", 604},  {"ZX_COMMAND_RETIRE_WORK", 615},
                         {"ZX_COMMAND_INTERRUPT_JOB", 0}, {"zx_command_kill_job", 0},
                         {"ZX_COMMAND_KILL_JOB ", 0},     {"", 0}};
  for (const Named& n : names) {
    SCOPED_TRACE(n.name);
    EXPECT_EQ(commandCode(n.name), n.code);
  }
  // This string is 21 bytes long: the 19 characters of the kill name, then a NUL, then an x. It
  // must give 0, so the lookup has to use the full length and not stop at the embedded NUL.
  EXPECT_EQ(commandCode(ZxString("ZX_COMMAND_KILL_JOB\0x", 21)), 0);

  const int accepted[] = {201, 207, 208, 209, 210, 211, 215, 216, 217, 219, 220, 221,
                          223, 224, 225, 226, 227, 231, 290, 291, 604, 609, 615, 802};
  // Most refused codes sit right next to accepted ones, such as 200 and 202 beside 201, 289 and
  // 292 beside 290 and 291, and 801 and 803 beside 802. This pins the edges of each accepted
  // range.
  const int refused[] = {0, 200, 202, 206, 212, 214, 218, 222, 228, 230, 232, 289, 292, 603, 616, 801, 803};
  for (int code : accepted) EXPECT_TRUE(isAcceptedCommand(code)) << code;
  for (int code : refused) EXPECT_FALSE(isAcceptedCommand(code)) << code;
}

TEST_F(OperationsTest, AnUnknownCodeIsLoggedAndNothingIsSent) {
  // The queued answer is never used, and the check of server_->count() below relies on that.
  serve({zx::test::reply(230, resultWith({1}))});
  ZxCommand command(212);
  ZxResult result;
  ZxLogCapture log;
  EXPECT_FALSE(runCommand(command, result));
  const std::string text = log.text();
  const std::string tail = "ERROR: unknown command: 212\n";
  ASSERT_GE(text.size(), tail.size());
  // Only the tail of the log is compared, because the line begins with a stamp that changes from
  // run to run.
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  EXPECT_EQ(text[0], '[');  // stamped
  // An unaccepted code is refused before any connection is made, so the supervisor sees no request
  // at all.
  EXPECT_EQ(server_->count(), 0);
  // The reason drops the "ERROR: " prefix that the log line carries.
  EXPECT_EQ(str(failureReason(lastError())), "unknown command: 212");
}

TEST_F(OperationsTest, JobCommandsHandBackTheIdsOfTheResultInOrder) {
  struct Case {
    const char* name;
    Answer answer;
    bool ok;
    std::string ids;
  };
  // Each case is a factory that runs inside the loop. Every serve() therefore receives a freshly
  // built answer with its own newly allocated content.
  const std::vector<std::function<Case()>> cases = {
      [] {
        return Case{"new supervisor", zx::test::reply(230, resultWith({12, 11})), true, "12,11"};
      },
      [] {
        // The cases that pass 529 to reply are the ones named "old supervisor". A bare id list
        // from such an answer is accepted as the affected jobs.
        return Case{"old supervisor, bare ids", zx::test::reply(230, ids({4, 5}), 529), true, "4,5"};
      },
      [] {
        return Case{"old supervisor, other content ignored", zx::test::reply(230, new ZxTime(3), 529), true,
                    ""};
      },
      [] {
        // These two old-supervisor answers both have no content. Only the one that also passes 18
        // fails, and the one without it succeeds with no ids.
        return Case{"old supervisor, no content", zx::test::reply(230, nullptr, 529, 18), false, ""};
      },
      [] {
        return Case{"old supervisor, nothing", zx::test::reply(230, nullptr, 529), true, ""};
      },
  };
  for (const auto& make : cases) {
    const Case c = make();
    SCOPED_TRACE(c.name);
    serve({c.answer});
    ZxCommand command;
    command.jobIdList().append(new ZxJobId(12));
    command.jobIdList().append(new ZxJobId(11));
    ZxJobIdList affected;
    // The list is pre-seeded with id 1, so the expected text "1,12,11" shows that the ids are
    // appended after what the caller already had, not written over it.
    affected.append(new ZxJobId(1));
    testing::internal::CaptureStderr();
    EXPECT_EQ(killJobs(command, affected), c.ok);
    // The output is captured only to keep the failing case's line off the test output. Its text is
    // not checked here.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(idText(affected), c.ids.empty() ? "1" : "1," + c.ids);
    std::unique_ptr<ZxMessage> request = sent();
    // killJobs sends code 207, the same code that the name table gives to KILL_JOB, both as the
    // message tag and as the command's action.
    EXPECT_EQ(request->tag(), 207);
    const ZxCommand* wire = dynamic_cast<const ZxCommand*>(request->content());
    ASSERT_NE(wire, nullptr);
    EXPECT_EQ(wire->action(), 207);
    // The ids reach the wire in the caller's order, 12 before 11.
    EXPECT_EQ(idText(wire->jobIdList()), "12,11");
  }
}

TEST_F(OperationsTest, MalformedAnswersFailWithTheirLine) {
  struct Case {
    const char* name;
    std::function<Answer()> answer;
    std::string line;
    int code;
  };
  const std::vector<Case> cases = {
      {"no content", [] { return zx::test::reply(230); }, "ERROR: data returned blank\n", 2052},
      {"declared type differs", [] { return zx::test::reply(230, resultWith({1}), 530, 18); },
       "ERROR: report object returned invalid. - 18\n", 2053},
      {"not a result", [] { return zx::test::reply(230, ids({1})); },
       "ERROR: report object returned invalid. - 18\n", 2053},
      {"old supervisor, declared ids but other content",
       [] { return zx::test::reply(230, new ZxTime(1), 529, 18); },
       "ERROR: report object returned invalid. - 18\n", 2053},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    serve({c.answer()});
    ZxCommand command;
    ZxJobIdList affected;
    testing::internal::CaptureStderr();
    // An empty command is enough here, since each case fails on the shape of the answer alone.
    EXPECT_FALSE(suspendJobs(command, affected));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    EXPECT_EQ(affected.count(), 0);
    EXPECT_EQ(lastError().code(), c.code);
    // For each of these failures, the reason failureReason gives back is exactly the line printed
    // to standard error.
    EXPECT_EQ(str(failureReason(lastError())) + "\n", c.line);  // the line a command shows
  }
}

TEST_F(OperationsTest, ARefusedCommandIsAFailureWithTheSupervisorsReason) {
  struct Case {
    const char* name;
    std::function<Answer()> answer;  // null: nobody listens
    int code;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"refusal with an error record", [] { return zx::test::reply(4, new ZxErr(2054)); }, 2054,
       "access denied"},
      {"refusal with text", [] { return zx::test::reply(3, new ZxErrorRecord("not your job")); }, 100000,
       "not your job"},
      {"refusal with another content", [] { return zx::test::reply(4, new ZxTime(1)); }, 2051,
       "unspecifed error"},
      // Without content a refusal is an answer without content, line and all.
      {"bare refusal", [] { return zx::test::reply(4); }, 2052, "ERROR: data returned blank"},
      {"supervisor down", nullptr, 35, "unable to connect to host"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.answer)
      serve({c.answer()});
    else
      serveNobody();
    lastError() = ZxErr(1);
    ZxCommand command;
    command.jobIdList().append(new ZxJobId(3));
    ZxJobIdList affected;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(killJobs(command, affected));
    // The blank-answer case is the only one that prints, and its message is that printed line
    // without the newline.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.code == 2052 ? c.message + "\n" : "");
    EXPECT_EQ(affected.count(), 0);
    EXPECT_EQ(lastError().code(), c.code);
    EXPECT_EQ(str(ZxErr(lastError()).message()), c.message);
  }
}

TEST_F(OperationsTest, BumpsTravelAsBumpCommandsWithTheirDirection) {
  struct Case {
    int code;
    int direction;
  };
  // Code 290 travels with direction 1 and code 291 with direction 2. Both are sent under tag 223
  // as a bump command, not under their own code.
  for (const Case& c : {Case{290, 1}, Case{291, 2}}) {
    SCOPED_TRACE(c.code);
    serve({zx::test::reply(230, resultWith({6}))});
    ZxCommand command;
    command.jobIdList().append(new ZxJobId(6));
    ZxJobIdList affected;
    ASSERT_TRUE(runJobCommand(c.code, command, affected));
    EXPECT_EQ(idText(affected), "6");
    std::unique_ptr<ZxMessage> request = sent();
    EXPECT_EQ(request->tag(), 223);
    const ZxBumpCommand* bump = dynamic_cast<const ZxBumpCommand*>(request->content());
    ASSERT_NE(bump, nullptr);
    EXPECT_EQ(bump->direction(), c.direction);
    EXPECT_EQ(idText(bump->jobIdList()), "6");
  }
}

TEST_F(OperationsTest, WorkAndCallbackOperationsCollectTheirOwnLists) {
  ZxResult* work = new ZxResult;
  // A work id prints as the job number and the name joined by a colon, so this one reads
  // "3:frame9".
  work->workIdList().append(new ZxWorkId(3, "frame9"));
  work->jobIdList().append(new ZxJobId(3));
  // An old supervisor may answer a work command with a bare work id list, and this list is
  // accepted as well.
  ZxWorkIdList* oldWork = new ZxWorkIdList;
  oldWork->append(new ZxWorkId(4, "frame1"));
  ZxResult* callbacks = new ZxResult;
  callbacks->callbackIdList().append(new ZxCallbackId(5, 2));
  serve({zx::test::reply(230, work), zx::test::reply(230, oldWork, 529), zx::test::reply(230, callbacks)});

  ZxCommand command;
  ZxWorkIdList workIds;
  ASSERT_TRUE(retireWork(command, workIds));
  // Both calls append to the same list, so it ends with 2 work ids in the order they were
  // answered.
  ASSERT_TRUE(killWork(command, workIds));
  ASSERT_EQ(workIds.count(), 2);
  EXPECT_EQ(str(workIds.get(0)->idText()), "3:frame9");
  EXPECT_EQ(str(workIds.get(1)->idText()), "4:frame1");
  ZxCallbackIdList callbackIds;
  ASSERT_TRUE(callbackCommand(command, callbackIds));
  ASSERT_EQ(callbackIds.count(), 1);
  EXPECT_EQ(callbackIds.get(0)->callId(), 2);
  // The three operations send tags 615, 605 and 802, in that order.
  EXPECT_EQ(sent(0)->tag(), 615);
  EXPECT_EQ(sent(1)->tag(), 605);
  EXPECT_EQ(sent(2)->tag(), 802);
}

TEST_F(OperationsTest, ModifySendsItsRecordAndHandsBackTheChangedJobs) {
  // The four answers are a new result with job 8, an old answer of bare id 9, an old answer with
  // other content, and a refusal. Modify works on the same pattern as the job commands.
  serve({zx::test::reply(211, resultWith({8})), zx::test::reply(211, ids({9}), 529),
         zx::test::reply(211, new ZxTime(1), 529), zx::test::reply(4, new ZxErr(2054))});
  ZxModifyCommand modify;
  modify.jobIdList().append(new ZxJobId(8));
  modify.job().setPriority(70);
  // The field list names which of the job record's values the modify applies. Exactly this one
  // entry reaches the wire.
  modify.fields().append(new ZxField("priority", 0));
  ZxJobIdList changed;
  ASSERT_TRUE(modifyJobs(modify, changed));
  ASSERT_TRUE(modifyJobs(modify, changed));
  ASSERT_TRUE(modifyJobs(modify, changed));  // an old answer of another kind
  // The third answer succeeded without adding an id, so the list holds just 8 and 9.
  EXPECT_EQ(idText(changed), "8,9");
  EXPECT_FALSE(modifyJobs(modify, changed));
  // A refusal's own code becomes the last error, just as it does for killJobs.
  EXPECT_EQ(lastError().code(), 2054);

  // The first request is the one checked, and it carries the caller's priority and field list.
  std::unique_ptr<ZxMessage> request = sent();
  EXPECT_EQ(request->tag(), 211);
  const ZxModifyCommand* wire = dynamic_cast<const ZxModifyCommand*>(request->content());
  ASSERT_NE(wire, nullptr);
  EXPECT_EQ(wire->action(), 211);
  EXPECT_EQ(wire->job().priority(), 70);
  ASSERT_EQ(wire->fields().count(), 1);
  EXPECT_EQ(str(wire->fields().get(0)->name()), "priority");
}

// ---- overrides and the caller's records --------------------------------------------

TEST_F(OperationsTest, ACallsSupervisorReplacesTheConfiguredRoute) {
  ScriptedSupervisor other(0x7F000002u);
  // serve() with no answers still sets ZX_SUPERVISOR and a configuration. writeConf then points
  // that configuration at the port of the other supervisor.
  serve({});
  writeConf(other.port());  // the configured 127.0.0.1 has nobody on this port
  other.add(zx::test::reply(230, resultWith({1})));
  ZxCall call;
  call.supervisor = "127.0.0.2";
  // call.port is never set. The answer reaching the other supervisor shows that the port still
  // comes from the configuration while only the host is replaced.
  call.timeoutMs = 3000;
  ZxCommand command;
  ZxResult result;
  EXPECT_TRUE(runJobCommand(call, ZxCommandCode::kResumeJob, command, result));
  EXPECT_EQ(other.count(), 1);
  EXPECT_EQ(result.jobIdList().count(), 1);
}

// Every operation lends the caller's record to its request and takes it
// back: the record is whole afterwards (under AddressSanitizer a record
// destroyed with the message would show here as a use after free).
TEST_F(OperationsTest, EveryOperationGivesTheCallersRecordBack) {
  using JobOp = bool (*)(ZxCommand&, ZxJobIdList&);
  using WorkOp = bool (*)(ZxCommand&, ZxWorkIdList&);
  // There are 14 job operations and 11 work operations. Together with submit, the query and four
  // single calls, they make up the rounds counted below.
  const JobOp jobOps[] = {removeJobs,  killJobs,    interruptJobs, preemptJobs, blockJobs,
                          unblockJobs, suspendJobs, resumeJobs,    requeueJobs, retryJobs,
                          migrateJobs, shoveJobs,   retireJobs,    resetJobs};
  const WorkOp workOps[] = {retryWork,   killWork,   interruptWork, preemptWork,  blockWork, unblockWork,
                            suspendWork, resumeWork, requeueWork,   completeWork, retireWork};
  std::vector<Answer> answers;
  // The 31 answers cover submit, the query, the 14 job operations, the 11 work operations, and the
  // callback, bump, modify and code-220 calls.
  const int rounds = 2 + 14 + 11 + 4;
  for (int i = 0; i < rounds; ++i) answers.push_back(zx::test::reply(230, resultWith({})));
  // Every answer starts as an empty result under 230. The first two are then replaced, because
  // submit expects a job list under 201 and the query expects one under 101.
  answers[0] = zx::test::reply(201, jobs(1, 1));
  answers[1] = zx::test::reply(101, jobs(1, 1));
  serve(std::move(answers));

  ZxJobList toSubmit;
  toSubmit.append(new ZxJob);
  toSubmit.get(0)->setName("mine");
  ZxJobList accepted;
  EXPECT_TRUE(submit(toSubmit, accepted));
  // The submitted job keeps its name after submit returns.
  EXPECT_EQ(str(toSubmit.get(0)->name()), "mine");

  ZxQuery query;
  query.filterList().append(makeFilter("user", "alice"));
  ZxJobList found;
  EXPECT_TRUE(queryJobs(query, found));
  EXPECT_EQ(str(query.filterList().get(0)->name()), "user");

  // This checks that the command's action and its single id 42 are still in place after the
  // operation.
  auto checkCommand = [](const ZxCommand& command, int code) {
    EXPECT_EQ(command.action(), code);
    ASSERT_EQ(command.jobIdList().count(), 1);
    EXPECT_EQ(command.jobIdList().get(0)->id(), 42);
  };
  for (const JobOp& op : jobOps) {
    // op is a reference into the array, so subtracting the array start gives the operation's index
    // for the trace.
    SCOPED_TRACE("job operation " + std::to_string(&op - jobOps));
    ZxCommand command;
    command.jobIdList().append(new ZxJobId(42));
    ZxJobIdList out;
    EXPECT_TRUE(op(command, out));
    // Here the action is compared with itself, so this call checks only the id list. The next line
    // requires the operation to have set a nonzero code.
    checkCommand(command, command.action());
    EXPECT_NE(command.action(), 0);
  }
  for (const WorkOp& op : workOps) {
    SCOPED_TRACE("work operation " + std::to_string(&op - workOps));
    ZxCommand command;
    command.jobIdList().append(new ZxJobId(42));
    ZxWorkIdList out;
    EXPECT_TRUE(op(command, out));
    checkCommand(command, command.action());
  }
  {
    ZxCommand command;
    command.jobIdList().append(new ZxJobId(42));
    ZxCallbackIdList out;
    EXPECT_TRUE(callbackCommand(command, out));
    checkCommand(command, 802);
  }
  {
    // The bump code is sent as a bump command under another tag, but the caller's command keeps
    // its action of 290.
    ZxCommand command(290);
    command.jobIdList().append(new ZxJobId(42));
    ZxResult result;
    EXPECT_TRUE(runCommand(command, result));
    checkCommand(command, 290);
  }
  {
    ZxModifyCommand modify;
    modify.jobIdList().append(new ZxJobId(42));
    modify.job().setName("new name");
    ZxJobIdList out;
    EXPECT_TRUE(modifyJobs(modify, out));
    checkCommand(modify, 211);
    // The modify record keeps the job values it lent to the request.
    EXPECT_EQ(str(modify.job().name()), "new name");
  }
  {
    ZxCommand command(220);
    command.jobIdList().append(new ZxJobId(42));
    ZxResult result;
    EXPECT_TRUE(runCommand(command, result));
    checkCommand(command, 220);
  }
  // All 31 rounds were answered, so no operation skipped its request.
  EXPECT_EQ(server_->count(), rounds);
}

}  // namespace
