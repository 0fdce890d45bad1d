// The process-wide supervisor and time-out overrides.
#include "client/zx_client_overrides.h"

#include "net/zx_client.h"

namespace zx {

namespace {

// Created on first use inside overrides(), so its values never depend on the order in which static
// objects of other files are initialized.
struct Overrides {
  ZxString supervisor;
  int port = 0;
  int timeoutMs = 0;
};

Overrides& overrides() {
  static Overrides o;
  return o;
}

}  // namespace

void setSupervisorOverride(const ZxString& host) { overrides().supervisor = host; }
const ZxString& supervisorOverride() { return overrides().supervisor; }

void setPortOverride(int port) { overrides().port = port; }
int portOverride() { return overrides().port; }

void setTimeoutOverride(int ms) { overrides().timeoutMs = ms; }
int timeoutOverride() { return overrides().timeoutMs; }

// Port 0 is handed on as it stands. Any time-out override below 1 falls back to the configured
// client_timeout: 0 or -5 gives client_timeout, and 1500 gives 1500 ms.
void applyOverrides(ZxClient& client) {
  client.setSupervisor(overrides().supervisor);
  client.setSupervisorPort(overrides().port);
  const int override = overrides().timeoutMs;
  client.setTimeout(override >= 1 ? override : client.config().clientTimeout());
}

}  // namespace zx
