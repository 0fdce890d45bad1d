// Tests of the supervisor's answers, in-process over a memory store with a
// clock of the test's: submit (numbering, admitting, refusals), query
// (parts, subjobs named by id, refusals), the job command state machine,
// subjob and work targets, faults and errors of commands, modify, bump,
// time, discovery domains, the simulation, and requests that do not decode.
#include "zx_sup_handler.h"
#include "serial/zx_writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "message/zx_message.h"
#include "message/zx_protocol.h"
#include "model/zx_bump_command.h"
#include "model/zx_command.h"
#include "model/zx_err.h"
#include "model/zx_fault.h"
#include "model/zx_field.h"
#include "model/zx_filter.h"
#include "model/zx_flags.h"
#include "model/zx_job_id.h"
#include "model/zx_modify_command.h"
#include "model/zx_query.h"
#include "model/zx_result.h"
#include "model/zx_time.h"
#include "model/zx_work_id.h"
#include "net/zx_request.h"
#include "support/zx_test_strings.h"
#include "zx_sup_client.h"
#include "zx_sup_jobs.h"
#include "zx_sup_sqlite_store.h"

using namespace zx;

namespace {

using zx::sup::Store;

constexpr int64_t kT0 = 1700000000;  // the clock's start, Unix seconds

// One letter per status, for compact expectations of work items.
char letter(int code) {
  // Any other code maps to '?', so an unexpected status shows up in the compared strings.
  switch (code) {
    case StatusCode::kPending:
      return 'P';
    case StatusCode::kRunning:
      return 'R';
    case StatusCode::kSuspended:
      return 'S';
    case StatusCode::kBlocked:
      return 'B';
    case StatusCode::kComplete:
      return 'C';
    case StatusCode::kKilled:
      return 'K';
    case StatusCode::kFailed:
      return 'F';
    default:
      return '?';
  }
}

// A handler over a fresh memory store, with simulated work of ten seconds.
class Supe {
 public:
  // simulate is the number of seconds each work item takes; -1 turns the simulation off, as
  // OffMeansNothingMoves shows. root is the only administrator. The handler reads its clock from
  // now, so a test moves time by assigning now before calling tick().
  explicit Supe(int simulate = 10, const char* domain = "") {
    ZxErr error;
    EXPECT_TRUE(store.open(":memory:", zx::sup::SqliteStore::kSyncFull, error));
    settings.simulateSeconds = simulate;
    settings.domain = domain;
    settings.admins.push_back("root");
    handler.reset(new zx::sup::Handler(store, settings, [this] { return now; }));
  }

  // Sends `content` (lent; may be null) with `tag` from `user`.
  void ask(int tag, ZxPack* content, ZxMessage& reply, const char* user = "alice") {
    // The request only borrows content. Ownership stays with the caller, except when the handler
    // hands a submitted list on to the reply.
    ZxRequest lent(tag, content);
    ZxMessage& request = lent.message();
    request.setUser(user);
    // Every request carries the domain studio, which submitted jobs take on, as the submit test
    // checks.
    request.setDomain("studio");
    ZxString summary;
    handler->handle(request, reply, summary);
    // A submit hands its jobs on to the reply; anything else is given back.
    EXPECT_FALSE(summary.isEmpty());
  }

  // Submits the jobs; the accepted ids (empty on a refusal).
  std::vector<int> submit(std::vector<ZxJob*> jobs, const char* user = "alice") {
    ZxJobList* list = new ZxJobList;
    for (ZxJob* j : jobs) list->append(j);
    ZxMessage reply;
    ask(ZxRequestTag::kSubmit, list, reply, user);
    std::vector<int> ids;
    // On a refusal the list comes back unowned and is deleted here. On acceptance the reply holds
    // the jobs, and the accepted ids are read from it.
    if (reply.tag() != ZxReplyTag::kDone || !reply.content() ||
        reply.content()->typeId() != ZxJobList::kClassNumber) {
      delete list;
      return ids;
    }
    const ZxJobList& accepted = *static_cast<ZxJobList*>(reply.content());
    for (int i = 0; i < accepted.count(); ++i) ids.push_back(accepted.get(i)->id());
    return ids;
  }
  // at(0) throws if the submission was refused, so a test that expects acceptance stops at once.
  int submitOne(int items, int cpus = 1) { return submit({zx::sup::makeJob("job", items, cpus)}).at(0); }

  // A job as stored, with all its parts.
  std::unique_ptr<ZxJob> job(int id) {
    // Selects exactly this id with every part, subjobs and agenda included. The job is then copied
    // because out frees its jobs on return.
    zx::sup::Selection sel;
    sel.byIds = true;
    sel.ids = {id};
    ZxJobList out;
    ZxErr error;
    EXPECT_TRUE(store.readJobs(sel, Store::kAllParts, 0, out, error));
    // Null when the job is absent. items and subjobs then give an empty string and status gives
    // -1, as after a removal.
    if (out.count() != 1) return nullptr;
    return std::unique_ptr<ZxJob>(new ZxJob(*out.get(0)));
  }
  std::string items(int id) {
    std::unique_ptr<ZxJob> j = job(id);
    std::string s;
    // One status letter per work item in agenda order. With items 0 and 1 running and item 2
    // waiting this gives RRP.
    for (int i = 0; j && i < j->agenda().count(); ++i) s += letter(j->agenda().get(i)->statusCode());
    return s;
  }
  std::string subjobs(int id) {
    std::unique_ptr<ZxJob> j = job(id);
    std::string s;
    for (int i = 0; j && i < j->subjobs().count(); ++i) s += letter(j->subjobs().get(i)->statusCode());
    return s;
  }
  int status(int id) {
    std::unique_ptr<ZxJob> j = job(id);
    return j ? j->status().code() : -1;
  }

