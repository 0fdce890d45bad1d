// pingSupervisor(): which supervisor answers this client, by which route,
// and how far its clock is from the local one.
//
// It sends the time request (ZxRequestTag::kTime, no content) through the
// supervisor route of the call, as every operation does, and reads from the client context where the route
// found the supervisor that answered. The clock offset comes from the same round, as the supervisor clock
// offset is measured (net/zx_clock_offset.h): local times t0 and t1 around the round in whole seconds, the
// answer's time s, offset (t1 - t0) / 2 + s - t0. Nothing is stored: the process-wide offset and its file
// stay as they were.
//
// A route that fails writes "ERROR: unable to contact supervisor." to
// the call's standard error and leaves the transport's error in the call's
// error (the last error for the form without a call). An answer that carries no time is still an
// answer: the supervisor and its route are reported, the offset as unknown.
#pragma once

#include <cstdint>

#include "client/zx_call.h"
#include "net/zx_client.h"
#include "util/zx_string.h"

namespace zx {

struct ZxPing {
  ZxString host;  // the supervisor that answered, as the route named it
  int port = 0;
  ZxClient::Source source = ZxClient::Source::kNone;
  ZxString redirectedFrom;  // the supervisor that redirected, or empty
  bool clockKnown = false;  // whether the answer carried the supervisor's time
  int offsetSeconds = 0;    // supervisor clock minus local clock
  int64_t roundTripMs = 0;  // the whole round, connect included
};

// True when a supervisor answered; `result` is then filled.
bool pingSupervisor(ZxCall& call, ZxPing& result);
bool pingSupervisor(ZxPing& result);

// "explicit", "configured", "cached", "discovery" (and "none").
const char* sourceName(ZxClient::Source source);

}  // namespace zx
