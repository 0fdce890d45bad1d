// MPxCommand: base class of a plug-in's MEL commands.
// Part of the Maya API stand-in used to build and test the plug-in without Maya.
//
// The result and error calls are static, as in Maya: they act on the result
// of the command the host is running now. The host (see mayahost/host.h)
// clears that result before each doIt and reads it afterwards. Every
// overload of Maya's is declared, so that a call resolves as it does in
// Maya; the stand-in's array results hold strings only, so appending a
// number and the integer and float array overloads fail to link.
#pragma once

#include <maya/MApiNamespace.h>

MSTANDIN_NAMESPACE_OPEN

class MPxCommand {
 public:
  MPxCommand();
  virtual ~MPxCommand();

  virtual MStatus doIt(const MArgList& args);
  virtual MStatus undoIt();
  virtual MStatus redoIt();
  virtual bool isUndoable() const;
  virtual bool hasSyntax() const;

  static void clearResult();
  static void setResult(unsigned int value);
  static void setResult(int value);
  static void setResult(double value);
  static void setResult(bool value);
  static void setResult(const char* value);
  static void setResult(const MString& value);
  static void setResult(const MIntArray& value);
  static void setResult(const MDoubleArray& value);
  static void setResult(const MStringArray& value);
  static void appendToResult(unsigned int value);
  static void appendToResult(int value);
  static void appendToResult(double value);
  static void appendToResult(bool value);
  static void appendToResult(const char* value);
  static void appendToResult(const MString& value);
  static void appendToResult(const MIntArray& value);
  static void appendToResult(const MDoubleArray& value);
  static void appendToResult(const MStringArray& value);
  static void displayInfo(const MString& message);
  static void displayWarning(const MString& message, bool showLineNumber = false);
  static void displayError(const MString& message, bool showLineNumber = false);
};

MSTANDIN_NAMESPACE_CLOSE