  // Runs a command (its ids from texts "12", "12.3", "12.*"; work ids
  // "12:name" or "12#number"); the result record.
  ZxResult command(int code, std::vector<std::string> ids, ZxCommand* cmd = nullptr,
                   const char* user = "alice") {
    ZxMessage reply;
    send(code, ids, cmd, reply, user);
    // Every command answered as a whole, even one that changed nothing, must come back done with
    // version 530 and content type 188.
    EXPECT_EQ(reply.tag(), ZxReplyTag::kDone);
    EXPECT_EQ(reply.version(), 530);
    EXPECT_EQ(reply.contentType(), 188);
    // Any other content yields an empty result, so affected() and faults() then report nothing.
    if (!reply.content() || reply.content()->typeId() != ZxResult::kClassNumber) return ZxResult();
    return *static_cast<ZxResult*>(reply.content());
  }

  // Runs a command that must be refused as a whole; "CODE: reason".
  std::string refusal(int code, std::vector<std::string> ids, ZxCommand* cmd = nullptr) {
    ZxMessage reply;
    send(code, ids, cmd, reply, "alice");
    EXPECT_EQ(reply.tag(), ZxReplyTag::kRefused);
    EXPECT_EQ(reply.version(), 530);
    if (!reply.content() || reply.content()->typeId() != ZxErr::kClassNumber) return "no error record";
    const ZxErr& error = *static_cast<ZxErr*>(reply.content());
    // The reason is the error's ERROR value. The returned string joins code and reason, for
    // example 3063: the command names no jobs.
    const ZxString* reason = error.value("ERROR");
    return std::to_string(error.code()) + ": " + (reason ? str(*reason) : std::string());
  }

  void send(int code, std::vector<std::string> ids, ZxCommand* cmd, ZxMessage& reply, const char* user) {
    // Takes ownership of cmd, so callers pass newly made records and never delete them; a plain
    // ZxCommand is used when none is given.
    std::unique_ptr<ZxCommand> own(cmd ? cmd : new ZxCommand);
    own->setAction(code);
    // With restrictions off, alice may act on any job; FaultsAndErrors switches them on in its own
    // record to test them.
    own->setRestrictions(false);
    for (const std::string& t : ids) {
      // A colon marks a work item named by text, and a hash a job number followed by a work
      // number. For example, 1#2 becomes job 1, work number 2, which replies name 1:3 because
      // items are named from 1. Anything else, including 12.3 and 12.*, is read as job id text.
      const size_t colon = t.find(':'), hash = t.find('#');
      if (colon != std::string::npos) {
        own->workIdList().append(new ZxWorkId(ZxString(t.c_str())));
      } else if (hash != std::string::npos) {
        ZxWorkId* w = new ZxWorkId(std::stoi(t.substr(0, hash)));
        w->setWorkId(std::stoi(t.substr(hash + 1)));
        own->workIdList().append(w);
      } else {
        own->jobIdList().append(new ZxJobId(ZxString(t.c_str())));
      }
    }
    // The command code is sent as the request tag as well as the action.
    ask(code, own.get(), reply, user);
  }

  void tick() {
    ZxString summary;
    handler->tick(summary);
  }

