// ZxFault: encoded forms, with the two lists under one binary field id.
#include "model/zx_fault.h"

#include <cstdint>

namespace zx {

void ZxFault::encodeFields(ZxWriter& out) const {
  out.putObject(1, error_);
  out.putObject(2, jobIdList_);
  out.putObject(3, workIdList_);
  out.putObject(3, hostNameList_);
}

void ZxFault::decodeField(ZxReader& in) {
  in.getObject(1, error_);
  in.getObject(2, jobIdList_);
  if (in.fieldTaken() || in.fieldId() != 3 || in.fieldType() != kTypeObject) return;
  // Field 3 holds either list: the class number picks the one to fill. Any
  // other class number is a damaged field, which ends the fault as a
  // mismatched nested object does.
  int32_t classNumber = 0, n = 0;
  if (!in.takeRawInt(classNumber)) return;
  ZxPack* target = nullptr;
  if (classNumber == workIdList_.typeId())
    target = &workIdList_;
  else if (classNumber == hostNameList_.typeId())
    target = &hostNameList_;
  if (!target) return in.discardRest(drop::kWrongClass);
  if (!in.takeRawInt(n)) return;
  in.decodeNested(*target, n);
}

void ZxFault::encodeTextFields(ZxWriter& out) const {
  out.putTextObject("error", error_);
  out.putTextObject("job_id_list", jobIdList_);
  out.putTextObject("work_id_list", workIdList_);
  out.putTextObject("hostname_list", hostNameList_);
}

void ZxFault::decodeTextFields(ZxTextReader& in) {
  in.getTextObject("error", error_);
  in.getTextObject("job_id_list", jobIdList_);
  in.getTextObject("work_id_list", workIdList_);
  in.getTextObject("hostname_list", hostNameList_);
}

}  // namespace zx
