// The fields of a job as its hash shows them (jobToHash() and the other
// writers of commands/zx_job_hash.h): the same keys in the same order, handed
// to a visitor as typed values instead of written as one package string.
// The writers of typed output (the command line's JSON, the Python
// module's dicts) build their values from this directly, without writing a
// job hash and reading it back; a test holds the two in step.
//
// A visitor V offers:
//   void number(const char* key, long long value);
//   void text(const char* key, const ZxString& value);
//   void text(const char* key, const char* value);      // status names
//   void package(const char* key, const ZxString& compact);
//       a free-form package in its compact text ("" when there is none)
//   template <class F> void hash(const char* key, F&& fill);
//       a nested hash; fill(V& nested) visits its fields
//   template <class F> void list(const char* key, F&& fill);
//       an array of hashes; fill(L& list) calls list.item(fill) once per
//       element, each fill(V& nested) visiting the element's fields
// Keys are string literals that live as long as the program.
//
// Times. The hash carries no times; a visitor that wants them as well
// declares `static constexpr bool kTimes = true;` and offers
//   void time(const char* key, const ZxTime& value);      // unset: value 0
// and is handed a job's "submittime", "starttime" and "endtime" after its
// tallies, a subjob's and a work item's "starttime" and "endtime" (and a
// work item's "retries", as a number) after their packages.
#pragma once

#include <type_traits>

#include "model/zx_job.h"
#include "model/zx_status_tally.h"
#include "model/zx_subjob.h"
#include "model/zx_work.h"

namespace zx {

namespace jobfields {

// Whether the visitor V wants the times (see above).
template <class V, class = void>
struct WantsTimes : std::false_type {};
template <class V>
struct WantsTimes<V, std::enable_if_t<V::kTimes>> : std::true_type {};

template <class V>
void visitTally(const ZxStatusTally& t, V& v) {
  v.number("running", t.running());
  v.number("blocked", t.blocked());
  v.number("complete", t.complete());
  v.number("pending", t.pending());
  v.number("suspended", t.suspended());
  v.number("failed", t.failed());
  v.number("killed", t.killed());
  v.number("waiting", t.waiting());
  v.number("unknown", t.unknown());
}

template <class V>
void visitSubjob(const ZxSubjob& s, V& v) {
  v.number("id", s.id());
  v.number("pid", s.pid());
  v.number("address", static_cast<long long>(s.address().number()));
  v.text("status", s.status().name());
  v.text("host", s.host());
  v.text("data", s.data());
  v.text("result", s.result());
  v.package("package", s.data());
  v.package("resultpackage", s.result());
  if constexpr (WantsTimes<V>::value) {
    v.time("starttime", s.timeStart());
    v.time("endtime", s.timeComplete());
  }
}

template <class V>
void visitWork(const ZxWork& work, V& v) {
  v.number("pid", work.pid());
  v.number("id", work.id());
  v.number("subid", work.subId());
  v.number("address", static_cast<long long>(work.address().number()));
  v.text("status", work.status().name());
  v.text("name", work.name());
  v.text("host", work.host());
  v.text("data", work.data());
  v.text("result", work.result());
  v.package("package", work.data());
  v.package("resultpackage", work.result());
  if constexpr (WantsTimes<V>::value) {
    v.time("starttime", work.timeStart());
    v.time("endtime", work.timeComplete());
    v.number("retries", work.retry());
  }
}

template <class V>
void visitJob(const ZxJob& job, V& v) {
  v.number("id", job.id());
  v.number("pid", job.pid());
  v.number("pgrp", job.pgrp());
  v.number("priority", job.priority());
  v.text("user", job.user());
  v.text("status", job.status().name());
  v.text("subjobstatus", job.subjobStatus().name());
  v.text("agendastatus", job.agendaStatus().name());
  v.text("name", job.name());
  v.text("label", job.label());
  v.text("requirements", job.requirements());
  v.text("restrictions", job.restrictions());
  v.text("reservations", job.reservations());
  v.text("cluster", job.cluster());
  v.text("groups", job.groups());
  v.text("hosts", job.hosts());
  v.number("cpus", job.cpus());
  v.text("prototype", job.prototype());
  v.text("data", job.data());
  v.package("package", job.data());
  v.hash("cpustally", [&](auto& h) { visitTally(job.cpusTally(), h); });
  v.hash("todotally", [&](auto& h) { visitTally(job.todoTally(), h); });
  if constexpr (WantsTimes<V>::value) {
    v.time("submittime", job.timeSubmit());
    v.time("starttime", job.timeStart());
    v.time("endtime", job.timeComplete());
  }
  if (job.subjobs().count() > 0)
    v.list("subjobs", [&](auto& list) {
      for (int i = 0; i < job.subjobs().count(); ++i)
        if (const ZxSubjob* s = job.subjobs().get(i)) list.item([&](auto& h) { visitSubjob(*s, h); });
    });
  if (job.agenda().count() > 0)
    v.list("agenda", [&](auto& list) {
      for (int i = 0; i < job.agenda().count(); ++i)
        if (const ZxWork* w = job.agenda().get(i)) list.item([&](auto& h) { visitWork(*w, h); });
    });
}

}  // namespace jobfields

}  // namespace zx
