// Fuzz target: the typed job input on arbitrary bytes, as a job file given
// to `zx submit` may hold them: readJobs() (JSON or a package string, told
// apart by the text), and, picked by the first byte, readJobPackage() alone
// and readModifyJson().
// Properties: a refusal leaves the caller's list (or request) as it was
// and gives one line of reason, without a control byte (it goes to a
// terminal); an acceptance appends at least one job (names one field). A
// package string that the strict reader accepts, and that holds nothing MEL's
// reader takes differently (tabs and line breaks, which the strict reader
// takes for blanks at every level, and blanks around the hash), reads into
// exactly the job MEL's reader makes of it.
#include <cstring>
#include <memory>

#include "commands/zx_job_hash.h"
#include "commands/zx_job_input.h"
#include "fuzz_support.h"
#include "serial/zx_writer.h"

using namespace zx;

namespace {

bool oneLine(const ZxString& error) {
  if (error.isEmpty()) return false;
  for (int i = 0; i < error.length(); ++i) {
    const unsigned char c = static_cast<unsigned char>(error.charAt(i));
    if (c < 0x20 || c == 0x7F) return false;
  }
  return true;
}

void checkJobs(bool ok, const ZxJobList& jobs, const ZxString& error) {
  if (ok) {
    ZX_FUZZ_CHECK(jobs.count() > 1);
  } else {
    ZX_FUZZ_CHECK(jobs.count() == 1);
    ZX_FUZZ_CHECK(oneLine(error));
  }
}

bool samePacked(const ZxJob& a, const ZxJob& b) {
  ZxWriter wa, wb;
  const int na = wa.pack(a);
  const int nb = wb.pack(b);
  return na == nb && (na == 0 || std::memcmp(wa.data(), wb.data(), static_cast<size_t>(na)) == 0);
}

// Whether MEL's reader reads the text by the strict reader's own rules:
// no blanks around the hash, and no tab or line break, neither in the text
// nor in a nested level (where an escape "\t", "\n" or "\r" of the level
// around it puts one).
bool readAlike(const char* text, size_t n) {
  if (n < 2 || text[0] != '{' || text[n - 1] != '}') return false;
  for (size_t i = 0; i < n; ++i) {
    if (text[i] == '\t' || text[i] == '\n' || text[i] == '\r') return false;
    if (text[i] == '\\' && i + 1 < n && (text[i + 1] == 't' || text[i + 1] == 'n' || text[i + 1] == 'r'))
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const char* text = reinterpret_cast<const char*>(data + 1);
  const size_t n = size - 1;
  ZxString error;
  switch (data[0] & 3) {
    case 2: {
      ZxJobList jobs;
      jobs.append(new ZxJob);
      const bool ok = readJobPackage(text, n, jobs, error);
      checkJobs(ok, jobs, error);
      if (ok && readAlike(text, n)) {
        std::unique_ptr<ZxJob> mel(hashToJob(zx::fuzz::text(data + 1, n)));
        if (mel) ZX_FUZZ_CHECK(samePacked(*jobs.get(1), *mel));
      }
      break;
    }
    case 3: {
      ZxModifyCommand request;
      const bool ok = readModifyJson(text, n, request, error);
      ZX_FUZZ_CHECK(ok ? request.fields().count() > 0 : request.fields().count() == 0 && oneLine(error));
      break;
    }
    default: {
      ZxJobList jobs;
      jobs.append(new ZxJob);
      checkJobs(readJobs(text, n, jobs, error), jobs, error);
      if (jobs.count() > 1) {
        ZxString tooLarge;
        ZX_FUZZ_CHECK(packedJobSize(*jobs.get(1)) > 0);
        checkRequestSize(jobs, tooLarge);
      }
      break;
    }
  }
  return 0;
}
