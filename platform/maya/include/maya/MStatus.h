// MStatus: the status code every Maya API call and command returns.
// Part of the Maya API stand-in used to build and test the plug-in without Maya.
#pragma once

#include <maya/MApiNamespace.h>

MSTANDIN_NAMESPACE_OPEN

class MStatus {
 public:
  enum MStatusCode {
    kSuccess = 0,
    kFailure = 1,
    kInsufficientMemory = 2,
    kInvalidParameter = 3,
    kLicenseFailure = 4,
    kUnknownParameter = 5,
    kNotImplemented = 6,
    kNotFound = 7,
    kEndOfFile = 8,
  };

  MStatus() : code_(kSuccess) {}
  MStatus(MStatusCode code) : code_(code) {}  // NOLINT: implicit as in Maya

  MStatusCode statusCode() const { return code_; }
  bool error() const { return code_ != kSuccess; }
  void clear() { code_ = kSuccess; }
  // True on success; implicit, as Maya's is.
  operator bool() const { return code_ == kSuccess; }  // NOLINT
  bool operator==(const MStatus& o) const { return code_ == o.code_; }
  bool operator!=(const MStatus& o) const { return code_ != o.code_; }
  bool operator==(MStatusCode c) const { return code_ == c; }
  bool operator!=(MStatusCode c) const { return code_ != c; }

 private:
  MStatusCode code_;
};

MSTANDIN_NAMESPACE_CLOSE
