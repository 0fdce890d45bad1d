// The process-wide overrides of the client operations: a supervisor host
// that replaces the route's choice (empty: none), a supervisor port that
// replaces supervisor_port (below 1: none) and an exchange time limit in
// milliseconds (below 1: none, client_timeout applies). Tools set
// them; the plug-in never does, so its operations use the configured
// supervisors and client_timeout.
//
// Plain process-wide values without a lock: the library runs on one
// thread.
#pragma once

#include "util/zx_string.h"

namespace zx {

class ZxClient;

void setSupervisorOverride(const ZxString& host);
const ZxString& supervisorOverride();

void setPortOverride(int port);
int portOverride();

void setTimeoutOverride(int ms);
int timeoutOverride();

// Prepares a client context for an operation: the supervisor and port
// overrides as its explicit supervisor and port, and the time-out override when it is 1 or more,
// else the configured client_timeout, as its time limit.
void applyOverrides(ZxClient& client);

}  // namespace zx
