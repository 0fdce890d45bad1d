// ZxDomain: a queue domain (class 62, "domain"): the domain's name, its
// number and its region. A client asking the local network which
// supervisor serves its domain sends one of these (the number unset, -1).
//
// Owns its texts by value; copies are independent.
#pragma once

#include "serial/zx_pack.h"
#include "serial/zx_reader.h"
#include "serial/zx_text_reader.h"
#include "serial/zx_writer.h"
#include "util/zx_string.h"

class ZxDomain : public ZxPack {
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

  void encodeFields(ZxWriter& out) const override {
    out.putString(1, name_);
    out.putInt(2, id_);
    out.putString(3, region_);
  }
  void decodeField(ZxReader& in) override {
    in.getString(1, name_);
    in.getInt(2, id_);
    in.getString(3, region_);
  }
  void encodeTextFields(ZxWriter& out) const override {
    out.putTextString("name", name_);
    out.putTextInt("id", id_);
    out.putTextString("region", region_);
  }
  void decodeTextFields(ZxTextReader& in) override {
    in.getTextString("name", name_);
    in.getTextInt("id", id_);
    in.getTextString("region", region_);
  }

 private:
  ZxString name_;
  int id_ = -1;
  ZxString region_;
};