  zx::sup::SqliteStore store;
  zx::sup::HandlerSettings settings;
  std::unique_ptr<zx::sup::Handler> handler;
  int64_t now = kT0;
};

std::vector<std::string> affected(const ZxResult& r) {
  std::vector<std::string> ids;
  // Job ids come before work ids, each as its id text.
  for (int i = 0; i < r.jobIdList().count(); ++i) ids.push_back(str(r.jobIdList().get(i)->idText()));
  for (int i = 0; i < r.workIdList().count(); ++i) ids.push_back(str(r.workIdList().get(i)->idText()));
  return ids;
}

// "code: id id" per fault.
std::vector<std::string> faults(const ZxResult& r) {
  // For each fault, its code followed by every job and work id it names, as in 3063: 7 8.
  std::vector<std::string> out;
  for (int i = 0; i < r.faultList().count(); ++i) {
    const ZxFault* f = r.faultList().get(i);
    std::string s = std::to_string(f->error().code()) + ":";
    for (int k = 0; k < f->jobIdList().count(); ++k) s += " " + str(f->jobIdList().get(k)->idText());
    for (int k = 0; k < f->workIdList().count(); ++k) s += " " + str(f->workIdList().get(k)->idText());
    out.push_back(s);
  }
  return out;
}

int refusalCode(const ZxMessage& reply) {
  // Returns -1 when the reply is not a refusal carrying an error record, so any other answer fails
  // a comparison with a code.
  if (reply.tag() != ZxReplyTag::kRefused || !reply.content() ||
      reply.content()->typeId() != ZxErr::kClassNumber)
    return -1;
  return static_cast<ZxErr*>(reply.content())->code();
}

// ---- submit -------------------------------------------------------------------------------------

TEST(SupervisorSubmit, NumbersParentsBeforeChildrenAndAdmitsEveryJob) {
  Supe s;
  ZxJob* parent = zx::sup::makeJob("parent", 3, 2);
  // Overridden on submit: the stored user is alice, the sender of the message.
  parent->setUser("mallory");  // the message says who submits
  parent->children().append(zx::sup::makeJob("child", 1));
  ZxJob* second = zx::sup::makeJob("second", 0);
  second->setPid(12);  // submitted from inside job 12
  second->setPgrp(12);
  ZxJobList* list = new ZxJobList;
  list->append(parent);
  list->append(second);
  ZxMessage reply;
  s.ask(ZxRequestTag::kSubmit, list, reply);
  ASSERT_EQ(reply.tag(), ZxReplyTag::kDone);
  EXPECT_EQ(reply.version(), 530);
  ASSERT_EQ(reply.contentType(), ZxJobList::kClassNumber);
  const ZxJobList& accepted = *static_cast<ZxJobList*>(reply.content());
  ASSERT_EQ(accepted.count(), 2);
  const ZxJob& p = *accepted.get(0);
  // Ids are given depth first here: the parent gets 1, its child 2, then second 3.
  EXPECT_EQ(p.id(), 1);
  EXPECT_EQ(p.children().get(0)->id(), 2);
  EXPECT_EQ(accepted.get(1)->id(), 3);

  // The child becomes its own job with pid and pgrp 1, its parent's id. A top-level job without a
  // pid keeps -1 and takes its own id as pgrp, while given values such as 12 are kept. Each job
  // gets one subjob per cpu, numbered from 0 with pid set to the job's id. It also gets one
  // pending work item per item, unassigned with subId -1.
  struct Case {
    int id;
    const char* name;
    int pid, pgrp, items, cpus;
  } cases[] = {{1, "parent", -1, 1, 3, 2}, {2, "child", 1, 1, 1, 1}, {3, "second", 12, 12, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<ZxJob> j = s.job(c.id);
    ASSERT_TRUE(j);
    EXPECT_EQ(str(j->name()), c.name);
    EXPECT_EQ(j->pid(), c.pid);
    EXPECT_EQ(j->pgrp(), c.pgrp);
    EXPECT_EQ(str(j->user()), "alice");
    EXPECT_EQ(str(j->domain()), "studio");
    EXPECT_EQ(j->timeSubmit().toUnix(), kT0);
    EXPECT_EQ(j->status().code(), StatusCode::kPending);
    EXPECT_EQ(j->children().count(), 0);
    EXPECT_EQ(j->todo(), c.items);
    EXPECT_EQ(j->todoTally().count(StatusCode::kPending), c.items);
    EXPECT_EQ(j->cpusTally().count(StatusCode::kPending), c.cpus);
    ASSERT_EQ(j->subjobs().count(), c.cpus);
    for (int i = 0; i < c.cpus; ++i) {
      EXPECT_EQ(j->subjobs().get(i)->id(), i);
      EXPECT_EQ(j->subjobs().get(i)->pid(), c.id);
    }
    for (int i = 0; i < c.items; ++i) {
      const ZxWork* w = j->agenda().get(i);
      EXPECT_EQ(w->id(), i);
      EXPECT_EQ(w->pid(), c.id);
      EXPECT_EQ(w->subId(), -1);
      EXPECT_EQ(w->statusCode(), StatusCode::kPending);
    }
  }
  // Numbering continues after the ids already used, so the next job is 4.
  EXPECT_EQ(s.submitOne(0), 4);
}

TEST(SupervisorSubmit, HeldSubmissionsStayHeld) {
  Supe s;
  // A blocked job status is kept while the items stay pending. A blocked agenda status blocks the
  // items instead. A complete status is not kept, and that job starts pending.
  ZxJob* held = zx::sup::makeJob("held", 2);
  held->status().setCode(StatusCode::kBlocked);
  ZxJob* heldWork = zx::sup::makeJob("held work", 2);
  heldWork->agendaStatus().setCode(StatusCode::kBlocked);
  ZxJob* odd = zx::sup::makeJob("odd", 0);
  odd->status().setCode(StatusCode::kComplete);  // a status a new job cannot have
  EXPECT_EQ(s.submit({held, heldWork, odd}), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(s.status(1), StatusCode::kBlocked);
  EXPECT_EQ(s.items(1), "PP");
  EXPECT_EQ(s.items(2), "BB");
  EXPECT_EQ(s.status(3), StatusCode::kPending);
}

TEST(SupervisorSubmit, Refusals) {
  struct Case {
    const char* what;
    int content;  // 0 none, 1 an empty list, 2 a query, 3 one job
    const char* user;
    int flags, cpus, code;
  } cases[] = {
      {"no content", 0, "alice", 0, 1, 3055},
      {"not a job list", 2, "alice", 0, 1, 3055},
      {"an empty list", 1, "alice", 0, 1, 3056},
      {"no user", 3, "", 0, 1, 3058},
      {"elite from a user", 3, "alice", JobFlag::kElite, 1, 3064},
      {"too many cpus", 3, "alice", 0, zx::sup::kMaxCpus + 1, 3060},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh handler per case, so jobCount 0 and nextId 1 afterwards show that a refused
    // submission stores nothing and uses up no id.
    Supe s;
    std::unique_ptr<ZxPack> content;
    if (c.content == 1) content.reset(new ZxJobList);
    if (c.content == 2) content.reset(new ZxQuery);
    if (c.content == 3) {
      ZxJobList* list = new ZxJobList;
      ZxJob* j = zx::sup::makeJob("j", 1, c.cpus);
      j->setFlags(c.flags);
      list->append(j);
      content.reset(list);
    }
    ZxMessage reply;
    s.ask(ZxRequestTag::kSubmit, content.get(), reply, c.user);
    EXPECT_EQ(refusalCode(reply), c.code);
    EXPECT_EQ(s.store.jobCount(), 0);
    EXPECT_EQ(s.store.nextId(), 1);
  }
  // An administrator may submit elite jobs.
  Supe s;
  ZxJob* elite = zx::sup::makeJob("elite", 0);
  elite->setFlags(JobFlag::kElite);
  // The same elite flag is accepted from root, and as the first job it gets id 1.
  EXPECT_EQ(s.submit({elite}, "root"), std::vector<int>{1});
}

// ---- query ---------------------------------------------------------------------------------------

TEST(SupervisorQuery, PartsAndSubjobsNamedById) {
  Supe s;
  // Job 1 has two items and three instances; job 2 has one item and one instance.
  s.submitOne(2, 3);
  s.submitOne(1, 1);
  // Field names choose the parts sent: none, subjobs, agenda or work, or * and all for both; an
  // unknown name such as nonsense is ignored. The id 1.2 sends only subjob 2, but also naming job
  // 1 whole (1.2,1) sends all three. 2,1.0 sends job 1 with subjob 0 alone.
  struct Case {
    std::vector<const char*> fields;
    const char* id;  // one value, as a job listing sends it ("" for no filter)
    std::vector<int> ids;
    int subjobs, items;  // of the first job answered
  } cases[] = {
      {{}, "", {1, 2}, 0, 0},
      {{"subjobs"}, "", {1, 2}, 3, 0},
      {{"agenda"}, "", {1, 2}, 0, 2},
      {{"work"}, "1", {1}, 0, 2},
      {{"*"}, "1", {1}, 3, 2},
      {{"all", "nonsense"}, "1", {1}, 3, 2},
      {{"subjobs"}, "1.2", {1}, 1, 0},
      {{"subjobs"}, "1.2,1", {1}, 3, 0},
      {{"subjobs"}, "2,1.0", {1, 2}, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fields.size() << " fields, id " << c.id);
    ZxQuery q;
    for (const char* f : c.fields) q.fieldList().append(new ZxField(ZxString(f), 0));
    if (*c.id) {
      ZxFilter* f = new ZxFilter(ZxString("id"));
      f->fields().append(new ZxField(ZxString(c.id), 0));
      q.filterList().append(f);
    }
    ZxMessage reply;
    s.ask(ZxRequestTag::kQuery, &q, reply);
    ASSERT_EQ(reply.tag(), ZxReplyTag::kDone);
    ASSERT_EQ(reply.contentType(), ZxJobList::kClassNumber);
    const ZxJobList& jobs = *static_cast<ZxJobList*>(reply.content());
    std::vector<int> ids;
    for (int i = 0; i < jobs.count(); ++i) ids.push_back(jobs.get(i)->id());
    EXPECT_EQ(ids, c.ids);
    ASSERT_GT(jobs.count(), 0);
    EXPECT_EQ(jobs.get(0)->subjobs().count(), c.subjobs);
    EXPECT_EQ(jobs.get(0)->agenda().count(), c.items);
    EXPECT_EQ(jobs.get(0)->todo(), 2) << "the counts travel without the parts";
    if (std::string(c.id) == "1.2") {
      EXPECT_EQ(jobs.get(0)->subjobs().get(0)->id(), 2);
    }
  }
}

TEST(SupervisorQuery, Refusals) {
  Supe s;
  ZxQuery bad;
  bad.filterList().append(makeFilter("colour", "red"));
  ZxMessage reply;
  s.ask(ZxRequestTag::kQuery, &bad, reply);
  // An unknown filter is refused with kFreeText and readFilters' message. No content, or a job
  // list where a query belongs, is refused with 3055.
  ASSERT_EQ(refusalCode(reply), ZxErr::kFreeText);
  EXPECT_EQ(str(static_cast<ZxErr*>(reply.content())->message()), "unknown filter: colour");
  ZxMessage none;
  s.ask(ZxRequestTag::kQuery, nullptr, none);
  EXPECT_EQ(refusalCode(none), 3055);
  ZxJobList wrong;
  ZxMessage wrongReply;
  s.ask(ZxRequestTag::kQuery, &wrong, wrongReply);
  EXPECT_EQ(refusalCode(wrongReply), 3055);
}

// ---- job commands --------------------------------------------------------------------------------

// Brings job 1 (three items, one instance) into a starting state.
void prepare(Supe& s, const std::string& state) {
  // Job 1 gets three items and one instance, so one tick at kT0 starts only item 0.
  s.submitOne(3);
  if (state == "pending") return;
  s.tick();  // one item runs
  if (state == "running") return;
  if (state == "blocked") {
    s.command(ZxCommandCode::kBlockJob, {"1"});
  } else if (state == "suspended") {
    s.command(ZxCommandCode::kSuspendJob, {"1"});
  } else if (state == "complete") {
    // A work command given a whole job id completes every item, which gives CCC.
    s.command(ZxCommandCode::kCompleteWork, {"1"});
  } else if (state == "killed") {
    s.command(ZxCommandCode::kKillJob, {"1"});
  } else if (state == "failed") {
    s.command(ZxCommandCode::kFailJob, {"1"});
  } else {
    ADD_FAILURE() << "no state " << state;
  }
}

TEST(SupervisorCommands, WhatEachCommandDoesToAWholeJob) {
  // From the cases: a command that does not fit the job's state succeeds with nothing affected and
  // no fault. Block leaves the running item running, suspend suspends it, and unblock and resume
  // undo these. Requeue also restarts a complete job, while retry does not. Retire kills only the
  // waiting items and the job keeps running. Remove deletes the job, so status is -1 and no items
  // remain.
  struct Case {
    const char* from;
    int code;
    bool affected;
    int status;         // -1: the job is gone
    const char* items;  // the work items afterwards
  } cases[] = {
      {"pending", ZxCommandCode::kKillJob, true, StatusCode::kKilled, "KKK"},
      {"running", ZxCommandCode::kKillJob, true, StatusCode::kKilled, "KKK"},
      {"complete", ZxCommandCode::kKillJob, false, StatusCode::kComplete, "CCC"},
      {"running", ZxCommandCode::kFailJob, true, StatusCode::kFailed, "FFF"},
      {"running", ZxCommandCode::kInterruptJob, true, StatusCode::kPending, "PPP"},
      {"running", ZxCommandCode::kPreemptJob, true, StatusCode::kPending, "PPP"},
      {"running", ZxCommandCode::kMigrateJob, true, StatusCode::kPending, "PPP"},
      {"complete", ZxCommandCode::kInterruptJob, false, StatusCode::kComplete, "CCC"},
      {"running", ZxCommandCode::kBlockJob, true, StatusCode::kBlocked, "RPP"},
      {"blocked", ZxCommandCode::kBlockJob, false, StatusCode::kBlocked, "RPP"},
      {"blocked", ZxCommandCode::kUnblockJob, true, StatusCode::kRunning, "RPP"},
      {"pending", ZxCommandCode::kUnblockJob, false, StatusCode::kPending, "PPP"},
      {"running", ZxCommandCode::kSuspendJob, true, StatusCode::kSuspended, "SPP"},
      {"suspended", ZxCommandCode::kSuspendJob, false, StatusCode::kSuspended, "SPP"},
      {"suspended", ZxCommandCode::kResumeJob, true, StatusCode::kPending, "PPP"},
      {"running", ZxCommandCode::kResumeJob, false, StatusCode::kRunning, "RPP"},
      {"killed", ZxCommandCode::kRequeueJob, true, StatusCode::kPending, "PPP"},
      {"complete", ZxCommandCode::kRequeueJob, true, StatusCode::kPending, "PPP"},
      {"running", ZxCommandCode::kResubmitJob, true, StatusCode::kPending, "PPP"},
      {"running", ZxCommandCode::kResetJob, true, StatusCode::kPending, "PPP"},
      {"killed", ZxCommandCode::kRetryJob, true, StatusCode::kPending, "PPP"},
      {"failed", ZxCommandCode::kRetryJob, true, StatusCode::kPending, "PPP"},
      {"complete", ZxCommandCode::kRetryJob, false, StatusCode::kComplete, "CCC"},
      {"running", ZxCommandCode::kRetireJob, true, StatusCode::kRunning, "RKK"},
      {"complete", ZxCommandCode::kRetireJob, false, StatusCode::kComplete, "CCC"},
      {"running", ZxCommandCode::kRemoveJob, true, -1, ""},
      {"complete", ZxCommandCode::kRemoveJob, true, -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.code << " on a " << c.from << " job");
    Supe s;
    prepare(s, c.from);
    const ZxResult r = s.command(c.code, {"1"});
    EXPECT_EQ(affected(r), c.affected ? std::vector<std::string>{"1"} : std::vector<std::string>{});
    EXPECT_TRUE(faults(r).empty());
    EXPECT_EQ(r.error().code(), 0);
    EXPECT_EQ(s.status(1), c.status);
    EXPECT_EQ(s.items(1), c.items);
  }
}

TEST(SupervisorCommands, EndedJobsAreStampedAndRestartedOnesCleared) {
  Supe s;
  prepare(s, "running");
  // Five seconds on, the kill stamps the completion time, while the start time stays at the first
  // tick.
  s.now = kT0 + 5;
  s.command(ZxCommandCode::kKillJob, {"1"});
  std::unique_ptr<ZxJob> killed = s.job(1);
  EXPECT_EQ(killed->timeComplete().toUnix(), kT0 + 5);
  EXPECT_EQ(killed->timeStart().toUnix(), kT0);
  EXPECT_EQ(killed->todoTally().count(StatusCode::kKilled), 3);
  EXPECT_EQ(s.subjobs(1), "K");
  // Retry clears the completion stamp, sets item 0's retry count to 1 and brings the killed
  // instance back, so the next tick runs the job again.
  s.command(ZxCommandCode::kRetryJob, {"1"});
  std::unique_ptr<ZxJob> retried = s.job(1);
  EXPECT_FALSE(retried->timeComplete().isSet());
  EXPECT_EQ(retried->agenda().get(0)->retry(), 1);
  EXPECT_EQ(s.subjobs(1), "P") << "the instances come back with the work";
  s.tick();
  EXPECT_EQ(s.status(1), StatusCode::kRunning);
}

TEST(SupervisorCommands, SubjobTargets) {
  Supe s;
  s.submitOne(4, 2);
  s.tick();  // items 0 and 1 run on subjobs 0 and 1
  EXPECT_EQ(s.items(1), "RRPP");
  // Killing instance 1 returns its running item 1 to pending, while instance 0 keeps item 0.
  ZxResult r = s.command(ZxCommandCode::kKillJob, {"1.1"});
  EXPECT_EQ(affected(r), std::vector<std::string>{"1.1"});
  EXPECT_EQ(s.subjobs(1), "RK");
  EXPECT_EQ(s.items(1), "RPPP") << "the killed instance's work waits again";
  EXPECT_EQ(s.status(1), StatusCode::kRunning);
  // Ten seconds on, item 0 completes and the live instance 0 takes item 1, the first waiting item.
  s.now += 10;
  s.tick();
  EXPECT_EQ(s.items(1), "CRPP") << "only the live instance takes work";

  // 1.* names every instance, but only instance 0 can be suspended, and with it its running item
  // 1.
  r = s.command(ZxCommandCode::kSuspendJob, {"1.*"});
  EXPECT_EQ(affected(r), std::vector<std::string>{"1.0"}) << "the killed one cannot be suspended";
  EXPECT_EQ(s.items(1), "CSPP");
  r = s.command(ZxCommandCode::kResumeJob, {"1.0"});
  EXPECT_EQ(affected(r), std::vector<std::string>{"1.0"});
  EXPECT_EQ(s.items(1), "CPPP");
  // 1.9 does not exist and becomes a fault while 1.1 is retried. The resumed instance 0 also shows
  // pending, giving PP.
  r = s.command(ZxCommandCode::kRetryJob, {"1.1", "1.9"});
  EXPECT_EQ(affected(r), std::vector<std::string>{"1.1"});
  EXPECT_EQ(faults(r), std::vector<std::string>{"3063: 1.9"});
  EXPECT_EQ(s.subjobs(1), "PP");
}

TEST(SupervisorCommands, WorkTargets) {
  Supe s;
  s.submitOne(3);  // items named "1", "2", "3", numbered 0 to 2
  s.tick();
  // The steps run in order on the same job, and each items string is the whole agenda after its
  // step. Targets by name (1:2) and by number (1#2, reported as 1:3) both reach single items. A
  // whole-job target reports only the items its step changed: all three in one step, only 1:3 in
  // the last.
  struct Step {
    int code;
    std::vector<std::string> targets;
    std::vector<std::string> affected;
    const char* items;
  } steps[] = {
      {605, {"1:2"}, {"1:2"}, "RKP"}, {604, {"1:2"}, {"1:2"}, "RPP"},
      {608, {"1#2"}, {"1:3"}, "RPB"}, {610, {"1:3"}, {"1:3"}, "RPP"},
      {606, {"1:1"}, {"1:1"}, "PPP"}, {611, {"1:1", "1:2"}, {"1:1", "1:2"}, "SSP"},
      {612, {"1:1"}, {"1:1"}, "PSP"}, {615, {"1"}, {"1:1", "1:2", "1:3"}, "KKK"},
      {613, {"1:3"}, {"1:3"}, "KKP"}, {614, {"1"}, {"1:3"}, "KKC"},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.code);
    const ZxResult r = s.command(st.code, st.targets);
    EXPECT_EQ(affected(r), st.affected);
    EXPECT_EQ(s.items(1), st.items);
  }
  // Two killed items and one complete item leave the job killed.
  EXPECT_EQ(s.status(1), StatusCode::kKilled);
  // A missing name, a missing number and a missing job share one fault; 1#7 is reported by its
  // job's number alone, as 1.
  const ZxResult r = s.command(ZxCommandCode::kKillWork, {"1:nope", "1#7", "9:1"});
  EXPECT_TRUE(affected(r).empty());
  EXPECT_EQ(faults(r), std::vector<std::string>{"3063: 1:nope 1 9:1"});
}

TEST(SupervisorCommands, FaultsAndErrors) {
  Supe s;
  s.submitOne(1);                                   // alice's job 1
  s.submit({zx::sup::makeJob("bob's", 1)}, "bob");  // bob's job 2
  // Missing ids 7 and 8 share one fault while job 1 is still killed, so faults do not stop the
  // rest of the command.
  ZxResult r = s.command(ZxCommandCode::kKillJob, {"7", "1", "8"});
  EXPECT_EQ(affected(r), std::vector<std::string>{"1"});
  EXPECT_EQ(faults(r), std::vector<std::string>{"3063: 7 8"});

  // Restrictions keep a user to her own jobs; an administrator has none.
  ZxCommand* own = new ZxCommand;
  own->setRestrictions(true);
  ZxMessage reply;
  own->jobIdList().append(new ZxJobId(2));
  own->setAction(ZxCommandCode::kSuspendJob);
  // With restrictions on, alice's suspend of bob's job 2 is a fault 2054, not a refusal.
  s.ask(ZxCommandCode::kSuspendJob, own, reply, "alice");
  ASSERT_EQ(reply.contentType(), 188);
  r = *static_cast<ZxResult*>(reply.content());
  EXPECT_TRUE(affected(r).empty());
  EXPECT_EQ(faults(r), std::vector<std::string>{"2054: 2"});
  ZxMessage adminReply;
  // The same record is lent again, so it is deleted only after both requests; root has no
  // restrictions and suspends job 2.
  s.ask(ZxCommandCode::kSuspendJob, own, adminReply, "root");
  EXPECT_EQ(affected(*static_cast<ZxResult*>(adminReply.content())), std::vector<std::string>{"2"});
  delete own;

  EXPECT_EQ(faults(s.command(ZxCommandCode::kShoveJob, {"2"})), std::vector<std::string>{"3061: 2"});
  // A subjob id given to remove is a fault 100000 and leaves job 2 as it was.
  EXPECT_EQ(faults(s.command(ZxCommandCode::kRemoveJob, {"2.0"})), std::vector<std::string>{"100000: 2"});
  EXPECT_EQ(s.status(2), StatusCode::kSuspended) << "a subjob id removes nothing";

  // Commands refused as a whole are refusals (ZxReplyTag::kRefused and the error), so
  // that a client tells them from commands that found nothing to do.
  ZxCommand* unknownFilter = new ZxCommand;
  unknownFilter->filterList().append(makeFilter("colour", "red"));
  ZxCommand* unknownStatus = new ZxCommand;
  unknownStatus->filterList().append(makeFilter("status", "bogus"));
  // Each case is refused as a whole with the given code and reason. Every case except 207 names
  // job 2, and the status check after the loop shows that none of them touched it.
  struct Case {
    const char* what;
    int code;
    ZxCommand* record;
    std::string refusal;
  } cases[] = {
      {"no such command", 212, new ZxCommand, "3055: this supervisor does not carry out this command"},
      {"modify work", 609, new ZxCommand, "3055: this supervisor does not carry out this command"},
      {"callbacks", 802, new ZxCommand, "3055: this supervisor does not carry out this command"},
      {"modify without a modify record", 211, new ZxCommand,
       "3055: the request holds no command record of the right kind"},
      {"bump without a bump record", 223, new ZxCommand,
       "3055: the request holds no command record of the right kind"},
      {"nothing named", 207, new ZxCommand, "3063: the command names no jobs"},
      {"unknown filter", 217, unknownFilter, "100000: unknown filter: colour"},
      {"unknown status", 217, unknownStatus, "100000: unknown status: bogus"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(s.refusal(c.code, c.code == 207 ? std::vector<std::string>{} : std::vector<std::string>{"2"},
                        c.record),
              c.refusal);
  }
  EXPECT_EQ(s.status(2), StatusCode::kSuspended) << "a refused command changes nothing";
}

TEST(SupervisorCommands, FiltersNarrowAndLimitCaps) {
  Supe s;
  // Four pending one-item jobs; job 2 is then suspended and job 3 blocked.
  for (int i = 0; i < 4; ++i) s.submitOne(1);
  s.command(ZxCommandCode::kSuspendJob, {"2"});  // suspended
  s.command(ZxCommandCode::kBlockJob, {"3"});    // blocked
  // Ids and filters together: only the named jobs that pass.
  ZxCommand* pendingOnly = new ZxCommand;
  pendingOnly->filterList().append(makeFilter("status", "pending"));
  // Job 2 is named but suspended, so the pending filter leaves only job 1.
  EXPECT_EQ(affected(s.command(ZxCommandCode::kBlockJob, {"1", "2"}, pendingOnly)),
            std::vector<std::string>{"1"});
  // Filters alone pick the jobs.
  ZxCommand* held = new ZxCommand;
  held->filterList().append(makeFilter("status", "blocked,suspended"));
  // Job 1 has been blocked by now, so the filter alone picks 1, 2 and 3 with no ids named.
  EXPECT_EQ(affected(s.command(ZxCommandCode::kKillJob, {}, held)),
            (std::vector<std::string>{"1", "2", "3"}));
  // The limit caps what is acted on.
  ZxCommand* limited = new ZxCommand;
  limited->setLimit(1);
  // Limit 1 keeps job 2 although 3 was named first, so the limit does not follow the order in
  // which the ids were named.
  EXPECT_EQ(affected(s.command(ZxCommandCode::kRequeueJob, {"3", "2", "4"}, limited)),
            std::vector<std::string>{"2"});
}

TEST(SupervisorCommands, ModifyFieldByField) {
  Supe s;
  s.submitOne(3, 1);
  s.tick();
  ZxModifyCommand* m = new ZxModifyCommand;
  // Only the fields listed in fields() change. notes is set on the record but not listed, so the
  // stored notes stay empty.
  m->job().setPriority(10);
  m->job().setName("renamed");
  m->job().setNotes("not named, not changed");
  m->job().setCpus(3);
  for (const char* f : {"priority", "name", "cpus"}) m->fields().append(new ZxField(ZxString(f), 0));
  EXPECT_EQ(affected(s.command(ZxCommandCode::kModifyJob, {"1"}, m)), std::vector<std::string>{"1"});
  std::unique_ptr<ZxJob> j = s.job(1);
  EXPECT_EQ(j->priority(), 10);
  EXPECT_EQ(str(j->name()), "renamed");
  EXPECT_EQ(str(j->notes()), "");
  // Three instances now: the running one and two new pending ones, which the next tick gives work.
  EXPECT_EQ(s.subjobs(1), "RPP");
  s.tick();
  EXPECT_EQ(s.items(1), "RRR") << "the new instances take work";

  // Fewer instances: the ones removed give their work back.
  ZxModifyCommand* fewer = new ZxModifyCommand;
  fewer->job().setCpus(1);
  fewer->fields().append(new ZxField(ZxString("cpus"), 0));
  // Down to one instance, and the items of the removed instances go back to pending.
  s.command(ZxCommandCode::kModifyJob, {"1"}, fewer);
  EXPECT_EQ(s.subjobs(1), "R");
  EXPECT_EQ(s.items(1), "RPP");

  // An out-of-range value changes nothing of that job.
  ZxModifyCommand* tooMany = new ZxModifyCommand;
  tooMany->job().setCpus(zx::sup::kMaxCpus + 1);
  tooMany->job().setPriority(99);
  tooMany->fields().append(new ZxField(ZxString("priority"), 0));
  tooMany->fields().append(new ZxField(ZxString("cpus"), 0));
  // cpus is out of range, so the whole job is left as it was, priority included, and the result
  // holds fault 100000 for job 1.
  ZxResult r = s.command(ZxCommandCode::kModifyJob, {"1"}, tooMany);
  EXPECT_TRUE(affected(r).empty());
  EXPECT_EQ(faults(r), std::vector<std::string>{"100000: 1"});
  EXPECT_EQ(s.job(1)->priority(), 10);

  // An unknown field refuses the whole request.
  ZxModifyCommand* unknown = new ZxModifyCommand;
  unknown->job().setPriority(1);
  unknown->fields().append(new ZxField(ZxString("priority"), 0));
  unknown->fields().append(new ZxField(ZxString("colour"), 0));
  // An unknown field name refuses the request before any job is changed.
  EXPECT_EQ(s.refusal(211, {"1"}, unknown), "100000: unknown job field to modify: colour");
  EXPECT_EQ(s.job(1)->priority(), 10);
}

TEST(SupervisorCommands, Bump) {
  Supe s;
  s.submitOne(0);  // priority -1: none
  // Traced from no priority (-1): direction 1 by 0 gives 1, direction 1 by 5 gives 6, and
  // direction 2 by 2 gives 4. Direction 2 by 10 stops at 0 rather than going below it.
  struct Step {
    int direction, diff, priority;
  } steps[] = {{1, 0, 1}, {1, 5, 6}, {2, 2, 4}, {2, 10, 0}};
  for (const Step& st : steps) {
    SCOPED_TRACE(testing::Message() << st.direction << " by " << st.diff);
    ZxBumpCommand* b = new ZxBumpCommand;
    b->setDirection(st.direction);
    b->setDiff(st.diff);
    EXPECT_EQ(affected(s.command(ZxCommandCode::kBumpJob, {"1"}, b)), std::vector<std::string>{"1"});
    EXPECT_EQ(s.job(1)->priority(), st.priority);
  }
  ZxBumpCommand* sideways = new ZxBumpCommand;
  sideways->setDirection(3);
  EXPECT_EQ(s.refusal(223, {"1"}, sideways), "100000: unknown bump direction 3");
}

// ---- time, discovery, unknown requests ---------------------------------------------------------------

TEST(SupervisorRequests, TimeDiscoveryAndUnknownTags) {
  // -1 turns the simulation off, and the handler serves the domain studio.
  Supe s(-1, "studio");
  ZxMessage time;
  s.ask(ZxRequestTag::kTime, nullptr, time);
  // The time answer carries the handler's clock, kT0, as content type 33.
  ASSERT_EQ(time.contentType(), 33);
  EXPECT_EQ(static_cast<ZxTime*>(time.content())->toUnix(), kT0);

  ZxMessage found;
  s.ask(ZxRequestTag::kDiscovery, nullptr, found);
  EXPECT_EQ(found.tag(), ZxReplyTag::kDone);
  EXPECT_EQ(str(found.zexaDomain()), "studio");

  // A handler with a domain answers discovery only for an empty or equal domain; a handler without
  // a domain answers any.
  struct Case {
    const char* serves;
    const char* asked;
    bool answers;
  } cases[] = {
      {"studio", "", true}, {"studio", "studio", true}, {"studio", "other", false}, {"", "other", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.serves) + " asked for " + c.asked);
    Supe d(-1, c.serves);
    ZxMessage request(ZxRequestTag::kDiscovery);
    request.setZexaDomain(c.asked);
    EXPECT_EQ(d.handler->servesDomainOf(request), c.answers);
  }

  // Tags the handler does not serve, 0 included, are refused with 3055.
  for (int tag : {0, 5, 7, 150, 300}) {
    SCOPED_TRACE(tag);
    ZxMessage reply;
    s.ask(tag, nullptr, reply);
    EXPECT_EQ(refusalCode(reply), 3055);
  }
}

// ---- the simulation ---------------------------------------------------------------------------------

TEST(SupervisorSimulation, WorkRunsOnTheInstancesAndCompletes) {
  Supe s;  // ten seconds per item
  // Job 1 has three items and two instances, job 2 no items and one instance, at ten seconds per
  // item.
  s.submitOne(3, 2);
  s.submitOne(0, 1);
  // Traced: at 0, items 0 and 1 start. At 10 both complete and item 2 starts on instance 0. At 20
  // it completes and job 1 ends. Job 2, with no items, runs until 10 and is complete from then on.
  struct Step {
    int64_t at;
    const char* items;
    int status1, status2;
  } steps[] = {
      {0, "RRP", StatusCode::kRunning, StatusCode::kRunning},
      {9, "RRP", StatusCode::kRunning, StatusCode::kRunning},
      {10, "CCR", StatusCode::kRunning, StatusCode::kComplete},
      {19, "CCR", StatusCode::kRunning, StatusCode::kComplete},
      {20, "CCC", StatusCode::kComplete, StatusCode::kComplete},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.at);
    s.now = kT0 + st.at;
    s.tick();
    EXPECT_EQ(s.items(1), st.items);
    EXPECT_EQ(s.status(1), st.status1);
    EXPECT_EQ(s.status(2), st.status2);
  }
  std::unique_ptr<ZxJob> done = s.job(1);
  EXPECT_EQ(done->timeStart().toUnix(), kT0);
  EXPECT_EQ(done->timeComplete().toUnix(), kT0 + 20);
  EXPECT_EQ(done->agenda().get(2)->subId(), 0);
  EXPECT_EQ(str(done->agenda().get(2)->host()), zx::sup::kSimulatedHost);
  EXPECT_EQ(done->agenda().get(2)->percent(), 100);
  EXPECT_EQ(s.subjobs(1), "CC");
  EXPECT_EQ(done->todoTally().count(StatusCode::kComplete), 3);
  ZxErr error;
  // due starts true, so the check shows that anyDue wrote false.
  bool due = true;
  EXPECT_TRUE(s.store.anyDue(kT0 + 1000, due, error)) << str(error.message());
  EXPECT_FALSE(due) << "finished jobs are never due";
}

TEST(SupervisorSimulation, HeldJobs) {
  Supe s;
  s.submitOne(2);
  s.submitOne(2);
  // One instance each, so the tick starts item 0 of both jobs.
  s.tick();
  s.command(ZxCommandCode::kSuspendJob, {"1"});  // suspended: nothing moves
  s.command(ZxCommandCode::kBlockJob, {"2"});    // blocked: running work finishes, nothing starts
  // Thirty seconds on, the suspended item has not moved. The blocked job's running item has
  // completed, and its next item has not started.
  s.now += 30;
  s.tick();
  EXPECT_EQ(s.items(1), "SP");
  EXPECT_EQ(s.items(2), "CP");
  EXPECT_EQ(s.status(2), StatusCode::kBlocked);
  s.command(ZxCommandCode::kResumeJob, {"1"});
  s.command(ZxCommandCode::kUnblockJob, {"2"});
  // After resume and unblock, one tick restarts item 0 of job 1 and starts item 1 of job 2.
  s.tick();
  EXPECT_EQ(s.items(1), "RP");
  EXPECT_EQ(s.items(2), "CR");
}

TEST(SupervisorSimulation, OffMeansNothingMoves) {
  Supe s(-1);
  s.submitOne(2);
  s.now += 100;
  ZxString summary;
  // tick() returns false with the simulation off and starts nothing, even 100 seconds on.
  EXPECT_FALSE(s.handler->tick(summary));
  EXPECT_EQ(s.items(1), "PP");
}

// ---- requests as bytes ---------------------------------------------------------------------------------

TEST(SupervisorBytes, EveryPrefixOfARequestIsAnswered) {
  Supe s;
  ZxMessage request(ZxRequestTag::kSubmit);
  request.setUser("alice");
  ZxJobList* list = new ZxJobList;
  list->append(zx::sup::makeJob("bytes", 2));
  request.setContent(list);
  ZxWriter writer;
  const int n = writer.pack(request);
  ASSERT_GT(n, 0);
  const std::string bytes(writer.data(), static_cast<size_t>(n));
  int accepted = 0;
  // Every prefix, from zero bytes to the whole request, must get true from handleBytes and a
  // decodable done or refused reply.
  for (size_t cut = 0; cut <= bytes.size(); ++cut) {
    SCOPED_TRACE(cut);
    ZxByteBuffer out;
    ZxString summary;
    ASSERT_TRUE(s.handler->handleBytes(bytes.data(), cut, out, summary));
    ZxMessage reply;
    ASSERT_EQ(reply.unpack(out.data(), static_cast<int>(out.size())), ZxPack::kOk);
    ASSERT_TRUE(reply.tag() == ZxReplyTag::kDone || reply.tag() == ZxReplyTag::kRefused) << reply.tag();
    if (reply.tag() == ZxReplyTag::kDone) ++accepted;
    EXPECT_FALSE(summary.isEmpty());
  }
  EXPECT_GE(accepted, 1) << "the whole request is accepted";
  // Each accepted prefix stores exactly one job and each refused one stores none, so the stored
  // count equals the accepted count.
  EXPECT_EQ(s.store.jobCount(), accepted) << "one job per accepted answer, none for a refusal";

  ZxByteBuffer out;
  ZxString summary;
  // Seven bytes that do not decode are refused with 3055 and the fixed summary text.
  ASSERT_TRUE(s.handler->handleBytes("garbage", 7, out, summary));
  ZxMessage reply;
  reply.unpack(out.data(), static_cast<int>(out.size()));
  EXPECT_EQ(refusalCode(reply), 3055);
  EXPECT_EQ(str(summary), "refused: the request does not decode");
}

}  // namespace
