"""What a script relies on in the zx command line: the formats of zx jobs and
their options (filters sent to the supervisor, sorting, limits, no header),
job commands named by filters alone, honest exit statuses when standard
output cannot be written, and the completion scripts of bash and zsh.
"""
import csv
import io
import json
import os
import shutil
import signal
import subprocess

import pytest

from cli_helpers import EMULATED, JOBTYPES, ZX, closed_port, jobs_json, submit, supervisor, unique, zx  # noqa: F401


@pytest.fixture
def three_jobs(supervisor):
    """Three jobs of one batch (their names share a stem), priorities 30, 90
    and 60, the second blocked; removed afterwards."""
    stem = unique("fmt")
    ids = [submit(supervisor, "%s-%d" % (stem, i), priority) for i, priority in enumerate([30, 90, 60])]
    assert zx("--supervisor", supervisor, "block", ids[1]).returncode == 0
    yield stem, ids
    zx("--supervisor", supervisor, "remove", *ids)


def jobs(supervisor, *args):
    done = zx("--supervisor", supervisor, "jobs", "--user", "all", *args)
    assert done.returncode == 0, done.stderr
    return done.stdout


def test_jobs_formats_carry_the_same_jobs(supervisor, three_jobs):
    stem, ids = three_jobs
    by_name = ["--name", "*%s-*" % stem]  # a shell pattern, sent as a filter
    assert jobs(supervisor, *by_name, "--format", "ids").split() == ids
    assert [str(j["id"]) for j in json.loads(jobs(supervisor, *by_name, "--format", "json"))] == ids
    assert json.loads(jobs(supervisor, *by_name, "--json")) == json.loads(jobs(supervisor, *by_name, "--format", "json"))

    rows = list(csv.DictReader(io.StringIO(jobs(supervisor, *by_name, "--format", "csv"), newline="")))
    assert [r["id"] for r in rows] == ids
    assert [(r["status"], r["priority"], r["done"], r["total"]) for r in rows] == [
        ("pending", "30", "0", "2"), ("blocked", "90", "0", "2"), ("pending", "60", "0", "2")]
    # Times as the JSON has them: ISO 8601 with the offset.
    assert rows[0]["submitted"] == json.loads(jobs(supervisor, ids[0], "--json"))[0]["submittime"]
    assert rows[0]["started"] == ""

    table = jobs(supervisor, *by_name).splitlines()
    assert table[0].split()[0] == "ID" and [line.split()[0] for line in table[1:]] == ids
    # Local time, sortable: "2026-12-14 04:12:58".
    assert len(table[1].split()[-2]) == 10 and len(table[1].split()[-1]) == 8
    # Without the header, the first line is a job: what `| head -1` wants.
    assert [line.split() for line in jobs(supervisor, *by_name, "--no-header").splitlines()] == [
        line.split() for line in table[1:]]
    assert jobs(supervisor, *by_name, "--format", "csv", "--no-header").splitlines()[0].startswith(ids[0] + ",")


@pytest.mark.parametrize("args, picked", [
    (["--sort", "priority"], [0, 2, 1]),
    (["--sort", "priority", "--reverse"], [1, 2, 0]),
    (["--sort", "priority", "--limit", "2"], [0, 2]),
    (["--limit", "1"], [0]),
    (["--priority", ">50"], [1, 2]),
    (["--status", "blocked"], [1]),
    (["--status", "pending", "--sort", "priority", "--reverse"], [2, 0]),
    (["--pending"], [0, 2]),
    (["--status", "blocked", "--pending"], [0, 1, 2]),  # a flag adds its status to the text's
])
def test_jobs_filters_go_to_the_supervisor_then_sort_and_limit(supervisor, three_jobs, args, picked):
    stem, ids = three_jobs
    assert jobs(supervisor, "--name", "*%s-*" % stem, "--format", "ids", *args).split() == [ids[i] for i in picked]


