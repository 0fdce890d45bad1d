// ZxErrorRecord: the older error record "error" (class 52) that a
// supervisor may send in a refusal instead of a ZxErr: one string, the
// supervisor's own text. Binary field 1 (string), text element "value".
// The record owns its text; copies are independent.
#pragma once

#include <tuple>

#include "model/zx_record.h"
#include "util/zx_string.h"

namespace zx {

class ZxErrorRecord : public ZxRecord<ZxErrorRecord> {
 public:
  ZxErrorRecord() = default;
  explicit ZxErrorRecord(const ZxString& text) : text_(text) {}
  ZxErrorRecord(const ZxErrorRecord&) = default;
  ZxErrorRecord& operator=(const ZxErrorRecord&) = default;
  ~ZxErrorRecord() override = default;

  static constexpr int kClassNumber = 52;

  int typeId() const override { return kClassNumber; }
  const char* typeName() const override { return "error"; }

  const ZxString& text() const { return text_; }
  void setText(const ZxString& text) { text_ = text; }

 private:
  friend class ZxRecord<ZxErrorRecord>;
  static constexpr auto fieldTable() { return std::make_tuple(zxField(1, "value", &ZxErrorRecord::text_)); }

  ZxString text_;
};

}  // namespace zx
