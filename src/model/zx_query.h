// ZxQuery: a job query (class 24, "query"): the extra parts each returned
// job should carry (a field list, for example a field "subjobs") and the
// conditions every returned job meets (a filter list).
//
// The query owns both lists and their items.
#pragma once

#include <tuple>

#include "model/zx_field.h"
#include "model/zx_filter.h"
#include "model/zx_record.h"

namespace zx {

class ZxQuery : public ZxRecord<ZxQuery> {
 public:
  ZxQuery() = default;
  ZxQuery(const ZxQuery&) = default;
  ZxQuery& operator=(const ZxQuery&) = default;
  ~ZxQuery() override = default;

  static constexpr int kClassNumber = 24;

  int typeId() const override { return kClassNumber; }
  const char* typeName() const override { return "query"; }

  ZxFieldList& fieldList() { return fieldList_; }
  const ZxFieldList& fieldList() const { return fieldList_; }
  ZxFilterList& filterList() { return filterList_; }
  const ZxFilterList& filterList() const { return filterList_; }

 private:
  friend class ZxRecord<ZxQuery>;
  // Both forms write the field list first.
  static constexpr auto fieldTable() {
    return std::make_tuple(zxField(2, "field_list", &ZxQuery::fieldList_),
                           zxField(1, "filter_list", &ZxQuery::filterList_));
  }

  ZxFieldList fieldList_;
  ZxFilterList filterList_;
};

}  // namespace zx
