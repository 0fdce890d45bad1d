#!/usr/bin/env bash
# The main job: builds the plug-in, the MEL host and the local supervisor,
# starts the supervisor on a free port of 127.0.0.1 with a fresh database,
# runs the example MEL script in the MEL host with the plug-in loaded and
# the client pointed at that supervisor, then stops the supervisor and
# shows what it logged. Nothing leaves 127.0.0.1.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

BUILD="${ZX_RUN_BUILD:-$ZX_ROOT/build}"
zx_install_packages
zx_configure "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZX_BUILD_TESTS=OFF >/dev/null
cmake --build "$BUILD" -j "$(zx_jobs)" --target zx melhost zxsupervisor >/dev/null
# The command line zx, when the configuration has it (CLI11 found).
if [ -n "$(cmake --build "$BUILD" --target help | grep '^zxcli:')" ]; then
  cmake --build "$BUILD" -j "$(zx_jobs)" --target zxcli >/dev/null
fi
# The Python package with its library, when the configuration lays it out.
if [ -n "$(cmake --build "$BUILD" --target help | grep '^zxpython:')" ]; then
  cmake --build "$BUILD" -j "$(zx_jobs)" --target zxpython >/dev/null
fi
cd "$ZX_ROOT"
# The repository's own job types (the "maya" type brings the farm menu).
export ZXPATH="${ZXPATH:-$ZX_ROOT/jobtypes}"

# A private folder (mode 0700) for everything the run writes: the demo's
# archive, the supervisor's database, port and log, the client's zx.conf
# and its per-user files. Removed at the end, after the supervisor stopped.
ZXDEMO_DIR="$(mktemp -d)"
export ZXDEMO_DIR
SUPERVISOR_PID=""

# Stops the supervisor (SIGTERM; SIGKILL when it has not stopped within ten
# seconds) and waits for it.
stop_supervisor() {
  [ -n "$SUPERVISOR_PID" ] || return 0
  kill -TERM "$SUPERVISOR_PID" 2>/dev/null || true
  local tries=0
  while kill -0 "$SUPERVISOR_PID" 2>/dev/null; do
    tries=$((tries + 1))
    if [ "$tries" -gt 100 ]; then
      echo "the supervisor did not stop within ten seconds; killing it" >&2
      kill -KILL "$SUPERVISOR_PID" 2>/dev/null || true
      break
    fi
    sleep 0.1
  done
  wait "$SUPERVISOR_PID" 2>/dev/null || true
  SUPERVISOR_PID=""
}
trap 'stop_supervisor; rm -rf "$ZXDEMO_DIR"' EXIT

# The supervisor: a free port of 127.0.0.1, a fresh database, work items
# that run for a second each (--simulate 1), so that a job can be waited
# for, and a stop of its own after ten minutes should this script be cut
# short.
mkdir -m 0700 "$ZXDEMO_DIR/etc" "$ZXDEMO_DIR/run" "$ZXDEMO_DIR/scenes"
# The demo job's scene: a file in the run's private folder (a temporary
# folder, which the demo's preflight warns about).
printf '//Maya ASCII scene of the demo\n' >"$ZXDEMO_DIR/scenes/shot010.mb"
"$BUILD/tools/zxsupervisor/zxsupervisor" --bind 127.0.0.1 --port 0 --db "$ZXDEMO_DIR/jobs.db" \
  --port-file "$ZXDEMO_DIR/port" --exit-after 600 --simulate 1 \
  </dev/null >"$ZXDEMO_DIR/supervisor.out" 2>"$ZXDEMO_DIR/supervisor.log" &
SUPERVISOR_PID=$!
tries=0
while [ ! -s "$ZXDEMO_DIR/port" ]; do
  tries=$((tries + 1))
  if [ "$tries" -gt 100 ] || ! kill -0 "$SUPERVISOR_PID" 2>/dev/null; then
    echo "the supervisor did not start:" >&2
    cat "$ZXDEMO_DIR/supervisor.log" >&2
    exit 1
  fi
  sleep 0.1
done
PORT="$(cat "$ZXDEMO_DIR/port")"

# The client's configuration for this run: that supervisor and no other,
# a bounded wait for each answer, and discovery (which no command here
# needs) kept on 127.0.0.1.
printf 'zx_supervisor = 127.0.0.1\nsupervisor_port = %s\nclient_timeout = 10000\n' "$PORT" \
  >"$ZXDEMO_DIR/etc/zx.conf"
export ZX_CONF_DIR="$ZXDEMO_DIR/etc"
export ZX_SUPERVISOR=127.0.0.1
export ZX_BROADCAST_ADDRESS=127.0.0.1
export XDG_RUNTIME_DIR="$ZXDEMO_DIR/run"
export ZXDEMO_SUPERVISOR="127.0.0.1:$PORT"
unset ZX_DOMAIN

status=0
timeout 300 "$BUILD/tools/melhost/melhost" -p "$BUILD/src/zx.so" "${1:-examples/demo.mel}" || status=$?
# The same operations from Python (examples/demo.py), when the module was built.
if [ -z "${1:-}" ] && [ -f "$BUILD/python/zx/__init__.py" ]; then
  echo
  echo "== the same from Python (examples/demo.py) =="
  python="$(sed -n 's/^_Python3_EXECUTABLE:INTERNAL=//p' "$BUILD/CMakeCache.txt")"
  PYTHONPATH="$BUILD/python" timeout 120 "${python:-python3}" examples/demo.py || status=$?
fi

# The same job's life through the command line, when it was built.
if [ -z "${1:-}" ] && [ -x "$BUILD/tools/zx/zx" ]; then
  echo
  echo "== the same from the shell (zx) =="
  zx="$BUILD/tools/zx/zx"
  echo "\$ zx ping"
  timeout 60 "$zx" ping || status=$?
  echo "\$ zx submit -   (a job as JSON)"
  jid="$(printf '{"name": "shell demo", "priority": 30, "agenda": [{"name": "1-5"}, {"name": "6-10"}]}' |
    timeout 60 "$zx" submit -)" || status=$?
  if [ -n "${jid:-}" ]; then
    echo "submitted job $jid"
    echo "\$ zx jobs $jid"
    timeout 60 "$zx" jobs "$jid" || status=$?
    echo "\$ zx kill $jid"
    timeout 60 "$zx" kill "$jid" || status=$?
    echo "\$ zx kill $jid --status bogus   (refused before sending: exit status 2, one line on stderr)"
    timeout 60 "$zx" kill "$jid" --status bogus && status=1
  fi
  # A job the supervisor runs (a second a work item), waited for: on a
  # terminal its bar moves in place, elsewhere a line a change.
  echo "\$ zx submit - && zx wait ID   (frames 1-8 in chunks of 2)"
  jid="$(printf '{"name": "waited demo", "agenda": [%s]}' \
    "$("$zx" chunks 2 1-8 | sed 's/.*/{"name": "&"}/' | paste -sd, -)" | timeout 60 "$zx" submit -)" || status=$?
  if [ -n "${jid:-}" ]; then
    timeout 120 "$zx" wait "$jid" --timeout 60 || status=$?
    echo "\$ zx tasks $jid"
    timeout 60 "$zx" tasks "$jid" || status=$?
  fi
fi

stop_supervisor
echo
echo "== what the supervisor logged =="
sed 's/^/  /' "$ZXDEMO_DIR/supervisor.log"
exit "$status"
