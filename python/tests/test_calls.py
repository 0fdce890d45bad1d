"""How calls run: side by side from threads, in a forked child, ended by
Ctrl-C within 100 ms, bounded as a whole by timeout=, and wait() for jobs
a supervisor runs."""
import os
import signal
import sys
import threading
import time

import pytest

import zx

# The sanitizer build runs the library several times slower; the bounds
# below leave room for that and for a loaded machine, not for a call that
# waits its whole time limit.
SLACK = 0.4


def test_calls_from_threads_run_side_by_side(slow_supervisor):
    # Eight calls that each wait 200 ms for their answer: one at a time
    # they would take 1.6 s.
    zx.ping(supervisor=slow_supervisor)  # the library's first use is not timed
    results, errors = [], []

    def one():
        try:
            results.append(zx.ping(supervisor=slow_supervisor)["supervisor"])
        except BaseException as e:  # reported by the main thread
            errors.append(e)

    threads = [threading.Thread(target=one) for _ in range(8)]
    start = time.monotonic()
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    took = time.monotonic() - start
    assert not errors and len(results) == 8
    assert took < 0.2 * 8 * 0.6, "8 calls of 200 ms took %.2f s" % took


def test_threads_calling_at_once_each_get_their_own_answer(supervisor, closed_port, unique):
    results, errors = {}, []

    def worker(n):
        try:
            name = unique("thread%d" % n)
            [job] = zx.submit({"name": name}, supervisor=supervisor)
            [found] = zx.jobinfo(job["id"], user="all", supervisor=supervisor)
            assert found["name"] == name
            with pytest.raises(zx.SupervisorError) as raised:
                zx.kill(job["id"], status="bogus", supervisor=supervisor)
            assert "unknown status: bogus" in raised.value.reason
            with pytest.raises(zx.SupervisorError) as raised:
                zx.jobinfo(job["id"], supervisor=closed_port)
            assert "Connection refused" in str(raised.value)
            results[n] = zx.kill(job["id"], supervisor=supervisor)
        except BaseException as e:
            errors.append(e)

    threads = [threading.Thread(target=worker, args=(n,)) for n in range(8)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert not errors, errors
    assert len(results) == 8 and all(len(ids) == 1 for ids in results.values())


@pytest.mark.skipif(not hasattr(os, "fork"), reason="no fork here")
def test_a_child_forked_while_threads_are_in_calls_can_call(supervisor, slow_supervisor):
    stop = threading.Event()

    def busy():
        while not stop.is_set():
            zx.ping(supervisor=slow_supervisor)

    threads = [threading.Thread(target=busy) for _ in range(4)]
    for t in threads:
        t.start()
    time.sleep(0.3)  # the threads are inside calls now
    pid = os.fork()
    if pid == 0:
        code = 1
        try:
            ok = zx.ping(supervisor=supervisor)["supervisor"] == "127.0.0.1" and zx.frames("1-2") == ["1", "2"]
            code = 0 if ok else 1
        finally:
            os._exit(code)
    try:
        deadline = time.monotonic() + 30
        while True:
            done, status = os.waitpid(pid, os.WNOHANG)
            if done:
                break
            if time.monotonic() > deadline:
                os.kill(pid, signal.SIGKILL)
                os.waitpid(pid, 0)
                pytest.fail("the forked child hung")
            time.sleep(0.02)
        assert os.WIFEXITED(status) and os.WEXITSTATUS(status) == 0
    finally:
        stop.set()
        for t in threads:
            t.join()


@pytest.mark.skipif(sys.platform.startswith("win"), reason="SIGINT is sent by os.kill on POSIX")
def test_ctrl_c_ends_a_waiting_call_within_100_ms(stalled_peer):
    previous = signal.signal(signal.SIGINT, signal.default_int_handler)
    sent = []

    def interrupt():
        sent.append(time.monotonic())
        os.kill(os.getpid(), signal.SIGINT)

    timer = threading.Timer(0.5, interrupt)
    try:
        timer.start()
        with pytest.raises(KeyboardInterrupt):
            zx.jobinfo(user="all", supervisor=stalled_peer, timeout=60)
        took = time.monotonic() - sent[0]
    finally:
        timer.cancel()
        signal.signal(signal.SIGINT, previous)
    assert took < 0.1 + SLACK, "KeyboardInterrupt %.3f s after the signal" % took
    # Nothing of the call is left running.
    assert not [t for t in threading.enumerate() if t.name.startswith("zx ")]


def test_timeout_bounds_the_whole_call(stalled_peer):
    start = time.monotonic()
    with pytest.raises(zx.SupervisorTimeout) as raised:
        zx.jobinfo(user="all", supervisor=stalled_peer, timeout=0.5)
    took = time.monotonic() - start
    assert isinstance(raised.value, TimeoutError) and isinstance(raised.value, zx.SupervisorError)
    assert 0.45 <= took < 0.5 + SLACK + 0.3, took


def test_wait_returns_the_jobs_once_they_are_done(sim_supervisor, unique):
    [a, b] = zx.submit([{"name": unique("wait"), "agenda": [{"name": "1"}]},
                        {"name": unique("wait"), "agenda": [{"name": "1"}, {"name": "2"}]}],
                       supervisor=sim_supervisor)
    seen = []
    done = zx.wait([a["id"], b["id"]], poll=0.2, timeout=60, supervisor=sim_supervisor,
                   progress=lambda jobs: seen.append([j["status"] for j in jobs]))
    assert [j["id"] for j in done] == [a["id"], b["id"]]
    assert [j["status"] for j in done] == ["complete", "complete"]
    assert all(j["endtime"] is not None for j in done)
    assert seen and seen[-1] == ["complete", "complete"] and len(seen) >= 2


def test_wait_raises_timeout_error_and_job_not_found(sim_supervisor, unique):
    [job] = zx.submit({"name": unique("long"), "agenda": [{"name": str(i)} for i in range(30)]},
                      supervisor=sim_supervisor)
    start = time.monotonic()
    with pytest.raises(TimeoutError, match=job["id"]):
        zx.wait(job["id"], poll=0.1, timeout=0.5, supervisor=sim_supervisor)
    assert time.monotonic() - start < 0.5 + SLACK + 0.5
    zx.kill(job["id"], supervisor=sim_supervisor)
    assert zx.wait(job["id"], poll=0.1, timeout=30, supervisor=sim_supervisor)[0]["status"] == "killed"
    with pytest.raises(zx.JobNotFound) as raised:
        zx.wait([job["id"], "999999995"], supervisor=sim_supervisor)
    assert raised.value.ids == ["999999995"]