def test_job_commands_act_on_what_filters_alone_match(supervisor, three_jobs):
    stem, ids = three_jobs
    # Filters without ids: every job they match, and only those.
    done = zx("--supervisor", supervisor, "suspend", "--name", "*%s-*" % stem, "--priority", "<70")
    assert (done.returncode, sorted(done.stdout.split()), done.stderr) == (0, sorted([ids[0], ids[2]]), "")
    assert [j["status"] for j in jobs_json(supervisor, *ids)] == ["suspended", "blocked", "suspended"]
    done = zx("--supervisor", supervisor, "modify", "--set", "priority=5", "--name", "%s-1" % stem, "--json")
    assert (done.returncode, json.loads(done.stdout)) == (0, [ids[1]])
    # The lone 0 that MEL needs before filters is still taken.
    done = zx("--supervisor", supervisor, "resume", "0", "--status", "suspended", "--name", "*%s-*" % stem)
    assert (done.returncode, sorted(done.stdout.split())) == (0, sorted([ids[0], ids[2]]))
    # Filters that match nothing act on nothing, and that is no failure.
    done = zx("--supervisor", supervisor, "kill", "--name", unique("nobody"))
    assert (done.returncode, done.stdout, done.stderr) == (0, "", "")


# Each prints something on success; written to a full device, or to a
# standard output that was closed, it fails with one line naming the error.
WRITERS = [["frames", "1-10"], ["version"], ["ping"], ["jobs", "--user", "all"], ["jobs", "--json"],
           ["completion", "bash"], ["kill", "JOB", "--json"]]


@pytest.mark.skipif(EMULATED or not os.path.exists("/dev/full"), reason="needs the host's /dev/full")
@pytest.mark.parametrize("args", WRITERS)
def test_a_full_standard_output_fails_the_run(supervisor, args):
    args = [submit(supervisor, unique("full")) if a == "JOB" else a for a in args]
    with open("/dev/full", "w") as full:
        done = subprocess.run([ZX, "--supervisor", supervisor] + args, stdout=full, stderr=subprocess.PIPE,
                              text=True, timeout=120)
    assert (done.returncode, done.stderr) == (1, "zx: standard output: No space left on device\n")


@pytest.mark.skipif(EMULATED, reason="the emulated program does not share the host's descriptors")
@pytest.mark.parametrize("args", [["frames", "1-10"], ["ping", "--json"]])
def test_a_closed_standard_output_fails_the_run(supervisor, args):
    done = subprocess.run(["sh", "-c", 'exec "$@" >&-', "sh", ZX, "--supervisor", supervisor] + args,
                          capture_output=True, text=True, timeout=120)
    assert (done.returncode, done.stderr) == (1, "zx: standard output: Bad file descriptor\n")


@pytest.mark.skipif(EMULATED, reason="Windows has no SIGPIPE")
@pytest.mark.parametrize("ignored", [False, True])
def test_a_reader_that_goes_away_ends_the_run_quietly(ignored):
    # More frames than a pipe holds, to a reader that closes at once: the
    # signal ends the program as it ends coreutils; with the signal ignored
    # by the caller, the program ends with 1, without a word to the reader
    # that is gone.
    def setup():
        signal.signal(signal.SIGPIPE, signal.SIG_IGN if ignored else signal.SIG_DFL)

    zxp = subprocess.Popen([ZX, "frames", "1-400000"], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           preexec_fn=setup)
    zxp.stdout.close()
    _, err = zxp.communicate(timeout=120)
    assert (zxp.returncode, err) == ((1 if ignored else -signal.SIGPIPE), b"")


def complete_lines(words):
    # The program's own path stands for "zx": the scripts run it for job types.
    return ["complete_words %s\n" % " ".join("'%s'" % w for w in [ZX] + line[1:]) for line in words]


def complete_bash(*words):
    script = zx("completion", "bash").stdout + """
complete_words() { COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _zx; echo "${COMPREPLY[*]}"; }
""" + "".join(complete_lines(words))
    ran = subprocess.run(["bash", "-c", script], capture_output=True, text=True, timeout=60,
                         env=dict(os.environ, ZXPATH=JOBTYPES))
    assert ran.returncode == 0, ran.stderr
    return ran.stdout.splitlines()


