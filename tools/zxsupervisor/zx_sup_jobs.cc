// The life of a job: admitting, settling and simulating.
#include "zx_sup_jobs.h"

#include <new>

#include "model/zx_flags.h"

using namespace zx;

namespace zx::sup {

namespace {

// A status still in progress carries the active bit; settle() and the simulation treat every
// status without it as finished.
bool isActive(int code) { return (code & StatusCode::kActiveBit) != 0; }
// Blocked and suspended are set by commands, and settle() keeps them instead of deriving the job's
// status from its items.
bool isHeld(int code) { return code == StatusCode::kBlocked || code == StatusCode::kSuspended; }

// The status of a job whose work items are all done.
int doneStatus(const ZxJob& job) {
  // Precedence runs killed, failed, warning, complete: items {complete, failed, killed} give
  // kKilled, and {complete, warning} give kWarning.
  bool failed = false, killed = false, warning = false;
  for (int i = 0; i < job.agenda().count(); ++i) {
    const int c = job.agenda().get(i)->statusCode();
    failed = failed || c == StatusCode::kFailed;
    killed = killed || c == StatusCode::kKilled;
    warning = warning || c == StatusCode::kWarning;
  }
  // A kill is somebody's decision about the whole job, so it names the job
  // even when some items had failed before.
  if (killed) return StatusCode::kKilled;
  if (failed) return StatusCode::kFailed;
  if (warning) return StatusCode::kWarning;
  return StatusCode::kComplete;
}

// The status the work items give the job.
int derivedStatus(const ZxJob& job) {
  // Any running item makes the job running; any other active item (pending, blocked or suspended)
  // makes it pending. For example, items {complete, blocked} give kPending.
  bool running = false, waiting = false;
  for (int i = 0; i < job.agenda().count(); ++i) {
    const int c = job.agenda().get(i)->statusCode();
    running = running || c == StatusCode::kRunning;
    waiting = waiting || (isActive(c) && c != StatusCode::kRunning);
  }
  if (running) return StatusCode::kRunning;
  if (waiting) return StatusCode::kPending;
  // Only reached when no item is active, so doneStatus() sees a finished agenda.
  return doneStatus(job);
}

}  // namespace

ZxTime stamp(int64_t unixTime) {
  ZxTime t;
  t.fromUnix(unixTime);
  return t;
}

ZxSubjob* findSubjob(ZxJob& job, int id) {
  ZxSubjobList& list = job.subjobs();
  // Subjobs are numbered by their place, so the place is tried first.
  if (ZxSubjob* s = list.get(id))
    if (s->id() == id) return s;
  for (int i = 0; i < list.count(); ++i)
    if (ZxSubjob* s = list.get(i))
      if (s->id() == id) return s;
  return nullptr;
}

void admitJob(ZxJob& job, int id, int parent, int group, const ZxString& user, const ZxString& domain,
              int64_t now) {
  job.setId(id);
  // With parent -1 the pid the client sent is kept.
  if (parent >= 0) job.setPid(parent);
  // A given group wins; otherwise the client's group is kept, or the job's own id is used. For
  // example, id 12, group -1 and a client pgrp of -1 give pgrp 12.
  if (group >= 0)
    job.setPgrp(group);
  else if (job.pgrp() < 0)
    job.setPgrp(id);
  job.setUser(user);
  job.setDomain(domain);
  job.setCpus(job.cpus());
  job.setTimeSubmit(stamp(now));
  job.setLastUpdate(stamp(now));
  job.setTimeStart(ZxTime());
  job.setTimeComplete(ZxTime());
  // Blocked is the only status a client can submit with; any other code becomes pending.
  job.status().setCode(job.status().code() == StatusCode::kBlocked ? StatusCode::kBlocked
                                                                   : StatusCode::kPending);

  // Subjobs are rebuilt with numbers equal to their places, so findSubjob() finds each one on its
  // first try. A failed allocation stops the loop, leaving fewer subjobs than cpus.
  job.subjobs().clear();
  for (int i = 0; i < job.cpus(); ++i) {
    ZxSubjob* s = new (std::nothrow) ZxSubjob;
    if (!s) break;
    s->setId(i);
    s->setPid(id);
    s->setStatusCode(StatusCode::kPending);
    s->setLastUpdate(stamp(now));
    job.subjobs().append(s);
  }
  // All items start alike: blocked when the agenda status asks for it, otherwise pending.
  const int itemStatus =
      job.agendaStatus().code() == StatusCode::kBlocked ? StatusCode::kBlocked : StatusCode::kPending;
  for (int i = 0; i < job.agenda().count(); ++i) {
    ZxWork* w = job.agenda().get(i);
    // Null slots keep their places, so each item's number stays equal to its agenda index.
    if (!w) continue;
    w->setId(i);
    w->setPid(id);
    w->setSubId(-1);
    w->setHost(ZxString());
    w->setStatusCode(itemStatus);
    w->setPercent(0);
    w->setCount(0);
    w->setTimeStart(ZxTime());
    w->setTimeComplete(ZxTime());
    w->setLastUpdate(stamp(now));
  }
  // Items were all reset to pending or blocked, so this leaves an unheld job pending and fills in
  // its tallies.
  settle(job, now);
}

void settle(ZxJob& job, int64_t now) {
  ZxStatusTally todo;
  for (int i = 0; i < job.agenda().count(); ++i)
    if (const ZxWork* w = job.agenda().get(i)) todo.add(w->statusCode(), 1);
  job.setTodoTally(todo);
  job.setTodo(job.agenda().count());

  const int before = job.status().code();
  // Held jobs and jobs without work items keep the status they have.
  const int after = !isHeld(before) && job.agenda().count() > 0 ? derivedStatus(job) : before;
  if (after != before) {
    job.status().setCode(after);
    job.setLastUpdate(stamp(now));
  }
  // The start time is stamped only the first time the job is seen running.
  if (after == StatusCode::kRunning && !job.timeStart().isSet()) job.setTimeStart(stamp(now));
  if (isActive(after)) {
    job.setTimeComplete(ZxTime());
  } else if (isActive(before) || !job.timeComplete().isSet()) {
    job.setTimeComplete(stamp(now));
  }
  // The instances of a finished job finish with it; a finished job that has
  // work again (a retry) gets its instances back.
  const bool finished = !isActive(after);
  const bool revived = isActive(after) && !isActive(before);
  // Killed and failed pass to the subjobs; warning and complete both end them as complete.
  const int subjobEnd =
      after == StatusCode::kKilled || after == StatusCode::kFailed ? after : StatusCode::kComplete;
  ZxStatusTally cpus;
  for (int i = 0; i < job.subjobs().count(); ++i) {
    ZxSubjob* s = job.subjobs().get(i);
    if (!s) continue;  // a decoder's placeholder counts as nothing
    if (finished && isActive(s->statusCode())) {
      s->setStatusCode(subjobEnd);
      s->setTimeComplete(stamp(now));
      s->setLastUpdate(stamp(now));
    } else if (revived && !isActive(s->statusCode())) {
      s->setStatusCode(StatusCode::kPending);
      s->setHost(ZxString());
      s->setTimeComplete(ZxTime());
      s->setLastUpdate(stamp(now));
    }
    // The tally counts each non-null subjob after any change above.
    cpus.add(s->statusCode(), 1);
  }
  job.setCpusTally(cpus);
}

int64_t dueTime(const ZxJob& job, int64_t now, int seconds) {
  const int code = job.status().code();
  // Blocked jobs go on, because their running items still end.
  if (!isActive(code) || code == StatusCode::kSuspended) return -1;
  const bool blocked = code == StatusCode::kBlocked;
  if (job.agenda().count() == 0) {
    if (blocked) return -1;
    // For example, a start at 1000 with 30 seconds is due at 1030.
    if (code == StatusCode::kRunning) return job.timeStart().toUnix() + seconds;
    return now;
  }
  int64_t due = -1;
  bool pending = false;
  for (int i = 0; i < job.agenda().count(); ++i) {
    const ZxWork* w = job.agenda().get(i);
    if (!w) continue;
    if (w->statusCode() == StatusCode::kRunning) {
      const int64_t end = w->timeStart().toUnix() + seconds;
      // Keeps the earliest end: items started at 1000 and 1010 with 30 seconds give 1030.
      if (due < 0 || end < due) due = end;
    }
    pending = pending || w->statusCode() == StatusCode::kPending;
  }
  // Work can start at once only when some item waits and some subjob is idle. Without an idle
  // subjob, the earliest running end (or -1) is returned.
  if (pending && !blocked) {
    for (int i = 0; i < job.subjobs().count(); ++i) {
      const ZxSubjob* s = job.subjobs().get(i);
      if (s && s->statusCode() == StatusCode::kPending) return now;
    }
  }
  return due;
}

bool simulate(ZxJob& job, int64_t now, int seconds) {
  const int code = job.status().code();
  // Uses the same guard as dueTime(), so a job that function reports as -1 for this reason is
  // never moved here.
  if (!isActive(code) || code == StatusCode::kSuspended) return false;
  const bool blocked = code == StatusCode::kBlocked;
  bool changed = false;

  if (job.agenda().count() == 0) {
    if (blocked) return false;
    // A job without items takes all its pending subjobs onto the simulated host at once.
    if (code == StatusCode::kPending) {
      job.status().setCode(StatusCode::kRunning);
      job.setTimeStart(stamp(now));
      job.setLastUpdate(stamp(now));
      for (int i = 0; i < job.subjobs().count(); ++i) {
        ZxSubjob* s = job.subjobs().get(i);
        if (!s || s->statusCode() != StatusCode::kPending) continue;
        s->setStatusCode(StatusCode::kRunning);
        s->setHost(kSimulatedHost);
        s->setTimeStart(stamp(now));
        s->setCount(s->count() + 1);
        s->setLastUpdate(stamp(now));
      }
      changed = true;
    } else if (code == StatusCode::kRunning && job.timeStart().toUnix() + seconds <= now) {
      job.status().setCode(StatusCode::kComplete);
      job.setTimeComplete(stamp(now));
      job.setLastUpdate(stamp(now));
      for (int i = 0; i < job.subjobs().count(); ++i) {
        ZxSubjob* s = job.subjobs().get(i);
        if (!s || !isActive(s->statusCode())) continue;
        s->setStatusCode(StatusCode::kComplete);
        s->setTimeComplete(stamp(now));
        s->setLastUpdate(stamp(now));
      }
      changed = true;
    }
    // With no items, settle() keeps the status set above and only refreshes the tallies and times.
    settle(job, now);
    return changed;
  }

  // Work whose time is up completes and frees its subjob.
  for (int i = 0; i < job.agenda().count(); ++i) {
    ZxWork* w = job.agenda().get(i);
    // An item whose end equals now completes in this same step.
    if (!w || w->statusCode() != StatusCode::kRunning || w->timeStart().toUnix() + seconds > now) continue;
    w->setStatusCode(StatusCode::kComplete);
    w->setPercent(100);
    w->setTimeComplete(stamp(now));
    w->setLastUpdate(stamp(now));
    if (ZxSubjob* s = findSubjob(job, w->subId())) {
      if (s->statusCode() == StatusCode::kRunning) {
        // The freed subjob goes back to pending so that the loop below can give it new work in
        // this step.
        s->setStatusCode(StatusCode::kPending);
        s->setLastUpdate(stamp(now));
      }
    }
    changed = true;
  }
  // Idle subjobs take the next pending items, in agenda order.
  if (!blocked) {
    // `next` is shared by all subjobs, so each pending item is handed out once. For example, with
    // subjobs 0 and 2 idle and items 1 and 3 pending, subjob 0 takes item 1 and subjob 2 takes
    // item 3.
    int next = 0;
    for (int i = 0; i < job.subjobs().count(); ++i) {
      ZxSubjob* s = job.subjobs().get(i);
      if (!s || s->statusCode() != StatusCode::kPending) continue;
      ZxWork* w = nullptr;
      for (; next < job.agenda().count(); ++next) {
        ZxWork* candidate = job.agenda().get(next);
        if (candidate && candidate->statusCode() == StatusCode::kPending) {
          w = candidate;
          // Steps past the taken item, because the break skips the loop's own increment.
          ++next;
          break;
        }
      }
      // No pending item is left, so the remaining idle subjobs stay pending.
      if (!w) break;
      w->setStatusCode(StatusCode::kRunning);
      w->setSubId(s->id());
      w->setHost(kSimulatedHost);
      w->setPercent(0);
      w->setCount(w->count() + 1);
      w->setTimeStart(stamp(now));
      w->setTimeComplete(ZxTime());
      w->setLastUpdate(stamp(now));
      s->setStatusCode(StatusCode::kRunning);
      s->setHost(kSimulatedHost);
      if (!s->timeStart().isSet()) s->setTimeStart(stamp(now));
      s->setCount(s->count() + 1);
      s->setLastUpdate(stamp(now));
      changed = true;
    }
  }
  // Derives the job's status from the moved items; the first step takes a pending job to running
  // and stamps its start.
  settle(job, now);
  return changed;
}

}  // namespace zx::sup
