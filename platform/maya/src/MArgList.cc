// MArgList's readers on each slot kind (the table is in MArgList.h), and
// the host's side that fills a list.
#include <maya/MArgList.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MStringArray.h>
#include <mayahost/host.h>

#include <cstdio>
#include <string>
#include <vector>

using mayahost::ArgKind;

// Holds the list's arguments in the order the host added them. Each slot keeps its kind, and only
// the field of that kind is filled; the other fields keep their defaults.
struct MArgList::Slots {
  struct Slot {
    ArgKind kind;
    MString text;
    long long number = 0;
    double real = 0;
    MStringArray array;
  };
  std::vector<Slot> items;
};

namespace {
// Writes a float with printf's "%g", which keeps six significant digits: 0.1 gives "0.1" and
// 1234567.0 gives "1.23457e+06".
MString floatText(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g", v);
  return MString(buf);
}
}  // namespace

MArgList::MArgList() : slots_(new Slots) {}
// Copies allocate their own Slots, so two lists never share storage. Assignment copies the
// contents into the existing Slots and keeps the pointer; assigning a list to itself does nothing.
MArgList::MArgList(const MArgList& other) : slots_(new Slots(*other.slots_)) {}
MArgList& MArgList::operator=(const MArgList& other) {
  if (this != &other) *slots_ = *other.slots_;
  return *this;
}
MArgList::~MArgList() { delete slots_; }

unsigned int MArgList::length(MStatus* status) const {
  if (status) *status = MStatus::kSuccess;
  return static_cast<unsigned int>(slots_->items.size());
}

// An int slot reads as its decimal text (42 gives "42") and a float slot as floatText. An array
// slot, or an index past the end, fails and leaves `out` untouched.
MStatus MArgList::get(unsigned int index, MString& out) const {
  if (index >= slots_->items.size()) return MStatus::kFailure;
  const Slots::Slot& s = slots_->items[index];
  switch (s.kind) {
    case ArgKind::kString:
      out = s.text;
      return MStatus::kSuccess;
    case ArgKind::kInt:
      out = mayahost::mstring(std::to_string(s.number));
      return MStatus::kSuccess;
    case ArgKind::kFloat:
      out = floatText(s.real);
      return MStatus::kSuccess;
    case ArgKind::kStringArray:
      return MStatus::kFailure;
  }
  return MStatus::kFailure;
}

// A string slot reads only when its text passes isInt. A float slot must lie strictly between
// -2147483649 and 2147483648, which NaN never does; it is then truncated toward zero, so 2.9 gives
// 2 and -2.9 gives -2.
MStatus MArgList::get(unsigned int index, int& out) const {
  if (index >= slots_->items.size()) return MStatus::kFailure;
  const Slots::Slot& s = slots_->items[index];
  switch (s.kind) {
    case ArgKind::kString:
      if (!s.text.isInt()) return MStatus::kFailure;
      out = s.text.asInt();
      return MStatus::kSuccess;
    case ArgKind::kInt:
      out = static_cast<int>(s.number);
      return MStatus::kSuccess;
    case ArgKind::kFloat:
      if (!(s.real > -2147483649.0 && s.real < 2147483648.0)) return MStatus::kFailure;
      out = static_cast<int>(s.real);
      return MStatus::kSuccess;
    case ArgKind::kStringArray:
      return MStatus::kFailure;
  }
  return MStatus::kFailure;
}

MStatus MArgList::get(unsigned int index, double& out) const {
  if (index >= slots_->items.size()) return MStatus::kFailure;
  const Slots::Slot& s = slots_->items[index];
  switch (s.kind) {
    // A string slot goes through the int reader, so "3" gives 3.0 while "2.5" fails.
    case ArgKind::kString: {
      int v = 0;
      if (get(index, v) != MStatus::kSuccess) return MStatus::kFailure;
      out = v;
      return MStatus::kSuccess;
    }
    case ArgKind::kInt:
      out = static_cast<double>(s.number);
      return MStatus::kSuccess;
    case ArgKind::kFloat:
      out = s.real;
      return MStatus::kSuccess;
    case ArgKind::kStringArray:
      return MStatus::kFailure;
  }
  return MStatus::kFailure;
}

// The index is taken by reference to match Maya's signature, but it is not changed here.
MStatus MArgList::get(unsigned int& index, MStringArray& out) const {
  if (index >= slots_->items.size()) return MStatus::kFailure;
  const Slots::Slot& s = slots_->items[index];
  if (s.kind != ArgKind::kStringArray) return MStatus::kFailure;
  out = s.array;
  return MStatus::kSuccess;
}

// On failure this returns an empty string, and the status is written when one is given.
MString MArgList::asString(unsigned int index, MStatus* status) const {
  MString out;
  MStatus st = get(index, out);
  if (status) *status = st;
  return st == MStatus::kSuccess ? out : MString();
}

// On failure this returns 0, so a caller must check `status` to tell a stored 0 from a failure.
int MArgList::asInt(unsigned int index, MStatus* status) const {
  int out = 0;
  MStatus st = get(index, out);
  if (status) *status = st;
  return st == MStatus::kSuccess ? out : 0;
}

namespace mayahost {

// Each add appends one slot, so an argument's index is the number of adds before it.
void ArgListAccess::addString(MArgList& list, const MString& s) {
  list.slots_->items.push_back({ArgKind::kString, s, 0, 0, {}});
}
void ArgListAccess::addInt(MArgList& list, int v) {
  list.slots_->items.push_back({ArgKind::kInt, MString(), v, 0, {}});
}
void ArgListAccess::addFloat(MArgList& list, double v) {
  list.slots_->items.push_back({ArgKind::kFloat, MString(), 0, v, {}});
}
void ArgListAccess::addStringArray(MArgList& list, const MStringArray& a) {
  list.slots_->items.push_back({ArgKind::kStringArray, MString(), 0, 0, a});
}
ArgKind ArgListAccess::kindAt(const MArgList& list, unsigned int index) {
  // at() throws std::out_of_range for an index past the end.
  return list.slots_->items.at(index).kind;
}

}  // namespace mayahost
