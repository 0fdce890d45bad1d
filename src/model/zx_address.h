// ZxAddress (class 13, "address"): an IPv4 address a.b.c.d held as the
// number a * 2^24 + b * 2^16 + c * 2^8 + d, with a "not set" flag that is
// not encoded: set after default construction, cleared by assigning a
// number or dotted text, copied with the address.
#pragma once

#include <cstdint>
#include <tuple>

#include "model/zx_record.h"
#include "util/zx_string.h"

namespace zx {

class ZxAddress : public ZxRecord<ZxAddress> {
 public:
  ZxAddress() = default;
  explicit ZxAddress(uint32_t number) { setNumber(number); }
  explicit ZxAddress(const ZxString& dotted) { fromDottedText(dotted); }

  uint32_t number() const { return static_cast<uint32_t>(value_); }
  void setNumber(uint32_t number) {
    value_ = static_cast<int32_t>(number);
    notSet_ = false;
  }
  bool isNotSet() const { return notSet_; }

  // Digits make up each number, any other character ends one; up to four
  // numbers become the bytes, most significant first (missing ones are 0).
  // More than four numbers change nothing and answer false.
  bool fromDottedText(const ZxString& text);
  ZxString dottedText() const;

  bool operator==(const ZxAddress& o) const { return value_ == o.value_; }
  bool operator!=(const ZxAddress& o) const { return value_ != o.value_; }

  static constexpr int kClassNumber = 13;
  int typeId() const override { return kClassNumber; }
  const char* typeName() const override { return "address"; }

 private:
  friend class ZxRecord<ZxAddress>;
  static constexpr auto fieldTable() { return std::make_tuple(zxField(1, "value", &ZxAddress::value_)); }

  int32_t value_ = 0;
  bool notSet_ = true;
};

template <>
struct ZxValueCodec<ZxAddress> {
  static void in(ZxAddress& r, const int& v) { r.setNumber(static_cast<uint32_t>(v)); }
  static void out(const ZxAddress& r, int& v) { v = static_cast<int>(r.number()); }
};

}  // namespace zx
