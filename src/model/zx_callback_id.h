// ZxCallbackId: names one callback of a job (class 197, "callback_id"):
// the job number and the callback's number; ZxCallbackIdList (class 198,
// "callback_id_list").
//
// Plain values; the list owns its callback ids.
#pragma once

#include <tuple>

#include "model/zx_list.h"
#include "model/zx_record.h"

namespace zx {

class ZxCallbackId : public ZxRecord<ZxCallbackId> {
 public:
  ZxCallbackId() = default;
  explicit ZxCallbackId(int id) : id_(id) {}
  ZxCallbackId(int id, int callId) : id_(id), callId_(callId) {}
  ZxCallbackId(const ZxCallbackId&) = default;
  ZxCallbackId& operator=(const ZxCallbackId&) = default;
  ~ZxCallbackId() override = default;

  static constexpr int kClassNumber = 197;

  int typeId() const override { return kClassNumber; }
  const char* typeName() const override { return "callback_id"; }

  int id() const { return id_; }
  void setId(int v) { id_ = v; }
  int callId() const { return callId_; }
  void setCallId(int v) { callId_ = v; }

 private:
  friend class ZxRecord<ZxCallbackId>;
  static constexpr auto fieldTable() {
    return std::make_tuple(zxField(1, "id", &ZxCallbackId::id_),
                           zxField(2, "callid", &ZxCallbackId::callId_));
  }

  int id_ = -1;
  int callId_ = -1;
};

class ZxCallbackIdList : public ZxList<ZxCallbackId> {
 public:
  static constexpr int kClassNumber = 198;
  int typeId() const override { return kClassNumber; }
  const char* typeName() const override { return "callback_id_list"; }
};

}  // namespace zx
