// ZxLog: the log sink, its weekly files and pruner; ZxLogLine.
#include "util/zx_log.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace zx {

namespace {
// The innermost route of the calling thread, null when it has none.
thread_local ZxLog::Route* t_route = nullptr;
}  // namespace

// Pushes this route as the thread's innermost one and remembers the route it hides, which the
// destructor restores; routes on one thread must therefore end in the reverse order of their
// creation.
ZxLog::Route::Route(ZxLineSink& sink) : sink_(sink), outer_(t_route) { t_route = this; }

ZxLog::Route::~Route() {
  // A text still waiting for its line feed is handed on as a last line, so nothing written under
  // the route is lost when the route ends.
  if (!partial_.isEmpty()) sink_.line(ZxLineSink::kLog, partial_.c_str(), partial_.length());
  t_route = outer_;
}

// Splits the bytes at each line feed and hands every complete line to the sink without its feed; a
// tail with no feed waits in partial_ until a later piece ends it. For example "ab" and then
// "c\nd" give one line "abc" and keep "d" waiting.
void ZxLog::Route::piece(const char* bytes, int n) {
  while (n > 0) {
    const char* end = static_cast<const char*>(std::memchr(bytes, '\n', static_cast<size_t>(n)));
    if (!end) {
      partial_.append(bytes, n);  // out of memory: the piece is lost, noted
      return;
    }
    const int used = static_cast<int>(end - bytes);
    // With nothing waiting, the line goes to the sink straight from the caller's bytes, without a
    // copy.
    if (partial_.isEmpty()) {
      sink_.line(ZxLineSink::kLog, bytes, used);
    } else {
      partial_.append(bytes, used);
      sink_.line(ZxLineSink::kLog, partial_.c_str(), partial_.length());
      partial_.clear();
    }
    // Steps past the line and its feed; a feed at the very end leaves n at 0 and ends the loop.
    bytes += used + 1;
    n -= used + 1;
  }
}

bool ZxLog::routed() { return t_route != nullptr; }

ZxLineSink* ZxLog::routeSink() { return t_route ? &t_route->sink_ : nullptr; }

void ZxLog::writeLine(ZxLineSink::Kind kind, const ZxString& line) {
  // A route takes the whole line together with its kind; without one the line goes to the log
  // file, the console or standard error.
  if (t_route) {
    t_route->sink_.line(kind, line.c_str(), line.length());
    return;
  }
  writeLineUnrouted(kind, line);
}

void ZxLog::writeLineUnrouted(ZxLineSink::Kind kind, const ZxString& line) {
  // The sinks get lines without their feed, so the unrouted copy adds it here.
  ZxString whole(line);
  whole.append('\n');
  switch (kind) {
    case ZxLineSink::kLog:
      log().writeUnrouted(whole.c_str(), whole.length());
      break;
    case ZxLineSink::kOutput: {
      ZxLog& sink = log();
      // Taking the same mutex as the log pieces keeps an output line from landing inside a log
      // line on the shared console.
      std::lock_guard<std::recursive_mutex> hold(sink.mutex_);
      std::FILE* out = sink.console_ ? sink.console_ : stdout;
      std::fwrite(whole.c_str(), 1, static_cast<size_t>(whole.length()), out);
      std::fflush(out);
      break;
    }
    case ZxLineSink::kError:
      writeStandardError(whole.c_str(), whole.length());
      break;
  }
}

void ZxLog::writeStandardError(const char* bytes, int n) {
  if (!bytes || n <= 0) return;
  std::fwrite(bytes, 1, static_cast<size_t>(n), stderr);
  std::fflush(stderr);
}

void ZxLog::writeUnrouted(const char* bytes, int n) {
  if (!bytes || n <= 0) return;
  std::lock_guard<std::recursive_mutex> hold(mutex_);
  ZxString name = currentFileName();
  // A piece goes to the current file only when a name is known and the append callback reports
  // success; in every other case it goes to the console, or to stdout when none is set.
  if (!name.isEmpty() && system_.append && system_.append(name, bytes, n)) return;
  std::fwrite(bytes, 1, static_cast<size_t>(n), console_ ? console_ : stdout);
}

ZxLog::ZxLog(const System& system, std::FILE* console) : system_(system), console_(console) {}

void ZxLog::setConsole(std::FILE* console) {
  std::lock_guard<std::recursive_mutex> hold(mutex_);
  console_ = console;
}

void ZxLog::setLogFile(const ZxString& path, int mode) {
  std::lock_guard<std::recursive_mutex> hold(mutex_);
  mode_ = mode;
  // Only the first path is kept; later calls change the mode alone.
  if (!pathSet_) {
    path_ = path;
    pathSet_ = true;
  }
}

ZxString ZxLog::currentFileName() const {
  if (path_.isEmpty()) return ZxString();
  // Mode 0 writes to the path as it stands, mode 1 to one file per week of the year, and any other
  // mode gives no file name, which sends pieces to the console.
  if (mode_ == 0) return path_;
  if (mode_ != 1) return ZxString();
  ZxLocalTime now;
  // Without the local time the week is unknown; the piece goes to the console
  // rather than to a guessed file.
  if (!system_.time || !system_.time(&now)) return ZxString();
  ZxString name(path_);
  // The week is the 0-based day of the year divided by 7: a yearDay of 20 gives "path.2".
  name.append('.').appendInt(now.yearDay / 7);
  return name;
}

void ZxLog::write(const char* bytes, int n) {
  if (!bytes || n <= 0) return;
  if (t_route) {
    t_route->piece(bytes, n);
    return;
  }
  writeUnrouted(bytes, n);
}

