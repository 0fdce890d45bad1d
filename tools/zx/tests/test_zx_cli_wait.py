"""zx wait, zx tasks and batched submissions, against a supervisor of this
module's own that runs each work item for a second (--simulate 1) and takes
requests of at most 1 MiB, so that a submission must be cut to fit.
"""
import json
import os
import pty
import re
import subprocess
import time

import pytest

from cli_helpers import EMULATED, ZX, OwnSupervisor, closed_port, unique, zx  # noqa: F401

LIMIT = 1 << 20


@pytest.fixture(scope="module")
def running(tmp_path_factory):
    own = OwnSupervisor(tmp_path_factory.mktemp("running"), "--simulate", "1", "--max-request-bytes", str(LIMIT))
    yield own
    own.stop()


def in_terminal(*args):
    """Runs zx with a pseudo-terminal for its standard streams: its exit
    status and all it wrote."""
    pid, fd = pty.fork()
    if pid == 0:
        os.execv(ZX, [ZX] + list(args))
    shown = b""
    while True:
        try:
            chunk = os.read(fd, 65536)
        except OSError:  # the terminal closes when the program ends
            break
        if not chunk:
            break
        shown += chunk
    _, status = os.waitpid(pid, 0)
    os.close(fd)
    return os.waitstatus_to_exitcode(status), shown.decode()


def submit(running, *items, name=None):
    job = {"name": name or unique("wait"), "agenda": [{"name": item} for item in items]}
    done = zx("--supervisor", running.address, "submit", "-", stdin=json.dumps(job))
    assert done.returncode == 0, done.stderr
    return done.stdout.strip()


def test_wait_prints_a_line_per_change_and_ends_0_when_all_complete(running):
    first, second = submit(running, "1-5", "6-10"), submit(running, "1")
    done = zx("--supervisor", running.address, "wait", first, second, first, "--interval", "0.2")
    assert (done.returncode, done.stderr) == (0, "")
    lines = done.stdout.splitlines()
    assert lines[-1].startswith("all 2 jobs complete (")
    # Each job's lines show its counts growing; no line repeats a state.
    mine = [line for line in lines if line.startswith(first + " ")]
    counts = [re.search(r" (\d+)/2 done", line).group(1) for line in mine]
    assert counts == sorted(counts) and counts[-1] == "2" and len(set(mine)) == len(mine)
    assert mine[-1].startswith(first + " complete 2/2 done, 0 running, 0 failed, ")


