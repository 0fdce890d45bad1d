"""The calls that talk to the supervisor, against the zxsupervisor of the
CTest fixture: a job's life, filters, refusals, an unreachable supervisor,
bad arguments, and threads calling at once."""
import threading

import pytest

import zx


def submit_one(supervisor, name, items=2, **fields):
    job = {"name": name, "priority": 50, "agenda": [{"name": str(i)} for i in range(1, items + 1)],
           "package": {"scene": "shot.ma", "range": ["1", str(items)]}}
    job.update(fields)
    accepted = zx.submit(job, supervisor=supervisor)
    assert len(accepted) == 1
    return accepted[0]


def test_a_jobs_life(supervisor, unique):
    name = unique("life")
    job = submit_one(supervisor, name)
    assert isinstance(job["id"], int) and job["id"] > 0
    assert job["name"] == name and job["priority"] == 50
    jid = str(job["id"])

    [found] = zx.jobinfo(job["id"], user="all", long=True, supervisor=supervisor)
    assert found["name"] == name
    assert found["status"] == "pending"
    assert found["package"] == {"scene": "shot.ma", "range": ["1", "2"]}
    assert isinstance(found["todotally"]["pending"], int)
    assert [s["status"] for s in found["subjobs"]] == ["pending"] * len(found["subjobs"])

    # zx.conf (ZX_CONF_DIR) names the same supervisor.
    assert [j["id"] for j in zx.jobinfo(jid, user="all")] == [job["id"]]
    assert zx.suspend(jid, supervisor=supervisor) == [jid]
    assert zx.jobinfo([jid], user="all", supervisor=supervisor)[0]["status"] == "suspended"
    assert zx.resume([job["id"]], supervisor=supervisor) == [jid]
    assert zx.modify(jid, priority=80, supervisor=supervisor) == [jid]
    assert zx.jobinfo(jid, user="all", supervisor=supervisor)[0]["priority"] == 80
    assert zx.modify(jid, {"name": name + "-renamed"}, supervisor=supervisor) == [jid]
    assert zx.kill(jid, supervisor=supervisor) == [jid]
    assert zx.jobinfo(jid, user="all", supervisor=supervisor)[0]["status"] == "killed"


def test_submitting_a_list_and_a_job_hash(supervisor, unique):
    names = [unique("list"), unique("list")]
    accepted = zx.submit([{"name": names[0]}, zx.pack({"name": names[1], "priority": "7"})],
                         supervisor=supervisor)
    assert [j["name"] for j in accepted] == names
    assert accepted[1]["priority"] == 7
    ids = [j["id"] for j in accepted]
    assert sorted(zx.kill(ids, supervisor=supervisor)) == sorted(str(i) for i in ids)


def test_filters_narrow_the_ids(supervisor, unique):
    low = submit_one(supervisor, unique("low"), priority=10)
    high = submit_one(supervisor, unique("high"), priority=90)
    ids = [low["id"], high["id"]]
    assert zx.block(ids, priority=90, supervisor=supervisor) == [str(high["id"])]
    assert zx.block(ids, name=low["name"], supervisor=supervisor) == [str(low["id"])]
    # Nobody's job: nothing is affected, and that is no error.
    assert zx.kill(999999999, supervisor=supervisor) == []
    zx.remove(ids, supervisor=supervisor)


def test_a_refusal_carries_the_supervisors_reason(supervisor, unique):
    job = submit_one(supervisor, unique("refused"))
    with pytest.raises(zx.SupervisorError) as raised:
        zx.kill(job["id"], status="bogus", supervisor=supervisor)
    assert raised.value.reason == "unknown status: bogus"
    assert str(raised.value) == "couldn't obtain data from supervisor.\nunknown status: bogus"
    assert isinstance(raised.value.code, int)
    assert zx.jobinfo(job["id"], user="all", supervisor=supervisor)[0]["status"] == "pending"


def test_ping_names_the_supervisor_its_route_and_its_clock(supervisor):
    host, port = supervisor.split(":")
    ping = zx.ping(supervisor=supervisor, timeout=10)
    assert (ping["supervisor"], ping["port"], ping["route"], ping["redirected_from"]) == \
        (host, int(port), "explicit", None)
    # The supervisor runs on this machine: its clock is ours, give or take
    # the rounding of whole seconds.
    assert ping["clock_offset"] in (-1, 0, 1)
    assert ping["round_trip_ms"] >= 0
    # Without an override the fixture's zx.conf names it.
    assert zx.ping()["route"] == "configured"


@pytest.mark.parametrize("call", [
    lambda s: zx.jobinfo(supervisor=s, timeout=5),
    lambda s: zx.kill(12, supervisor=s),
    lambda s: zx.modify(12, priority=1, supervisor=s),
    lambda s: zx.submit({"name": "nowhere"}, supervisor=s),
    lambda s: zx.ping(supervisor=s),
])
def test_an_unreachable_supervisor_raises_with_the_transports_reason(closed_port, call):
    with pytest.raises(zx.SupervisorError) as raised:
        call(closed_port)
    assert "Connection refused" in raised.value.reason
    assert raised.value.code != 0


