"""The calls that talk to the supervisor, against the zxsupervisor of the
CTest fixture: a job's life with one id type throughout, times, work
items, filters without ids, unknown ids, refusals, an unreachable
supervisor, bad arguments, and nothing on the console when a call fails."""
import datetime

import pytest

import zx


def submit_one(supervisor, name, items=2, **fields):
    job = {"name": name, "priority": 50, "agenda": [{"name": str(i)} for i in range(1, items + 1)]}
    job.update(fields)
    accepted = zx.submit(job, supervisor=supervisor)
    assert len(accepted) == 1
    return accepted[0]


def test_a_jobs_life_with_one_id_type(supervisor, unique):
    name = unique("life")
    before = datetime.datetime.now(datetime.timezone.utc).replace(microsecond=0)
    job = submit_one(supervisor, name)
    jid = job["id"]
    assert isinstance(jid, str) and int(jid) > 0
    assert job["name"] == name and job["priority"] == 50

    [found] = zx.jobinfo(jid, user="all", long=True, supervisor=supervisor)
    assert found["id"] == jid and found["status"] == "pending"
    assert found["submittime"].tzinfo is not None
    assert before - datetime.timedelta(seconds=2) <= found["submittime"] <= before + datetime.timedelta(minutes=1)
    assert found["starttime"] is None and found["endtime"] is None
    assert all(s["id"].startswith(jid + ".") for s in found.get("subjobs", []))

    # What submit and jobinfo answer is what the job commands take and
    # answer; ints are taken too. zx.conf (ZX_CONF_DIR) names the same
    # supervisor.
    assert [j["id"] for j in zx.jobinfo(int(jid), user="all")] == [jid]
    assert zx.suspend(jid, supervisor=supervisor) == [jid]
    assert jid in zx.resume(int(jid), supervisor=supervisor)
    assert zx.modify(jid, priority=80, supervisor=supervisor) == [jid]
    assert zx.modify([jid], {"name": name + "-b"}, supervisor=supervisor) == [jid]
    [changed] = zx.jobinfo(jid, user="all", supervisor=supervisor)
    assert (changed["priority"], changed["name"]) == (80, name + "-b")
    assert jid in zx.kill(jid, supervisor=supervisor)
    assert zx.jobinfo(jid, user="all", supervisor=supervisor)[0]["status"] == "killed"


def test_a_job_as_jobinfo_answers_it_can_be_submitted_again(supervisor, unique):
    [job] = zx.submit({"name": unique("again"), "priority": 33, "agenda": [{"name": "1-2"}],
                       "package": {"scene": "a.ma"}}, supervisor=supervisor)
    [found] = zx.jobinfo(job["id"], user="all", long=True, work=True, supervisor=supervisor)
    [copy] = zx.submit(found, supervisor=supervisor)
    assert copy["id"] != job["id"]
    assert (copy["name"], copy["priority"], copy["package"]) == (found["name"], 33, {"scene": "a.ma"})
    assert [w["name"] for w in copy["agenda"]] == ["1-2"]
    zx.remove([job["id"], copy["id"]], supervisor=supervisor)


def test_tasks_and_work_items_show_frames_status_and_times(supervisor, unique):
    accepted = zx.submit({"name": unique("tasks"), "agenda": [{"name": "1-3"}, {"name": "7"}, {"name": "cleanup"}]},
                         supervisor=supervisor)
    jid = accepted[0]["id"]
    tasks = zx.tasks(jid, supervisor=supervisor)
    assert [(t["name"], t["frames"], t["status"]) for t in tasks] == [
        ("1-3", ["1", "2", "3"], "pending"), ("7", ["7"], "pending"), ("cleanup", ["cleanup"], "pending")]
    assert all(set(t) == {"name", "frames", "status", "host", "starttime", "endtime", "retries"} for t in tasks)
    assert all(t["starttime"] is None and t["retries"] == 0 for t in tasks)
    [job] = zx.jobinfo(jid, user="all", work=True, supervisor=supervisor)
    assert [w["frames"] for w in job["agenda"]] == [t["frames"] for t in tasks]
    zx.remove(jid, supervisor=supervisor)


