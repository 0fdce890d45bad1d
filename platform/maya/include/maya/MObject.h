// MObject: Maya's opaque handle; the plug-in receives one naming itself at
// load and hands it to MFnPlugin. Part of the Maya API stand-in used to
// build and test the plug-in without Maya.
#pragma once

#include <maya/MApiNamespace.h>

MSTANDIN_NAMESPACE_OPEN

class MObject {
 public:
  MObject() = default;
  bool isNull() const { return ptr_ == nullptr; }

 private:
  const void* ptr_ = nullptr;
};

MSTANDIN_NAMESPACE_CLOSE
