// ZxSupHandler: dispatching requests, submit, query, commands, time,
// discovery and the simulation step.
#include "zx_sup_handler.h"
#include "serial/zx_writer.h"

#include <map>
#include <new>
#include <set>
#include <utility>

#include "model/zx_bump_command.h"
#include "model/zx_err.h"
#include "model/zx_fault.h"
#include "model/zx_flags.h"
#include "model/zx_job_id.h"
#include "model/zx_modify_command.h"
#include "model/zx_query.h"
#include "model/zx_time.h"
#include "model/zx_work_id.h"
#include "net/zx_frame.h"
#include "zx_sup_commands.h"
#include "zx_sup_filters.h"
#include "zx_sup_jobs.h"

using namespace zx;

namespace zx::sup {

namespace {

// Every job of a submitted tree, parents before their children.
bool collect(ZxJobList& list, std::vector<ZxJob*>& out) {
  // A null entry anywhere in the tree fails the whole collection, and with it the submission.
  for (int i = 0; i < list.count(); ++i) {
    ZxJob* job = list.get(i);
    if (!job) return false;
    out.push_back(job);
    if (!collect(job->children(), out)) return false;
  }
  return true;
}

// Numbers the tree from `next` on, parents first, and admits every job.
void admitTree(ZxJobList& list, int parent, int group, int& next, const ZxString& user,
               const ZxString& domain, int64_t now, int seconds, std::vector<Store::NewJob>& out) {
  // Ids are handed out in preorder. With next = 10, a job with two childless children gets 10 and
  // its children 11 and 12, and the next top-level job gets 13. Children are passed the job's id()
  // and pgrp() as read after admitJob, so admitJob must run first. Top-level jobs get -1 for both.
  for (int i = 0; i < list.count(); ++i) {
    ZxJob* job = list.get(i);
    admitJob(*job, next++, parent, group, user, domain, now);
    out.push_back({job, dueTime(*job, now, seconds)});
    admitTree(job->children(), job->id(), job->pgrp(), next, user, domain, now, seconds, out);
  }
}

// Adds no fault when both lists are empty. A fault or a single id whose allocation fails is
// dropped without notice.
void addFault(ZxResult& result, int code, const ZxString& text, const std::vector<ZxJobId>& jobs,
              const std::vector<ZxWorkId>& work) {
  if (jobs.empty() && work.empty()) return;
  ZxFault* fault = new (std::nothrow) ZxFault;
  if (!fault) return;
  fault->setError(errorOf(code, text));
  for (const ZxJobId& id : jobs)
    if (ZxJobId* copy = new (std::nothrow) ZxJobId(id)) fault->jobIdList().append(copy);
  for (const ZxWorkId& id : work)
    if (ZxWorkId* copy = new (std::nothrow) ZxWorkId(id)) fault->workIdList().append(copy);
  result.faultList().append(fault);
}

// What a command names in one job.
struct Target {
  bool whole = false;       // the job itself
  bool allSubjobs = false;  // ".*"
  std::set<int> subjobs;    // single subjobs
  bool allWork = false;     // every item (a job id given to a work command)
  // Work ids named for this job; the update resolves them against its agenda.
  std::vector<ZxWorkId> work;
};

// The items of `job` that a work id names.
std::vector<ZxWork*> itemsNamed(ZxJob& job, const ZxWorkId& id) {
  // A non-negative workId matches by number. Otherwise the match is by name, and an empty name
  // matches every item.
  std::vector<ZxWork*> items;
  for (int i = 0; i < job.agenda().count(); ++i) {
    ZxWork* w = job.agenda().get(i);
    if (!w) continue;
    const bool match =
        id.workId() >= 0 ? w->id() == id.workId() : (id.name().isEmpty() || w->name() == id.name());
    if (match) items.push_back(w);
  }
  return items;
}

ZxWorkId workIdOf(const ZxJob& job, const ZxWork& w) {
  ZxWorkId id(job.id(), w.name());
  id.setWorkId(w.id());
  return id;
}

}  // namespace

// Releases any content the reply already held, such as the ZxResult that command() sets, before
// marking it refused. If copying the error fails, the refusal carries no content.
void refuse(ZxMessage& reply, const ZxErr& error) {
  reply.releaseContent();
  reply.setTag(ZxReplyTag::kRefused);
  if (ZxErr* sent = new (std::nothrow) ZxErr(error)) reply.setContent(sent);
}

void refuse(ZxMessage& reply, int code, const ZxString& text) { refuse(reply, errorOf(code, text)); }

Handler::Handler(Store& store, const HandlerSettings& settings, Clock clock)
    : store_(store), settings_(settings), clock_(std::move(clock)) {}

bool Handler::isAdmin(const ZxString& user) const {
  for (const ZxString& a : settings_.admins)
    if (a == user) return true;
  return false;
}

bool Handler::servesDomainOf(const ZxMessage& request) const {
  return settings_.domain.isEmpty() || request.zexaDomain().isEmpty() ||
         request.zexaDomain() == settings_.domain;
}

// The reply starts as a completed answer with this supervisor's version and domain, and each
// branch may change its tag and content. Time and discovery are answered here. Job, work and
// callback codes go to command(), and anything else is refused.
void Handler::handle(ZxMessage& request, ZxMessage& reply, ZxString& summary) {
  reply.releaseContent();
  reply.setTag(ZxReplyTag::kDone);
  reply.setVersion(ZxMessage::kProtocolVersion);
  reply.setZexaDomain(settings_.domain);
  const int tag = request.tag();
  switch (tag) {
    case ZxRequestTag::kSubmit:
      submit(request, reply, summary);
      return;
    case ZxRequestTag::kQuery:
      query(request, reply, summary);
      return;
    case ZxRequestTag::kTime: {
      ZxTime* now = new (std::nothrow) ZxTime(stamp(clock_()));
      if (!now) {
        refuse(reply, kMessageInvalid, "out of memory");
        return;
      }
      reply.setContent(now);
      summary = "time";
      return;
    }
    case ZxRequestTag::kDiscovery:
      summary = "discovery";
      return;
    default:
      break;
  }
  if (isJobCommand(tag) || isWorkCommand(tag) || tag == ZxCommandCode::kCallback) {
    command(request, reply, summary);
    return;
  }
  refuse(reply, kMessageInvalid, ZxString("unknown request ").appendInt(tag));
  summary = ZxString("refused: unknown request ").appendInt(tag);
}

// Every input gets an answer, including one that does not decode. False comes only when the answer
// cannot be packed or appended to `out`.
bool Handler::handleBytes(const char* data, size_t n, ZxByteBuffer& out, ZxString& summary) {
  out.clear();
  ZxMessage request;
  ZxMessage reply;
  // What a frame can carry; anything longer never arrives as one request.
  const bool decoded =
      n <= framing::kMaxFrameBytes && request.unpack(data, static_cast<int>(n)) == ZxPack::kOk;
  if (!decoded) {
    refuse(reply, kMessageInvalid, "the request does not decode");
    summary = "refused: the request does not decode";
  } else {
    ZxString done;
    handle(request, reply, done);
    // The log line names who asked.
    summary = request.user().isEmpty() ? ZxString("(no user)") : request.user();
    summary.append(": ").append(done);
  }
  ZxWriter writer;
  int bytes = writer.pack(reply);
  // An answer longer than one frame is replaced by a small refusal, so the client still hears why.
  if (bytes <= 0 || static_cast<unsigned>(bytes) > framing::kMaxFrameBytes) {
    ZxMessage small;
    refuse(small, kMessageInvalid, "the answer is too large to send");
    summary.append(" (answer too large to send)");
    bytes = writer.pack(small);
    return bytes > 0 && out.append(writer.data(), static_cast<size_t>(bytes));
  }
  return out.append(writer.data(), static_cast<size_t>(bytes));
}

// ---- submit ------------------------------------------------------------------------------------

void Handler::submit(ZxMessage& request, ZxMessage& reply, ZxString& summary) {
  // Checks run in this order: the content is a job list, the list is not empty, a user is named,
  // no entry is null, then limits for each job. The first check that fails decides the refusal.
  ZxPack* content = request.content();
  if (!content || content->typeId() != ZxJobList::kClassNumber) {
    refuse(reply, kMessageInvalid);
    summary = "submit refused: no job list";
    return;
  }
  ZxJobList& list = *static_cast<ZxJobList*>(content);
  if (list.count() == 0) {
    refuse(reply, kNoJobs);
    summary = "submit refused: no jobs";
    return;
  }
  if (request.user().isEmpty()) {
    refuse(reply, kNoAuthorization);
    summary = "submit refused: no user";
    return;
  }
  std::vector<ZxJob*> all;
  if (!collect(list, all)) {
    refuse(reply, kMessageInvalid);
    summary = "submit refused: an empty list item";
    return;
  }
  const bool admin = isAdmin(request.user());
  for (const ZxJob* job : all) {
    ZxString why;
    if (job->isElite() && !admin) {
      refuse(reply, kEliteDenied);
      summary = "submit refused: elite job from a user who is not an administrator";
      return;
    }
    // The cpu count is checked before the work items, so only the first reason is reported.
    if (job->cpus() > kMaxCpus)
      why = ZxString("a job asks for ").appendInt(job->cpus()).append(" cpus; at most ").appendInt(kMaxCpus);
    else if (job->agenda().count() > kMaxWorkItems)
      why = ZxString("a job has ")
                .appendInt(job->agenda().count())
                .append(" work items; at most ")
                .appendInt(kMaxWorkItems);
    if (!why.isEmpty()) {
      refuse(reply, kSubmitDenied, why);
      summary = ZxString("submit refused: ").append(why);
      return;
    }
  }

  const int64_t now = clock_();
  // A negative simulateSeconds counts as 0 for due times.
  const int seconds = settings_.simulateSeconds > 0 ? settings_.simulateSeconds : 0;
  const long long maxAnswer = settings_.maxAnswerBytes;
  int firstId = 0;
  // addJobs calls this with the first id it assigns. It numbers and admits the tree in place, so
  // the list's jobs already carry their ids when packed. Returning false makes addJobs fail with
  // this error.
  Store::Build build = [&](int first, std::vector<Store::NewJob>& jobs, ZxErr& error) {
    firstId = first;
    int next = first;
    admitTree(list, -1, -1, next, request.user(), request.domain(), now, seconds, jobs);
    // The answer carries the accepted jobs back: they must fit one frame.
    ZxWriter writer;
    const int bytes = writer.pack(list);
    // The size limit is checked against the packed job list alone, not the whole reply.
    if (bytes <= 0 || bytes > maxAnswer) return failed(error, "the accepted jobs would not fit one answer");
    return true;
  };
  ZxErr error;
  if (!store_.addJobs(static_cast<int>(all.size()), build, error)) {
    // Whatever kept the jobs out, the client hears that its submission was
    // denied, and why.
    const ZxString why = reasonOf(error);
    refuse(reply, kSubmitDenied, why);
    summary = ZxString("submit refused: ").append(why);
    return;
  }
  // The numbered list moves into the reply, so the client learns the assigned ids.
  reply.setContent(request.takeContent());
  summary = ZxString("submit: accepted ").appendInt(static_cast<int>(all.size()));
  // For example, 3 jobs starting at id 10 give "submit: accepted 3 jobs (ids 10-12)".
  summary.append(all.size() == 1 ? " job (id " : " jobs (ids ").appendInt(firstId);
  if (all.size() > 1) summary.append("-").appendInt(firstId + static_cast<int>(all.size()) - 1);
  summary.append(")");
}

// ---- query ---------------------------------------------------------------------------------------

void Handler::query(ZxMessage& request, ZxMessage& reply, ZxString& summary) {
  ZxPack* content = request.content();
  if (!content || content->typeId() != ZxQuery::kClassNumber) {
    refuse(reply, kMessageInvalid);
    summary = "query refused: no query record";
    return;
  }
  const ZxQuery& q = *static_cast<ZxQuery*>(content);
  Filters filters;
  ZxErr error;
  if (!readFilters(q.filterList(), filters, error)) {
    refuse(reply, error);
    summary = ZxString("query refused: ").append(reasonOf(error));
    return;
  }
  // The head part is always read. Field names add parts, and names not listed here are ignored.
  int parts = Store::kHead;
  for (int i = 0; i < q.fieldList().count(); ++i) {
    const ZxField* f = q.fieldList().get(i);
    if (!f) continue;
    if (f->name() == "subjobs") parts |= Store::kSubjobs;
    if (f->name() == "agenda" || f->name() == "work") parts |= Store::kAgenda;
    if (f->name() == "all" || f->name() == "*") parts |= Store::kAllParts;
  }
  Selection selection;
  selection.conditions = std::move(filters.conditions);
  ZxJobList* jobs = new (std::nothrow) ZxJobList;
  if (!jobs) {
    refuse(reply, kMessageInvalid, "out of memory");
    summary = "query refused: out of memory";
    return;
  }
  if (!store_.readJobs(selection, parts, settings_.maxAnswerBytes, *jobs, error)) {
    delete jobs;
    refuse(reply, error);
    summary = ZxString("query refused: ").append(reasonOf(error));
    return;
  }
  // A job named only by some of its subjobs is answered with those.
  if (parts & Store::kSubjobs) {
    for (int i = 0; i < jobs->count(); ++i) {
      ZxJob* job = jobs->get(i);
      auto named = filters.subjobsNamed.find(job->id());
      if (named == filters.subjobsNamed.end()) continue;
      ZxSubjobList kept;
      for (int k = 0; k < job->subjobs().count(); ++k) {
        const ZxSubjob* s = job->subjobs().get(k);
        if (s && named->second.count(s->id()))
          if (ZxSubjob* copy = new (std::nothrow) ZxSubjob(*s)) kept.append(copy);
      }
      job->subjobs() = std::move(kept);
    }
  }
  summary = ZxString("query: ").appendInt(jobs->count()).append(jobs->count() == 1 ? " job" : " jobs");
  reply.setContent(jobs);
}

// ---- commands ------------------------------------------------------------------------------------

void Handler::command(ZxMessage& request, ZxMessage& reply, ZxString& summary) {
  const int code = request.tag();
  const char* name = commandName(code);
  ZxResult* result = new (std::nothrow) ZxResult;
  if (!result) {
    refuse(reply, kMessageInvalid, "out of memory");
    summary = "command refused: out of memory";
    return;
  }
  // The result is attached early so the update can fill it. fail() replaces it with a refusal.
  reply.setContent(result);
  const ZxString label = name ? ZxString(name) : ZxString("command ").appendInt(code);
  // A command refused as a whole is answered like a refused query (tag
  // ZxReplyTag::kRefused and the error), not as a result that affected nothing:
  // a client reads the one as a failure with its reason, the other as
  // success, and "-status bogus" must not look like "no such job".
  auto fail = [&](const ZxErr& error) {
    refuse(reply, error);
    summary = ZxString(label).append(" refused: ").append(reasonOf(error));
  };

  ZxPack* content = request.content();
  const int type = content ? content->typeId() : 0;
  const bool isCommandRecord = type == ZxCommand::kClassNumber || type == ZxModifyCommand::kClassNumber ||
                               type == ZxBumpCommand::kClassNumber;
  // A null name means the code is unknown to commandName. Modify-work is refused even though it
  // has a name.
  if (!name || code == ZxCommandCode::kModifyWork) {
    fail(errorOf(kMessageInvalid, "this supervisor does not carry out this command"));
    return;
  }
  // Modify needs a ZxModifyCommand and bump a ZxBumpCommand. Other codes accept any of the three
  // record types.
  if (!isCommandRecord || (code == ZxCommandCode::kModifyJob && type != ZxModifyCommand::kClassNumber) ||
      (code == ZxCommandCode::kBumpJob && type != ZxBumpCommand::kClassNumber)) {
    fail(errorOf(kMessageInvalid, "the request holds no command record of the right kind"));
    return;
  }
  ZxCommand& cmd = *static_cast<ZxCommand*>(content);
  Filters filters;
  ZxErr error;
  if (!readFilters(cmd.filterList(), filters, error)) {
    fail(error);
    return;
  }
  const ZxModifyCommand* modify =
      code == ZxCommandCode::kModifyJob ? static_cast<ZxModifyCommand*>(content) : nullptr;
  if (modify && !checkModifyFields(modify->fields(), error)) {
    fail(error);
    return;
  }
  const ZxBumpCommand* bump =
      code == ZxCommandCode::kBumpJob ? static_cast<ZxBumpCommand*>(content) : nullptr;
  // Only directions 1 and 2 are accepted.
  if (bump && bump->direction() != 1 && bump->direction() != 2) {
    fail(errorOf(ZxErr::kFreeText, ZxString("unknown bump direction ").appendInt(bump->direction())));
    return;
  }
  const bool work = isWorkCommand(code);

  std::map<int, Target> targets;
  std::vector<ZxJobId> unknownJobs;
  std::vector<ZxWorkId> unknownWork;
  // Ids below 1 are reported unknown without reaching the store. Repeated ids for one job merge
  // into one Target: "7" and "7.2" set `whole` and subjob 2. For a work command, any job id means
  // all of its work.
  for (int i = 0; i < cmd.jobIdList().count(); ++i) {
    const ZxJobId* id = cmd.jobIdList().get(i);
    if (!id) continue;
    if (id->id() < 1) {
      unknownJobs.push_back(*id);
      continue;
    }
    Target& t = targets[id->id()];
    if (work)
      t.allWork = true;
    else if (id->subId() == ZxJobId::kAllSubjobs)
      t.allSubjobs = true;
    else if (id->subId() >= 0)
      t.subjobs.insert(id->subId());
    else
      t.whole = true;
  }
  if (work) {
    for (int i = 0; i < cmd.workIdList().count(); ++i) {
      const ZxWorkId* id = cmd.workIdList().get(i);
      if (!id) continue;
      if (id->id() < 1)
        unknownWork.push_back(*id);
      else
        targets[id->id()].work.push_back(*id);
    }
  }
  Selection selection;
  selection.conditions = filters.conditions;
  // When ids are given, the store visits only those jobs, and the filters still decide `passed`.
  // With neither ids nor filters the command is refused, since it would otherwise reach every job.
  if (!targets.empty()) {
    selection.byIds = true;
    for (const auto& t : targets) selection.ids.push_back(t.first);
  } else if (filters.conditions.empty()) {
    fail(errorOf(kNoSuchJobs, "the command names no jobs"));
    return;
  }

  const int64_t now = clock_();
  const int seconds = settings_.simulateSeconds > 0 ? settings_.simulateSeconds : 0;
  // Administrators are exempt from restrictions.
  const bool restricted = cmd.restrictions() && !isAdmin(request.user());
  // A limit of zero or below means no limit.
  const int limit = cmd.limit() > 0 ? cmd.limit() : 0;
  int acted = 0;
  std::set<int> seen;
  std::vector<ZxJobId> denied, unknownSubjobs, wholeOnly, shoved, modifyFailed;
  ZxString modifyError;
  std::vector<ZxJobId> affectedJobs;
  std::vector<ZxWorkId> affectedWork;

  // Called for each job the store visits, and `passed` says whether it met the filters. `seen`
  // records every visited job, even one that did not pass, so none of these is later reported
  // unknown. An empty Outcome leaves the job as it was.
  Store::Update update = [&](ZxJob& job, bool passed) -> Store::Outcome {
    const int id = job.id();
    seen.insert(id);
    if (!passed) return {};
    if (restricted && job.user() != request.user()) {
      denied.push_back(ZxJobId(id));
      return {};
    }
    // `acted` counts jobs, subjobs and work items together, so the limit caps their total.
    const bool room = limit == 0 || acted < limit;
    if (!room) return {};
    auto it = targets.find(id);
    // A job reached through filters alone acts as if named whole, with all of its work.
    Target filtered;
    filtered.whole = true;
    filtered.allWork = true;
    const Target& t = it != targets.end() ? it->second : filtered;
    bool changed = false;

    // A job is removed only when named whole. Naming only "7.2" reports job 7 under "whole jobs
    // only" and leaves it in place.
    if (code == ZxCommandCode::kRemoveJob) {
      if (!t.subjobs.empty() || t.allSubjobs) wholeOnly.push_back(ZxJobId(id));
      if (!t.whole) return {};
      affectedJobs.push_back(ZxJobId(id));
      ++acted;
      return {Store::kRemove, -1};
    }
    // Shove never changes a job; each job that passes is reported under kNoHosts.
    if (code == ZxCommandCode::kShoveJob) {
      shoved.push_back(ZxJobId(id));
      return {};
    }
    if (modify || bump) {
      // Both change the job as a whole, whichever of its parts was named.
      ZxErr why;
      // modifyError keeps only the most recent reason, and that one text goes out for every job in
      // modifyFailed.
      if (modify && !applyModify(job, modify->job(), modify->fields(), now, why)) {
        modifyFailed.push_back(ZxJobId(id));
        modifyError = reasonOf(why);
        return {};
      }
      if (bump) bumpJob(job, bump->direction(), bump->diff(), now);
      affectedJobs.push_back(ZxJobId(id));
      ++acted;
      changed = true;
    } else if (work) {
      std::vector<ZxWork*> items;
      if (t.allWork) {
        for (int i = 0; i < job.agenda().count(); ++i)
          if (ZxWork* w = job.agenda().get(i)) items.push_back(w);
      }
      for (const ZxWorkId& wid : t.work) {
        std::vector<ZxWork*> named = itemsNamed(job, wid);
        if (named.empty()) unknownWork.push_back(wid);
        items.insert(items.end(), named.begin(), named.end());
      }
      // `done` keeps an item named twice, by job id and by work id, from being applied twice.
      std::set<const ZxWork*> done;
      for (ZxWork* w : items) {
        // The limit is checked per item, so a job may be only partly processed.
        if (!done.insert(w).second || (limit && acted >= limit)) continue;
        if (!applyToWork(code, job, *w, now)) continue;
        affectedWork.push_back(workIdOf(job, *w));
        ++acted;
        changed = true;
      }
    } else {
      if (t.whole && applyToJob(code, job, now)) {
        affectedJobs.push_back(ZxJobId(id));
        ++acted;
        changed = true;
      }
      // A copy, so that ".*" can add every subjob. Numbers with no matching subjob are reported
      // unknown.
      std::set<int> subjobs = t.subjobs;
      if (t.allSubjobs)
        for (int i = 0; i < job.subjobs().count(); ++i)
          if (const ZxSubjob* s = job.subjobs().get(i)) subjobs.insert(s->id());
      for (int sub : subjobs) {
        ZxSubjob* s = findSubjob(job, sub);
        if (!s) {
          unknownSubjobs.push_back(ZxJobId(id, sub));
          continue;
        }
        if ((limit && acted >= limit) || !applyToSubjob(code, job, *s, now)) continue;
        affectedJobs.push_back(ZxJobId(id, sub));
        ++acted;
        changed = true;
      }
    }
    // Only a changed job is settled and written back, with its new due time.
    if (!changed) return {};
    settle(job, now);
    return {Store::kWrite, dueTime(job, now, seconds)};
  };

  if (!store_.changeJobs(selection, update, error)) {
    // Nothing was changed: the lists the visit filled do not hold.
    fail(error);
    return;
  }
  // For a target the store never visited, its work ids are reported unknown. The job id itself is
  // reported only when it was named as a job, not just through work ids.
  for (const auto& t : targets) {
    if (seen.count(t.first)) continue;
    if (work && !t.second.work.empty()) {
      unknownWork.insert(unknownWork.end(), t.second.work.begin(), t.second.work.end());
      if (!t.second.allWork) continue;
    }
    unknownJobs.push_back(ZxJobId(t.first));
  }
  for (const ZxJobId& id : affectedJobs)
    if (ZxJobId* copy = new (std::nothrow) ZxJobId(id)) result->jobIdList().append(copy);
  for (const ZxWorkId& id : affectedWork)
    if (ZxWorkId* copy = new (std::nothrow) ZxWorkId(id)) result->workIdList().append(copy);
  unknownJobs.insert(unknownJobs.end(), unknownSubjobs.begin(), unknownSubjobs.end());
  // Each fault is added only when its lists hold ids.
  addFault(*result, kNoSuchJobs, ZxString(), unknownJobs, unknownWork);
  addFault(*result, ZxErr::kAccessDenied, ZxString(), denied, {});
  addFault(*result, kNoHosts, ZxString(), shoved, {});
  addFault(*result, ZxErr::kFreeText, "remove applies to whole jobs only", wholeOnly, {});
  addFault(*result, ZxErr::kFreeText, modifyError, modifyFailed, {});

  // For example: "suspend: 3 affected, 1 unknown, 2 denied".
  summary = ZxString(label).append(": ").appendInt(acted).append(" affected");
  if (!unknownJobs.empty() || !unknownWork.empty())
    summary.append(", ")
        .appendInt(static_cast<int>(unknownJobs.size() + unknownWork.size()))
        .append(" unknown");
  if (!denied.empty()) summary.append(", ").appendInt(static_cast<int>(denied.size())).append(" denied");
}

// ---- simulation ------------------------------------------------------------------------------------

bool Handler::tick(ZxString& summary) {
  // A negative simulateSeconds turns the simulation off.
  if (settings_.simulateSeconds < 0) return false;
  const int64_t now = clock_();
  ZxErr error;
  bool due = false;
  // Checking for due jobs first skips changeJobs when nothing is due.
  if (!store_.anyDue(now, due, error)) {
    summary = ZxString("simulation: ").append(reasonOf(error));
    return false;
  }
  if (!due) return false;
  const int seconds = settings_.simulateSeconds;
  Selection selection;
  // Selects only the jobs due by now.
  selection.dueBy = now;
  int moved = 0;
  Store::Update update = [&](ZxJob& job, bool) -> Store::Outcome {
    if (simulate(job, now, seconds)) ++moved;
    // Written even when nothing moved, to carry the new due time.
    return {Store::kWrite, dueTime(job, now, seconds)};
  };
  if (!store_.changeJobs(selection, update, error)) {
    summary = ZxString("simulation: ").append(reasonOf(error));
    return false;
  }
  // False is returned both when idle and on failure; only a failure, or a move, sets `summary`.
  if (moved == 0) return false;
  summary = ZxString("simulation: ").appendInt(moved).append(moved == 1 ? " job moved" : " jobs moved");
  return true;
}

}  // namespace zx::sup
