// ZxWorkId: names one work item of a job (class 59, "work_id"): the job
// number, the work item's name and its number; ZxWorkIdList (class 60,
// "work_id_list").
//
// A work id owns its name by value. The list owns its work ids.
#pragma once

#include <tuple>

#include "model/zx_list.h"
#include "model/zx_record.h"
#include "util/zx_string.h"

namespace zx {

class ZxWorkId : public ZxRecord<ZxWorkId> {
 public:
  ZxWorkId() = default;
  explicit ZxWorkId(int id) : id_(id) {}
  ZxWorkId(int id, const ZxString& name) : id_(id), name_(name) {}
  // fromIdText(text).
  explicit ZxWorkId(const ZxString& text) { fromIdText(text); }
  ZxWorkId(const ZxWorkId&) = default;
  ZxWorkId& operator=(const ZxWorkId&) = default;
  ~ZxWorkId() override = default;

  static constexpr int kClassNumber = 59;

  int typeId() const override { return kClassNumber; }
  const char* typeName() const override { return "work_id"; }

  // "12:frame7": the job number, then ":" and the name when there is one.
  // The work item's number is not part of the text.
  ZxString idText() const;
  // The job number from the characters before the first ":", the name from
  // those after it ("" when there is no ":"); the work number is unchanged.
  void fromIdText(const ZxString& text);

  int id() const { return id_; }
  void setId(int v) { id_ = v; }
  const ZxString& name() const { return name_; }
  void setName(const ZxString& v) { name_ = v; }
  int workId() const { return workId_; }
  void setWorkId(int v) { workId_ = v; }

 private:
  friend class ZxRecord<ZxWorkId>;
  static constexpr auto fieldTable() {
    return std::make_tuple(zxField(1, "id", &ZxWorkId::id_), zxField(2, "name", &ZxWorkId::name_),
                           zxField(3, "work_id", &ZxWorkId::workId_));
  }

  int id_ = -1;
  ZxString name_;
  int workId_ = -1;
};

class ZxWorkIdList : public ZxList<ZxWorkId> {
 public:
  static constexpr int kClassNumber = 60;
  int typeId() const override { return kClassNumber; }
  const char* typeName() const override { return "work_id_list"; }
};

}  // namespace zx
