// The jobs of an answer as JSON: an array with one object per job, holding
// the keys of the job's hash (the hash zxjobinfo answers,
// commands/zx_job_hash.h) in its order, with its times ("submittime",
// "starttime", "endtime"; and each work item's "starttime", "endtime" and
// "retries") as ISO 8601 texts in UTC with their offset
// ("2026-12-14T03:12:58+00:00"), null when unset. Integers are numbers,
// statuses their names, "agenda", "callbacks" and "subjobs" arrays of
// objects, tallies objects of numbers, packages JSON values (a hash an
// object, an array an array, a scalar a string). Bytes that are not UTF-8
// are written as U+FFFD, so the output is always JSON. What the command
// line's `--json`, the C API and Python read.
//
// The text is written as it is made, in pieces of about 1 MiB, and each
// job's work items and subjobs are released once the job is written, so a
// large answer is never held a second time, as a tree or as text.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "model/zx_job.h"
#include "model/zx_time.h"

namespace zx {

// Where a text goes, in pieces, in order.
class ZxTextOut {
 public:
  virtual ~ZxTextOut() = default;
  // False when the piece could not be taken; the writer then stops.
  virtual bool write(const char* bytes, size_t n) = 0;
};

// Writes `jobs` to `out`: indented by two blanks per level with a line end
// after the closing bracket when `pretty`, else on one line without blanks.
// False when a write failed.
bool writeJobsJson(ZxJobList& jobs, ZxTextOut& out, bool pretty = true);
// The same for `count` jobs in the order given (a list sorted or cut by the
// caller); each job's work items and subjobs are released once written, as
// above.
bool writeJobsJson(ZxJob* const* jobs, int count, ZxTextOut& out, bool pretty = true);
// The work items of an agenda as a JSON array: the objects a job's
// "agenda" holds, with their times and retries.
bool writeWorkJson(const ZxWorkList& agenda, ZxTextOut& out, bool pretty = true);

// A time as the JSON writes it, "" when unset.
std::string isoTimeText(const ZxTime& time);

// A JSON array of texts and package values, each written as writeJobsJson()
// writes them (bytes that are not UTF-8 as U+FFFD; a package, given by its
// compact text, as its JSON value), on one line, element by element.
class JsonArrayOut {
 public:
  explicit JsonArrayOut(ZxTextOut& out);
  JsonArrayOut(const JsonArrayOut&) = delete;
  JsonArrayOut& operator=(const JsonArrayOut&) = delete;
  ~JsonArrayOut();
  void text(const char* bytes, int n);
  void package(const ZxString& compact);
  // Writes the closing bracket; false when a write failed.
  bool finish();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zx