def test_filters_alone_act_on_the_matching_jobs(supervisor, unique):
    name = unique("filters")
    low = submit_one(supervisor, name, priority=10)
    high = submit_one(supervisor, name, priority=90)
    # The filters narrow ids ...
    assert zx.block([low["id"], high["id"]], priority=90, supervisor=supervisor) == [high["id"]]
    # ... and without ids name the jobs themselves.
    assert sorted(zx.suspend(name=name, supervisor=supervisor)) == sorted([low["id"], high["id"]])
    # user="all" means every user's jobs here as in jobinfo.
    assert sorted(zx.kill(user="all", name=name, supervisor=supervisor)) == sorted([low["id"], high["id"]])
    assert zx.kill(user="nobody-of-this-name", name=name, supervisor=supervisor) == []


def test_the_readme_examples(supervisor, unique):
    name = unique("readme")
    [job] = zx.submit({"name": name, "priority": 60, "agenda": [{"name": f} for f in zx.frames("1-10")],
                       "package": {"scene": "shot10.ma"}}, supervisor=supervisor)
    owner = zx.jobinfo(job["id"], user="all", supervisor=supervisor)[0]["user"]
    assert zx.kill(user=owner, name=name, supervisor=supervisor) == [job["id"]]
    assert zx.unpack('{k "(a b)"}') == {"k": ["a", "b"]}


def test_unknown_ids_raise_job_not_found_naming_them(supervisor, unique):
    job = submit_one(supervisor, unique("known"))
    with pytest.raises(zx.JobNotFound) as raised:
        zx.kill([job["id"], "999999991", 999999992], supervisor=supervisor)
    assert sorted(raised.value.ids) == ["999999991", "999999992"]
    assert raised.value.acted == [job["id"]]
    assert isinstance(raised.value, zx.SupervisorError) and raised.value.code == 3063
    with pytest.raises(zx.JobNotFound):
        zx.tasks("999999993", supervisor=supervisor)
    with pytest.raises(zx.JobNotFound):
        zx.modify("999999994", priority=3, supervisor=supervisor)


def test_a_refusal_carries_the_supervisors_reason(supervisor, unique):
    job = submit_one(supervisor, unique("refused"))
    with pytest.raises(zx.SupervisorError) as raised:
        zx.kill(job["id"], status="bogus", supervisor=supervisor)
    error = raised.value
    assert "unknown status: bogus" in error.reason
    assert str(error).split("\n")[0] == error.reason
    assert error.code != 0
    assert zx.jobinfo(job["id"], user="all", supervisor=supervisor)[0]["status"] == "pending"
    # Jobs the supervisor will not act on are a refusal naming them, not a
    # success that lists fewer jobs.
    with pytest.raises(zx.SupervisorError, match="whole jobs") as raised:
        zx.remove(job["id"] + ".1", supervisor=supervisor)
    assert raised.value.acted == [] and job["id"] in raised.value.reason
    assert zx.jobinfo(job["id"], user="all", supervisor=supervisor)[0]["status"] == "pending"


def test_ping_names_the_supervisor_its_route_and_its_clock(supervisor):
    host, port = supervisor.split(":")
    ping = zx.ping(supervisor=supervisor, timeout=10)
    assert (ping["supervisor"], ping["port"], ping["route"], ping["redirected_from"]) == \
        (host, int(port), "explicit", None)
    assert ping["clock_offset"] in (-1, 0, 1)
    assert zx.ping()["route"] == "configured"


@pytest.mark.parametrize("call", [
    lambda s: zx.jobinfo(supervisor=s, timeout=5),
    lambda s: zx.kill(12, supervisor=s),
    lambda s: zx.modify(12, priority=1, supervisor=s),
    lambda s: zx.submit({"name": "nowhere"}, supervisor=s),
    lambda s: zx.ping(supervisor=s),
])
def test_an_unreachable_supervisor_raises_and_writes_nothing_to_the_console(closed_port, capfd, call):
    with pytest.raises(zx.SupervisorError) as raised:
        call(closed_port)
    assert "Connection refused" in str(raised.value) and raised.value.code != 0
    assert closed_port in raised.value.reason
    assert capfd.readouterr() == ("", "")


