// ZxModifyCommand: a command that changes jobs (class 48,
// "modify_command"): the nine command fields, then a job record holding the
// new values and the names of the job fields to change.
//
// Owns its job record and field list, and what its ZxCommand part owns.
#pragma once

#include <tuple>

#include "model/zx_command.h"
#include "model/zx_field.h"
#include "model/zx_job.h"
#include "model/zx_record.h"

namespace zx {

class ZxModifyCommand : public ZxRecord<ZxModifyCommand, ZxCommand> {
 public:
  // Command defaults, a default job, no fields.
  ZxModifyCommand() = default;
  ZxModifyCommand(const ZxModifyCommand&) = default;
  ZxModifyCommand& operator=(const ZxModifyCommand&) = default;
  ~ZxModifyCommand() override = default;

  static constexpr int kClassNumber = 48;

  int typeId() const override { return kClassNumber; }
  const char* typeName() const override { return "modify_command"; }

  ZxJob& job() { return job_; }
  const ZxJob& job() const { return job_; }
  // The names of the job fields to change, one ZxField each.
  ZxFieldList& fields() { return fields_; }
  const ZxFieldList& fields() const { return fields_; }

 private:
  friend class ZxRecord<ZxModifyCommand, ZxCommand>;
  static constexpr auto fieldTable() {
    return std::tuple_cat(ZxCommand::fieldTable(),
                          std::make_tuple(zxField(10, "job", &ZxModifyCommand::job_),
                                          zxField(11, "fields", &ZxModifyCommand::fields_)));
  }

  ZxJob job_;
  ZxFieldList fields_;
};

}  // namespace zx
