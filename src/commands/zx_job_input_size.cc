// The packed size of jobs, and the check that they fit one request.
#include <cmath>
#include <cstdio>

#include "commands/zx_job_input.h"
#include "message/zx_protocol.h"
#include "net/zx_request.h"
#include "serial/zx_writer.h"
#include "util/zx_out_of_memory.h"

namespace zx {

namespace {

// In a list, each item is a nested object: a 12-byte header (field id and
// type, class number, length) and its fields, without the version word
// that a packed record starts with.
constexpr int64_t kNestedHeader = 12;
constexpr int64_t kVersionWord = 4;

// The packed size of `job`, -1 when memory runs out. Its work items are
// packed one at a time and the rest of the job with its agenda set aside
// (moved out and back; no item is copied): the packed form of a whole job
// with a large agenda is about as large as its records, and would be made
// only to be measured.
int64_t measure(ZxJob& job) {
  ZxWriter writer;
  ZxWorkList agenda(std::move(job.agenda()));
  const int shell = writer.pack(job);
  job.agenda() = std::move(agenda);
  if (shell == 0) return -1;
  int64_t total = shell;
  const ZxWork empty;
  for (int i = 0; i < job.agenda().count(); ++i) {
    const ZxWork* item = job.agenda().get(i);
    const int n = writer.pack(item ? *item : empty);
    if (n == 0) return -1;
    total += kNestedHeader + n - kVersionWord;
  }
  return total;
}

// "20.5 MiB", rounded up, so that a size past the limit never reads as the limit.
ZxString mebibytes(int64_t bytes) {
  char text[48];
  const double tenths = std::ceil(static_cast<double>(bytes) * 10.0 / 1048576.0);
  const int n = std::snprintf(text, sizeof text, "%.1f MiB", tenths / 10.0);
  return ZxString(text, n);
}

ZxString limitText() {
  char text[64];
  const int n = std::snprintf(text, sizeof text, " packed, more than the %lld MiB one request may carry",
                              static_cast<long long>(kMaxRequestBytes >> 20));
  return ZxString(text, n);
}

}  // namespace

int64_t packedJobSize(ZxJob& job) { return measure(job); }

bool checkRequestSize(const ZxJobList& jobs, ZxString& error,
                      const std::function<void(int, const ZxString&)>& eachTooLarge) {
  oom::Watch watch;
  // The request as it goes out: the message around an empty job list, then
  // each job as an item of the list.
  ZxJobList none;
  ZxRequest request(ZxRequestTag::kSubmit, &none);
  ZxWriter writer;
  const int64_t envelope = writer.pack(request.message());
  writer.release();
  int64_t total = envelope;
  bool eachFits = true;
  ZxJob empty;
  for (int i = 0; i < jobs.count() && envelope > 0; ++i) {
    ZxJob* job = jobs.get(i);
    const int64_t size = measure(job ? *job : empty);
    if (size < 0) break;
    const int64_t item = kNestedHeader + size - kVersionWord;
    if (envelope + item > kMaxRequestBytes) {
      char which[32];
      const int n = std::snprintf(which, sizeof which, "job %d is ", i + 1);
      const ZxString line = ZxString(which, n).append(mebibytes(size)).append(limitText());
      if (eachFits) error = line;
      eachFits = false;
      if (!eachTooLarge) return false;
      eachTooLarge(i, line);
    }
    total += item;
  }
  if (envelope == 0 || watch.failed()) {
    error = "out of memory";
    return false;
  }
  if (!eachFits) return false;
  if (total > kMaxRequestBytes) {
    char which[48];
    const int n = std::snprintf(which, sizeof which, "the %d jobs are ", jobs.count());
    error = ZxString(which, n).append(mebibytes(total)).append(limitText()).append("; send them in batches");
    return false;
  }
  return true;
}

}  // namespace zx
