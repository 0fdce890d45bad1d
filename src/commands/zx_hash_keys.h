// The key table of each record of a job hash: every key that a job, work
// item, callback, subjob, tally or modify hash has, the type of its value
// and how the value is stored in the record. MEL's lenient reading of job
// hashes (commands/zx_job_hash.h) and the typed reading of every other face
// (commands/zx_job_input.h) both look keys up here and store through the
// same setters, so a key cannot be known to one reader and not the other,
// nor stored differently by them. JobKeyOrder holds the rules of the job
// keys whose pairs act on one another, for both readers too.
#pragma once

#include "model/zx_callback.h"
#include "model/zx_flag_table.h"
#include "model/zx_job.h"
#include "model/zx_work.h"
#include "util/zx_string.h"

namespace zx {

// What the value of a hash key holds, for callers that build or read hashes
// from typed data: an integer, a text, a status name, a list of hashes (a
// job's "agenda", "callbacks" and "subjobs"), a tally hash of integers, or
// a free-form package.
// kTime: a time as the JSON of job answers writes it (an ISO 8601 text, or
// null when unset); only shown, never stored.
enum class HashValue { kUnknown, kInteger, kText, kStatus, kList, kTally, kPackage, kTime };
// The records whose hashes have key tables. kTally is the hash of status
// counts a job shows as "cpustally" and "todotally".
enum class HashRecord { kJob, kWork, kCallback, kSubjob, kModify, kTally };

// What a pair of a key does with its value.
enum class HashKeyUse {
  // Sets one field through the row's setter.
  kField,
  // Read (and checked by the typed reader) but stored nowhere: what the
  // writers show of a job that only the supervisor sets (its subjobs and
  // tallies, the command line's "submittime").
  kNotStored,
  // The job keys of JobKeyOrder.
  kTimelimit,
  kAgenda,
  kCallbacks,
};

// The records a value is stored in. The setters of a table use the member
// of the table's record: `job` for the job and modify hashes, `work` for
// work items, `callback` for callbacks.
struct HashTarget {
  ZxJob* job = nullptr;
  ZxWork* work = nullptr;
  ZxCallback* callback = nullptr;
};

// One row of a key table.
struct HashKey {
  const char* name;
  HashValue kind;
  HashKeyUse use;
  // kList: the record of each element of the list; kTally: kTally.
  HashRecord inner;
  // kInteger: the numbers a typed reader takes. A key whose range passes
  // int's (a work item's or subjob's "address", unsigned 32 bits) is also
  // read wider than int by MEL's reader, which takes a negative number
  // modulo 2^32 there.
  long long low;
  long long high;
  // kStatus, and kText keys whose value is a name: the table of the names.
  // The typed reader refuses any other name; MEL's reader stores the
  // table's unknown value for it.
  const ZxEnumTable& (*names)();
  // kField keys store through one of these: kInteger keys the number,
  // kText and kStatus keys the text (a setter looks a name up itself),
  // kPackage keys the package's compact text.
  void (*setNumber)(HashTarget& target, long long value);
  void (*setText)(HashTarget& target, const char* bytes, int n);
};

// The row of the key `bytes` in the table of `record`; null when the
// record has no such key.
const HashKey* findHashKey(HashRecord record, const char* bytes, int n);
// The kind of `key` in a hash of `record`; kUnknown for a key the record
// does not have.
HashValue hashValueKind(HashRecord record, const ZxString& key);
// The whole table of `record`, its rows in order, and their number: what a
// face lists (the modify fields of the command line's completion, the C
// API's table of operations).
const HashKey* hashKeys(HashRecord record, int& count);
// The record of each element of the list under `key` of a job hash:
// "agenda" holds work items, "callbacks" callbacks, "subjobs" subjobs.
HashRecord listElementRecord(const ZxString& key);
// The record's name in messages about its keys: "job", "agenda item",
// "callback", "subjob", "modify", "tally".
const char* recordWord(HashRecord record);

// The job keys whose pairs act on one another, told each such pair in the
// order of the hash. A later pair of a key wins over an earlier one, lists
// included: a later "agenda" replaces the work items of an earlier one, a
// later "callbacks" the callbacks of an earlier one, and a later time limit
// the earlier one, so the job carries one time-limit callback at most. The
// time-limit callback (fail the subjob that runs out of time) keeps its
// place before or after the "callbacks" pair that wins. A negative time
// limit sets nothing.
class JobKeyOrder {
 public:
  explicit JobKeyOrder(ZxJob* job = nullptr) : job_(job) {}

  void timelimit(long long limit);
  // Each takes the items over and leaves `items` empty.
  void agenda(ZxWorkList& items);
  void callbacks(ZxCallbackList& items);
  // After the last pair: appends the callbacks of the winning pair to the
  // job's, with the time-limit callback in its place.
  void finish();

 private:
  ZxJob* job_;
  int pair_ = 0;
  int callbacksAt_ = 0;  // pair number of the winning "callbacks", 0 when none
  int timelimitAt_ = 0;  // pair number of the winning time limit, 0 when none
  ZxCallbackList callbacks_;
};

}  // namespace zx
