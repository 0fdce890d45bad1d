// ZxDomain: a queue domain (class 62, "domain"): the domain's name, its
// number and its region. A client asking the local network which
// supervisor serves its domain sends one of these (the number unset, -1).
//
// Owns its texts by value; copies are independent.
#pragma once

#include "model/zx_record.h"
#include "util/zx_string.h"

namespace zx {

class ZxDomain : public ZxRecord<ZxDomain> {
 public:
  static constexpr int kClassNumber = 62;

  // Name "", number -1 (unset), region "".
  ZxDomain() = default;
  // The given name and region; number -1.
  ZxDomain(const ZxString& name, const ZxString& region) : name_(name), region_(region) {}
  ZxDomain(const ZxDomain&) = default;
  ZxDomain& operator=(const ZxDomain&) = default;
  ~ZxDomain() override = default;

  int typeId() const override { return kClassNumber; }
  const char* typeName() const override { return "domain"; }

  const ZxString& name() const { return name_; }
  void setName(const ZxString& v) { name_ = v; }
  int id() const { return id_; }
  void setId(int v) { id_ = v; }
  const ZxString& region() const { return region_; }
  void setRegion(const ZxString& v) { region_ = v; }

 private:
  friend class ZxRecord<ZxDomain>;
  static constexpr auto fieldTable() {
    using T = ZxDomain;
    return std::make_tuple(zxField(1, "name", &T::name_), zxField(2, "id", &T::id_),
                           zxField(3, "region", &T::region_));
  }
  ZxString name_;
  int id_ = -1;
  ZxString region_;
};

}  // namespace zx
