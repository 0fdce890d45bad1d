// ZxField: operator texts and encoded forms.
#include "model/zx_field.h"

bool ZxField::isOperator(char c) {
  return c == '~' || c == '=' || c == '>' || c == '<' || c == '%' || c == '*';
}

void ZxField::fromOperatorText(const ZxString& text) {
  if (!text.isEmpty() && isOperator(text.charAt(0))) {
    sign_ = text.charAt(0);
    name_.assign(text.c_str() + 1, text.length() - 1);
  } else {
    sign_ = 0;
    name_ = text;
  }
}

void ZxField::encodeFields(ZxWriter& out) const {
  out.putString(1, name_);
  out.putChar(2, sign_);
}

void ZxField::decodeField(ZxReader& in) {
  in.getString(1, name_);
  in.getChar(2, sign_);
}

void ZxField::encodeTextFields(ZxWriter& out) const {
  out.putTextString("name", name_);
  out.putTextChar("sign", sign_);
}

void ZxField::decodeTextFields(ZxTextReader& in) {
  in.getTextString("name", name_);
  in.getTextChar("sign", sign_);
}
