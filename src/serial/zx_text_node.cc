// ZxTextNode: lookup and unique naming of field values and nested objects.
#include "serial/zx_text_node.h"

#include <string>

namespace zx {

namespace {
// The key is built with the string's explicit length, so bytes after an embedded zero byte stay
// part of the name.
std::string keyOf(const ZxString& s) { return std::string(s.c_str(), static_cast<size_t>(s.length())); }
}  // namespace

const ZxString* ZxTextNode::value(const char* name) const {
  // A null name looks up the empty key, so it finds a value stored under an empty element name
  // rather than failing.
  auto it = values_.find(name ? name : "");
  return it == values_.end() ? nullptr : &it->second;
}

ZxTextNode* ZxTextNode::child(const char* name) const {
  auto it = children_.find(name ? name : "");
  return it == children_.end() ? nullptr : it->second.get();
}

template <class Map>
std::string ZxTextNode::uniqueName(const Map& map, Suffixes& next, const ZxString& name) {
  std::string base = keyOf(name);
  if (map.find(base) == map.end()) return base;
  // A base seen for the first time gets 0 from operator[], raised to 1. For three elements named
  // "a", the keys are "a", "a1" and "a2", and only one lookup is needed per call.
  int& suffix = next[base];
  if (suffix < 1) suffix = 1;
  for (;; ++suffix) {
    std::string candidate = base + std::to_string(suffix);
    if (map.find(candidate) == map.end()) {
      ++suffix;
      return candidate;
    }
  }
}

void ZxTextNode::addValue(const ZxString& name, const ZxString& value) {
  std::string key = uniqueName(values_, nextValueSuffix_, name);
  values_.emplace(std::move(key), value);
}

void ZxTextNode::addChild(const ZxString& name, ZxTextNode* node) {
  // Taking ownership before uniqueName() means the node is freed even when building the key or
  // inserting it throws.
  std::unique_ptr<ZxTextNode> owned(node);  // the node's from here, stored or not
  std::string key = uniqueName(children_, nextChildSuffix_, name);
  children_.emplace(std::move(key), std::move(owned));
}

}  // namespace zx
