// ZxCallback: trigger string expansion, language names, encoded forms.
#include "model/zx_callback.h"

#include <new>

#include "model/zx_flags.h"
#include "model/zx_string_hash.h"
#include "model/zx_trigger.h"
#include "util/zx_out_of_memory.h"

// Duplicates are removed by keeping the trigger texts already seen as keys
// of a string hash. The events follow the order in which each trigger text
// first occurs rather than the hash's slot order, so the result does not
// depend on the table size the hash happened to grow to.
// The tokens are read one at a time, so only the distinct trigger texts
// are kept, whatever else the string holds.
void ZxCallback::events(ZxEventList& list) const {
  ZxTriggerTokenizer tokenizer(triggers_);
  ZxStringHash seen;
  ZxString token;
  while (tokenizer.next(token)) {
    if (!isValidTrigger(token) || seen.find(token)) continue;
    if (!seen.insert(token, ZxString())) continue;  // out of memory
    if (ZxEvent* event = zxNew<ZxEvent>(token)) list.append(event);
  }
}

ZxString ZxCallback::languageText() const { return ZxString(CallbackLanguage::nameOf(language_)); }

void ZxCallback::setLanguageText(const ZxString& name) { language_ = CallbackLanguage::valueOf(name); }

int ZxCallback::pidMod(int n) const { return (pid_ < 0 || n < 1) ? -1 : pid_ % n; }

void ZxCallback::encodeFields(ZxWriter& out) const {
  out.putInt(1, id_);
  out.putInt(10, pid_);
  out.putString(3, code_);
  out.putString(6, triggers_);
  out.putInt(2, language_);
  out.putInt(5, max_);
  out.putInt(4, count_);
  out.putString(9, user_);
  out.putString(8, ready_);
  out.putObject(11, lastUpdate_);
}

void ZxCallback::decodeField(ZxReader& in) {
  in.getInt(1, id_);
  in.getInt(10, pid_);
  in.getString(3, code_);
  in.getString(6, triggers_);
  in.getInt(2, language_);
  in.getInt(5, max_);
  in.getInt(4, count_);
  in.getString(9, user_);
  in.getString(8, ready_);
  in.getObject(11, lastUpdate_);
}

void ZxCallback::encodeTextFields(ZxWriter& out) const {
  out.putTextInt("id", id_);
  out.putTextInt("pid", pid_);
  out.putTextString("code", code_);
  out.putTextString("triggers", triggers_);
  out.putTextInt("language", language_);
  out.putTextInt("max", max_);
  out.putTextInt("count", count_);
  out.putTextString("user", user_);
  out.putTextString("ready", ready_);
  out.putTextObject("lastupdate", lastUpdate_);
}

void ZxCallback::decodeTextFields(ZxTextReader& in) {
  in.getTextInt("id", id_);
  in.getTextInt("pid", pid_);
  in.getTextString("code", code_);
  in.getTextString("triggers", triggers_);
  in.getTextInt("language", language_);
  in.getTextInt("max", max_);
  in.getTextInt("count", count_);
  in.getTextString("user", user_);
  in.getTextString("ready", ready_);
  in.getTextObject("lastupdate", lastUpdate_);
}
