// ZxCallback: one callback of a job (class 46, "callback"): code in one of
// the callback languages, or a built-in action, and the trigger string that
// says when it fires; ZxCallbackList (class 47, "callback_list"), the
// packable list of callbacks.
//
// A callback owns its strings and its time stamp by value; copies are
// deep. The list owns its callbacks.
#pragma once

#include "model/zx_event.h"
#include "model/zx_list.h"
#include "model/zx_record.h"
#include "model/zx_time.h"
#include "util/zx_string.h"

namespace zx {

class ZxCallback : public ZxRecord<ZxCallback> {
 public:
  ZxCallback() = default;
  ZxCallback(const ZxCallback&) = default;
  ZxCallback& operator=(const ZxCallback&) = default;
  ~ZxCallback() override = default;

  static constexpr int kClassNumber = 46;

  int typeId() const override { return kClassNumber; }
  const char* typeName() const override { return "callback"; }

  // Appends to `list` one event per distinct valid trigger text of the
  // trigger string, in the order of first occurrence. Tokens that are not
  // trigger texts (parentheses, connective words) are dropped.
  void events(ZxEventList& list) const;

  // The language through the CallbackLanguage names; an unknown name
  // stores 5 ("unknown").
  ZxString languageText() const;
  void setLanguageText(const ZxString& name);

  // The job number modulo n; -1 when the job number is negative or n < 1.
  int pidMod(int n) const;

  int id() const { return id_; }
  void setId(int v) { id_ = v; }
  int pid() const { return pid_; }
  void setPid(int v) { pid_ = v; }
  const ZxString& code() const { return code_; }
  void setCode(const ZxString& v) { code_ = v; }
  const ZxString& triggers() const { return triggers_; }
  void setTriggers(const ZxString& v) { triggers_ = v; }
  int language() const { return language_; }
  void setLanguage(int v) { language_ = v; }
  // How many times the callback may fire ("max"); -1: no limit given.
  int maximum() const { return max_; }
  void setMaximum(int v) { max_ = v; }
  int count() const { return count_; }
  void setCount(int v) { count_ = v; }
  const ZxString& user() const { return user_; }
  void setUser(const ZxString& v) { user_ = v; }
  const ZxString& ready() const { return ready_; }
  void setReady(const ZxString& v) { ready_ = v; }
  const ZxTime& lastUpdate() const { return lastUpdate_; }
  ZxTime& lastUpdate() { return lastUpdate_; }
  void setLastUpdate(const ZxTime& v) { lastUpdate_ = v; }

 private:
  friend class ZxRecord<ZxCallback>;
  static constexpr auto fieldTable() {
    using T = ZxCallback;
    return std::make_tuple(zxField(1, "id", &T::id_), zxField(10, "pid", &T::pid_),
                           zxField(3, "code", &T::code_), zxField(6, "triggers", &T::triggers_),
                           zxField(2, "language", &T::language_), zxField(5, "max", &T::max_),
                           zxField(4, "count", &T::count_), zxField(9, "user", &T::user_),
                           zxField(8, "ready", &T::ready_), zxField(11, "lastupdate", &T::lastUpdate_));
  }
  int id_ = -1;
  int pid_ = -1;
  ZxString code_;
  ZxString triggers_;
  // Callers set the language; a fresh callback says "unknown" (5) until then.
  int language_ = 5;
  int max_ = -1;
  int count_ = 0;
  ZxString user_;
  ZxString ready_ = "0";
  ZxTime lastUpdate_;
};

class ZxCallbackList : public ZxList<ZxCallback> {
 public:
  static constexpr int kClassNumber = 47;
  int typeId() const override { return kClassNumber; }
  const char* typeName() const override { return "callback_list"; }
};

}  // namespace zx
