// The calls of one run: options, held lines and the failure line.
#include "zx_cli_session.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "commands/zx_job_selection.h"
#include "commands/zx_supervisor_text.h"
#include "zx_cli_output.h"

namespace zx::cli {

// Requires strtod to consume the whole text, so "5s" or "" is refused before the range check.
bool readSeconds(const std::string& option, const std::string& given, double most, int64_t& ms,
                 std::string& error) {
  char* end = nullptr;
  const double seconds = given.empty() ? 0 : std::strtod(given.c_str(), &end);
  char limit[32];
  std::snprintf(limit, sizeof limit, "%.0f", most);
  if (given.empty() || *end != '\0') {
    error = option + " '" + given + "': not a number of seconds";
    return false;
  }
  // NaN compares false with everything: it fails the first test.
  if (!(seconds > 0) || !std::isfinite(seconds) || seconds > most) {
    error = option + " " + given + ": must be above 0 seconds and at most " + limit;
    return false;
  }
  // Rounding up keeps a tiny accepted value from becoming no limit: "0.0001" gives 0.1 ms, which
  // becomes 1 ms.
  ms = static_cast<int64_t>(std::ceil(seconds * 1000));
  return true;
}

bool Session::configure(const std::string& supervisor, const std::string& timeout, std::string& error) {
  if (!supervisor.empty()) {
    zx::ZxString why;
    if (!zx::readSupervisorText(zxText(supervisor), call_.supervisor, call_.port, why)) {
      error = "--" + text(why);
      return false;
    }
  }
  if (!timeout.empty() && !readSeconds("--timeout", timeout, kMostCallSeconds, timeoutMs_, error))
    return false;
  // Sends the library's lines into held_ rather than printing them, even when neither option was
  // given.
  call_.lines = &held_;
  return true;
}

zx::ZxCall& Session::begin(int64_t limitMs) {
  call_.reset();
  held_.lines.clear();
  call_.timeoutMs = timeoutMs_;
  // Example: with --timeout 30 (30000 ms) and limitMs 5000, the call gets 5000; with no --timeout
  // it also gets 5000; with limitMs 0 it keeps 30000.
  if (limitMs > 0 && (call_.timeoutMs == 0 || limitMs < call_.timeoutMs)) call_.timeoutMs = limitMs;
  return call_;
}

void Session::end(bool ok) {
  if (ok) {
    for (const std::string& line : held_.lines) {
      // shown_ lasts the whole run, so a line already printed by an earlier call is skipped.
      if (!shown_.insert(line).second) continue;
      const std::string whole = line + "\n";
      std::fwrite(whole.data(), 1, whole.size(), stderr);
    }
    std::fflush(stderr);
  }
  held_.lines.clear();
}

int Session::failed() { return fail(text(zx::callFailureLine(call_))); }

void Session::Held::line(Kind, const char* bytes, int n) {
  // A negative count stores an empty line.
  lines.emplace_back(bytes, static_cast<size_t>(n > 0 ? n : 0));
}

Session& session() {
  // Built on first use and shared by every command of the run.
  static Session s;
  return s;
}

}  // namespace zx::cli
