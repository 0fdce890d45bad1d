"""The zx command line against the zxsupervisor of the CTest fixture: each
subcommand's main path, --json read back, the exit statuses (0 success, 1 a
failed operation with the plug-in's words on standard error, 2 a usage
error) and an unreachable supervisor.

ZX_CLI names the program; ZX_CONF_DIR the fixture's zx.conf folder.
"""
import json
import os
import socket
import subprocess
import time
import unicodedata
import uuid

import pytest

ZX = os.environ.get("ZX_CLI", "zx")
JOBTYPES = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", "..", "jobtypes"))


def zx(*args, stdin=None, env=None):
    run_env = dict(os.environ)
    for name, value in (env or {}).items():  # None: unset
        if value is None:
            run_env.pop(name, None)
        else:
            run_env[name] = value
    return subprocess.run([ZX] + [str(a) for a in args], input=stdin, capture_output=True, text=True,
                          env=run_env, timeout=120)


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


def unique(stem):
    return "cli-%s-%s" % (stem, uuid.uuid4().hex[:10])


def submit(supervisor, name, priority=50):
    # A job hash as MEL writes one: every nested level is a quoted package string.
    job = r'{name %s priority %d agenda "(\"{name 1}\" \"{name 2}\")" package "{scene shot.ma}"}' % (name, priority)
    done = zx("--supervisor", supervisor, "submit", "-", "--json", stdin=job)
    assert done.returncode == 0, done.stderr
    [accepted] = json.loads(done.stdout)
    assert accepted["name"] == name
    return str(accepted["id"])


def jobs_json(supervisor, *args):
    done = zx("--supervisor", supervisor, "jobs", "--user", "all", "--json", *args)
    assert done.returncode == 0, done.stderr
    return json.loads(done.stdout)


@pytest.mark.parametrize("args, lines", [
    (["frames", "1-3", "10"], ["1", "2", "3", "10"]),
    (["frames", "1-20x5"], ["1", "6", "11", "16"]),
    (["chunks", "3", "1-7"], ["1-3", "4-6", "7"]),
])
def test_frames_and_chunks(args, lines):
    done = zx(*args)
    assert (done.returncode, done.stdout.splitlines(), done.stderr) == (0, lines, "")


def test_version_and_jobtypes():
    done = zx("version")
    assert done.returncode == 0 and done.stdout.strip() != ""
    done = zx("jobtypes", env={"ZXPATH": JOBTYPES})
    assert done.returncode == 0
    assert "maya" in done.stdout.splitlines()


def test_the_bash_completion_script_completes_subcommands_and_their_options():
    done = zx("completion", "bash")
    assert done.returncode == 0
    script = done.stdout + """
complete_words() { COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _zx; echo "${COMPREPLY[*]}"; }
complete_words zx su
complete_words zx --supervisor h:1 jobs --l
complete_words zx kill 12 --pri
"""
    ran = subprocess.run(["bash", "-c", script], capture_output=True, text=True, timeout=60)
    assert ran.returncode == 0, ran.stderr
    assert ran.stdout.splitlines() == ["suspend submit", "--long", "--priority"]
    assert zx("completion", "fish").returncode == 2


def test_too_many_frames_fails_in_the_plugins_words():
    done = zx("frames", "1-1000000")
    assert done.returncode == 1 and done.stdout == ""
    assert "more than 400000 frames" in done.stderr


