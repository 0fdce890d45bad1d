// ZxModifyCommand: the command fields, then the job and the field names.
#include "model/zx_modify_command.h"

// The base command's fields go first, then the job as field 10 and the field names as field 11;
// decodeField reads the same ids.
void ZxModifyCommand::encodeFields(ZxWriter& out) const {
  ZxCommand::encodeFields(out);
  out.putObject(10, job_);
  out.putObject(11, fields_);
}

void ZxModifyCommand::decodeField(ZxReader& in) {
  ZxCommand::decodeField(in);
  in.getObject(10, job_);
  in.getObject(11, fields_);
}

void ZxModifyCommand::encodeTextFields(ZxWriter& out) const {
  ZxCommand::encodeTextFields(out);
  out.putTextObject("job", job_);
  out.putTextObject("fields", fields_);
}

// Reads the text form by the element names "job" and "fields", the names encodeTextFields writes
// them under.
void ZxModifyCommand::decodeTextFields(ZxTextReader& in) {
  ZxCommand::decodeTextFields(in);
  in.getTextObject("job", job_);
  in.getTextObject("fields", fields_);
}
