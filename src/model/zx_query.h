// ZxQuery: a job query (class 24, "query"): the extra parts each returned
// job should carry (a field list, for example a field "subjobs") and the
// conditions every returned job meets (a filter list).
//
// The query owns both lists and their items.
#pragma once

#include "model/zx_field.h"
#include "model/zx_filter.h"
#include "serial/zx_pack.h"
#include "serial/zx_reader.h"
#include "serial/zx_text_reader.h"
#include "serial/zx_writer.h"

class ZxQuery : public ZxPack {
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

  // Both forms write the field list first.
  void encodeFields(ZxWriter& out) const override {
    out.putObject(2, fieldList_);
    out.putObject(1, filterList_);
  }
  void decodeField(ZxReader& in) override {
    in.getObject(2, fieldList_);
    in.getObject(1, filterList_);
  }
  void encodeTextFields(ZxWriter& out) const override {
    out.putTextObject("field_list", fieldList_);
    out.putTextObject("filter_list", filterList_);
  }
  void decodeTextFields(ZxTextReader& in) override {
    in.getTextObject("field_list", fieldList_);
    in.getTextObject("filter_list", filterList_);
  }

 private:
  ZxFieldList fieldList_;
  ZxFilterList filterList_;
};
