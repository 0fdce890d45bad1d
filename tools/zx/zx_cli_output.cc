// Standard output with every write checked, the lines of standard error,
// tables, CSV and times.
#include "zx_cli_output.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "os/zx_os_host.h"
#include "util/zx_utf8.h"

namespace zx::cli {

// Once an error is kept, every write fails at once, so only the first failure is ever reported.
bool StandardOutput::write(const char* bytes, size_t n) {
  if (error_ != 0) return false;
  // An empty write succeeds even when output was marked closed, so a run that prints nothing is
  // not failed by markClosed().
  if (n == 0) return true;
  if (closed_) {
    note(EBADF);
    return false;
  }
  // Cleared so note() sees only the errno fwrite sets; when fwrite sets none, note() records EIO.
  errno = 0;
  if (std::fwrite(bytes, 1, n, stdout) == n) return true;
  note(errno);
  return false;
}

// The line end is written only when the text was.
bool StandardOutput::line(const std::string& s) { return text(s) && write("\n", 1); }

bool StandardOutput::flush() {
  if (error_ != 0) return false;
  errno = 0;
  if (std::fflush(stdout) == 0) return true;
  note(errno);
  return false;
}

// Keeps only the first error; later ones are dropped.
void StandardOutput::note(int error) {
  // A stream that failed without saying why is reported as an I/O error.
  if (error_ == 0) error_ = error != 0 ? error : EIO;
}

// stdout is closed only when nothing has failed yet, and a failing fclose is noted too, so status
// 0 can still come back as kFailed.
int StandardOutput::finish(int status) {
  flush();
  if (error_ == 0) {
    errno = 0;
    if (std::fclose(stdout) != 0) note(errno);
  }
  if (error_ == 0) return status;
  // The reader is gone (see the header): nobody is left to tell.
  if (error_ == EPIPE) return kFailed;
  errorLine(std::string("standard output: ") + std::strerror(error_));
  return kFailed;
}

// One instance for the whole process, made on first use.
StandardOutput& out() {
  static StandardOutput output;
  return output;
}

void errorLine(const std::string& line) {
  out().flush();  // what was printed before comes first on a shared terminal
  std::string whole = "zx: " + line + "\n";
  std::fwrite(whole.data(), 1, whole.size(), stderr);
  std::fflush(stderr);
}

int fail(const std::string& line) {
  errorLine(line);
  return kFailed;
}

int usage(const std::string& line) {
  errorLine(line);
  return kUsage;
}

// Copies by length, so NUL bytes inside a ZxString are kept.
std::string text(const zx::ZxString& s) { return std::string(s.c_str(), static_cast<size_t>(s.length())); }
zx::ZxString zxText(const std::string& s) { return zx::ZxString(s.c_str(), static_cast<int>(s.size())); }

// ESC is a C0 control, so "a" followed by ESC and "[31m" shows as "a?[31m"; code points that
// decode reports as negative are copied through unchanged, as is everything from U+00A0 up.
std::string cell(const std::string& s) {
  std::string shown;
  shown.reserve(s.size());
  size_t at = 0;
  while (at < s.size()) {
    size_t used = 1;
    const int32_t c = zx::utf8::decode(s.data() + at, s.size() - at, used);
    // C0 controls, DEL and the C1 controls (U+009B starts an escape
    // sequence on some terminals).
    if ((c >= 0 && c < 0x20) || c == 0x7F || (c >= 0x80 && c < 0xA0))
      shown += '?';
    else
      shown.append(s, at, used);
    at += used;
  }
  return shown;
}

size_t columns(const std::string& s) {
  return static_cast<size_t>(zx::utf8::displayWidth(s.data(), s.size()));
}

// Stops at the first character that would pass width, never splitting one; if each of three CJK
// characters takes two columns, width 5 keeps two of them.
std::string fitColumns(const std::string& s, size_t width) {
  size_t at = 0, taken = 0;
  while (at < s.size()) {
    size_t used = 1;
    zx::utf8::decode(s.data() + at, s.size() - at, used);
    const size_t w = static_cast<size_t>(zx::utf8::displayWidth(s.data() + at, used));
    if (taken + w > width) break;
    taken += w;
    at += used;
  }
  return s.substr(0, at);
}

bool writeTable(const std::vector<std::vector<std::string>>& rows) {
  // Columns are as wide as a terminal draws their texts: a job named in
  // Japanese takes two columns a character, one with an accent one.
  std::vector<size_t> width;
  // Widths come from every row, header included; a row shorter than the others simply has fewer
  // cells.
  for (const auto& row : rows) {
    if (width.size() < row.size()) width.resize(row.size(), 0);
    for (size_t c = 0; c < row.size(); ++c) width[c] = std::max(width[c], columns(row[c]));
  }
  for (const auto& row : rows) {
    std::string line;
    for (size_t c = 0; c < row.size(); ++c) {
      line += row[c];
      // Pads to the column's width plus two; in a column 5 wide, "ID" gets 3 + 2 = 5 blanks.
      if (c + 1 < row.size()) line += std::string(width[c] - columns(row[c]) + 2, ' ');
    }
    if (!out().line(line)) return false;
  }
  return true;
}

// Stops and returns false at the first row that fails to write.
bool writeCsv(const std::vector<std::vector<std::string>>& rows) {
  for (const auto& row : rows) {
    std::string line;
    for (size_t c = 0; c < row.size(); ++c) {
      const std::string& field = row[c];
      const bool quoted = field.find_first_of(",\"\r\n") != std::string::npos ||
                          (!field.empty() && (field.front() == ' ' || field.back() == ' '));
      if (c > 0) line += ',';
      if (!quoted) {
        line += field;
        continue;
      }
      line += '"';
      for (char ch : field) {
        // Each quote is doubled, so a"b is written as "a""b".
        if (ch == '"') line += '"';
        line += ch;
      }
      line += '"';
    }
    line += "\r\n";
    // text() rather than line(), because the row already ends with CRLF.
    if (!out().text(line)) return false;
  }
  return true;
}

std::string localTimeText(const zx::ZxTime& time) {
  zx::ZxLocalTime local;
  // An unset time or a failed local conversion gives "" rather than a made-up date.
  if (!time.isSet() || !zx::os::localTime(static_cast<std::time_t>(time.toUnix()), &local))
    return std::string();
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", local.year, local.month, local.day,
                local.hour, local.minute, local.second);
  return buffer;
}

// With done 3, total 10 and width 20, filled is 6: "[######--------------]"; done at or past total
// fills every cell, and done or total at 0 or below fills none.
std::string barText(int64_t done, int64_t total, size_t width) {
  size_t filled = 0;
  if (total > 0 && done > 0)
    filled = done >= total
                 ? width
                 : static_cast<size_t>(static_cast<double>(done) * width / static_cast<double>(total));
  return "[" + std::string(filled, '#') + std::string(width - filled, '-') + "]";
}

std::string durationText(int64_t seconds) {
  // Negative durations show as "00:00".
  if (seconds < 0) seconds = 0;
  char buffer[48];
  // 465 seconds gives "07:45"; 4065 gives "1:07:45", its hours unpadded.
  if (seconds < 3600)
    std::snprintf(buffer, sizeof buffer, "%02lld:%02lld", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
  else
    std::snprintf(buffer, sizeof buffer, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds % 3600 / 60), static_cast<long long>(seconds % 60));
  return buffer;
}

}  // namespace zx::cli
