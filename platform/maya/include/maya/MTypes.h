// The API version, the export macro of plug-in entry points and the
// function types a plug-in hands to the API. Part of the Maya API stand-in
// used to build and test the plug-in without Maya.
#pragma once

#include <maya/MApiNamespace.h>

// The version of the API these headers describe; a plug-in built with them
// carries it as its MApiVersion text (see MFnPlugin.h).
#define MAYA_API_VERSION 200800

// What a plug-in module exports: its entry points and MApiVersion.
#if defined(_WIN32)
#define PLUGIN_EXPORT __declspec(dllexport)
#else
#define PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

MSTANDIN_NAMESPACE_OPEN
// Makes a new command object (an MPxCommand) owned by the caller.
typedef void* (*MCreatorFunction)();
// Makes a command's syntax.
typedef MSyntax (*MCreateSyntaxFunction)();
MSTANDIN_NAMESPACE_CLOSE
