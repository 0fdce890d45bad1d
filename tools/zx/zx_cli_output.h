// What the command line writes: standard output, every write checked, and
// the one-line messages of standard error; the exit statuses; and the
// shapes its results take (aligned tables, CSV, times).
//
// Standard output. The first write that fails (a full disk, a closed
// descriptor) is kept and every later write skipped; finish() flushes and
// closes the stream, and a failure anywhere becomes exit status 1 with one
// line: "zx: standard output: No space left on device". A reader that went
// away (a closed pipe) ends the program by SIGPIPE at the write, as
// coreutils end, since the command line leaves the signal at its default;
// where the write reports EPIPE instead (the parent ignored the signal, or
// Windows, which has none), the program exits 1 without a word: the reader
// that would have been told is gone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "commands/zx_jobs_json.h"
#include "model/zx_time.h"
#include "util/zx_string.h"

namespace zx::cli {

// Exit statuses.
constexpr int kOk = 0;
constexpr int kFailed = 1;    // the operation failed (one line on standard error says why)
constexpr int kUsage = 2;     // the command line was wrong; nothing was sent
constexpr int kTimedOut = 3;  // zx wait: the time ran out

class StandardOutput : public zx::ZxTextOut {
 public:
  // False once any write has failed.
  bool write(const char* bytes, size_t n) override;
  bool text(const std::string& s) { return write(s.data(), s.size()); }
  // The text and a line end.
  bool line(const std::string& s);
  // Hands what is buffered to the system, for output a reader follows live.
  bool flush();
  bool failed() const { return error_ != 0; }
  // Notes that standard output was closed when the program started: the
  // first write fails as a write to a closed descriptor does. A run that
  // writes nothing is not failed by it.
  void markClosed() { closed_ = true; }
  // Flushes and closes standard output; `status`, or kFailed (with the line
  // that names the failure) when a write failed.
  int finish(int status);

 private:
  void note(int error);
  int error_ = 0;
  bool closed_ = false;
};

StandardOutput& out();

// "zx: " and the text, as one line on standard error.
void errorLine(const std::string& text);
// errorLine(), then the status.
int fail(const std::string& text);
int usage(const std::string& text);

std::string text(const zx::ZxString& s);
zx::ZxString zxText(const std::string& s);

// A cell of a table drawn for a terminal: control characters (which would
// move the cursor, or start an escape sequence) shown as "?".
std::string cell(const std::string& s);
// The columns a terminal draws the text in.
size_t columns(const std::string& s);
// The text cut to at most `width` columns, on a character's boundary.
std::string fitColumns(const std::string& s, size_t width);
// Writes the rows as a table: each column as wide as its widest cell (by
// columns()), two blanks between columns, the last column not padded.
bool writeTable(const std::vector<std::vector<std::string>>& rows);
// Writes the rows as CSV (RFC 4180): a field holding a comma, a quote, a
// line end or blanks at an end is quoted, its quotes doubled; lines end
// with CRLF as the RFC writes them.
bool writeCsv(const std::vector<std::vector<std::string>>& rows);

// A time as the table shows it: local, sortable, "2026-12-14 04:12:58";
// "" when unset or when the local time cannot be computed.
std::string localTimeText(const zx::ZxTime& time);
// A bar of `width` cells between brackets, done of total filled ("#") and
// the rest "-"; all "-" when total is 0.
std::string barText(int64_t done, int64_t total, size_t width);
// A duration of whole seconds: "07:45", or "1:07:45" from an hour on.
std::string durationText(int64_t seconds);

}  // namespace zx::cli
