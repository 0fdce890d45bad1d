// ZxReader: skipping, dropping and the less frequent field readers.
#include "serial/zx_reader.h"

namespace zx {

void ZxReader::discardRest(const char* why) {
  const unsigned char* end = pos_ + left_;
  if (context_->reporter && end > fieldStart_)
    context_->reporter->dropped(fieldStart_ - context_->origin, static_cast<int>(end - fieldStart_), why);
  fieldStart_ = end;
  pos_ = end;
  left_ = 0;
}

void ZxReader::skipField() {
  int32_t n = 0;
  int size = -1;  // the payload's bytes, when they can be framed
  switch (fieldType_) {
    case ZxPack::kTypeInt:
      size = 4;
      break;
    case ZxPack::kTypeObject:
      // Class number and count; the class is not checked when skipping.
      if (left_ < 8) return discardRest(drop::kCutShort);
      n = coding::toSigned32(coding::getBE32(pos_ + 4));
      if (n < 0 || n > left_ - 8) return discardRest(drop::kBadCount);
      size = 8 + n;
      break;
    case ZxPack::kTypeString:
      if (left_ < 4) return discardRest(drop::kCutShort);
      n = coding::toSigned32(coding::getBE32(pos_));
      if (n < 0 || n > left_ - 4) return discardRest(drop::kBadCount);
      size = 4 + n;
      break;
    case ZxPack::kTypeChar:
    case ZxPack::kTypeBool:
      size = 1;
      break;
    default:
      // An unknown type code: the rest of the object cannot be framed.
      return discardRest(drop::kUnknownType);
  }
  if (size > left_) return discardRest(drop::kCutShort);
  // The header was read already; the report covers it too.
  if (context_->reporter)
    context_->reporter->dropped(pos_ - 4 - context_->origin, 4 + size, drop::kUnreadField);
  pos_ += size;
  left_ -= size;
}

void ZxReader::getChar(int id, char& target) {
  if (taken_ || fieldId_ != id || fieldType_ != ZxPack::kTypeChar) return;
  if (left_ < 1) return discardRest(drop::kCutShort);
  target = static_cast<char>(*pos_);
  ++pos_;
  --left_;
  taken_ = true;
}

void ZxReader::getBool(int id, bool& target) {
  if (taken_ || fieldId_ != id || fieldType_ != ZxPack::kTypeBool) return;
  if (left_ < 1) return discardRest(drop::kCutShort);
  target = *pos_ != 0;
  ++pos_;
  --left_;
  taken_ = true;
}

}  // namespace zx
