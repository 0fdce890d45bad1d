// ZxTextReader: the text decoder's cursor, one parsed object element (a
// ZxTextNode), and the field readers that records call from
// decodeTextFields().
//
// Each reader looks its element name up in the node; an absent name leaves
// the target unchanged. A nested object is read by a child reader over the
// child node. The decoding budget of the call (see ZxPack::kBudgetPerByte)
// is shared through the ZxDecodeContext of fromText().
#pragma once

#include "serial/zx_pack.h"
#include "serial/zx_reader.h"
#include "serial/zx_text_node.h"
#include "util/zx_string.h"

namespace zx {

class ZxTextReader {
 public:
  ZxTextReader(const ZxTextNode& node, ZxDecodeContext& context) : node_(&node), context_(&context) {}
  ZxTextReader(const ZxTextReader&) = delete;
  ZxTextReader& operator=(const ZxTextReader&) = delete;

  void decode(ZxPack& target) { target.decodeTextFields(*this); }

  // "%d" text read like atoi, clamped to the int range.
  void getTextInt(const char* name, int& target) const;
  // A decimal code as the text writer writes it; any other non-empty text
  // gives its first character.
  void getTextChar(const char* name, char& target) const;
  void getTextString(const char* name, ZxString& target) const;
  void getTextBool(const char* name, bool& target) const;
  void getTextObject(const char* name, ZxPack& target) const;

  void getTextValue(const char* name, int& v) const { getTextInt(name, v); }
  void getTextValue(const char* name, ZxString& v) const { getTextString(name, v); }
  void getTextValue(const char* name, ZxPack& v) const { getTextObject(name, v); }

  // Whether the node holds `name` as a field value or a nested object.
  bool hasTextName(const char* name) const { return node_->value(name) || node_->child(name); }

  // Charges the decoding budget; false (reported) once it is spent.
  bool chargeDecode(long long bytes) const;

 private:
  const ZxTextNode* node_;
  ZxDecodeContext* context_;
};

}  // namespace zx
