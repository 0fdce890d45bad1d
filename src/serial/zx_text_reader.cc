// ZxTextReader: the text field readers.
#include "serial/zx_text_reader.h"

#include <climits>
#include <cstdlib>

namespace zx {

namespace {
// A string text converted like atoi, but clamped instead of overflowing.
int textToInt(const ZxString& s) {
  // strtoll stops at the first non-digit, so "12ab" reads as 12 and text without leading digits as
  // 0. Out-of-range text such as "3000000000" clamps to INT_MAX instead of wrapping.
  long long v = std::strtoll(s.c_str(), nullptr, 10);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}
}  // namespace

void ZxTextReader::getTextInt(const char* name, int& target) const {
  if (const ZxString* v = node_->value(name)) target = textToInt(*v);
}

void ZxTextReader::getTextChar(const char* name, char& target) const {
  const ZxString* v = node_->value(name);
  if (!v || v->isEmpty()) return;
  // An integer text is taken as a byte code: "-1" gives byte 255, matching putTextChar() writing
  // the signed value, and "65" gives 'A'.
  if (v->isInteger())
    target = static_cast<char>(static_cast<unsigned char>(textToInt(*v) & 0xFF));
  else
    target = v->charAt(0);
}

void ZxTextReader::getTextString(const char* name, ZxString& target) const {
  if (const ZxString* v = node_->value(name)) target.assign(*v);
}

void ZxTextReader::getTextBool(const char* name, bool& target) const {
  // Any nonzero integer text reads as true; text that is not a number reads as 0, so false.
  if (const ZxString* v = node_->value(name)) target = textToInt(*v) != 0;
}

void ZxTextReader::getTextObject(const char* name, ZxPack& target) const {
  // An absent child leaves the target unchanged. The child reader shares this context, so nested
  // objects draw on the same budget.
  if (const ZxTextNode* node = node_->child(name)) {
    ZxTextReader child(*node, *context_);
    child.decode(target);
  }
}

bool ZxTextReader::chargeDecode(long long bytes) const {
  if (context_->charge(bytes)) return true;
  // Offset -1 and length 0 are reported because the text form has no byte position to point at.
  if (context_->reporter) context_->reporter->dropped(-1, 0, drop::kBudgetSpent);
  return false;
}

}  // namespace zx