ZxLog& ZxLog::operator<<(const ZxString& text) {
  write(text.c_str(), text.length());
  return *this;
}

ZxLog& ZxLog::operator<<(const char* text) {
  if (text) write(text, static_cast<int>(std::strlen(text)));
  return *this;
}

namespace {
template <class T>
ZxString formatted(const char* format, T v) {
  // The integer formats always fit in 64 bytes; a longer "%f" text, from a very large double, is
  // cut to 63 bytes instead of being dropped.
  char buf[64];
  int n = std::snprintf(buf, sizeof buf, format, v);
  if (n < 0) return ZxString();
  return ZxString(buf, n < static_cast<int>(sizeof buf) ? n : static_cast<int>(sizeof buf) - 1);
}
}  // namespace

ZxLog& ZxLog::operator<<(int v) { return *this << formatted("%d", v); }
ZxLog& ZxLog::operator<<(unsigned int v) { return *this << formatted("%u", v); }
ZxLog& ZxLog::operator<<(long v) { return *this << formatted("%ld", v); }
ZxLog& ZxLog::operator<<(unsigned long v) { return *this << formatted("%lu", v); }
ZxLog& ZxLog::operator<<(long long v) { return *this << formatted("%lld", v); }
ZxLog& ZxLog::operator<<(unsigned long long v) { return *this << formatted("%llu", v); }
ZxLog& ZxLog::operator<<(float v) { return *this << formatted("%f", static_cast<double>(v)); }
ZxLog& ZxLog::operator<<(double v) { return *this << formatted("%f", v); }

ZxString ZxLog::stampText(const ZxLocalTime& t, const ZxString& host) {
  static const char* const kMonths[12] = {"Jan ", "Feb ", "Mar ", "Apr ", "May ", "Jun ",
                                          "Jul ", "Aug ", "Sep ", "Oct ", "Nov ", "Dec "};
  ZxString out("[");
  // A month outside 1..12 can only come from a broken clock; it is written
  // as a number rather than read outside the table.
  if (t.month >= 1 && t.month <= 12) {
    out.append(kMonths[t.month - 1]);
  } else {
    out.appendInt(t.month).append(' ');
  }
  out.appendInt(t.day).append(", ").appendPadded(t.year, 4).append(' ');
  out.appendInt(t.hour).append(':').appendPadded(t.minute, 2).append(':').appendPadded(t.second, 2);
  out.append("] ");
  out.append(host.c_str(), std::min(host.length(), kMaxStampHost));
  out.append(" : ");
  return out;
}

ZxLog& ZxLog::stamp() {
  ZxLocalTime now;
  // Without a local time the stamp is left out and the line still goes out unstamped.
  if (!system_.time || !system_.time(&now)) return *this;
  return *this << stampText(now, system_.host ? system_.host() : ZxString());
}

int ZxLog::pruneWeeklyFiles(int keep) {
  std::lock_guard<std::recursive_mutex> hold(mutex_);
  // A negative count is the library's "not set" and keeps every file: a
  // caller that did not choose a limit must not lose its logs.
  if (path_.isEmpty() || keep < 0 || !system_.modified || !system_.remove) return 0;
  struct Found {
    ZxString name;
    int64_t modified;
  };
  std::vector<Found> found;
  for (int week = 0; week <= kLastWeek; ++week) {
    ZxString name(path_);
    name.append('.').appendInt(week);
    int64_t modified = 0;
    if (system_.modified(name, &modified)) found.push_back(Found{name, modified});
  }
  // Newest first; files of equal age keep their week order.
  std::stable_sort(found.begin(), found.end(),
                   [](const Found& a, const Found& b) { return a.modified > b.modified; });
  int removed = 0;
  // A keep of 0 removes every file found; a keep at or above the count found removes none.
  for (size_t i = static_cast<size_t>(keep); i < found.size(); ++i) {
    {
      // The inner scope ends the line before the removal. The sink's mutex is recursive, so
      // logging while pruneWeeklyFiles holds it does not block.
      ZxLogLine line(*this, LogCategory::kInfo, "INFO: ", true);
      line << "removing log file: " << found[i].name;
    }
    if (system_.remove(found[i].name)) ++removed;
  }
  return removed;
}

ZxLogLine::ZxLogLine(ZxLog& sink, unsigned int category, const char* level, bool stamped) : sink_(sink) {
  // The sink stays locked from here until the destructor, so the stamp, the level and everything
  // streamed in between stay one line; a disabled category still locks the sink but writes
  // nothing.
  sink_.lock();
  enabled_ = sink_.enabled(category);
  if (!enabled_) return;
  if (stamped) sink_.stamp();
  sink_ << level;
}

ZxLogLine::~ZxLogLine() {
  // The closing feed ends the line; under a route this feed is what hands the line to the route's
  // sink.
  if (enabled_) sink_ << "\n";
  sink_.unlock();
}

ZxLogLine ZxLogLine::error(bool stamped) {
  return ZxLogLine(ZxLog::log(), LogCategory::kError, "ERROR: ", stamped);
}
ZxLogLine ZxLogLine::warning(bool stamped) {
  return ZxLogLine(ZxLog::log(), LogCategory::kWarning, "WARNING: ", stamped);
}
ZxLogLine ZxLogLine::info(bool stamped) {
  return ZxLogLine(ZxLog::log(), LogCategory::kInfo, "INFO: ", stamped);
}

}  // namespace zx
