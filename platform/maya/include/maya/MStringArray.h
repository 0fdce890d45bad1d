// MStringArray: an ordered array of MString, Maya's string[] value.
// Part of the Maya API stand-in used to build and test the plug-in without Maya.
//
// As in Maya, operator[] checks no bounds: reading or writing past the end is
// an error of the caller. The stand-in, which only ever runs under a test
// host, stops the process with a message naming the index instead of
// answering something, so that such a read fails its test.
#pragma once

#include <maya/MApiNamespace.h>

MSTANDIN_NAMESPACE_OPEN

class MStringArray {
 public:
  MStringArray();
  MStringArray(const MStringArray& other);
  MStringArray& operator=(const MStringArray& other);
  ~MStringArray();

  unsigned int length() const;
  MStatus append(const MString& s);
  MStatus setLength(unsigned int n);
  MStatus clear();
  MStatus remove(unsigned int i);
  MString& operator[](unsigned int i);
  MString operator[](unsigned int i) const;

 private:
  struct Items;
  Items* items_;
};

MSTANDIN_NAMESPACE_CLOSE
