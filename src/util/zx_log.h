// ZxLog: the library's log sink, with its category mask and its lock, and
// ZxLogLine, the helper that writes one whole filtered line.
//
// The sink writes every piece to its destination as it comes: with mode 0 to
// the destination path itself, with mode 1 to the weekly file
// "<path>.<week>" (week = local day of the year, 0-based, divided by 7), and
// to the console (standard output) when no path is set or the file cannot be
// written. Each piece opens and closes the file anew; nothing is buffered.
//
// A line is written under the log lock (a recursive mutex): lock, test the
// category bit in the mask, write the level word ("ERROR: ", "WARNING: ",
// "INFO: "), optionally after stamp(), then the pieces and "\n", unlock.
// ZxLogLine does exactly that.
//
// The stamp needs the local time and the host's name, and the files need
// appends, modification times and removal, which only the operating system
// provides, while the log stands below the OS layer. So a sink is handed
// what it needs of the system as a few functions (ZxLog::System) when it is
// built, and the process-wide sink (ZxLog::log()) is defined by the OS layer
// (os/zx_os_log.cc), which builds it with the system's clock, host name and
// file functions, the way a storage library's default environment is
// declared beside its interface and defined by the platform's port. This
// keeps the log free of every system call, gives its files the OS layer's
// checks (a log path naming a named pipe or a folder is refused at once and
// the piece goes to the console, instead of an open that waits for ever),
// and keeps one sink per process, created before its first use. The
// category numbers come from util/zx_log_category.h; their names live with
// the flag tables.
//
// Routes. A thread that runs a client call routes its lines to the call
// (ZxLog::Route): while a route is set on a thread, every piece any sink
// writes on that thread is gathered into lines and handed to the route's
// ZxLineSink instead of the file or the console, and the log lock is not
// taken (the route is the thread's own). Lines for standard output and
// standard error (writeLine()) go the same way. So calls on different
// threads never share a lock or a destination, and a face decides where its
// lines end up: the plug-in where Maya shows them, the command line on
// standard error, the C API in its caller's callback.
//
// The console. This file (with the pieces' writer) is the one place of the
// library that writes to standard output or standard error; everything
// else writes through a sink or writeLine().
//
// One sink exists per process (ZxLog::log()); it is created when the module
// loads and destroyed when it unloads. Further sinks can be built with their
// own system functions and console for tests. A sink owns its path copy; the
// console stream belongs to the caller.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <new>

#include "util/zx_local_time.h"
#include "util/zx_log_category.h"
#include "util/zx_string.h"

namespace zx {

// Where the lines of a routed thread go (ZxLog::Route).
class ZxLineSink {
 public:
  enum Kind {
    kLog,     // a log line ("ERROR: ...", "WARNING: ...", "INFO: ...", maybe stamped)
    kOutput,  // a line the library writes to standard output
    kError,   // a line the library writes to standard error
  };
  virtual ~ZxLineSink() = default;
  // One whole line, without its line end.
  virtual void line(Kind kind, const char* text, int n) = 0;
};

class ZxLog {
 public:
  using TimeSource = bool (*)(ZxLocalTime* out);
  using HostSource = ZxString (*)();
  // Appends n bytes to the file `path`; false when it cannot.
  using AppendFile = bool (*)(const ZxString& path, const char* bytes, long long n);
  // The modification time of `path` in seconds since 1970; false when absent.
  using ModifiedTime = bool (*)(const ZxString& path, int64_t* seconds);
  // Deletes the file `path`; false when it cannot.
  using RemoveFile = bool (*)(const ZxString& path);

  // What a sink needs of the operating system. A null time source writes no
  // stamps (and no weekly files), a null host source an empty host name; a
  // null append sends every piece to the console; without a modification
  // time or a remove function the pruner removes nothing.
  struct System {
    TimeSource time = nullptr;
    HostSource host = nullptr;
    AppendFile append = nullptr;
    ModifiedTime modified = nullptr;
    RemoveFile remove = nullptr;
  };

  // Every category except "debug" (0x1000).
  static constexpr unsigned int kDefaultMask = 0xFFFFEFFFu;
  // Weekly files are numbered 0 to 52 (day 364 of a leap year is week 52).
  static constexpr int kLastWeek = 52;

  // A null console means standard output.
  ZxLog(const System& system, std::FILE* console);
  ZxLog(const ZxLog&) = delete;
  ZxLog& operator=(const ZxLog&) = delete;
  ~ZxLog() = default;

  // The process-wide sink, with the system's clock, host name and files
  // (defined by the OS layer, see above), and its category mask.
  static ZxLog& log();
  static unsigned int logMask() { return log().mask(); }
  static void setLogMask(unsigned int mask) { log().setMask(mask); }

  unsigned int mask() const { return mask_.load(std::memory_order_relaxed); }
  void setMask(unsigned int mask) { mask_.store(mask, std::memory_order_relaxed); }
  // True when every bit of `category` (a LogCategory value) is set in the mask.
  bool enabled(unsigned int category) const { return category != 0 && (mask() & category) == category; }

