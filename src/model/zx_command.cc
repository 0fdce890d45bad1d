// ZxCommand: encoded forms of the nine command fields.
#include "model/zx_command.h"

// Writes the nine command fields under binary numbers 1 to 9, matching the numbers in the header's
// fieldTable. A derived command such as ZxBumpCommand adds its own fields from 10 on, so none of
// these numbers may be reused.
void ZxCommand::encodeFields(ZxWriter& out) const {
  out.putObject(1, filterList_);
  out.putObject(2, jobIdList_);
  out.putObject(3, workIdList_);
  out.putObject(4, groupList_);
  out.putBool(5, restrictions_);
  out.putInt(6, limit_);
  out.putBool(7, background_);
  out.putInt(8, action_);
  out.putObject(9, callbackIdList_);
}

// Reads the same nine fields with the same numbers as encodeFields, in the same order; changing a
// number in one of them, or in fieldTable, without the others breaks decoding.
void ZxCommand::decodeField(ZxReader& in) {
  in.getObject(1, filterList_);
  in.getObject(2, jobIdList_);
  in.getObject(3, workIdList_);
  in.getObject(4, groupList_);
  in.getBool(5, restrictions_);
  in.getInt(6, limit_);
  in.getBool(7, background_);
  in.getInt(8, action_);
  in.getObject(9, callbackIdList_);
}

// The element names are the ones fieldTable gives; text written under an old name would no longer
// be found after a rename.
void ZxCommand::encodeTextFields(ZxWriter& out) const {
  out.putTextObject("filter_list", filterList_);
  out.putTextObject("job_id_list", jobIdList_);
  out.putTextObject("work_id_list", workIdList_);
  out.putTextObject("group_list", groupList_);
  out.putTextBool("restrictions", restrictions_);
  out.putTextInt("limit", limit_);
  out.putTextBool("background", background_);
  out.putTextInt("action", action_);
  out.putTextObject("callback_id_list", callbackIdList_);
}

// Mirrors encodeTextFields name for name.
void ZxCommand::decodeTextFields(ZxTextReader& in) {
  in.getTextObject("filter_list", filterList_);
  in.getTextObject("job_id_list", jobIdList_);
  in.getTextObject("work_id_list", workIdList_);
  in.getTextObject("group_list", groupList_);
  in.getTextBool("restrictions", restrictions_);
  in.getTextInt("limit", limit_);
  in.getTextBool("background", background_);
  in.getTextInt("action", action_);
  in.getTextObject("callback_id_list", callbackIdList_);
}