@pytest.mark.parametrize("args, words", [
    ([], ""),
    (["nonsense"], ""),
    (["frames"], ""),
    (["chunks", "0", "1-5"], ""),
    (["chunks", "x", "1-5"], ""),
    (["chunks", "99999999999999999999", "1-5"], ""),
    (["jobs", "--bogus"], ""),
    (["jobs", "abc"], "'abc' is not a job id"),
    (["kill", "12", "12x"], "'12x' is not a job id"),
    (["kill", "12x", "--timeout", "5000"], "'12x' is not a job id"),
    (["kill"], "you must specify at least one jobid"),
    (["kill", "0"], "you must specify at least one jobid"),
    (["submit"], ""),
    (["modify", "12"], ""),
    (["modify", "12", "--set", "colour=red"], "'colour' is not a field that can be modified"),
    (["modify", "12", "--set", "priority=high"], "'priority' takes an integer"),
    (["modify", "12", "--set", "priority"], "is not KEY=VALUE"),
    (["modify", "--set", "priority=1"], "you must specify at least one jobid"),
    (["--timeout", "0", "jobs"], ""),
    (["--supervisor", "127.0.0.1:99999", "jobs"], "is not host[:port]"),
    (["--supervisor", ":80", "kill", "12"], "is not host[:port]"),
])
def test_usage_errors_exit_2_before_anything_is_sent(closed_port, args, words):
    # Every case would fail with 1 if it reached the closed port.
    done = zx("--supervisor", closed_port, *args) if "--supervisor" not in args else zx(*args)
    assert done.returncode == 2, (done.stdout, done.stderr)
    assert words in done.stderr


@pytest.mark.parametrize("args", [["jobs"], ["jobs", "--json"], ["kill", "12", "--json"],
                                  ["requeue", "12", "--user", "bob"], ["modify", "12", "--set", "priority=1"],
                                  ["submit", "-", "--json"], ["ping"], ["ping", "--json"]])
def test_an_unreachable_supervisor_exits_1_with_the_reason_on_stderr_alone(closed_port, args):
    done = zx("--supervisor", closed_port, "--timeout", "5000", *args, stdin="{name nowhere}")
    assert done.returncode == 1
    # Standard output carries results only: the library's own ERROR lines
    # (on standard output in Maya) go to standard error here, so a script
    # reading --json never sees them.
    assert done.stdout == ""
    assert "ERROR: unable to establish tcp connection with 127.0.0.1" in done.stderr
    assert "Connection refused" in done.stderr.splitlines()[-1]
    if args[0] != "submit":
        assert done.stderr.splitlines()[-2] == "couldn't obtain data from supervisor."


def test_ping_names_the_supervisor_by_each_route(supervisor, tmp_path):
    host, port = supervisor.split(":")
    done = zx("--supervisor", supervisor, "ping")
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    assert lines[0] == "supervisor  %s:%s" % (host, port)
    assert lines[1] == "route       explicit (--supervisor)"
    assert lines[2] in ("clock       +0 s from this machine's", "clock       +1 s from this machine's",
                        "clock       -1 s from this machine's")

    def ping(env):
        done = zx("ping", "--json", env=env)
        assert done.returncode == 0, done.stderr
        return json.loads(done.stdout)

    answer = ping({})  # the fixture's zx.conf names the supervisor
    assert (answer["supervisor"], answer["port"], answer["route"]) == (host, int(port), "configured")
    assert answer["redirected_from"] is None and answer["clock_offset"] in (-1, 0, 1)

    # Only a queue domain configured: the first ping finds the supervisor by
    # a broadcast (to 127.0.0.1) and remembers it, the next one uses that.
    conf, runtime = tmp_path / "etc", tmp_path / "run"
    conf.mkdir()
    runtime.mkdir(mode=0o700)
    (conf / "zx.conf").write_text("zx_domain = farm\nsupervisor_port = %s\n" % port)
    old = time.time() - 100  # older than the cache file that discovery writes
    os.utime(conf / "zx.conf", (old, old))
    env = {"ZX_CONF_DIR": str(conf), "XDG_RUNTIME_DIR": str(runtime), "TMPDIR": str(runtime),
           "ZX_BROADCAST_ADDRESS": "127.0.0.1", "ZX_SUPERVISOR": None, "ZX_DOMAIN": None}
    assert [ping(env)["route"], ping(env)["route"]] == ["discovery", "cached"]


