// ZxFault: one fault a command met (class 187, "fault"): the error and the
// jobs, work items and hosts it concerns; ZxFaultList (class 186,
// "fault_list").
//
// A fault owns its error record and its lists with their items; the list
// owns its faults.
#pragma once

#include "model/zx_err.h"
#include "model/zx_host_name.h"
#include "model/zx_job_id_list.h"
#include "model/zx_list.h"
#include "model/zx_work_id.h"
#include "serial/zx_pack.h"
#include "serial/zx_reader.h"
#include "serial/zx_text_reader.h"
#include "serial/zx_writer.h"

namespace zx {

class ZxFault : public ZxPack {
 public:
  ZxFault() = default;
  ZxFault(const ZxFault&) = default;
  ZxFault& operator=(const ZxFault&) = default;
  ~ZxFault() override = default;

  static constexpr int kClassNumber = 187;

  int typeId() const override { return kClassNumber; }
  const char* typeName() const override { return "fault"; }

  ZxErr& error() { return error_; }
  const ZxErr& error() const { return error_; }
  void setError(const ZxErr& v) { error_ = v; }
  ZxJobIdList& jobIdList() { return jobIdList_; }
  const ZxJobIdList& jobIdList() const { return jobIdList_; }
  ZxWorkIdList& workIdList() { return workIdList_; }
  const ZxWorkIdList& workIdList() const { return workIdList_; }
  ZxHostNameList& hostNameList() { return hostNameList_; }
  const ZxHostNameList& hostNameList() const { return hostNameList_; }

  // Written by hand rather than from a field table: the work id list and
  // the host name list share field id 3 in the binary form, and the reader
  // tells them apart by the nested class number (60 or 64).
  void encodeFields(ZxWriter& out) const override;
  void decodeField(ZxReader& in) override;
  void encodeTextFields(ZxWriter& out) const override;
  void decodeTextFields(ZxTextReader& in) override;

 private:
  ZxErr error_;
  ZxJobIdList jobIdList_;
  ZxWorkIdList workIdList_;
  ZxHostNameList hostNameList_;
};

class ZxFaultList : public ZxList<ZxFault> {
 public:
  static constexpr int kClassNumber = 186;
  int typeId() const override { return kClassNumber; }
  const char* typeName() const override { return "fault_list"; }
};

}  // namespace zx
