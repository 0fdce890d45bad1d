"""Shared fixtures of the zx module's tests.

The end-to-end tests run against the zxsupervisor that CTest's fixture
started: ZX_CONF_DIR names the folder of its zx.conf. Without it they are
skipped, so the offline tests run anywhere the module is importable.
"""
import os
import uuid

import pytest


@pytest.fixture
def supervisor():
    """The supervisor's "host:port", from the fixture's zx.conf."""
    folder = os.environ.get("ZX_CONF_DIR")
    if not folder or not os.path.exists(os.path.join(folder, "port")):
        pytest.skip("no zxsupervisor fixture (ZX_CONF_DIR)")
    with open(os.path.join(folder, "port")) as f:
        return "127.0.0.1:" + f.read().strip()


@pytest.fixture
def unique():
    """A job name no other test uses: the supervisor is shared."""
    return lambda stem: "py-%s-%s" % (stem, uuid.uuid4().hex[:10])


@pytest.fixture
def closed_port():
    """A loopback "host:port" nothing listens on."""
    import socket
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return "127.0.0.1:%d" % port
