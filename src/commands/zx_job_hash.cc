// Job hashes to records and back: MEL's lenient reading of the job, work,
// callback and modify hashes through their key tables, the check for nested
// levels cut short, and the writers of the job, subjob, work and tally
// hashes.
#include "commands/zx_job_hash.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "commands/zx_package_string.h"
#include "commands/zx_package_tree.h"
#include "model/zx_flags.h"
#include "model/zx_string_list.h"
#include "util/zx_out_of_memory.h"

namespace zx {

namespace {

// ---- Reading -----------------------------------------------------------------

// One value of a hash pair: a view into the text being read, or into the
// element reader's own buffer; valid until the reader moves on.
struct Value {
  const char* bytes;
  int n;

  ZxString text() const { return ZxString(bytes, n); }
  int toInt() const { return text().toInt(); }
  ZxString compact() const { return packageToCompact(bytes, n); }
  // A number read wider than int, for an IPv4 number in decimal: addresses
  // from 128.0.0.0 up (written unsigned) come back whole on every platform,
  // and the address setter takes a negative number modulo 2^32, as a
  // signed reading would give.
  long long wide() const {
    ZxString t = text();
    return std::strtoll(t.c_str(), nullptr, 10);
  }
};

bool sameKey(const ZxString& key, const char* name) {
  size_t n = std::strlen(name);
  return static_cast<size_t>(key.length()) == n && std::memcmp(key.c_str(), name, n) == 0;
}

// Calls apply(key, value) for every pair of the hash (or array) `bytes`, in
// order. Any other text has no pairs; a final key without a value is dropped.
template <class Apply>
void forEachPair(const char* bytes, int n, Apply&& apply) {
  PackageElementReader reader(bytes, n);
  if (reader.kind() == PackageKind::kScalar) return;
  ZxString key;
  const char* b = nullptr;
  int len = 0;
  while (reader.next(b, len)) {
    key.assign(b, len);  // the value's view may reuse the reader's buffer
    if (!reader.next(b, len)) return;
    apply(key, Value{b, len});
  }
}

// Calls item(bytes, n) for every element of `value` when it is an array
// package; answers whether it was one.
template <class Item>
bool forEachArrayElement(const Value& value, Item&& item) {
  PackageElementReader reader(value.bytes, value.n);
  if (reader.kind() != PackageKind::kArray) return false;
  const char* b = nullptr;
  int len = 0;
  while (reader.next(b, len)) item(b, len);
  return true;
}

// Stores `value` in the field of `row`, read by the lenient rules: an
// integer with ZxString::toInt (a key whose range passes int's wider), a
// text or a name as it is, a package as its compact text.
void applyField(const HashKey& row, HashTarget& target, const Value& value) {
  if (row.use != HashKeyUse::kField) return;
  switch (row.kind) {
    case HashValue::kInteger:
      if (row.setNumber) row.setNumber(target, row.high > INT_MAX ? value.wide() : value.toInt());
      break;
    case HashValue::kText:
    case HashValue::kStatus:
      if (row.setText) row.setText(target, value.bytes, value.n);
      break;
    case HashValue::kPackage:
      if (row.setText) {
        const ZxString compact = value.compact();
        row.setText(target, compact.c_str(), compact.length());
      }
      break;
    default:
      break;
  }
}

void readRecord(const char* bytes, int n, HashRecord record, HashTarget target) {
  forEachPair(bytes, n, [&](const ZxString& key, const Value& value) {
    if (const HashKey* row = findHashKey(record, key.c_str(), key.length())) applyField(*row, target, value);
  });
}

void readJob(const char* bytes, int n, ZxJob& job) {
  JobKeyOrder order(&job);
  HashTarget target;
  target.job = &job;
  forEachPair(bytes, n, [&](const ZxString& key, const Value& value) {
    const HashKey* row = findHashKey(HashRecord::kJob, key.c_str(), key.length());
    if (!row) return;
    switch (row->use) {
      case HashKeyUse::kTimelimit:
        order.timelimit(value.toInt());
        break;
      case HashKeyUse::kAgenda: {
        ZxWorkList items;
        bool isArray = forEachArrayElement(value, [&](const char* b, int len) {
          HashTarget item;
          item.work = zxNew<ZxWork>();
          if (!item.work) return;
          readRecord(b, len, HashRecord::kWork, item);
          items.append(item.work);
        });
        if (isArray) order.agenda(items);
        break;
      }
      case HashKeyUse::kCallbacks: {
        ZxCallbackList items;
        bool isArray = forEachArrayElement(value, [&](const char* b, int len) {
          HashTarget item;
          item.callback = zxNew<ZxCallback>();
          if (!item.callback) return;
          readRecord(b, len, HashRecord::kCallback, item);
          items.append(item.callback);
        });
        if (isArray) order.callbacks(items);
        break;
      }
      case HashKeyUse::kField:
        applyField(*row, target, value);
        break;
      case HashKeyUse::kNotStored:
        break;
    }
  });
  order.finish();
}

// ---- Writing -----------------------------------------------------------------

// Writes one level: "{" or "(", the quoted elements separated by one blank,
// then "}" or ")". The same text as writePackage() of the list headed by
// "hash" or "array", without building the list.
class LevelWriter {
 public:
  LevelWriter(ZxString& out, bool hash) : out_(out), close_(hash ? '}' : ')') {
    out_.append(hash ? '{' : '(');
  }
  LevelWriter(const LevelWriter&) = delete;
  LevelWriter& operator=(const LevelWriter&) = delete;