def complete_zsh(*words):
    # The function's compadd and _files stand in for zsh's completion
    # system: what it would offer is printed, then matched by prefix.
    script = zx("completion", "zsh").stdout + """
compadd() { while [[ $1 != -- ]]; do shift; done; shift; print -r -- "${(j: :)${(M)@:#${PREFIX}*}}"; }
_files() { print -r -- FILES; }
complete_words() { words=("$@"); CURRENT=$#; PREFIX=${words[CURRENT]}; _zx; }
""" + "".join(complete_lines(words))
    ran = subprocess.run(["zsh", "-f", "-c", "compdef() { :; }\n" + script], capture_output=True, text=True,
                         timeout=60, env=dict(os.environ, ZXPATH=JOBTYPES))
    assert ran.returncode == 0, ran.stderr
    return ran.stdout.splitlines()


COMPLETIONS = [
    (["zx", "su"], "suspend submit"),
    (["zx", "--supervisor", "h:1", "jobs", "--l"], "--long --limit"),
    (["zx", "kill", "12", "--pri"], "--priority"),
    (["zx", "kill", "--status", "ru"], "running"),
    (["zx", "jobs", "--status", "a"], "active assigned"),
    (["zx", "modify", "12", "--set", "pri"], "priority="),
    (["zx", "submit", "--type", "ma"], "maya"),
    (["zx", "jobs", "--format", ""], "table json ids csv"),
    (["zx", "kill", "--format", ""], "ids json"),
    (["zx", "jobs", "--sort", "pr"], "priority"),
    (["zx", "completion", ""], "bash zsh"),
]


def test_the_bash_completion_completes_commands_options_and_their_values():
    expected = [line for _, line in COMPLETIONS]
    assert complete_bash(*[words for words, _ in COMPLETIONS]) == expected
    # A value of the user's own (a name) is left to the shell's default.
    assert complete_bash(["zx", "kill", "--name", ""]) == [""]
    assert zx("completion", "fish").returncode == 2


@pytest.mark.skipif(shutil.which("zsh") is None, reason="zsh is not installed")
def test_the_zsh_completion_completes_the_same():
    assert complete_zsh(*[words for words, _ in COMPLETIONS]) == [line for _, line in COMPLETIONS]
    assert complete_zsh(["zx", "kill", "--name", ""]) == ["FILES"]


def test_a_dry_run_shows_what_the_farm_could_not_run_and_sends_nothing(closed_port, tmp_path):
    # The supervisor named is one nobody runs: nothing is sent, so the
    # preflight still answers.
    job = {"name": "dry", "priority": 4000, "prototype": "nosuch",
           "package": {"scene": str(tmp_path / "gone.ma")},
           "agenda": [{"name": "1-10"}, {"name": "8-12"}]}
    path = tmp_path / "job.json"
    path.write_text(json.dumps(job))
    done = zx("--supervisor", closed_port, "submit", "--dry-run", path)
    assert done.returncode == 1, done.stderr
    for words in ["error jobtype.missing prototype", "warning priority.range priority",
                  "warning frames.overlap agenda[1]"]:
        assert words in done.stdout
    # A Windows program reads a POSIX path as the other platform's: mapped,
    # never looked for.
    if not EMULATED:
        assert "error path.missing package.scene" in done.stdout
        assert "1 job: 2 errors, 2 warnings" in done.stdout
    done = zx("--supervisor", closed_port, "submit", "--dry-run", "--format", "json", path)
    assert done.returncode == 1
    [report] = json.loads(done.stdout)["jobs"]
    assert report["sources"]["priority"] == "caller"
    assert {(f["level"], f["code"]) for f in report["findings"]} >= {("error", "jobtype.missing")}
    # A job the farm can run: exit 0.
    path.write_text(json.dumps({"name": "fine", "agenda": [{"name": "1-3"}]}))
    done = zx("--supervisor", closed_port, "submit", "--dry-run", path)
    assert done.returncode == 0, done.stdout + done.stderr
