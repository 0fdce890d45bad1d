// ZxBumpCommand: a command with a direction (class 69, "bump_command"):
// the nine command fields, then "diff" and "direction" (1 or 2).
//
// Owns what its ZxCommand part owns.
#pragma once

#include <tuple>

#include "model/zx_command.h"
#include "model/zx_record.h"

namespace zx {

class ZxBumpCommand : public ZxRecord<ZxBumpCommand, ZxCommand> {
 public:
  // Command defaults; diff and direction start at 0 (the bump operations
  // set the direction).
  ZxBumpCommand() = default;
  // The command fields of `command`; diff and direction 0.
  explicit ZxBumpCommand(const ZxCommand& command) : ZxRecord(command) {}
  ZxBumpCommand(const ZxBumpCommand&) = default;
  ZxBumpCommand& operator=(const ZxBumpCommand&) = default;
  ~ZxBumpCommand() override = default;

  static constexpr int kClassNumber = 69;

  int typeId() const override { return kClassNumber; }
  const char* typeName() const override { return "bump_command"; }

  int diff() const { return diff_; }
  void setDiff(int v) { diff_ = v; }
  int direction() const { return direction_; }
  void setDirection(int v) { direction_ = v; }

 private:
  friend class ZxRecord<ZxBumpCommand, ZxCommand>;
  static constexpr auto fieldTable() {
    return std::tuple_cat(ZxCommand::fieldTable(),
                          std::make_tuple(zxField(10, "diff", &ZxBumpCommand::diff_),
                                          zxField(11, "direction", &ZxBumpCommand::direction_)));
  }

  int diff_ = 0;
  int direction_ = 0;
};

}  // namespace zx