  void element(const char* bytes, int n) {
    separate();
    appendQuotedElement(bytes, n, out_);
  }
  void element(const ZxString& s) { element(s.c_str(), s.length()); }
  void pair(const char* key, const ZxString& value) {
    element(key, static_cast<int>(std::strlen(key)));
    element(value);
  }
  void pair(const char* key, const char* value) {
    element(key, static_cast<int>(std::strlen(key)));
    element(value, static_cast<int>(std::strlen(value)));
  }
  void pair(const char* key, long long number) {
    char digits[24];
    int n = std::snprintf(digits, sizeof digits, "%lld", number);
    element(key, static_cast<int>(std::strlen(key)));
    element(digits, n);
  }
  void finish() { out_.append(close_); }

 private:
  void separate() {
    if (any_) out_.append(' ');
    any_ = true;
  }
  ZxString& out_;
  char close_;
  bool any_ = false;
};

// The package string of a compact text; "" for an empty one. The packages
// of one hash (a job's, its subjobs' and its work items') share one
// allowance for the escapes that deep nesting multiplies, so that a hash of
// many small hostile packages stays as bounded as one package. Every level
// of quoting around a package doubles its escapes again: a work item's
// package sits two levels deeper in a job hash (in the work hash, in the
// agenda array) than the job's own, so it is charged `weight` 4 there.
ZxString packageOf(const ZxString& compact, long long& allowance, int weight) {
  if (compact.isEmpty()) return ZxString();
  long long share = allowance / weight;
  const long long before = share;
  ZxString package = compactToPackage(compact, share);
  allowance -= (before - share) * weight;
  return package;
}

// Weight of the packages of subjobs and work items written inside a job hash.
constexpr int kNestedWeight = 4;

void appendTally(const ZxStatusTally& t, ZxString& out) {
  LevelWriter w(out, true);
  w.pair("running", t.running());
  w.pair("blocked", t.blocked());
  w.pair("complete", t.complete());
  w.pair("pending", t.pending());
  w.pair("suspended", t.suspended());
  w.pair("failed", t.failed());
  w.pair("killed", t.killed());
  w.pair("waiting", t.waiting());
  w.pair("unknown", t.unknown());
  w.finish();
}

void appendSubjob(const ZxSubjob& s, ZxString& out, long long& allowance, int weight) {
  LevelWriter w(out, true);
  w.pair("id", s.id());
  w.pair("pid", s.pid());
  w.pair("address", static_cast<long long>(s.address().number()));
  w.pair("status", s.status().name());
  w.pair("host", s.host());
  w.pair("data", s.data());
  w.pair("result", s.result());
  w.pair("package", packageOf(s.data(), allowance, weight));
  w.pair("resultpackage", packageOf(s.result(), allowance, weight));
  w.finish();
}

void appendWork(const ZxWork& work, ZxString& out, long long& allowance, int weight) {
  LevelWriter w(out, true);
  w.pair("pid", work.pid());
  w.pair("id", work.id());
  w.pair("subid", work.subId());
  w.pair("address", static_cast<long long>(work.address().number()));
  w.pair("status", work.status().name());
  w.pair("name", work.name());
  w.pair("host", work.host());
  w.pair("data", work.data());
  w.pair("result", work.result());
  w.pair("package", packageOf(work.data(), allowance, weight));
  w.pair("resultpackage", packageOf(work.result(), allowance, weight));
  w.finish();
}

// Writes the array of the hashes of `list`'s items with `appendItem`; one
// scratch string is reused for every item.
template <class List, class AppendItem>
ZxString arrayOf(const List& list, AppendItem appendItem) {
  ZxString array;
  LevelWriter w(array, false);
  ZxString item;
  for (int i = 0; i < list.count(); ++i) {
    item.clear();
    if (const auto* record = list.get(i)) appendItem(*record, item);
    w.element(item);
  }
  w.finish();
  return array;
}

void appendJob(const ZxJob& job, ZxString& out, long long& allowance) {
  // The package string is made before the hash is begun, so that the tree
  // it is written from is gone before the hash (which holds the stored
  // "data" text as well) grows: the two largest parts never meet.
  const ZxString package = packageOf(job.data(), allowance, 1);
  LevelWriter w(out, true);
  w.pair("id", job.id());
  w.pair("pid", job.pid());
  w.pair("pgrp", job.pgrp());
  w.pair("priority", job.priority());
  w.pair("user", job.user());
  w.pair("status", job.status().name());
  w.pair("subjobstatus", job.subjobStatus().name());
  w.pair("agendastatus", job.agendaStatus().name());
  w.pair("name", job.name());
  w.pair("label", job.label());
  w.pair("requirements", job.requirements());
  w.pair("restrictions", job.restrictions());
  w.pair("reservations", job.reservations());
  w.pair("cluster", job.cluster());
  w.pair("groups", job.groups());
  w.pair("hosts", job.hosts());
  w.pair("cpus", job.cpus());
  w.pair("prototype", job.prototype());
  w.pair("data", job.data());
  w.pair("package", package);
  ZxString tally;
  appendTally(job.cpusTally(), tally);
  w.pair("cpustally", tally);
  tally.clear();
  appendTally(job.todoTally(), tally);
  w.pair("todotally", tally);
  if (job.subjobs().count() > 0)
    w.pair("subjobs", arrayOf(job.subjobs(), [&](const ZxSubjob& s, ZxString& item) {
             appendSubjob(s, item, allowance, kNestedWeight);
           }));
  if (job.agenda().count() > 0)
    w.pair("agenda", arrayOf(job.agenda(), [&](const ZxWork& work, ZxString& item) {
             appendWork(work, item, allowance, kNestedWeight);
           }));
  w.finish();
}

}  // namespace

namespace {

// Whether a value opens a hash or an array and leaves it unclosed. The
// writer closes every level it opens and quotes every element that holds a
// blank, so such a value is the first piece of a nested level written
// without quotes and cut at its first blank: in
// {agenda ({name 1} {name 2}) package x} the agenda reads as "({name" and
// every later pair shifts by one.
bool cutShort(const char* b, int n) {
  if (n == 0) return false;
  const char first = b[0];
  const char last = b[n - 1];
  return (first == '(' && (n == 1 || last != ')')) || (first == '{' && (n == 1 || last != '}'));
}

// The first level of a package, at any depth, that is cut short; false when
// there is none. The package tree reads every level, so none may be cut.
bool cutLevel(const char* b, int n, int depth, ZxString& piece) {
  if (cutShort(b, n)) {
    piece.assign(b, n);
    return true;
  }
  if (depth >= kMaxPackageDepth) return false;
  PackageElementReader reader(b, n);
  if (reader.kind() == PackageKind::kScalar) return false;
  const char* e = nullptr;
  int len = 0;
  while (reader.next(e, len))
    if (cutLevel(e, len, depth + 1, piece)) return true;
  return false;
}

ZxString cutText(const ZxString& key, const ZxString& piece) {
  constexpr int kShown = 40;
  ZxString error("'");
  error.append(key).append("' holds \"");
  error.append(piece.c_str(), piece.length() > kShown ? kShown : piece.length());
  if (piece.length() > kShown) error.append("...");
  error.append(
      "\", a hash or array cut short at a blank: every nested level must be quoted, as zxpack writes it");
  return error;
}

bool checkHash(const char* bytes, int n, HashRecord record, ZxString& error) {
  bool ok = true;
  ZxString piece;
  forEachPair(bytes, n, [&](const ZxString& key, const Value& value) {
    if (!ok) return;
    const HashValue kind = hashValueKind(record, key);
    if (kind == HashValue::kPackage) {
      if (cutLevel(value.bytes, value.n, 0, piece)) {
        error = cutText(key, piece);
        ok = false;
      }
      return;
    }
    if (kind != HashValue::kList) return;
    if (cutShort(value.bytes, value.n)) {
      error = cutText(key, value.text());
      ok = false;
      return;
    }
    const HashRecord element = listElementRecord(key);
    forEachArrayElement(value, [&](const char* b, int len) {
      if (!ok) return;
      if (cutShort(b, len)) {
        error = cutText(key, ZxString(b, len));
        ok = false;
        return;
      }
      ok = checkHash(b, len, element, error);
    });
  });
  return ok;
}

}  // namespace

bool checkJobHash(const ZxString& text, ZxString& error) {
  return checkHash(text.c_str(), text.length(), HashRecord::kJob, error);
}

ZxJob* hashToJob(const ZxString& text) {
  ZxJob* job = zxNew<ZxJob>();
  if (job) readJob(text.c_str(), text.length(), *job);
  return job;
}

ZxWork* hashToWork(const ZxString& text) {
  HashTarget target;
  target.work = zxNew<ZxWork>();
  if (target.work) readRecord(text.c_str(), text.length(), HashRecord::kWork, target);
  return target.work;
}

ZxCallback* hashToCallback(const ZxString& text) {
  HashTarget target;
  target.callback = zxNew<ZxCallback>();
  if (target.callback) readRecord(text.c_str(), text.length(), HashRecord::kCallback, target);
  return target.callback;
}

void readModifyHash(const ZxString& text, ZxJob& job, ZxStringList& fieldNames) {
  HashTarget target;
  target.job = &job;
  forEachPair(text.c_str(), text.length(), [&](const ZxString& key, const Value& value) {
    const HashKey* row = findHashKey(HashRecord::kModify, key.c_str(), key.length());
    if (!row) return;
    applyField(*row, target, value);
    // A key given twice changes its field once, to the later value, so it
    // is named once.
    for (int i = 0; i < fieldNames.count(); ++i) {
      const ZxString* name = fieldNames.get(i);
      if (name && sameKey(*name, row->name)) return;
    }
    fieldNames.add(row->name);
  });
}

ZxModifyCommand* hashToModifyRequest(const ZxString& text) {
  ZxModifyCommand* request = zxNew<ZxModifyCommand>();
  if (!request) return nullptr;
  ZxJob job;
  ZxStringList names;
  readModifyHash(text, job, names);
  for (int i = 0; i < names.count(); ++i)
    if (ZxField* field = zxNew<ZxField>(*names.get(i), '\0')) request->fields().append(field);
  request->job() = job;
  return request;
}

bool jobToHash(const ZxJob* job, ZxString& out) {
  if (!job) return false;
  out.clear();
  long long allowance = kPackageTextBase;
  appendJob(*job, out, allowance);
  return true;
}

bool subjobToHash(const ZxSubjob* subjob, ZxString& out) {
  if (!subjob) return false;
  out.clear();
  long long allowance = kPackageTextBase;
  appendSubjob(*subjob, out, allowance, 1);
  return true;
}

bool workToHash(const ZxWork* work, ZxString& out) {
  if (!work) return false;
  out.clear();
  long long allowance = kPackageTextBase;
  appendWork(*work, out, allowance, 1);
  return true;
}

bool tallyToHash(const ZxStatusTally* tally, ZxString& out) {
  if (!tally) return false;
  out.clear();
  appendTally(*tally, out);
  return true;
}

}  // namespace zx
