// MArgList: the arguments a MEL command received, one slot per argument.
// Part of the Maya API stand-in used to build and test the plug-in without Maya.
//
// Each slot holds one of four kinds: a string, an integer, a float or a
// string array. The readers behave as follows on each kind:
//
//   reader                         string        integer       float         string array
//   get(i, MString&)               the text      decimal text  "%g" text     kFailure
//   asString(i, &status)           the text      decimal text  "%g" text     "" and kFailure
//   get(i, int&)                   kSuccess only  the value    truncated     kFailure
//                                  when the text
//                                  is an integer
//   get(i, double&)                as int        the value     the value     kFailure
//   get(i&, MStringArray&)         kFailure      kFailure      kFailure      the array
//
// An index past the end gives kFailure (and "" from asString). A failed read
// leaves the output unchanged. get(i&, MStringArray&) takes the index by
// reference, as Maya's does, and leaves it on the slot it read, so a command
// that walks its arguments increases the index by one to reach the next one.
//
// Only the host fills a list (mayahost/host.h); a plug-in reads it.
#pragma once

#include <maya/MApiNamespace.h>

namespace mayahost {
struct ArgListAccess;
}  // namespace mayahost

MSTANDIN_NAMESPACE_OPEN

class MArgList {
 public:
  MArgList();
  MArgList(const MArgList& other);
  MArgList& operator=(const MArgList& other);
  ~MArgList();

  unsigned int length(MStatus* status = nullptr) const;
  MStatus get(unsigned int index, MString& out) const;
  MStatus get(unsigned int index, int& out) const;
  MStatus get(unsigned int index, double& out) const;
  MStatus get(unsigned int& index, MStringArray& out) const;
  MString asString(unsigned int index, MStatus* status = nullptr) const;
  int asInt(unsigned int index, MStatus* status = nullptr) const;

 private:
  friend struct mayahost::ArgListAccess;
  struct Slots;
  Slots* slots_;
};

MSTANDIN_NAMESPACE_CLOSE
