// ZxJobIdList (class 18, "job_id_list"): the packable list of job ids that
// the job commands hand to the client operations. Owns its items.
#pragma once

#include "model/zx_job_id.h"
#include "model/zx_list.h"

namespace zx {

class ZxJobIdList : public ZxList<ZxJobId> {
 public:
  static constexpr int kClassNumber = 18;
  int typeId() const override { return kClassNumber; }
  const char* typeName() const override { return "job_id_list"; }
};

}  // namespace zx
