// ZxField: a field name, or in a filter one value to compare with, with an
// optional operator character (class 22, "field"); ZxFieldList (class 23,
// "field_list"), the packable list of fields.
//
// A field owns its name by value. The list owns its fields.
#pragma once

#include <tuple>

#include "model/zx_list.h"
#include "model/zx_record.h"
#include "util/zx_string.h"

namespace zx {

class ZxField : public ZxRecord<ZxField> {
 public:
  // The operator characters a text may start with: "~", "=", ">", "<",
  // "%" and "*".
  static bool isOperator(char c);

  // No name and no operator (sign 0); decoding fills both.
  ZxField() = default;
  // fromOperatorText(text).
  explicit ZxField(const ZxString& text) { fromOperatorText(text); }
  ZxField(const ZxString& name, char sign) : name_(name), sign_(sign) {}
  ZxField(const ZxField&) = default;
  ZxField& operator=(const ZxField&) = default;
  ~ZxField() override = default;

  static constexpr int kClassNumber = 22;

  int typeId() const override { return kClassNumber; }
  const char* typeName() const override { return "field"; }

  // A leading operator character becomes the sign and the rest the name;
  // without one the sign is 0 and the whole text is the name.
  void fromOperatorText(const ZxString& text);

  const ZxString& name() const { return name_; }
  void setName(const ZxString& v) { name_ = v; }
  char sign() const { return sign_; }
  void setSign(char v) { sign_ = v; }

 private:
  friend class ZxRecord<ZxField>;
  static constexpr auto fieldTable() {
    return std::make_tuple(zxField(1, "name", &ZxField::name_), zxField(2, "sign", &ZxField::sign_));
  }

  ZxString name_;
  char sign_ = 0;
};

class ZxFieldList : public ZxList<ZxField> {
 public:
  static constexpr int kClassNumber = 23;
  int typeId() const override { return kClassNumber; }
  const char* typeName() const override { return "field_list"; }
};

}  // namespace zx