  // Sets the mode, and the destination path if none was set yet: the first
  // call chooses the path for the sink's lifetime, later calls change only
  // the mode. Mode 0 writes to the path, mode 1 to the weekly files; any
  // other mode writes to the console.
  void setLogFile(const ZxString& path, int mode);
  const ZxString& path() const { return path_; }
  int mode() const { return mode_; }
  // The file the next piece goes to; empty when it goes to the console.
  ZxString currentFileName() const;
  // Replaces the console, under the lock (null: standard output again). A
  // program whose standard output carries its result (a command line
  // printing JSON) sends the console pieces to standard error instead.
  void setConsole(std::FILE* console);
  // Writes a whole text to standard error, the one writer of it in the
  // library besides writeLine().
  static void writeStandardError(const char* bytes, int n);

  // The log lock; recursive, so a holder may log through helpers that lock
  // too. A routed thread takes no lock: its lines are its own.
  void lock() {
    if (!routed()) mutex_.lock();
  }
  void unlock() {
    if (!routed()) mutex_.unlock();
  }
  bool tryLock() { return routed() || mutex_.try_lock(); }

  // Routes the calling thread's lines to `sink` while it lives (see above).
  // Routes nest; the innermost one is used. A route ends the line it was
  // given a part of when it goes.
  class Route {
   public:
    explicit Route(ZxLineSink& sink);
    ~Route();
    Route(const Route&) = delete;
    Route& operator=(const Route&) = delete;

   private:
    friend class ZxLog;
    void piece(const char* bytes, int n);
    ZxLineSink& sink_;
    Route* outer_;
    ZxString partial_;
  };
  // The lock taken and released whatever the thread's route: for the fork
  // handlers of the OS layer, which hold it across a fork.
  void lockForFork() { mutex_.lock(); }
  void unlockForFork() { mutex_.unlock(); }
  // In a forked child: the lock made anew, free (the thread that took it
  // before the fork is gone).
  void renewLockAfterFork() { new (&mutex_) std::recursive_mutex(); }

  // Whether the calling thread is routed, and the sink of its innermost
  // route (null when it has none).
  static bool routed();
  static ZxLineSink* routeSink();

  // One line for standard output or standard error (kind kOutput or
  // kError; a line end is added): to the thread's route when there is
  // one, else standard output goes to the process-wide sink's console and
  // standard error to standard error. A kLog line goes through the
  // process-wide sink's pieces.
  static void writeLine(ZxLineSink::Kind kind, const ZxString& line);
  // Writes a whole line (with its line end) to this sink's file or console,
  // never to a route: what a route without a sink of its caller's does
  // with the thread's log lines.
  void writeUnrouted(const char* bytes, int n);
  // writeLine() as if the thread had no route.
  static void writeLineUnrouted(ZxLineSink::Kind kind, const ZxString& line);

  // Output of one piece each; every operator returns the sink.
  ZxLog& operator<<(const ZxString& text);
  ZxLog& operator<<(const char* text);  // null writes nothing
  ZxLog& operator<<(int v);
  ZxLog& operator<<(unsigned int v);
  ZxLog& operator<<(long v);
  ZxLog& operator<<(unsigned long v);
  ZxLog& operator<<(long long v);
  ZxLog& operator<<(unsigned long long v);
  ZxLog& operator<<(float v);   // "%f", as ZxString writes floats
  ZxLog& operator<<(double v);  // "%f"

  // Writes the line prefix "[Mar 3, 2009 9:05:03] host : " for the local
  // time now; writes nothing when the local time cannot be obtained.
  // Host names longer than kMaxStampHost bytes are cut there.
  ZxLog& stamp();
  // The prefix that stamp() writes for `t` and `host` (host capped at 1023 bytes).
  static ZxString stampText(const ZxLocalTime& t, const ZxString& host);
  // Host names are at most 255 bytes in practice; the cap bounds a stamp
  // while allowing any name the system can return.
  static constexpr int kMaxStampHost = 1023;

  // Deletes all but the `keep` most recently modified weekly files
  // "<path>.0" to "<path>.52", announcing each deletion as a stamped
  // "INFO: removing log file: <name>" line when "info" is enabled. Returns
  // the number of files deleted. Does nothing when no path is set (so that
  // files named ".0" and so on in the working folder are never touched) or
  // when `keep` is negative (not set).
  int pruneWeeklyFiles(int keep);

 private:
  void write(const char* bytes, int n);

  std::recursive_mutex mutex_;
  std::atomic<unsigned int> mask_{kDefaultMask};
  System system_;
  std::FILE* console_;
  ZxString path_;
  bool pathSet_ = false;
  int mode_ = 0;
};

// One log line: takes the sink's lock, and when `category` is enabled writes
// the optional stamp and the level word; the pieces streamed into it follow;
// destruction ends the line with "\n" (if enabled) and releases the lock.
//   ZxLogLine::error() << "cannot open " << path;
class ZxLogLine {
 public:
  ZxLogLine(ZxLog& sink, unsigned int category, const char* level, bool stamped = false);
  ZxLogLine(const ZxLogLine&) = delete;
  ZxLogLine& operator=(const ZxLogLine&) = delete;
  ~ZxLogLine();

  // Lines of the process-wide sink: "ERROR: " under "error", "WARNING: "
  // under "warning", "INFO: " under "info".
  static ZxLogLine error(bool stamped = false);
  static ZxLogLine warning(bool stamped = false);
  static ZxLogLine info(bool stamped = false);

  bool enabled() const { return enabled_; }

  template <class T>
  ZxLogLine& operator<<(const T& piece) {
    if (enabled_) sink_ << piece;
    return *this;
  }

 private:
  ZxLog& sink_;
  bool enabled_;
};

}  // namespace zx
