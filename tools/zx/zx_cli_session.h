// The supervisor calls of one run of the command line. --supervisor and
// --timeout apply to every call (client/zx_call.h): the supervisor asked
// alone, and the time limit of the whole call, connects and waits included.
//
// The library's own lines (its log's "ERROR: ..." and warnings) are held
// while a call runs. A call that succeeds hands them to standard error,
// each distinct line once a run (a zx wait that polls for an hour does not
// repeat a warning every second); a call that fails drops them, since its
// one failure line (callFailureLine(): what failed, where, and the
// supervisor's reason when it gave one) says what they said.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "client/zx_call.h"

namespace zx::cli {

// The longest time limit --timeout takes, in seconds: a day.
constexpr double kMostCallSeconds = 86400;

// Reads the seconds given to `option` (fractions allowed) into
// milliseconds, at least 1. False, with `error` saying what was given
// ("--timeout 0: must be above 0 seconds and at most 86400"), for a text
// that is no number, a number not above 0, not finite or above `most`.
bool readSeconds(const std::string& option, const std::string& given, double most, int64_t& ms,
                 std::string& error);

class Session {
 public:
  // Applies --supervisor HOST[:PORT] and --timeout SECONDS (empty: not
  // given); false with the usage line in `error`.
  bool configure(const std::string& supervisor, const std::string& timeout, std::string& error);

  // The call of the next operation, the last one's error and lines
  // forgotten; its time limit the --timeout one, or `limitMs` when that
  // comes sooner (0: no limit of the caller's).
  zx::ZxCall& begin(int64_t limitMs = 0);
  // After the operation (see the header).
  void end(bool ok);
  // Writes the one line of the last failure to standard error; kFailed.
  int failed();

  zx::ZxCall& call() { return call_; }

 private:
  class Held : public zx::ZxLineSink {
   public:
    void line(Kind kind, const char* text, int n) override;
    std::vector<std::string> lines;
  };

  zx::ZxCall call_;
  Held held_;
  std::set<std::string> shown_;
  int64_t timeoutMs_ = 0;
};

Session& session();

}  // namespace zx::cli
