// The key tables of the job, work, callback, subjob, tally and modify
// hashes, and the order of the job keys that act on one another.
#include "commands/zx_hash_keys.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <utility>

#include "model/zx_flags.h"
#include "util/zx_out_of_memory.h"

namespace zx {

namespace {

constexpr long long kIntLow = INT_MIN;
constexpr long long kIntHigh = INT_MAX;
// An IPv4 address as its unsigned 32-bit number.
constexpr long long kAddressHigh = 0xFFFFFFFFLL;

ZxString textOf(const char* bytes, int n) { return ZxString(bytes, n); }

// Rows of the tables. R is the member of HashTarget that the setters use.
#define ZX_INT_KEY(R, key, setter)                                                              \
  {                                                                                             \
    key, HashValue::kInteger, HashKeyUse::kField, HashRecord::kJob, kIntLow, kIntHigh, nullptr, \
        [](HashTarget& t, long long v) { t.R->setter(static_cast<int>(v)); }, nullptr           \
  }
#define ZX_TEXT_KEY(R, key, setter)                                                      \
  {                                                                                      \
    key, HashValue::kText, HashKeyUse::kField, HashRecord::kJob, 0, 0, nullptr, nullptr, \
        [](HashTarget& t, const char* b, int n) { t.R->setter(b, n); }                   \
  }
// A callback's texts, which it sets from whole strings.
#define ZX_CALLBACK_TEXT_KEY(key, setter)                                                \
  {                                                                                      \
    key, HashValue::kText, HashKeyUse::kField, HashRecord::kJob, 0, 0, nullptr, nullptr, \
        [](HashTarget& t, const char* b, int n) { t.callback->setter(textOf(b, n)); }    \
  }
#define ZX_STATUS_KEY(R, key, setter)                                                                 \
  {                                                                                                   \
    key, HashValue::kStatus, HashKeyUse::kField, HashRecord::kJob, 0, 0, &StatusCode::table, nullptr, \
        [](HashTarget& t, const char* b, int n) {                                                     \
          t.R->setter(ZxStatus(StatusCode::valueOf(textOf(b, n))));                                   \
        }                                                                                             \
  }
// A free-form package, stored as its compact text in the field `setter` sets.
#define ZX_PACKAGE_KEY(R, key, setter)                                                      \
  {                                                                                         \
    key, HashValue::kPackage, HashKeyUse::kField, HashRecord::kJob, 0, 0, nullptr, nullptr, \
        [](HashTarget& t, const char* b, int n) { t.R->setter(b, n); }                      \
  }
// Keys that are read and checked but not stored.
#define ZX_SHOWN_KEY(key, kind) \
  { key, kind, HashKeyUse::kNotStored, HashRecord::kJob, kIntLow, kIntHigh, nullptr, nullptr, nullptr }
#define ZX_SHOWN_ADDRESS_KEY(key)                                                                          \
  {                                                                                                        \
    key, HashValue::kInteger, HashKeyUse::kNotStored, HashRecord::kJob, 0, kAddressHigh, nullptr, nullptr, \
        nullptr                                                                                            \
  }
#define ZX_SHOWN_STATUS_KEY(key)                                                                          \
  {                                                                                                       \
    key, HashValue::kStatus, HashKeyUse::kNotStored, HashRecord::kJob, 0, 0, &StatusCode::table, nullptr, \
        nullptr                                                                                           \
  }

const HashKey kJobKeys[] = {
    ZX_INT_KEY(job, "id", setId),
    ZX_INT_KEY(job, "pid", setPid),
    ZX_INT_KEY(job, "pgrp", setPgrp),
    ZX_INT_KEY(job, "priority", setPriority),
    ZX_TEXT_KEY(job, "user", setUser),
    ZX_TEXT_KEY(job, "domain", setDomain),
    ZX_STATUS_KEY(job, "status", setStatus),
    ZX_STATUS_KEY(job, "subjobstatus", setSubjobStatus),
    ZX_STATUS_KEY(job, "agendastatus", setAgendaStatus),
    ZX_TEXT_KEY(job, "name", setName),
    ZX_TEXT_KEY(job, "label", setLabel),
    ZX_TEXT_KEY(job, "kind", setKind),
    ZX_TEXT_KEY(job, "account", setAccount),
    ZX_TEXT_KEY(job, "requirements", setRequirements),
    ZX_TEXT_KEY(job, "restrictions", setRestrictions),
    ZX_TEXT_KEY(job, "reservations", setReservations),
    ZX_TEXT_KEY(job, "cluster", setCluster),
    ZX_TEXT_KEY(job, "groups", setGroups),
    ZX_TEXT_KEY(job, "omitgroups", setOmitGroups),
    ZX_TEXT_KEY(job, "hosts", setHosts),
    ZX_TEXT_KEY(job, "omithosts", setOmitHosts),
    ZX_TEXT_KEY(job, "hostorder", setHostOrder),
    ZX_INT_KEY(job, "cpus", setCpus),
    ZX_TEXT_KEY(job, "prototype", setPrototype),
    ZX_INT_KEY(job, "retrysubjob", setRetrySubjob),
    ZX_INT_KEY(job, "retrywork", setRetryWork),
    ZX_TEXT_KEY(job, "mailaddress", setMailAddress),
    ZX_TEXT_KEY(job, "dependency", setDependency),
    // Numbers only: zxjobflagint turns flag names into the number.
    ZX_INT_KEY(job, "flags", setFlags),
    // "data" and "package" both set the data field; the later pair wins.
    ZX_TEXT_KEY(job, "data", setData),
    ZX_PACKAGE_KEY(job, "package", setData),
    {"timelimit", HashValue::kInteger, HashKeyUse::kTimelimit, HashRecord::kJob, kIntLow, kIntHigh, nullptr,
     nullptr, nullptr},
    {"agenda", HashValue::kList, HashKeyUse::kAgenda, HashRecord::kWork, 0, 0, nullptr, nullptr, nullptr},
    {"callbacks", HashValue::kList, HashKeyUse::kCallbacks, HashRecord::kCallback, 0, 0, nullptr, nullptr,
     nullptr},
    // What the job hash writer shows besides the fields above.
    {"subjobs", HashValue::kList, HashKeyUse::kNotStored, HashRecord::kSubjob, 0, 0, nullptr, nullptr,
     nullptr},
    {"cpustally", HashValue::kTally, HashKeyUse::kNotStored, HashRecord::kTally, 0, 0, nullptr, nullptr,
     nullptr},
    {"todotally", HashValue::kTally, HashKeyUse::kNotStored, HashRecord::kTally, 0, 0, nullptr, nullptr,
     nullptr},
    // The command line's JSON of a job adds its submit time as a date text.
    ZX_SHOWN_KEY("submittime", HashValue::kTime),
    ZX_SHOWN_KEY("starttime", HashValue::kTime),
    ZX_SHOWN_KEY("endtime", HashValue::kTime),
};

const HashKey kWorkKeys[] = {
    ZX_INT_KEY(work, "pid", setPid),
    ZX_INT_KEY(work, "id", setId),
    ZX_INT_KEY(work, "subid", setSubId),
    {"address", HashValue::kInteger, HashKeyUse::kField, HashRecord::kJob, 0, kAddressHigh, nullptr,
     [](HashTarget& t, long long v) { t.work->setAddress(ZxAddress(static_cast<uint32_t>(v))); }, nullptr},
    ZX_TEXT_KEY(work, "name", setName),
    ZX_TEXT_KEY(work, "host", setHost),
    ZX_STATUS_KEY(work, "status", setStatus),
    ZX_TEXT_KEY(work, "data", setData),
    ZX_PACKAGE_KEY(work, "package", setData),
    ZX_TEXT_KEY(work, "result", setResult),
    ZX_PACKAGE_KEY(work, "resultpackage", setResult),
    ZX_SHOWN_KEY("starttime", HashValue::kTime),
    ZX_SHOWN_KEY("endtime", HashValue::kTime),
    ZX_SHOWN_KEY("retries", HashValue::kInteger),
};

const HashKey kCallbackKeys[] = {
    ZX_INT_KEY(callback, "id", setId),
    ZX_INT_KEY(callback, "pid", setPid),
    ZX_CALLBACK_TEXT_KEY("code", setCode),
    ZX_CALLBACK_TEXT_KEY("triggers", setTriggers),
    ZX_CALLBACK_TEXT_KEY("user", setUser),
    // By name; MEL's reader stores 5, "unknown", for a name it does not know.
    {"language", HashValue::kText, HashKeyUse::kField, HashRecord::kJob, 0, 0, &CallbackLanguage::table,
     nullptr,
     [](HashTarget& t, const char* b, int n) {
       t.callback->setLanguage(CallbackLanguage::valueOf(textOf(b, n)));
     }},
    ZX_INT_KEY(callback, "count", setCount),
    ZX_INT_KEY(callback, "maximum", setMaximum),
    // Held as text, but read as a number: "ready" is always a decimal.
    {"ready", HashValue::kInteger, HashKeyUse::kField, HashRecord::kJob, kIntLow, kIntHigh, nullptr,
     [](HashTarget& t, long long v) { t.callback->setReady(ZxString(static_cast<int>(v))); }, nullptr},
};

// No reader stores a subjob: the supervisor makes them.
const HashKey kSubjobKeys[] = {
    ZX_SHOWN_KEY("id", HashValue::kInteger),
    ZX_SHOWN_KEY("pid", HashValue::kInteger),
    ZX_SHOWN_ADDRESS_KEY("address"),
    ZX_SHOWN_STATUS_KEY("status"),
    ZX_SHOWN_KEY("host", HashValue::kText),
    ZX_SHOWN_KEY("data", HashValue::kText),
    ZX_SHOWN_KEY("result", HashValue::kText),
    ZX_SHOWN_KEY("package", HashValue::kPackage),
    ZX_SHOWN_KEY("resultpackage", HashValue::kPackage),
    ZX_SHOWN_KEY("starttime", HashValue::kTime),
    ZX_SHOWN_KEY("endtime", HashValue::kTime),
};

const HashKey kTallyKeys[] = {
    ZX_SHOWN_KEY("running", HashValue::kInteger),   ZX_SHOWN_KEY("blocked", HashValue::kInteger),
    ZX_SHOWN_KEY("complete", HashValue::kInteger),  ZX_SHOWN_KEY("pending", HashValue::kInteger),
    ZX_SHOWN_KEY("suspended", HashValue::kInteger), ZX_SHOWN_KEY("failed", HashValue::kInteger),
    ZX_SHOWN_KEY("killed", HashValue::kInteger),    ZX_SHOWN_KEY("waiting", HashValue::kInteger),
    ZX_SHOWN_KEY("unknown", HashValue::kInteger),
};

// The keys of a modify hash, each named as the field to change.
const HashKey kModifyKeys[] = {
    ZX_INT_KEY(job, "priority", setPriority),
    ZX_TEXT_KEY(job, "name", setName),
    ZX_TEXT_KEY(job, "cluster", setCluster),
    ZX_TEXT_KEY(job, "kind", setKind),
    ZX_TEXT_KEY(job, "account", setAccount),
    ZX_TEXT_KEY(job, "restrictions", setRestrictions),
    ZX_TEXT_KEY(job, "requirements", setRequirements),
    ZX_TEXT_KEY(job, "reservations", setReservations),
    ZX_TEXT_KEY(job, "groups", setGroups),
    ZX_TEXT_KEY(job, "hosts", setHosts),
    ZX_TEXT_KEY(job, "hostorder", setHostOrder),
    ZX_INT_KEY(job, "timeout", setTimeout),
    ZX_INT_KEY(job, "cpus", setCpus),
};

#undef ZX_INT_KEY
#undef ZX_TEXT_KEY
#undef ZX_CALLBACK_TEXT_KEY
#undef ZX_STATUS_KEY
#undef ZX_PACKAGE_KEY
#undef ZX_SHOWN_KEY
#undef ZX_SHOWN_ADDRESS_KEY
#undef ZX_SHOWN_STATUS_KEY

template <size_t N>
const HashKey* findIn(const HashKey (&table)[N], const char* bytes, int n) {
  for (const HashKey& row : table)
    if (std::strlen(row.name) == static_cast<size_t>(n) &&
        std::memcmp(row.name, bytes, static_cast<size_t>(n)) == 0)
      return &row;
  return nullptr;
}

// The callback that a job's time limit becomes: fail the subjob that runs
// out of time.
ZxCallback* newTimelimitCallback() {
  ZxCallback* c = zxNew<ZxCallback>();
  if (!c) return nullptr;
  c->setLanguage(CallbackLanguage::kZexa);
  c->setTriggers("timeout-subjob-self-*");
  c->setCode("fail-subjob-self");
  return c;
}

}  // namespace

const HashKey* findHashKey(HashRecord record, const char* bytes, int n) {
  if (!bytes || n <= 0) return nullptr;
  switch (record) {
    case HashRecord::kJob:
      return findIn(kJobKeys, bytes, n);
    case HashRecord::kWork:
      return findIn(kWorkKeys, bytes, n);
    case HashRecord::kCallback:
      return findIn(kCallbackKeys, bytes, n);
    case HashRecord::kSubjob:
      return findIn(kSubjobKeys, bytes, n);
    case HashRecord::kModify:
      return findIn(kModifyKeys, bytes, n);
    case HashRecord::kTally:
      return findIn(kTallyKeys, bytes, n);
  }
  return nullptr;
}

const HashKey* hashKeys(HashRecord record, int& count) {
  auto rows = [&count](const auto& table) {
    count = static_cast<int>(sizeof table / sizeof table[0]);
    return &table[0];
  };
  switch (record) {
    case HashRecord::kJob:
      return rows(kJobKeys);
    case HashRecord::kWork:
      return rows(kWorkKeys);
    case HashRecord::kCallback:
      return rows(kCallbackKeys);
    case HashRecord::kSubjob:
      return rows(kSubjobKeys);
    case HashRecord::kModify:
      return rows(kModifyKeys);
    case HashRecord::kTally:
      return rows(kTallyKeys);
  }
  count = 0;
  return nullptr;
}

HashValue hashValueKind(HashRecord record, const ZxString& key) {
  const HashKey* row = findHashKey(record, key.c_str(), key.length());
  return row ? row->kind : HashValue::kUnknown;
}

HashRecord listElementRecord(const ZxString& key) {
  const HashKey* row = findHashKey(HashRecord::kJob, key.c_str(), key.length());
  return row && row->kind == HashValue::kList ? row->inner : HashRecord::kSubjob;
}

const char* recordWord(HashRecord record) {
  switch (record) {
    case HashRecord::kJob:
      return "job";
    case HashRecord::kWork:
      return "agenda item";
    case HashRecord::kCallback:
      return "callback";
    case HashRecord::kSubjob:
      return "subjob";
    case HashRecord::kModify:
      return "modify";
    case HashRecord::kTally:
      return "tally";
  }
  return "job";
}

void JobKeyOrder::timelimit(long long limit) {
  ++pair_;
  if (limit < 0 || !job_) return;  // no time limit: changes nothing
  job_->setTimeout(static_cast<int>(limit));
  timelimitAt_ = pair_;
}

void JobKeyOrder::agenda(ZxWorkList& items) {
  ++pair_;
  if (job_) job_->agenda() = std::move(items);
  items.clear();
}

void JobKeyOrder::callbacks(ZxCallbackList& items) {
  ++pair_;
  callbacks_ = std::move(items);
  items.clear();
  callbacksAt_ = pair_;
}

void JobKeyOrder::finish() {
  if (!job_) return;
  ZxCallbackList& out = job_->callbacks();
  auto appendTimelimit = [&out] {
    if (ZxCallback* c = newTimelimitCallback()) out.append(c);
  };
  if (timelimitAt_ > 0 && timelimitAt_ < callbacksAt_) appendTimelimit();
  for (int i = 0; i < callbacks_.count(); ++i) out.append(callbacks_.get(i));
  callbacks_.forget();  // the job owns them now
  if (timelimitAt_ > callbacksAt_) appendTimelimit();
}

}  // namespace zx
