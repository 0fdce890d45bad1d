// The job and work commands and the modify request's fields.
#include "zx_sup_commands.h"

#include <initializer_list>
#include <new>

#include "model/zx_flags.h"
#include "model/zx_subjob.h"
#include "model/zx_work.h"
#include "zx_sup_jobs.h"

using namespace zx;

namespace zx::sup {

namespace {

// A code is active when it has StatusCode::kActiveBit set; the commands below test this bit rather
// than listing states.
bool isActive(int code) { return (code & StatusCode::kActiveBit) != 0; }
bool isOneOf(int code, std::initializer_list<int> codes) {
  for (int c : codes)
    if (c == code) return true;
  return false;
}

struct Name {
  int code;
  const char* name;
};
// Searched linearly by commandName(); a code missing here has no name.
constexpr Name kNames[] = {
    {ZxCommandCode::kRemoveJob, "remove"},
    {ZxCommandCode::kKillJob, "kill"},
    {ZxCommandCode::kInterruptJob, "interrupt"},
    {ZxCommandCode::kPreemptJob, "preempt"},
    {ZxCommandCode::kBlockJob, "block"},
    {ZxCommandCode::kModifyJob, "modify"},
    {ZxCommandCode::kUnblockJob, "unblock"},
    {ZxCommandCode::kSuspendJob, "suspend"},
    {ZxCommandCode::kResumeJob, "resume"},
    {ZxCommandCode::kRequeueJob, "requeue"},
    {ZxCommandCode::kRetryJob, "retry"},
    {ZxCommandCode::kResubmitJob, "resubmit"},
    {ZxCommandCode::kBumpJob, "bump"},
    {ZxCommandCode::kMigrateJob, "migrate"},
    {ZxCommandCode::kShoveJob, "shove"},
    {ZxCommandCode::kFailJob, "fail"},
    {ZxCommandCode::kRetireJob, "retire"},
    {ZxCommandCode::kResetJob, "reset"},
    {ZxCommandCode::kRetryWork, "retry work"},
    {ZxCommandCode::kKillWork, "kill work"},
    {ZxCommandCode::kInterruptWork, "interrupt work"},
    {ZxCommandCode::kPreemptWork, "preempt work"},
    {ZxCommandCode::kBlockWork, "block work"},
    {ZxCommandCode::kModifyWork, "modify work"},
    {ZxCommandCode::kUnblockWork, "unblock work"},
    {ZxCommandCode::kSuspendWork, "suspend work"},
    {ZxCommandCode::kResumeWork, "resume work"},
    {ZxCommandCode::kRequeueWork, "requeue work"},
    {ZxCommandCode::kCompleteWork, "complete work"},
    {ZxCommandCode::kRetireWork, "retire work"},
};

// Work back to waiting: unassigned, no progress.
void toWaiting(ZxWork& w, int64_t now) {
  // The subjob id of -1 means unassigned. Host and start time are kept; startOver() and the
  // requeue commands clear them separately.
  w.setStatusCode(StatusCode::kPending);
  w.setSubId(-1);
  w.setPercent(0);
  w.setTimeComplete(ZxTime());
  w.setLastUpdate(stamp(now));
}

// The subjob that ran `w` goes idle.
void freeSubjob(ZxJob& job, ZxWork& w, int64_t now) {
  // Only a running subjob is set idle. The item's subjob id is cleared even when no subjob with
  // that id is found.
  if (ZxSubjob* s = findSubjob(job, w.subId())) {
    if (s->statusCode() == StatusCode::kRunning) {
      s->setStatusCode(StatusCode::kPending);
      s->setLastUpdate(stamp(now));
    }
  }
  w.setSubId(-1);
}

void endWork(ZxWork& w, int code, int64_t now) {
  w.setStatusCode(code);
  w.setTimeComplete(stamp(now));
  w.setLastUpdate(stamp(now));
}

// The completion time is stamped only when the new code lacks the active bit; the last update is
// stamped every time.
void setSubjob(ZxSubjob& s, int code, int64_t now) {
  s.setStatusCode(code);
  if (!isActive(code)) s.setTimeComplete(stamp(now));
  s.setLastUpdate(stamp(now));
}

// The running and suspended work of subjob `id` goes back to waiting.
void releaseWork(ZxJob& job, int id, int64_t now) {
  for (int i = 0; i < job.agenda().count(); ++i) {
    ZxWork* w = job.agenda().get(i);
    // Only running or suspended items of that subjob go back; pending, blocked and finished items
    // keep their state.
    if (w && w->subId() == id && isOneOf(w->statusCode(), {StatusCode::kRunning, StatusCode::kSuspended}))
      toWaiting(*w, now);
  }
}

// Every item and instance of the job starts over.
void startOver(ZxJob& job, bool resetCounters, int64_t now) {
  // `resetCounters` is what separates reset from requeue and resubmit: only reset zeroes the count
  // and retry counters of items and subjobs.
  for (int i = 0; i < job.agenda().count(); ++i) {
    ZxWork* w = job.agenda().get(i);
    if (!w) continue;
    toWaiting(*w, now);
    w->setHost(ZxString());
    w->setTimeStart(ZxTime());
    if (resetCounters) {
      w->setCount(0);
      w->setRetry(0);
    }
  }
  for (int i = 0; i < job.subjobs().count(); ++i) {
    ZxSubjob* s = job.subjobs().get(i);
    if (!s) continue;
    // The status is set directly rather than through setSubjob(), and the completion time is
    // cleared just above.
    s->setStatusCode(StatusCode::kPending);
    s->setHost(ZxString());
    s->setTimeStart(ZxTime());
    s->setTimeComplete(ZxTime());
    s->setLastUpdate(stamp(now));
    if (resetCounters) {
      s->setCount(0);
      s->setRetry(0);
    }
  }
  job.status().setCode(StatusCode::kPending);
  job.setTimeStart(ZxTime());
  job.setTimeComplete(ZxTime());
  job.setLastUpdate(stamp(now));
}

bool endJob(ZxJob& job, int code, int64_t now) {
  // An inactive job is refused as a whole. For an active job, only its active items and subjobs
  // take the new code; finished ones keep theirs.
  if (!isActive(job.status().code())) return false;
  for (int i = 0; i < job.agenda().count(); ++i) {
    ZxWork* w = job.agenda().get(i);
    if (w && isActive(w->statusCode())) endWork(*w, code, now);
  }
  for (int i = 0; i < job.subjobs().count(); ++i) {
    ZxSubjob* s = job.subjobs().get(i);
    if (s && isActive(s->statusCode())) setSubjob(*s, code, now);
  }
  job.status().setCode(code);
  job.setLastUpdate(stamp(now));
  return true;
}

bool retryJob(ZxJob& job, int64_t now) {
  bool retried = false;
  for (int i = 0; i < job.agenda().count(); ++i) {
    ZxWork* w = job.agenda().get(i);
    // Only failed or killed items go back, and each one's retry counter goes up by one.
    if (!w || !isOneOf(w->statusCode(), {StatusCode::kFailed, StatusCode::kKilled})) continue;
    toWaiting(*w, now);
    w->setRetry(w->retry() + 1);
    retried = true;
  }
  const int code = job.status().code();
  // A job without items has no work to retry, so a failed or killed job like this counts as
  // retried on its own, and its start time is cleared.
  if (job.agenda().count() == 0 && isOneOf(code, {StatusCode::kFailed, StatusCode::kKilled})) {
    retried = true;
    job.setTimeStart(ZxTime());
  }
  if (!retried) return false;
  // A job that is still active keeps its status; only its items changed above.
  if (!isActive(code)) {
    // The job was over: it and its instances wait again.
    for (int i = 0; i < job.subjobs().count(); ++i) {
      ZxSubjob* s = job.subjobs().get(i);
      if (!s || isActive(s->statusCode())) continue;
      s->setHost(ZxString());
      s->setTimeComplete(ZxTime());
      setSubjob(*s, StatusCode::kPending, now);
    }
    job.status().setCode(StatusCode::kPending);
    job.setLastUpdate(stamp(now));
  }
  return true;
}

bool retireJob(ZxJob& job, int64_t now) {
  const int code = job.status().code();
  if (!isActive(code)) return false;
  for (int i = 0; i < job.agenda().count(); ++i) {
    ZxWork* w = job.agenda().get(i);
    // Running items are not in this list, so they go on and finish their run.
    if (w && isOneOf(w->statusCode(), {StatusCode::kPending, StatusCode::kBlocked, StatusCode::kSuspended,
                                       StatusCode::kWaiting}))
      endWork(*w, StatusCode::kKilled, now);
  }
  if (job.agenda().count() == 0) {
    // Nothing started yet ends now; a running job finishes its run.
    if (code != StatusCode::kRunning) job.status().setCode(StatusCode::kKilled);
  } else {
    // Held or not, the job now only waits for its running work.
    job.status().setCode(StatusCode::kPending);
  }
  job.setLastUpdate(stamp(now));
  return true;
}

}  // namespace

const char* commandName(int code) {
  for (const Name& n : kNames)
    if (n.code == code) return n.name;
  return nullptr;
}

bool applyToJob(int code, ZxJob& job, int64_t now) {
  // The status is captured before any change, so every check in the switch sees the job's state as
  // it was on arrival.
  const int status = job.status().code();
  switch (code) {
    case ZxCommandCode::kKillJob:
      return endJob(job, StatusCode::kKilled, now);
    case ZxCommandCode::kFailJob:
      return endJob(job, StatusCode::kFailed, now);
    case ZxCommandCode::kInterruptJob:
    case ZxCommandCode::kPreemptJob:
    case ZxCommandCode::kMigrateJob:
      if (!isActive(status)) return false;
      for (int i = 0; i < job.agenda().count(); ++i) {
        ZxWork* w = job.agenda().get(i);
        if (w && w->statusCode() == StatusCode::kRunning) toWaiting(*w, now);
      }
      for (int i = 0; i < job.subjobs().count(); ++i) {
        ZxSubjob* s = job.subjobs().get(i);
        if (s && s->statusCode() == StatusCode::kRunning) setSubjob(*s, StatusCode::kPending, now);
      }
      // Only a running job becomes pending; another active state, such as blocked, is kept while
      // its running work is given back.
      if (status == StatusCode::kRunning) job.status().setCode(StatusCode::kPending);
      return true;
    case ZxCommandCode::kBlockJob:
      // Blocking changes only the job's own code; its items and subjobs are left untouched, so
      // running work goes on.
      if (!isOneOf(status, {StatusCode::kPending, StatusCode::kRunning, StatusCode::kWaiting})) return false;
      job.status().setCode(StatusCode::kBlocked);
      return true;
    case ZxCommandCode::kUnblockJob:
      if (status != StatusCode::kBlocked) return false;
      job.status().setCode(StatusCode::kPending);
      return true;
    case ZxCommandCode::kSuspendJob:
      // Suspending a job that is already suspended is refused, so the command is not counted
      // twice.
      if (!isActive(status) || status == StatusCode::kSuspended) return false;
      for (int i = 0; i < job.agenda().count(); ++i) {
        ZxWork* w = job.agenda().get(i);
        if (w && w->statusCode() == StatusCode::kRunning) {
          w->setStatusCode(StatusCode::kSuspended);
          w->setLastUpdate(stamp(now));
        }
      }
      for (int i = 0; i < job.subjobs().count(); ++i) {
        ZxSubjob* s = job.subjobs().get(i);
        if (s && s->statusCode() == StatusCode::kRunning) setSubjob(*s, StatusCode::kSuspended, now);
      }
      job.status().setCode(StatusCode::kSuspended);
      return true;
    case ZxCommandCode::kResumeJob:
      if (status != StatusCode::kSuspended) return false;
      for (int i = 0; i < job.agenda().count(); ++i) {
        ZxWork* w = job.agenda().get(i);
        if (w && w->statusCode() == StatusCode::kSuspended) toWaiting(*w, now);
      }
      for (int i = 0; i < job.subjobs().count(); ++i) {
        ZxSubjob* s = job.subjobs().get(i);
        if (s && s->statusCode() == StatusCode::kSuspended) setSubjob(*s, StatusCode::kPending, now);
      }
      // A job without items that has already started goes back to running; every other job goes
      // back to pending.
      job.status().setCode(job.agenda().count() == 0 && job.timeStart().isSet() ? StatusCode::kRunning
                                                                                : StatusCode::kPending);
      return true;
    case ZxCommandCode::kRequeueJob:
    case ZxCommandCode::kResubmitJob:
      // Requeue and resubmit always succeed, whatever the job's state.
      startOver(job, false, now);
      return true;
    case ZxCommandCode::kResetJob:
      startOver(job, true, now);
      return true;
    case ZxCommandCode::kRetryJob:
      return retryJob(job, now);
    case ZxCommandCode::kRetireJob:
      return retireJob(job, now);
    default:
      return false;
  }
}

bool applyToSubjob(int code, ZxJob& job, ZxSubjob& s, int64_t now) {
  const int status = s.statusCode();
  switch (code) {
    case ZxCommandCode::kKillJob:
    case ZxCommandCode::kFailJob:
      if (!isActive(status)) return false;
      releaseWork(job, s.id(), now);
      // The command code chooses the end state: kill gives killed, fail gives failed.
      setSubjob(s, code == ZxCommandCode::kKillJob ? StatusCode::kKilled : StatusCode::kFailed, now);
      return true;
    case ZxCommandCode::kInterruptJob:
    case ZxCommandCode::kPreemptJob:
    case ZxCommandCode::kMigrateJob:
      if (status != StatusCode::kRunning) return false;
      releaseWork(job, s.id(), now);
      setSubjob(s, StatusCode::kPending, now);
      return true;
    case ZxCommandCode::kBlockJob:
      if (!isOneOf(status, {StatusCode::kPending, StatusCode::kRunning})) return false;
      releaseWork(job, s.id(), now);
      setSubjob(s, StatusCode::kBlocked, now);
      return true;
    case ZxCommandCode::kUnblockJob:
      if (status != StatusCode::kBlocked) return false;
      setSubjob(s, StatusCode::kPending, now);
      return true;
    case ZxCommandCode::kSuspendJob:
      if (!isOneOf(status, {StatusCode::kPending, StatusCode::kRunning})) return false;
      // The subjob's running work is suspended, not released: it keeps its subjob id, so resume
      // can find it through releaseWork().
      for (int i = 0; i < job.agenda().count(); ++i) {
        ZxWork* w = job.agenda().get(i);
        if (w && w->subId() == s.id() && w->statusCode() == StatusCode::kRunning) {
          w->setStatusCode(StatusCode::kSuspended);
          w->setLastUpdate(stamp(now));
        }
      }
      setSubjob(s, StatusCode::kSuspended, now);
      return true;
    case ZxCommandCode::kResumeJob:
      if (status != StatusCode::kSuspended) return false;
      // releaseWork() moves this subjob's suspended items back to waiting before the subjob itself
      // becomes pending.
      releaseWork(job, s.id(), now);
      setSubjob(s, StatusCode::kPending, now);
      return true;
    case ZxCommandCode::kRequeueJob:
    case ZxCommandCode::kResubmitJob:
    case ZxCommandCode::kResetJob:
      releaseWork(job, s.id(), now);
      s.setHost(ZxString());
      s.setTimeStart(ZxTime());
      s.setTimeComplete(ZxTime());
      // Only reset zeroes the counters; requeue and resubmit keep them.
      if (code == ZxCommandCode::kResetJob) {
        s.setCount(0);
        s.setRetry(0);
      }
      setSubjob(s, StatusCode::kPending, now);
      return true;
    case ZxCommandCode::kRetryJob:
      // The retry counter goes up by one, and the completion time is cleared before the subjob is
      // set pending.
      if (!isOneOf(status, {StatusCode::kFailed, StatusCode::kKilled})) return false;
      s.setRetry(s.retry() + 1);
      s.setTimeComplete(ZxTime());
      setSubjob(s, StatusCode::kPending, now);
      return true;
    case ZxCommandCode::kRetireJob:
      if (!isActive(status)) return false;
      releaseWork(job, s.id(), now);
      setSubjob(s, StatusCode::kComplete, now);
      return true;
    default:
      return false;
  }
}

bool applyToWork(int code, ZxJob& job, ZxWork& w, int64_t now) {
  const int status = w.statusCode();
  switch (code) {
    case ZxCommandCode::kRetryWork:
      if (!isOneOf(status, {StatusCode::kFailed, StatusCode::kKilled})) return false;
      toWaiting(w, now);
      w.setRetry(w.retry() + 1);
      return true;
    case ZxCommandCode::kKillWork:
      if (!isActive(status)) return false;
      // freeSubjob() must run before the item's state changes, because it looks up the subjob by
      // the item's subId and then clears it.
      freeSubjob(job, w, now);
      endWork(w, StatusCode::kKilled, now);
      return true;
    case ZxCommandCode::kInterruptWork:
    case ZxCommandCode::kPreemptWork:
      if (status != StatusCode::kRunning) return false;
      // The order matters: toWaiting() sets the subjob id to -1, so freeing the subjob afterwards
      // would find nothing.
      freeSubjob(job, w, now);
      toWaiting(w, now);
      return true;
    case ZxCommandCode::kBlockWork:
      if (status != StatusCode::kPending) return false;
      w.setStatusCode(StatusCode::kBlocked);
      w.setLastUpdate(stamp(now));
      return true;
    case ZxCommandCode::kUnblockWork:
      if (status != StatusCode::kBlocked) return false;
      toWaiting(w, now);
      return true;
    case ZxCommandCode::kSuspendWork:
      if (!isOneOf(status, {StatusCode::kPending, StatusCode::kRunning})) return false;
      freeSubjob(job, w, now);
      w.setStatusCode(StatusCode::kSuspended);
      w.setLastUpdate(stamp(now));
      return true;
    case ZxCommandCode::kResumeWork:
      if (status != StatusCode::kSuspended) return false;
      toWaiting(w, now);
      return true;
    // Requeue has no state check and always succeeds; it also clears the host and start time,
    // which toWaiting() keeps.
    case ZxCommandCode::kRequeueWork:
      freeSubjob(job, w, now);
      toWaiting(w, now);
      w.setHost(ZxString());
      w.setTimeStart(ZxTime());
      return true;
    case ZxCommandCode::kCompleteWork:
      if (!isActive(status)) return false;
      freeSubjob(job, w, now);
      // Progress is forced to 100 before the item ends complete.
      w.setPercent(100);
      endWork(w, StatusCode::kComplete, now);
      return true;
    case ZxCommandCode::kRetireWork:
      if (!isOneOf(status, {StatusCode::kPending, StatusCode::kBlocked, StatusCode::kSuspended,
                            StatusCode::kWaiting}))
        return false;
      endWork(w, StatusCode::kKilled, now);
      return true;
    default:
      return false;
  }
}

// The arithmetic is done in long long, so priority + diff cannot overflow before clamping.
// Example: priority 5, direction 2, diff 0 gives step 1 and a new priority of 4. A negative
// priority counts as 0, so bumping it down still yields 0. The result is capped at 0x7FFFFFFF.
bool bumpJob(ZxJob& job, int direction, int diff, int64_t now) {
  if (direction != 1 && direction != 2) return false;
  const long long step = diff > 0 ? diff : 1;
  const long long from = job.priority() > 0 ? job.priority() : 0;
  long long to = direction == 1 ? from + step : from - step;
  if (to < 0) to = 0;
  if (to > 0x7FFFFFFF) to = 0x7FFFFFFF;
  job.setPriority(static_cast<int>(to));
  job.setLastUpdate(stamp(now));
  return true;
}

// ---- modify -----------------------------------------------------------------------------------

namespace {

using Copy = void (*)(ZxJob& job, const ZxJob& v);

struct ModifyField {
  const char* name;
  Copy copy;  // null: cpus, which needs more than a copy
};

// Several names map to the same setter (e.g. "hostorder" and "host_order"). "cpus" has no copy
// function, so applyModify() resizes the subjobs for it instead.
const ModifyField kModifyFields[] = {
    {"priority", [](ZxJob& j, const ZxJob& v) { j.setPriority(v.priority()); }},
    {"name", [](ZxJob& j, const ZxJob& v) { j.setName(v.name()); }},
    {"cluster", [](ZxJob& j, const ZxJob& v) { j.setCluster(v.cluster()); }},
    {"kind", [](ZxJob& j, const ZxJob& v) { j.setKind(v.kind()); }},
    {"account", [](ZxJob& j, const ZxJob& v) { j.setAccount(v.account()); }},
    {"restrictions", [](ZxJob& j, const ZxJob& v) { j.setRestrictions(v.restrictions()); }},
    {"requirements", [](ZxJob& j, const ZxJob& v) { j.setRequirements(v.requirements()); }},
    {"reservations", [](ZxJob& j, const ZxJob& v) { j.setReservations(v.reservations()); }},
    {"groups", [](ZxJob& j, const ZxJob& v) { j.setGroups(v.groups()); }},
    {"hosts", [](ZxJob& j, const ZxJob& v) { j.setHosts(v.hosts()); }},
    {"hostorder", [](ZxJob& j, const ZxJob& v) { j.setHostOrder(v.hostOrder()); }},
    {"host_order", [](ZxJob& j, const ZxJob& v) { j.setHostOrder(v.hostOrder()); }},
    {"timeout", [](ZxJob& j, const ZxJob& v) { j.setTimeout(v.timeout()); }},
    {"cpus", nullptr},
    {"label", [](ZxJob& j, const ZxJob& v) { j.setLabel(v.label()); }},
    {"notes", [](ZxJob& j, const ZxJob& v) { j.setNotes(v.notes()); }},
    {"mail_address", [](ZxJob& j, const ZxJob& v) { j.setMailAddress(v.mailAddress()); }},
    {"mailaddress", [](ZxJob& j, const ZxJob& v) { j.setMailAddress(v.mailAddress()); }},
    {"flags", [](ZxJob& j, const ZxJob& v) { j.setFlags(v.flags()); }},
    {"queue", [](ZxJob& j, const ZxJob& v) { j.setQueue(v.queue()); }},
    {"dependency", [](ZxJob& j, const ZxJob& v) { j.setDependency(v.dependency()); }},
    {"omit_hosts", [](ZxJob& j, const ZxJob& v) { j.setOmitHosts(v.omitHosts()); }},
    {"omit_groups", [](ZxJob& j, const ZxJob& v) { j.setOmitGroups(v.omitGroups()); }},
    {"retry_work", [](ZxJob& j, const ZxJob& v) { j.setRetryWork(v.retryWork()); }},
    {"retry_subjob", [](ZxJob& j, const ZxJob& v) { j.setRetrySubjob(v.retrySubjob()); }},
    {"local_order", [](ZxJob& j, const ZxJob& v) { j.setLocalOrder(v.localOrder()); }},
    {"global_order", [](ZxJob& j, const ZxJob& v) { j.setGlobalOrder(v.globalOrder()); }},
    {"deadline", [](ZxJob& j, const ZxJob& v) { j.setDeadline(v.deadline()); }},
};

const ModifyField* findModifyField(const ZxString& name) {
  for (const ModifyField& f : kModifyFields)
    if (name == f.name) return &f;
  return nullptr;
}

// Gives the job `n` instances: new ones wait, removed ones give their work back.
bool resizeJob(ZxJob& job, int n, int64_t now, ZxErr& error) {
  // The range is checked before anything changes, so an out-of-range cpus value leaves the job as
  // it was.
  if (n < 1 || n > kMaxCpus) {
    return failed(error, ZxString("cpus must be 1 to ").append(ZxString(kMaxCpus)));
  }
  job.setCpus(n);
  ZxSubjobList kept;
  for (int i = 0; i < job.subjobs().count(); ++i) {
    const ZxSubjob* s = job.subjobs().get(i);
    if (!s) continue;
    // Instances with an id at or above the new count give their running and suspended work back
    // and are dropped. Example: going from 4 to 2 drops ids 2 and 3 and keeps copies of 0 and 1.
    if (s->id() >= n) {
      releaseWork(job, s->id(), now);
      continue;
    }
    if (ZxSubjob* copy = new (std::nothrow) ZxSubjob(*s)) kept.append(copy);
  }
  // New instances get ids counting up from the number kept; growing from 2 to 4 adds ids 2 and 3.
  // They start pending when the job is active, and complete otherwise.
  for (int id = kept.count(); id < n; ++id) {
    ZxSubjob* s = new (std::nothrow) ZxSubjob;
    if (!s) break;
    s->setId(id);
    s->setPid(job.id());
    s->setStatusCode(isActive(job.status().code()) ? StatusCode::kPending : StatusCode::kComplete);
    s->setLastUpdate(stamp(now));
    kept.append(s);
  }
  // The rebuilt list replaces the job's subjobs in a single assignment.
  job.subjobs() = std::move(kept);
  return true;
}

}  // namespace

bool checkModifyFields(const ZxFieldList& fields, ZxErr& error) {
  for (int i = 0; i < fields.count(); ++i) {
    const ZxField* f = fields.get(i);
    if (f && findModifyField(f->name())) continue;
    // A null entry in the list counts as unknown and is reported with an empty name.
    return failed(error, ZxString("unknown job field to modify: ").append(f ? f->name() : ZxString()));
  }
  return true;
}

bool applyModify(ZxJob& job, const ZxJob& values, const ZxFieldList& fields, int64_t now, ZxErr& error) {
  // Every name is checked before any field is copied, so the lookup below never returns null.
  // Fields are applied in list order, so if the cpus resize fails, any fields listed before it
  // stay copied.
  if (!checkModifyFields(fields, error)) return false;
  for (int i = 0; i < fields.count(); ++i) {
    const ModifyField* f = findModifyField(fields.get(i)->name());
    if (f->copy) {
      f->copy(job, values);
    } else if (!resizeJob(job, values.cpus(), now, error)) {
      return false;
    }
  }
  job.setLastUpdate(stamp(now));
  return true;
}

}  // namespace zx::sup