def test_json_escapes_what_json_must_and_replaces_bytes_that_are_not_utf8(supervisor):
    # The name's package string escapes a tab, a quote and a backslash;
    # a control byte, an e with an accent and a byte that starts no UTF-8
    # character travel as they are. A long tail of two-byte characters, one
    # byte off, has characters that straddle the writer's 64 KiB slices.
    tail = "a" + "\u00e9" * 70000
    job = (b'{name "x\\ty\\"z\\\\ \x01 \xc3\xa9 \xff ' + tail.encode() +
           b'" package "{note \\"a b\\"}"}')
    done = subprocess.run([ZX, "--supervisor", supervisor, "submit", "-"], input=job, capture_output=True,
                          timeout=120)
    assert done.returncode == 0, done.stderr
    jid = done.stdout.decode().strip()
    done = subprocess.run([ZX, "--supervisor", supervisor, "jobs", jid, "--user", "all", "--json"],
                          capture_output=True, timeout=120)
    assert done.returncode == 0, done.stderr
    [found] = json.loads(done.stdout.decode("utf-8"))  # strict UTF-8, strict JSON
    assert found["name"] == 'x\ty"z\\ \x01 \u00e9 \ufffd ' + tail
    assert found["package"] == {"note": "a b"}
    assert zx("--supervisor", supervisor, "remove", jid).returncode == 0


def test_submit_to_an_unreachable_supervisor_shows_the_reason_alone(closed_port, tmp_path):
    path = tmp_path / "job"
    path.write_text("{name nowhere}")
    done = zx("--supervisor", closed_port, "submit", path)
    assert done.returncode == 1
    assert "Connection refused" in done.stderr and "couldn't obtain" not in done.stderr
    done = zx("--supervisor", closed_port, "submit", tmp_path / "missing")
    assert done.returncode == 1 and "cannot be read" in done.stderr


def test_a_jobs_life(supervisor):
    name = unique("life")
    jid = submit(supervisor, name)

    [found] = jobs_json(supervisor, jid, "--long")
    assert (found["id"], found["name"], found["status"], found["priority"]) == (int(jid), name, "pending", 50)
    assert found["package"] == {"scene": "shot.ma"}
    assert found["todotally"]["pending"] == 2  # both work items arrived
    assert found["submittime"] != ""

    # The table: a header and one row, their columns aligned.
    done = zx("--supervisor", supervisor, "jobs", jid, "--user", "all")
    assert done.returncode == 0, done.stderr
    header, row = done.stdout.splitlines()
    assert header.split()[:5] == ["ID", "NAME", "USER", "STATUS", "PRIORITY"]
    for column in ["NAME", "STATUS", "PRIORITY", "DONE/TOTAL"]:
        assert row[header.index(column) - 1] == " " and row[header.index(column)] != " "
    assert row.split()[:6] == [jid, name, found["user"], "pending", "50", "0/2"]

    for verb, status in [("suspend", "suspended"), ("resume", "pending"), ("block", "blocked")]:
        done = zx("--supervisor", supervisor, verb, jid)
        assert (done.returncode, done.stdout, done.stderr) == (0, jid + "\n", "")
        assert jobs_json(supervisor, jid)[0]["status"] == status

    done = zx("--supervisor", supervisor, "modify", "--set", "priority=80", jid, "--set", "name=" + name + " x")
    assert (done.returncode, done.stdout, done.stderr) == (0, jid + "\n", "")
    [found] = jobs_json(supervisor, jid)
    assert (found["priority"], found["name"]) == (80, name + " x")

    done = zx("--supervisor", supervisor, "kill", jid, "--json")
    assert done.returncode == 0 and json.loads(done.stdout) == [jid]
    assert jobs_json(supervisor, jid)[0]["status"] == "killed"


