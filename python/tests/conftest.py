"""Shared fixtures of the zx package's tests.

The tests that need a supervisor run against those CTest's fixtures
started: ZX_CONF_DIR names the folder of the main one's zx.conf,
ZX_SLOW_SUPERVISOR the folder of one that holds each answer 200 ms,
ZX_SIM_SUPERVISOR the folder of one that runs work (a second per item).
Without them those tests are skipped, so the offline tests run anywhere
the package is importable.
"""
import os
import socket
import uuid

import pytest


def _supervisor_in(variable):
    folder = os.environ.get(variable)
    if not folder or not os.path.exists(os.path.join(folder, "port")):
        pytest.skip("no zxsupervisor fixture (%s)" % variable)
    with open(os.path.join(folder, "port")) as f:
        return "127.0.0.1:" + f.read().strip()


@pytest.fixture
def supervisor():
    """The main supervisor's "host:port", which zx.conf names as well."""
    return _supervisor_in("ZX_CONF_DIR")


@pytest.fixture
def slow_supervisor():
    """A supervisor that holds each answer 200 ms."""
    return _supervisor_in("ZX_SLOW_SUPERVISOR")


@pytest.fixture
def sim_supervisor():
    """A supervisor that runs each work item for a second."""
    return _supervisor_in("ZX_SIM_SUPERVISOR")


@pytest.fixture
def unique():
    """A job name no other test uses: the supervisors are shared."""
    return lambda stem: "py-%s-%s" % (stem, uuid.uuid4().hex[:10])


@pytest.fixture
def closed_port():
    """A loopback "host:port" nothing listens on."""
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return "127.0.0.1:%d" % port


@pytest.fixture
def stalled_peer():
    """A loopback "host:port" that listens and never accepts: a call's
    connection is taken by the system and no answer ever comes."""
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    s.listen(16)
    yield "127.0.0.1:%d" % s.getsockname()[1]
    s.close()