@pytest.mark.parametrize("call, error, words", [
    (lambda: zx.kill("abc"), ValueError, "'abc' is not a job id"),
    (lambda: zx.kill(["12", "12x"]), ValueError, "'12x' is not a job id"),
    (lambda: zx.kill(-4), ValueError, "'-4' is not a job id"),
    (lambda: zx.kill(), ValueError, "you must specify at least one jobid"),
    (lambda: zx.kill(0), ValueError, "you must specify at least one jobid"),
    (lambda: zx.jobinfo("abc"), ValueError, "'abc' is not a job id"),
    (lambda: zx.kill(1.5), TypeError, "job id"),
    (lambda: zx.kill(12, user=["bob"]), TypeError, "user"),
    (lambda: zx.kill(12, running="yes"), TypeError, "running"),
    (lambda: zx.kill(12, colour="red"), TypeError, "colour"),
    (lambda: zx.modify(12, colour="red"), TypeError, "colour"),
    (lambda: zx.modify(12, priority="high"), TypeError, "priority"),
    (lambda: zx.modify(12), ValueError, "no field"),
    (lambda: zx.submit([]), ValueError, "at least one job"),
    (lambda: zx.submit({"priority": "high"}), TypeError, "priority"),
    (lambda: zx.submit('{name x agenda ({name 1} {name 2}) package "{scene shot.ma}"}'), ValueError,
     "'agenda' holds"),
    (lambda: zx.jobinfo(supervisor="host:port"), ValueError, "host[:port]"),
    (lambda: zx.jobinfo(supervisor=":80"), ValueError, "host[:port]"),
    (lambda: zx.jobinfo(supervisor="127.0.0.1\x00.example:80"), ValueError, "supervisor"),
    (lambda: zx.jobinfo(supervisor=5), TypeError, "supervisor"),
    (lambda: zx.jobinfo(timeout=-1), ValueError, "timeout"),
    (lambda: zx.jobinfo(timeout=0), ValueError, "timeout=0: must be above 0 seconds and at most 86400"),
    (lambda: zx.jobinfo(timeout="5"), TypeError, "timeout"),
    (lambda: zx.jobinfo(timeout=10 ** 400), OverflowError, "too large"),
    (lambda: zx.kill(2 ** 100), ValueError, "is not a job id"),
])
def test_bad_arguments_are_refused_before_anything_is_sent(closed_port, call, error, words):
    with pytest.raises(error, match=words.replace("[", r"\[").replace("]", r"\]")):
        call()


def test_threads_calling_at_once_each_get_their_own_answer(supervisor, closed_port, unique):
    results, errors = {}, []

    def worker(n):
        try:
            name = unique("thread%d" % n)
            job = submit_one(supervisor, name)
            [found] = zx.jobinfo(job["id"], user="all", supervisor=supervisor)
            assert found["name"] == name
            with pytest.raises(zx.SupervisorError) as raised:
                zx.kill(job["id"], status="bogus", supervisor=supervisor)
            assert raised.value.reason == "unknown status: bogus"
            with pytest.raises(zx.SupervisorError) as raised:
                zx.jobinfo(job["id"], supervisor=closed_port)
            assert "Connection refused" in raised.value.reason
            results[n] = zx.kill(job["id"], supervisor=supervisor)
        except BaseException as e:  # reported below, from the main thread
            errors.append(e)

    threads = [threading.Thread(target=worker, args=(n,)) for n in range(8)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert not errors, errors
    assert len(results) == 8 and all(len(ids) == 1 for ids in results.values())


def test_a_call_waiting_on_the_network_lets_other_threads_run():
    # A listener that takes the connection and answers nothing: the call
    # waits on it (for up to ten minutes) until the connection is closed.
    # The main thread can accept, run Python and pack meanwhile only when
    # the waiting call released the GIL.
    import socket
    server = socket.socket()
    server.bind(("127.0.0.1", 0))
    server.listen(1)
    port = server.getsockname()[1]
    raised = []

    def waiting_call():
        try:
            zx.jobinfo(user="all", supervisor="127.0.0.1:%d" % port, timeout=600)
        except zx.SupervisorError as e:
            raised.append(e)

    caller = threading.Thread(target=waiting_call)
    caller.start()
    conn, _ = server.accept()
    assert conn.recv(1)  # the request has begun to arrive: the call now waits for an answer
    assert zx.unpack(zx.pack({"k": ["v"]})) == {"k": ["v"]}
    conn.close()
    server.close()
    caller.join()
    assert len(raised) == 1


class Weird:
    def __str__(self):
        raise RuntimeError("no text")


ODD_VALUES = [None, 1.5, float("nan"), 2 ** 200, -1, True, "", "\x00", b"", [], {}, set(), object(), Weird(),
              [None], {None: 1}, {"name": object()}, {"agenda": [None]}, {"agenda": {"a": 1}}, ("12", None),
              {"package": [Weird()]}, {"callbacks": [{"count": "x"}]}]


@pytest.mark.parametrize("value", ODD_VALUES, ids=range(len(ODD_VALUES)))
def test_any_python_object_gives_an_answer_or_an_exception(closed_port, tmp_path, value):
    calls = [
        zx.pack, zx.unpack, zx.frames, lambda v: zx.chunks(v, "1-3"), lambda v: zx.chunks(2, v), zx.flags,
        zx.flag_names, lambda v: zx.archive(v, str(tmp_path / "job.bin")), lambda v: zx.job_config(v, "k"),
        lambda v: zx.submit(v, supervisor=closed_port), lambda v: zx.jobinfo(v, supervisor=closed_port),
        lambda v: zx.jobinfo(user=v, supervisor=closed_port), lambda v: zx.kill(v, supervisor=closed_port),
        lambda v: zx.kill(12, user=v, supervisor=closed_port),
        lambda v: zx.modify(12, priority=v, supervisor=closed_port),
        lambda v: zx.modify(12, v, supervisor=closed_port), lambda v: zx.jobinfo(timeout=v, supervisor=closed_port),
        lambda v: zx.jobinfo(supervisor=v),
    ]
    for call in calls:
        try:
            call(value)
        except Exception:
            pass
