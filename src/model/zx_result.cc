// ZxResult: encoded forms.
#include "model/zx_result.h"

// Field 3, the fault list, is written ahead of ids 1 and 2; the order of these calls is the order
// of the encoded form, and decodeField uses the same ids.
void ZxResult::encodeFields(ZxWriter& out) const {
  out.putObject(3, faultList_);
  out.putObject(1, jobIdList_);
  out.putObject(2, workIdList_);
  out.putObject(4, error_);
  out.putObject(5, hostNameList_);
  out.putObject(6, callbackIdList_);
}

void ZxResult::decodeField(ZxReader& in) {
  in.getObject(3, faultList_);
  in.getObject(1, jobIdList_);
  in.getObject(2, workIdList_);
  in.getObject(4, error_);
  in.getObject(5, hostNameList_);
  in.getObject(6, callbackIdList_);
}

void ZxResult::encodeTextFields(ZxWriter& out) const {
  out.putTextObject("fault_list", faultList_);
  out.putTextObject("job_id_list", jobIdList_);
  out.putTextObject("work_id_list", workIdList_);
  out.putTextObject("error", error_);
  out.putTextObject("hostname_list", hostNameList_);
  out.putTextObject("callback_id_list", callbackIdList_);
}

// Reads each list by the element name encodeTextFields wrote it under, so the two sets of names
// must stay alike.
void ZxResult::decodeTextFields(ZxTextReader& in) {
  in.getTextObject("fault_list", faultList_);
  in.getTextObject("job_id_list", jobIdList_);
  in.getTextObject("work_id_list", workIdList_);
  in.getTextObject("error", error_);
  in.getTextObject("hostname_list", hostNameList_);
  in.getTextObject("callback_id_list", callbackIdList_);
}
