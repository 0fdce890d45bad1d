// ZxCallback: trigger string expansion, language names, encoded forms.
#include "model/zx_callback.h"

#include <new>

#include "model/zx_flags.h"
#include "model/zx_string_hash.h"
#include "model/zx_trigger.h"
#include "util/zx_out_of_memory.h"

namespace zx {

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

}  // namespace zx