def test_a_script_whose_call_fails_prints_nothing(closed_port, tmp_path):
    # A process of its own: pytest's logging handlers are not there to take
    # the lines, as they are not in a plain script.
    import subprocess
    import sys
    script = ("import zx\ntry:\n    zx.kill(12, supervisor=%r)\nexcept zx.SupervisorError:\n    pass\n"
              "try:\n    zx.frames('1-1000000')\nexcept ValueError:\n    pass\n" % closed_port)
    run = subprocess.run([sys.executable, "-c", script], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    assert (run.returncode, run.stdout, run.stderr) == (0, b"", b"")


def test_the_library_lines_go_to_the_zx_logger(closed_port, caplog, capfd):
    with caplog.at_level("INFO", logger="zx"):
        with pytest.raises(zx.SupervisorError) as raised:
            zx.kill(12, supervisor=closed_port)
    lines = [r for r in caplog.records if r.name == "zx"]
    assert lines and all(r.getMessage() in str(raised.value) for r in lines if r.levelname != "INFO")
    assert capfd.readouterr() == ("", "")


@pytest.mark.parametrize("call, error, words", [
    (lambda: zx.kill("abc"), ValueError, "'abc' is not a job id"),
    (lambda: zx.kill(["12", "12x"]), ValueError, "'12x' is not a job id"),
    (lambda: zx.kill(-4), ValueError, "'-4' is not a job id"),
    (lambda: zx.kill("1\x00"), ValueError, "NUL"),
    (lambda: zx.kill(), ValueError, "name job ids or a filter"),
    (lambda: zx.kill(user="all"), ValueError, "name job ids or a filter"),
    (lambda: zx.kill([]), ValueError, "empty"),
    (lambda: zx.kill([], user="bob"), ValueError, "empty"),
    (lambda: zx.jobinfo("abc"), ValueError, "'abc' is not a job id"),
    (lambda: zx.kill(1.5), TypeError, "job id"),
    (lambda: zx.kill(True), TypeError, "job id"),
    (lambda: zx.kill(12, user=["bob"]), TypeError, "user"),
    (lambda: zx.kill(12, name=True), TypeError, "name"),
    (lambda: zx.kill(12, running="yes"), TypeError, "running"),
    (lambda: zx.kill(12, colour="red"), TypeError, "colour"),
    (lambda: zx.modify(12, colour="red"), TypeError, "colour"),
    (lambda: zx.modify(12), ValueError, "no field"),
    (lambda: zx.modify(12, where={"colour": "red"}, priority=1), TypeError, "colour"),
    (lambda: zx.submit([]), ValueError, "no job"),
    (lambda: zx.submit([{"name": "a"}, "{name b}"]), TypeError, r"jobs\[1\]"),
    (lambda: zx.jobinfo(supervisor="host:port"), ValueError, "supervisor"),
    (lambda: zx.jobinfo(supervisor=":80"), ValueError, "supervisor"),
    (lambda: zx.jobinfo(supervisor="127.0.0.1:1\x00junk"), ValueError, "NUL"),
    (lambda: zx.jobinfo(supervisor=5), TypeError, "supervisor"),
    (lambda: zx.jobinfo(timeout=-1), ValueError, "timeout"),
    (lambda: zx.jobinfo(timeout=0), ValueError, "timeout"),
    (lambda: zx.jobinfo(timeout=float("nan")), ValueError, "timeout"),
    (lambda: zx.jobinfo(timeout="5"), TypeError, "timeout"),
    (lambda: zx.jobinfo(timeout=10 ** 400), ValueError, "timeout"),
    (lambda: zx.kill(2 ** 100), ValueError, "job id|beyond"),
    (lambda: zx.wait(None), ValueError, "ids"),
    (lambda: zx.wait("12", poll=0), ValueError, "poll"),
])
def test_bad_arguments_are_refused_before_anything_is_sent(call, error, words):
    with pytest.raises(error, match=words):
        call()
