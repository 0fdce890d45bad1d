// ZxField: operator texts.
#include "model/zx_field.h"

namespace zx {

bool ZxField::isOperator(char c) {
  return c == '~' || c == '=' || c == '>' || c == '<' || c == '%' || c == '*';
}

// "=abc" gives sign '=' and name "abc", "=" alone gives sign '=' and an empty name, and "abc"
// gives sign 0 and name "abc".
void ZxField::fromOperatorText(const ZxString& text) {
  if (!text.isEmpty() && isOperator(text.charAt(0))) {
    sign_ = text.charAt(0);
    name_.assign(text.c_str() + 1, text.length() - 1);
  } else {
    sign_ = 0;
    name_ = text;
  }
}

}  // namespace zx
