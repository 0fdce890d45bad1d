// ZxMessage: the envelope's fields, content decoding through the class
// registry, and the copy and release rules.
#include "message/zx_message.h"

#include "message/zx_class_registry.h"
#include "util/zx_log.h"

namespace zx {

namespace {
// Destroys `object` and clears the pointer. Every class that the registry
// creates is one that decoding may have put into a message; anything else
// was lent by a caller who forgot to take it back, which is worth a line
// in the log. The object is destroyed all the same: the message owns its
// content, and every ZxPack has a virtual destructor.
void releaseObject(ZxPack*& object) {
  if (!object) return;
  if (!isRegisteredClass(object->typeId())) ZxLogLine::error() << "possible memory leak in message module";
  delete object;
  object = nullptr;
}
}  // namespace

ZxMessage::ZxMessage(const ZxMessage& other) : ZxPack(other) { *this = other; }

ZxMessage& ZxMessage::operator=(const ZxMessage& other) {
  if (this == &other) return *this;
  tag_ = other.tag_;
  user_ = other.user_;
  domain_ = other.domain_;
  zexaDomain_ = other.zexaDomain_;
  zexaRegion_ = other.zexaRegion_;
  contentType_ = other.contentType_;
  macAddress_ = other.macAddress_;
  version_ = other.version_;
  releaseContent();
  if (other.content_) {
    // Contents are not copied: the copy gets an empty object of the
    // declared class, and the log says that a message was copied.
    ZxLogLine::error() << "using message copy";
    content_ = createObject(contentType_);
  }
  return *this;
}

ZxMessage::~ZxMessage() { releaseContent(); }

void ZxMessage::setContent(ZxPack* object) {
  if (object != content_) releaseContent();
  content_ = object;
  if (object) contentType_ = object->typeId();
}

ZxPack* ZxMessage::takeContent() {
  ZxPack* object = content_;
  content_ = nullptr;
  return object;
}

void ZxMessage::releaseContent() { releaseObject(content_); }

void ZxMessage::encodeFields(ZxWriter& out) const {
  out.putInt(1, tag_);
  out.putString(2, user_);
  out.putString(5, domain_);
  out.putObject(6, macAddress_);
  out.putInt(4, contentType_);
  if (content_) out.putObject(3, *content_);
  out.putInt(7, version_);
  out.putString(8, zexaDomain_);
  out.putString(9, zexaRegion_);
}

void ZxMessage::decodeField(ZxReader& in) {
  in.getInt(1, tag_);
  in.getString(2, user_);
  in.getString(5, domain_);
  in.getObject(6, macAddress_);
  in.getInt(4, contentType_);
  decodeContent(in, 3, content_);
  in.getInt(7, version_);
  in.getString(8, zexaDomain_);
  in.getString(9, zexaRegion_);
}

void ZxMessage::decodeContent(ZxReader& in, int id, ZxPack*& slot) {
  if (in.fieldTaken() || in.fieldId() != id || in.fieldType() != kTypeObject) return;
  int32_t classNumber = 0;
  if (!in.takeRawInt(classNumber)) return;  // the rest is dropped
  releaseObject(slot);
  ZxPack* object = createObject(classNumber);
  // A class the registry knows fails only for want of memory (noted).
  if (!object) return in.discardRest(isRegisteredClass(classNumber) ? drop::kNoMemory : drop::kUnknownClass);
  if (object->typeId() != classNumber) {
    delete object;
    return in.discardRest(drop::kUnknownClass);
  }
  // A negative count, a count beyond the bytes left, or nesting beyond the
  // decoder's bound drops the rest; the half-made object goes with it.
  int32_t n = 0;
  if (!in.takeRawInt(n) || !in.decodeNested(*object, n)) {
    delete object;
    return;
  }
  slot = object;
}

void ZxMessage::encodeTextFields(ZxWriter& out) const {
  out.putTextInt("tag", tag_);
  out.putTextString("user", user_);
  out.putTextString("domain", domain_);
  out.putTextObject("mac_address", macAddress_);
  out.putTextInt("content_type", contentType_);
  if (content_) out.putTextObject("content", *content_);
  out.putTextInt("version", version_);
  out.putTextString("zexa_domain", zexaDomain_);
  out.putTextString("zexa_region", zexaRegion_);
}

// The text form names no class that could be recreated, so a content is
// read only into an object the message already holds.
void ZxMessage::decodeTextFields(ZxTextReader& in) {
  in.getTextInt("tag", tag_);
  in.getTextString("user", user_);
  in.getTextString("domain", domain_);
  in.getTextObject("mac_address", macAddress_);
  in.getTextInt("content_type", contentType_);
  if (content_) in.getTextObject("content", *content_);
  in.getTextInt("version", version_);
  in.getTextString("zexa_domain", zexaDomain_);
  in.getTextString("zexa_region", zexaRegion_);
}

}  // namespace zx
