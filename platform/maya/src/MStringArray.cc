// MStringArray: the items, and the stop on an index past the end.
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MStringArray.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

struct MStringArray::Items {
  std::vector<MString> items;
};

namespace {
// Maya checks no index; whatever it would answer past the end, the plug-in
// must not read there. The test host stops loudly so that the test fails.
[[noreturn]] void pastTheEnd(unsigned int index, size_t length) {
  std::fprintf(stderr, "MStringArray: index %u read past the end of an array of %zu strings\n", index,
               length);
  std::abort();
}
}  // namespace

MStringArray::MStringArray() : items_(new Items) {}
MStringArray::MStringArray(const MStringArray& other) : items_(new Items(*other.items_)) {}
MStringArray& MStringArray::operator=(const MStringArray& other) {
  if (this != &other) *items_ = *other.items_;
  return *this;
}
MStringArray::~MStringArray() { delete items_; }

unsigned int MStringArray::length() const { return static_cast<unsigned int>(items_->items.size()); }

MStatus MStringArray::append(const MString& s) {
  items_->items.push_back(s);
  return MStatus::kSuccess;
}

MStatus MStringArray::setLength(unsigned int n) {
  items_->items.resize(n);
  return MStatus::kSuccess;
}

MStatus MStringArray::clear() {
  items_->items.clear();
  return MStatus::kSuccess;
}

MStatus MStringArray::remove(unsigned int i) {
  if (i >= items_->items.size()) return MStatus::kFailure;
  items_->items.erase(items_->items.begin() + static_cast<std::ptrdiff_t>(i));
  return MStatus::kSuccess;
}

MString& MStringArray::operator[](unsigned int i) {
  if (i >= items_->items.size()) pastTheEnd(i, items_->items.size());
  return items_->items[i];
}

MString MStringArray::operator[](unsigned int i) const {
  if (i >= items_->items.size()) pastTheEnd(i, items_->items.size());
  return items_->items[i];
}
