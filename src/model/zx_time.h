// ZxTime (class 33, "time"): a time stamp in seconds since the system
// epoch 2000-01-01 05:00:00 UTC (Unix time 946702800). 0 means "not set".
// Local-time texts use the process's time zone.
#pragma once

#include <cstdint>
#include <ostream>
#include <tuple>

#include "model/zx_record.h"
#include "util/zx_string.h"

namespace zx {

class ZxTime : public ZxRecord<ZxTime> {
 public:
  static constexpr int64_t kEpoch = 946702800;

  ZxTime() = default;
  explicit ZxTime(int value) : value_(value) {}
  // `isUnix`: t is a Unix time to convert; otherwise a stored value.
  ZxTime(int64_t t, bool isUnix);

  int value() const { return value_; }
  void setValue(int value) { value_ = value; }
  bool isSet() const { return value_ != 0; }
  // Stores t - kEpoch (clamped to the 32-bit range).
  void fromUnix(int64_t t);
  int64_t toUnix() const { return static_cast<int64_t>(value_) + kEpoch; }
  void setNow();

  // "Mar 3, 2009 9:05:03" in local time; "None" when not set; "" when the
  // local time cannot be computed.
  ZxString dateText() const;
  void appendTo(ZxString& out) const;
  // Reads text in the dateText() shape ("Mon D , YYYY H : MM : SS", tokens
  // cut at white space, "," and ":"); anything else changes nothing.
  void fromDateText(const ZxString& text);
  // Local weekday: "Sun", "Mon", "Tues", "Wed", "Thurs", "Fri", "Sat"
  // ("" when the local time cannot be computed).
  const char* weekdayName() const;
  // Local hour, -1 when the local time cannot be computed.
  int hour() const;
  // The value as a duration: "119 s", "2.0 m", "2.5 h".
  ZxString durationText() const;

  bool operator==(const ZxTime& o) const { return value_ == o.value_; }
  bool operator!=(const ZxTime& o) const { return value_ != o.value_; }

  static constexpr int kClassNumber = 33;
  int typeId() const override { return kClassNumber; }
  const char* typeName() const override { return "time"; }

 private:
  friend class ZxRecord<ZxTime>;
  static constexpr auto fieldTable() { return std::make_tuple(zxField(1, "value", &ZxTime::value_)); }

  int value_ = 0;
};

template <>
struct ZxValueCodec<ZxTime> {
  static void in(ZxTime& r, const int& v) { r.setValue(v); }
  static void out(const ZxTime& r, int& v) { v = r.value(); }
};

std::ostream& operator<<(std::ostream& os, const ZxTime& t);

}  // namespace zx
