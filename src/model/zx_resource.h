// ZxResource (class 10, "resource"): a countable resource with its total
// and used counts and its kind; and its containers, the resource list (11)
// and the resource hash (67). Records own their strings; containers own
// their records.
#pragma once

#include <tuple>

#include "model/zx_flags.h"
#include "model/zx_hash.h"
#include "model/zx_list.h"
#include "model/zx_record.h"
#include "util/zx_string.h"

namespace zx {

// The field table fixes name, total, used and kind as ids 1 to 4 in that order, and ZxRecord
// drives both encoded forms and equality from it.
class ZxResource : public ZxRecord<ZxResource> {
 public:
  ZxResource() = default;
  ZxResource(const ZxResource&) = default;
  ZxResource& operator=(const ZxResource&) = default;
  ~ZxResource() override = default;

  static constexpr int kClassNumber = 10;

  int typeId() const override { return kClassNumber; }
  const char* typeName() const override { return "resource"; }

  const ZxString& name() const { return name_; }
  void setName(const ZxString& v) { name_ = v; }
  void setName(const char* bytes, int n) { name_.assign(bytes, n); }
  int total() const { return total_; }
  void setTotal(int v) { total_ = v; }
  int used() const { return used_; }
  void setUsed(int v) { used_ = v; }
  // The ResourceKind value.
  int kind() const { return cls_; }
  void setKind(int v) { cls_ = v; }
  // setKindText stores whatever ResourceKind::valueOf gives for the name, and kindText returns
  // whatever nameOf gives for the stored number.
  const char* kindText() const { return ResourceKind::nameOf(cls_); }
  void setKindText(const ZxString& name) { cls_ = ResourceKind::valueOf(name); }

 private:
  friend class ZxRecord<ZxResource>;
  static constexpr auto fieldTable() {
    using T = ZxResource;
    // The kind travels under the element name "cls" and as field 4; renaming a row changes the
    // text form, changing its id changes the binary form.
    return std::make_tuple(zxField(1, "name", &T::name_), zxField(2, "total", &T::total_),
                           zxField(3, "used", &T::used_), zxField(4, "cls", &T::cls_));
  }
  ZxString name_;
  int total_ = 0;
  int used_ = 0;
  // A new resource starts with zero counts and the kNotRecognised kind until it is set or decoded.
  int cls_ = ResourceKind::kNotRecognised;
};

// The list keeps records in order and the hash by string key, each under its own class number;
// neither adds members to its base container.
class ZxResourceList : public ZxList<ZxResource> {
 public:
  static constexpr int kClassNumber = 11;
  int typeId() const override { return kClassNumber; }
  const char* typeName() const override { return "resource_list"; }
};

class ZxResourceHash : public ZxHash<ZxResource> {
 public:
  static constexpr int kClassNumber = 67;
  int typeId() const override { return kClassNumber; }
  const char* typeName() const override { return "resource_hash"; }
};

}  // namespace zx
