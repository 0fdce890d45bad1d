"""What the command line's tests share: running zx, the fixture's
supervisor, a closed port, unique names, and a supervisor of a test's own
that runs its work (--simulate), for the tests that wait for jobs to end.

ZX_CLI names the program; ZX_CONF_DIR the fixture's zx.conf folder;
ZX_SUPERVISOR_PROGRAM the zxsupervisor to start; ZX_CLI_EMULATED is set when
the program runs under an emulator (Wine), where the host's signals and
devices mean nothing to it.
"""
import json
import os
import socket
import subprocess
import time
import uuid

import pytest

ZX = os.environ.get("ZX_CLI", "zx")
EMULATED = bool(os.environ.get("ZX_CLI_EMULATED"))
JOBTYPES = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", "..", "jobtypes"))


def zx(*args, stdin=None, env=None, timeout=120):
    run_env = dict(os.environ)
    for name, value in (env or {}).items():  # None: unset
        if value is None:
            run_env.pop(name, None)
        else:
            run_env[name] = value
    return subprocess.run([ZX] + [str(a) for a in args], input=stdin, capture_output=True, text=True,
                          env=run_env, timeout=timeout)


def unique(stem):
    return "cli-%s-%s" % (stem, uuid.uuid4().hex[:10])


def submit(supervisor, name, priority=50, items=2):
    job = {"name": name, "priority": priority, "agenda": [{"name": str(i + 1)} for i in range(items)],
           "package": {"scene": "shot.ma"}}
    done = zx("--supervisor", supervisor, "submit", "-", "--json", stdin=json.dumps(job))
    assert done.returncode == 0, done.stderr
    [accepted] = json.loads(done.stdout)
    assert accepted["name"] == name
    return str(accepted["id"])


def jobs_json(supervisor, *args):
    done = zx("--supervisor", supervisor, "jobs", "--user", "all", "--json", *args)
    assert done.returncode == 0, done.stderr
    return json.loads(done.stdout)


class OwnSupervisor:
    """A zxsupervisor on a free port of 127.0.0.1, stopped by stop()."""

    def __init__(self, folder, *args):
        program = os.environ.get("ZX_SUPERVISOR_PROGRAM")
        if not program:
            pytest.skip("no zxsupervisor to start (ZX_SUPERVISOR_PROGRAM)")
        self.log = folder / "log"
        port_file = folder / "port"
        self.process = subprocess.Popen(
            [program, "--bind", "127.0.0.1", "--port", "0", "--db", ":memory:", "--port-file", str(port_file),
             "--exit-after", "600"] + list(args),
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=open(self.log, "w"))
        deadline = time.monotonic() + 30
        while not (port_file.exists() and port_file.read_text().strip()):
            if self.process.poll() is not None or time.monotonic() > deadline:
                self.stop()
                pytest.fail("zxsupervisor did not start: " + self.log.read_text())
            time.sleep(0.05)
        self.address = "127.0.0.1:" + port_file.read_text().strip()

    def log_lines(self, word):
        return [line for line in self.log.read_text().splitlines() if word in line]

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


@pytest.fixture
def supervisor():
    folder = os.environ.get("ZX_CONF_DIR")
    if not folder or not os.path.exists(os.path.join(folder, "port")):
        pytest.skip("no zxsupervisor fixture (ZX_CONF_DIR)")
    with open(os.path.join(folder, "port")) as f:
        return "127.0.0.1:" + f.read().strip()


@pytest.fixture
def closed_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return "127.0.0.1:%d" % port
