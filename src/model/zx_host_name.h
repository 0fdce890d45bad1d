// ZxHostName: a host named in a command result (class 63, "host_name"):
// its name, port and number; ZxHostNameList (class 64, "host_name_list").
//
// A host name owns its text by value; the list owns its items.
#pragma once

#include "model/zx_list.h"
#include "model/zx_record.h"
#include "util/zx_string.h"

namespace zx {

class ZxHostName : public ZxRecord<ZxHostName> {
 public:
  // Name "", port 0 (none), number -1 (unset).
  ZxHostName() = default;
  ZxHostName(const ZxString& host, int port, int id) : host_(host), port_(port), id_(id) {}
  ZxHostName(const ZxHostName&) = default;
  ZxHostName& operator=(const ZxHostName&) = default;
  ~ZxHostName() override = default;

  static constexpr int kClassNumber = 63;

  int typeId() const override { return kClassNumber; }
  const char* typeName() const override { return "host_name"; }

  const ZxString& host() const { return host_; }
  void setHost(const ZxString& v) { host_ = v; }
  int port() const { return port_; }
  void setPort(int v) { port_ = v; }
  int id() const { return id_; }
  void setId(int v) { id_ = v; }

 private:
  friend class ZxRecord<ZxHostName>;
  static constexpr auto fieldTable() {
    using T = ZxHostName;
    return std::make_tuple(zxField(1, "host", &T::host_), zxField(2, "port", &T::port_),
                           zxField(3, "id", &T::id_));
  }
  ZxString host_;
  int port_ = 0;
  int id_ = -1;
};

class ZxHostNameList : public ZxList<ZxHostName> {
 public:
  static constexpr int kClassNumber = 64;
  int typeId() const override { return kClassNumber; }
  const char* typeName() const override { return "host_name_list"; }
};

}  // namespace zx
