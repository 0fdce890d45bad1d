// ZxCallbackId: names one callback of a job (class 197, "callback_id"):
// the job number and the callback's number; ZxCallbackIdList (class 198,
// "callback_id_list").
//
// Plain values; the list owns its callback ids.
#pragma once

#include "model/zx_list.h"
#include "serial/zx_pack.h"
#include "serial/zx_reader.h"
#include "serial/zx_text_reader.h"
#include "serial/zx_writer.h"

class ZxCallbackId : public ZxPack {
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

  void encodeFields(ZxWriter& out) const override {
    out.putInt(1, id_);
    out.putInt(2, callId_);
  }
  void decodeField(ZxReader& in) override {
    in.getInt(1, id_);
    in.getInt(2, callId_);
  }
  void encodeTextFields(ZxWriter& out) const override {
    out.putTextInt("id", id_);
    out.putTextInt("callid", callId_);
  }
  void decodeTextFields(ZxTextReader& in) override {
    in.getTextInt("id", id_);
    in.getTextInt("callid", callId_);
  }

 private:
  int id_ = -1;
  int callId_ = -1;
};

class ZxCallbackIdList : public ZxList<ZxCallbackId> {
 public:
  static constexpr int kClassNumber = 198;
  int typeId() const override { return kClassNumber; }
  const char* typeName() const override { return "callback_id_list"; }
};
