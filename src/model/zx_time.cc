// ZxTime: epoch conversion, date texts and durations.
#include "model/zx_time.h"

#include <climits>
#include <cstdio>
#include <vector>

#include "os/zx_os_host.h"

namespace zx {

namespace {
const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kWeekdays[7] = {"Sun", "Mon", "Tues", "Wed", "Thurs", "Fri", "Sat"};

bool localTime(int64_t unixTime, ZxLocalTime& out) {
  return os::localTime(static_cast<std::time_t>(unixTime), &out);
}
}  // namespace

// A stored value outside the int range is clamped to INT_MAX or INT_MIN instead of wrapping. A
// Unix time goes through fromUnix, which clamps after subtracting kEpoch.
ZxTime::ZxTime(int64_t t, bool isUnix) {
  if (isUnix)
    fromUnix(t);
  else
    value_ = t > INT_MAX ? INT_MAX : (t < INT_MIN ? INT_MIN : static_cast<int>(t));
}

void ZxTime::fromUnix(int64_t t) {
  // For example, t = 946702860 stores 60. A Unix time more than INT_MAX seconds past kEpoch stores
  // INT_MAX.
  int64_t v = t - kEpoch;
  value_ = v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : static_cast<int>(v));
}

void ZxTime::setNow() { fromUnix(os::unixNow()); }

void ZxTime::appendTo(ZxString& out) const {
  // 0 is the not-set value, so it never reaches the local-time conversion.
  if (value_ == 0) {
    out.append("None");
    return;
  }
  ZxLocalTime tm;
  // On a failed conversion nothing is appended, which is why dateText() then returns an empty
  // string.
  if (!localTime(toUnix(), tm)) return;
  char text[64];
  // tm.month is 1-based: month 1 gives (1 + 11) % 12 = 0, "Jan", and month 12 gives 23 % 12 = 11,
  // "Dec".
  int n = std::snprintf(text, sizeof text, "%s %d, %d %d:%02d:%02d", kMonths[(tm.month + 11) % 12], tm.day,
                        tm.year, tm.hour, tm.minute, tm.second);
  // snprintf reports the length it wanted, so a cut text is appended as its 63 stored characters,
  // and a negative result appends nothing.
  if (n > 0) out.append(text, n < static_cast<int>(sizeof text) ? n : static_cast<int>(sizeof text) - 1);
}

ZxString ZxTime::dateText() const {
  ZxString s;
  appendTo(s);
  return s;
}

void ZxTime::fromDateText(const ZxString& text) {
  std::vector<ZxString> tokens;
  const char* s = text.c_str();
  int n = text.length();
  int start = -1;
  // The reader uses the first nine tokens ("Mon d , yyyy h : mm : ss");
  // later ones are not kept, so a long text costs no memory.
  const size_t kTokensUsed = 9;
  // Index n is read as a blank so that a token running to the end of the text is still closed and
  // kept.
  for (int i = 0; i <= n && tokens.size() < kTokensUsed; ++i) {
    char c = i < n ? s[i] : ' ';
    bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
    bool mark = c == ',' || c == ':';
    if (blank || mark) {
      if (start >= 0) tokens.emplace_back(s + start, i - start);
      start = -1;
      if (mark) tokens.emplace_back(s + i, 1);
    } else if (start < 0) {
      start = i;
    }
  }
  // "Mar 3, 2009 9:05:03" splits into Mar, 3, ",", 2009, 9, ":", 05, ":", 03. Values sit at tokens
  // 0, 1, 3, 4, 6 and 8. Without a comma as the third token nothing is read.
  if (tokens.size() <= 3 || tokens[2] != ",") return;
  ZxLocalTime tm;
  // An unrecognised month name leaves January.
  tm.month = 1;
  for (int m = 0; m < 12; ++m)
    if (tokens[0] == kMonths[m]) tm.month = m + 1;
  tm.day = tokens[1].toInt();
  // A year outside 1..9999 is not a date this reader accepts (and keeps the
  // conversion to the system's calendar from overflowing).
  int year = tokens[3].toInt();
  if (year < 1 || year > 9999) return;
  tm.year = year;
  if (tokens.size() > 4) tm.hour = tokens[4].toInt();
  if (tokens.size() > 6) tm.minute = tokens[6].toInt();
  if (tokens.size() > 8) tm.second = tokens[8].toInt();
  int64_t t;
  // value_ changes only once the local fields convert to a Unix time, so a failure keeps the old
  // time.
  if (!os::unixFromLocal(tm, &t)) return;
  fromUnix(t);
}

const char* ZxTime::weekdayName() const {
  ZxLocalTime tm;
  if (!localTime(toUnix(), tm)) return "";
  return kWeekdays[tm.weekDay % 7];
}

int ZxTime::hour() const {
  ZxLocalTime tm;
  if (!localTime(toUnix(), tm)) return -1;
  return tm.hour;
}

ZxString ZxTime::durationText() const {
  int n = value_;
  char text[48];
  // 150 gives 150 / 60 = 2 and 30 / 6 = 5, so "2.5 m". 9000 gives 2 and 1800 / 360 = 5, so "2.5
  // h". Tenths are truncated, and negative values take the seconds case.
  if (n <= 119)
    std::snprintf(text, sizeof text, "%d s", n);
  else if (n < 7200)
    std::snprintf(text, sizeof text, "%d.%d m", n / 60, (n % 60) / 6);
  else
    std::snprintf(text, sizeof text, "%d.%d h", n / 3600, (n % 3600) / 360);
  return ZxString(text);
}

std::ostream& operator<<(std::ostream& os, const ZxTime& t) { return os << t.dateText(); }

}  // namespace zx
