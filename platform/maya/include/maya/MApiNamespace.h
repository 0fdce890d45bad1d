// The namespace of the Maya API stand-in's classes, and a forward
// declaration of each. Part of the Maya API stand-in used to build and test
// the plug-in without Maya.
//
// The classes live in a namespace named after the API version, which every
// header opens and then brings into the global namespace with a
// using-directive. A plug-in therefore writes MString as before but never
// declares a class of the API itself: `class MObject;` at global scope
// names a different class, and using either becomes ambiguous. A file that
// needs a class only by name includes this header.
#pragma once

#define MSTANDIN_NAMESPACE MStandIn200800
#define MSTANDIN_NAMESPACE_OPEN namespace MStandIn200800 {
#define MSTANDIN_NAMESPACE_CLOSE \
  }                              \
  using namespace MStandIn200800;

MSTANDIN_NAMESPACE_OPEN
class MArgList;
class MDoubleArray;
class MFnPlugin;
class MGlobal;
class MIntArray;
class MObject;
class MPxCommand;
class MStatus;
class MString;
class MStringArray;
class MSyntax;
MSTANDIN_NAMESPACE_CLOSE
