// ZxWorkId: id texts and encoded forms.
#include "model/zx_work_id.h"

ZxString ZxWorkId::idText() const {
  ZxString out;
  out.appendInt(id_);
  if (!name_.isEmpty()) out.append(':').append(name_);
  return out;
}

// The name is replaced rather than appended to, so that reading a text
// into a work id that already held a name gives the text's name.
void ZxWorkId::fromIdText(const ZxString& text) {
  const char* s = text.c_str();
  const int n = text.length();
  int colon = 0;
  while (colon < n && s[colon] != ':') ++colon;
  id_ = ZxString(s, colon).toInt();
  if (colon < n)
    name_.assign(s + colon + 1, n - colon - 1);
  else
    name_.clear();
}

void ZxWorkId::encodeFields(ZxWriter& out) const {
  out.putInt(1, id_);
  out.putString(2, name_);
  out.putInt(3, workId_);
}

void ZxWorkId::decodeField(ZxReader& in) {
  in.getInt(1, id_);
  in.getString(2, name_);
  in.getInt(3, workId_);
}

void ZxWorkId::encodeTextFields(ZxWriter& out) const {
  out.putTextInt("id", id_);
  out.putTextString("name", name_);
  out.putTextInt("work_id", workId_);
}

void ZxWorkId::decodeTextFields(ZxTextReader& in) {
  in.getTextInt("id", id_);
  in.getTextString("name", name_);
  in.getTextInt("work_id", workId_);
}