def test_tasks_lists_the_work_items(running):
    jid = submit(running, "1-5", "shot_a")
    assert zx("--supervisor", running.address, "wait", jid, "--interval", "0.2").returncode == 0
    done = zx("--supervisor", running.address, "tasks", jid)
    assert done.returncode == 0, done.stderr
    header, *rows = done.stdout.splitlines()
    assert header.split() == ["NAME", "FRAMES", "STATUS", "HOST", "START", "END", "RETRIES"]
    # The frames a range holds; none for a name that is no range.
    assert [row.split()[:4] for row in rows] == [["1-5", "5", "complete", "localhost"],
                                                 ["shot_a", "complete", "localhost", rows[1].split()[3]]]
    assert [row.split()[-1] for row in rows] == ["0", "0"]
    items = json.loads(zx("--supervisor", running.address, "tasks", jid, "--json").stdout)
    assert [(i["name"], i["status"], i["retries"]) for i in items] == [("1-5", "complete", 0),
                                                                       ("shot_a", "complete", 0)]
    assert all(re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d", i["endtime"]) for i in items)
    csv_lines = zx("--supervisor", running.address, "tasks", jid, "--format", "csv", "--no-header").stdout
    assert csv_lines.splitlines()[0].startswith("1-5,5,complete,localhost,")
    done = zx("--supervisor", running.address, "tasks", "999999")
    assert (done.returncode, done.stderr) == (1, "zx: no such job: 999999\n")


def test_wait_names_the_jobs_that_end_otherwise(running):
    slow, quick = submit(running, *[str(i) for i in range(1, 30)]), submit(running, "1")
    assert zx("--supervisor", running.address, "kill", slow).returncode == 0
    done = zx("--supervisor", running.address, "wait", quick, slow, "--interval", "0.2")
    assert (done.returncode, done.stderr) == (1, "zx: did not complete: %s killed\n" % slow)
    # A job removed while the wait runs ends it too.
    jid = submit(running, *[str(i) for i in range(1, 30)])
    waiting = subprocess.Popen([ZX, "--supervisor", running.address, "wait", jid, "--interval", "0.2"],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    time.sleep(1.5)
    assert zx("--supervisor", running.address, "remove", jid).returncode == 0
    out, err = waiting.communicate(timeout=60)
    assert (waiting.returncode, err) == (1, "zx: did not complete: %s removed\n" % jid)
    assert out.splitlines()[-1] == jid + " removed"


def test_wait_gives_up_with_3_when_the_time_runs_out(running):
    jid = submit(running, *[str(i) for i in range(1, 30)])
    start = time.monotonic()
    done = zx("--supervisor", running.address, "wait", jid, "--timeout", "1.5", "--interval", "0.2")
    assert time.monotonic() - start < 30
    assert (done.returncode, done.stderr) == (3, "zx: --timeout 1.5 ran out; not ended: %s\n" % jid)
    zx("--supervisor", running.address, "kill", jid)
    done = zx("--supervisor", running.address, "wait", "999999", jid)
    assert (done.returncode, done.stderr) == (1, "zx: no such jobs: 999999\n")


@pytest.mark.skipif(EMULATED, reason="the emulated program does not see the host's terminal")
def test_wait_redraws_bars_in_place_on_a_terminal(running):
    first, second = submit(running, "1", "2", name="bar one"), submit(running, "1", name="bar \x1b[31mtwo")
    status, text = in_terminal("--supervisor", running.address, "wait", first, second, "--interval", "0.2")
    assert status == 0, text
    # Frames after the first move the cursor up over the two bars and clear
    # each line before drawing it; the name's escape is shown, not obeyed.
    assert text.count("\x1b[2A") >= 1 and "\x1b[31m" not in text and "bar ?[31mtwo" in text
    frames = text.split("\x1b[2A")
    last = [line for line in frames[-1].split("\r\n") if line]
    assert re.fullmatch(r"\r\x1b\[2K%s bar one +\[#+\]  2/2  0 running  0 failed  \d\d:\d\d  complete" % first,
                        last[0]), last
    assert last[-1] == "all 2 jobs complete (%s)" % re.search(r"\((\d\d:\d\d)\)", last[-1]).group(1)


def test_large_submissions_go_in_batches_that_fit_a_request(running, tmp_path):
    # 12 jobs of about 200 KiB: more than 1 MiB together, so at most four
    # fit one request. Asked for batches of 5, they go as 4, 4, 4.
    stem = unique("batch")
    jobs = [{"name": "%s-%d" % (stem, i), "data": "x" * (200 << 10), "agenda": [{"name": "1"}]}
            for i in range(12)]
    path = tmp_path / "jobs.json"
    path.write_text(json.dumps(jobs))
    before = len(running.log_lines("submit: accepted"))
    done = zx("--supervisor", running.address, "submit", path, "--batch", "5",
              env={"ZX_TEST_MAX_REQUEST_BYTES": str(LIMIT)})
    assert (done.returncode, done.stderr) == (0, ""), done.stderr
    ids = done.stdout.split()
    assert len(ids) == 12 and ids == sorted(ids, key=int)
    accepted = [re.search(r"accepted (\d+) job", line).group(1) for line in running.log_lines("submit: accepted")]
    assert accepted[before:] == ["4", "4", "4"]
    # By count alone, with --json: one array of every accepted job.
    small = [{"name": "%s-s%d" % (stem, i)} for i in range(5)]
    path.write_text(json.dumps(small))
    done = zx("--supervisor", running.address, "submit", path, "--batch", "2", "--json")
    assert [j["name"] for j in json.loads(done.stdout)] == [j["name"] for j in small]
    accepted = [re.search(r"accepted (\d+) job", line).group(1) for line in running.log_lines("submit: accepted")]
    assert accepted[before + 3:] == ["2", "2", "1"]


def test_a_job_too_large_for_any_request_is_refused_before_anything_is_sent(running, closed_port, tmp_path):
    path = tmp_path / "jobs.json"
    path.write_text(json.dumps([{"name": "small"}, {"name": "big", "data": "x" * (LIMIT + 100000)}]))
    done = zx("--supervisor", closed_port, "submit", path, env={"ZX_TEST_MAX_REQUEST_BYTES": str(LIMIT)})
    assert (done.returncode, done.stdout) == (1, "")
    assert done.stderr == "zx: %s: job 2 is 1.1 MiB packed, more than the 1 MiB one request may carry\n" % path
    path.write_text(json.dumps({"name": "huge", "data": "x" * (17 << 20)}))
    done = zx("--supervisor", closed_port, "submit", path)
    assert done.returncode == 1
    assert "job 1 is 17.1 MiB packed, more than the 16 MiB one request may carry" in done.stderr


@pytest.mark.skipif(EMULATED, reason="the emulated program does not see the host's terminal")
def test_a_batched_submission_shows_its_bar_on_a_terminal(running, tmp_path):
    path = tmp_path / "jobs.json"
    path.write_text(json.dumps([{"name": unique("bar")} for _ in range(4)]))
    status, text = in_terminal("--supervisor", running.address, "submit", str(path), "--batch", "2")
    assert status == 0, text
    assert "2/4 jobs submitted" in text and "4/4 jobs submitted" in text
    # The ids are printed between the bars, which are cleared before them.
    assert len(re.findall(r"^\d+\r?$", text.replace("\r\x1b[2K", "\n"), re.M)) == 4


def test_the_time_limit_bounds_the_whole_call(tmp_path):
    held = OwnSupervisor(tmp_path, "--hold", "5000")
    try:
        start = time.monotonic()
        done = zx("--supervisor", held.address, "--timeout", "0.5", "jobs")
        assert time.monotonic() - start < 4
        assert done.returncode == 1 and done.stderr.startswith("zx: %s: " % held.address)
        assert len(done.stderr.splitlines()) == 1
    finally:
        held.stop()