def test_the_table_aligns_names_by_the_columns_a_terminal_draws(supervisor):
    # Japanese takes two columns a character, an accented letter written with
    # a combining mark one: the columns after the name line up all the same.
    wide, combining = unique("\u65e5\u672c\u8a9e"), unique("Zoe\u0301")
    ids = [submit(supervisor, wide), submit(supervisor, combining), submit(supervisor, unique("plain"))]
    done = zx("--supervisor", supervisor, "jobs", "--user", "all", *ids)
    assert done.returncode == 0, done.stderr

    def columns(text):
        return sum(0 if unicodedata.combining(c) else 2 if unicodedata.east_asian_width(c) in "WF" else 1
                   for c in text)

    header, *rows = done.stdout.splitlines()
    start = columns(header[:header.index("USER")])
    for row in rows:
        user = row.split()[2]
        assert columns(row[:row.index(" " + user + " ") + 1]) == start, row
    assert zx("--supervisor", supervisor, "remove", *ids).returncode == 0


def test_filters_narrow_the_ids(supervisor):
    low, high = submit(supervisor, unique("low"), 10), submit(supervisor, unique("high"), 90)
    done = zx("--supervisor", supervisor, "block", low, high, "--priority", "90")
    assert (done.returncode, done.stdout) == (0, high + "\n")
    # Nobody's job: nothing affected, and that is no error.
    done = zx("--supervisor", supervisor, "kill", "999999999")
    assert (done.returncode, done.stdout) == (0, "")
    assert zx("--supervisor", supervisor, "remove", low, high).returncode == 0
    assert jobs_json(supervisor, low, high) == []


def test_submit_reads_json_with_the_job_hash_keys(supervisor, tmp_path):
    names = [unique("json"), unique("json")]
    path = tmp_path / "jobs.json"
    path.write_text(json.dumps([
        {"name": names[0], "priority": 7, "agenda": [{"name": "1"}, {"name": "2"}, {"name": "3"}],
         "package": {"scene": "shot.ma", "range": ["1", "3"], "draft": True}},
        {"name": names[1]},
    ]))
    done = zx("--supervisor", supervisor, "submit", path)
    assert done.returncode == 0, done.stderr
    ids = done.stdout.split()
    assert [j["name"] for j in jobs_json(supervisor, *ids)] == names
    [first] = jobs_json(supervisor, ids[0])
    assert (first["priority"], first["todotally"]["pending"]) == (7, 3)
    assert first["package"] == {"scene": "shot.ma", "range": ["1", "3"], "draft": "1"}
    assert zx("--supervisor", supervisor, "remove", *ids).returncode == 0


@pytest.mark.parametrize("content, words", [
    ('{"name": "x", "priority": "high"}', "job 1: priority: expected an integer, got a string"),
    ('{"name": "x", "priority": 99999999999}', "job 1: priority: 99999999999 is out of range"),
    ('{"name": ["x"]}', "job 1: name: expected a string, got an array"),
    ('{"agenda": {"name": "1"}}', "job 1: agenda: expected an array of objects, got an object"),
    ('{"agenda": [{"name": 1}]}', "job 1: agenda[0].name: expected a string, got 1"),
    ('[{"name": "x"}, 12]', "job 2: expected an object, got 12"),
    ('{"package": {"k": null}}', "job 1: package.k: expected a package value, got null"),
    ('{"package": ' + "[" * 100 + "]" * 100 + '}', "nested deeper than 64 levels"),
    ("[]", "the array holds no job"),
    # A job hash with an unquoted nested level, whose agenda and package
    # would be lost.
    (r'{name x agenda ({name 1} {name 2}) package "{scene shot.ma}"}',
     "job 1: agenda: an array that '(' opens is not closed by ')' at its end"),
    (r'{name x package {scene shot.ma}}', "job 1: package: a hash that '{' opens is not closed by '}'"),
    # More than one request carries (made in the test: a parameter's text
    # names the test in the environment of every program it runs).
    ("BIG", "job 1 is 17.1 MiB packed, more than the 16 MiB one request may carry"),
])
def test_json_a_job_hash_would_misread_is_refused_before_sending(closed_port, tmp_path, content, words):
    if content == "BIG":
        content = '{"name": "big", "data": "%s"}' % ("x" * (17 << 20))
    path = tmp_path / "job.json"
    path.write_text(content)
    done = zx("--supervisor", closed_port, "submit", path)
    assert done.returncode == 1 and "Connection refused" not in done.stderr
    assert words in done.stderr


# What a submission took for a default job, and sent: each is refused with
# its place or path, and nothing reaches the supervisor.
@pytest.mark.parametrize("content, words", [
    (b'{"name": "%s"', "job 1: unexpected end of input; expected '}'"),
    (b"", "line 1, column 1: the input is empty"),
    (b"BINARY", "line 1, column 1: a job hash begins with '{'"),
    (b"\x89PNG\r\n\x1a\nBINARY", "line 1, column 1: a job hash begins with '{'"),
    (b'{"name": "caf\xe9 %s"}', "line 1, column 15: job 1: name: invalid string: ill-formed UTF-8 byte"),
    (b"42", "expected a job object or an array of job objects, got 42"),
    (b"null", "got null"),
    (b'"str"', "got a string"),
    (b"true", "got true"),
    (b'{"name": "%s",}', "job 1: unexpected '}'; expected string literal"),
    (b'{name: "%s"}', "line 1, column 3: job 1: invalid literal; expected string literal"),
    (b'{"name": "%s", "priority": 1e400}', "job 1: priority: 1e400 is out of range"),
    (b'{"nmae": "%s"}', "job 1: nmae: unknown key"),
    (b'[{"name": "%s"}, {"name": "%s", "agenda": [{"nmae": "1"}]}]', "job 2: agenda[0].nmae: unknown key"),
    (b'{"name": "%s", "status": "runing"}', "job 1: status: 'runing' is not one of"),
])
def test_submit_refuses_what_is_no_job_and_sends_nothing(supervisor, tmp_path, content, words):
    marker = unique("trial")
    content = content.replace(b"BINARY", bytes(range(256)) * 4096)  # a megabyte
    if b"%s" in content:
        content = content.replace(b"%s", marker.encode())
    last = max([j["id"] for j in jobs_json(supervisor)] + [0])
    path = tmp_path / "job"
    path.write_bytes(content)
    done = zx("--supervisor", supervisor, "submit", path)
    assert (done.returncode, done.stdout) == (1, ""), done.stderr
    assert done.stderr.startswith(str(path) + ": ") and words in done.stderr, done.stderr
    done = subprocess.run([ZX, "--supervisor", supervisor, "submit", "-"], input=content, capture_output=True,
                          timeout=120)
    assert done.returncode == 1 and words in done.stderr.decode("utf-8", "replace"), done.stderr
    # No job of this trial, nor a default job, reached the supervisor.
    new = [j for j in jobs_json(supervisor) if j["id"] > last]
    assert [j for j in new if j["name"] == "" or marker in j["name"]] == []


def test_a_refusal_exits_1_with_the_supervisors_reason(supervisor):
    jid = submit(supervisor, unique("refused"))
    done = zx("--supervisor", supervisor, "kill", jid, "--status", "bogus")
    assert (done.returncode, done.stdout) == (1, "")
    assert done.stderr == "couldn't obtain data from supervisor.\nunknown status: bogus\n"
    assert jobs_json(supervisor, jid)[0]["status"] == "pending"


def test_zx_conf_names_the_supervisor_when_no_option_does(supervisor):
    jid = submit(supervisor, unique("conf"))
    done = zx("jobs", jid, "--user", "all", "--json")
    assert done.returncode == 0, done.stderr
    assert [j["id"] for j in json.loads(done.stdout)] == [int(jid)]
