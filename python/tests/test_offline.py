"""The calls that need no supervisor: package strings, frames, chunks, job
flags, job types, archives, and what each refuses."""
import os

import pytest

import zx


@pytest.mark.parametrize("value", [
    "plain",
    "two words",
    "",
    ["a", "b c", ""],
    {"k": "v", "nested": {"list": ["1", "2", "x y"], "quote": 'say "hi"\\n'}},
    {"": "empty key", "deep": [[["x"]]]},
    ["tab\there", "new\nline", "back\\slash"],
])
def test_pack_unpack_round_trip(value):
    assert zx.unpack(zx.pack(value)) == value


@pytest.mark.parametrize("value, text", [
    ({"k": "v"}, "{k v}"),
    (["a", "b c"], '(a "b c")'),
    ({"n": 12, "f": 0.5, "yes": True}, "{n 12 f 0.5 yes 1}"),
    (("t", 1), "(t 1)"),
])
def test_pack_writes_the_package_string(value, text):
    assert zx.pack(value) == text


def test_unpack_reads_what_mel_writes():
    assert zx.unpack('{name "my job" frames "(1 2 3)" sub "{a b}"}') == {
        "name": "my job", "frames": ["1", "2", "3"], "sub": {"a": "b"}}


def test_pack_refuses_what_it_cannot_write():
    cyclic = []
    cyclic.append(cyclic)
    deep = "x"
    for _ in range(70):
        deep = [deep]
    for bad, error in [(None, TypeError), (b"bytes", TypeError), ({1: "x"}, TypeError),
                       ({"k": object()}, TypeError), (cyclic, ValueError), (deep, ValueError)]:
        with pytest.raises(error):
            zx.pack(bad)
    with pytest.raises(TypeError):
        zx.unpack(12)


def test_text_that_is_not_utf8_survives_a_round_trip():
    text = b"caf\xe9".decode("utf-8", "surrogateescape")
    assert zx.unpack(zx.pack({"k": text})) == {"k": text}


def test_frames_and_chunks():
    assert zx.frames("1-5") == ["1", "2", "3", "4", "5"]
    assert zx.frames(["1-3", "10"]) == ["1", "2", "3", "10"]
    assert zx.frames("1-20x5") == ["1", "6", "11", "16"]
    assert zx.chunks(3, "1-7") == ["1-3", "4-6", "7"]
    with pytest.raises(ValueError, match="more than 400000 frames"):
        zx.frames("1-1000000")
    for call, error in [(lambda: zx.frames(5), TypeError), (lambda: zx.frames([1]), TypeError),
                        (lambda: zx.chunks("3", "1-5"), TypeError), (lambda: zx.chunks(0, "1-5"), ValueError),
                        (lambda: zx.chunks(2 ** 100, "1-5"), ValueError)]:
        with pytest.raises(error):
            call()


def test_flags_both_ways():
    number = zx.flags("mail,elite")
    assert number == 0x400 | 0x200
    assert zx.flags(["mail", "elite"]) == number
    assert sorted(zx.flag_names(number)) == ["elite", "mail"]
    assert zx.flag_names(0) == []
    with pytest.raises(ValueError):
        zx.flags("mail,nonsense")
    with pytest.raises(TypeError):
        zx.flag_names("1")


def test_job_types_come_from_zxpath(monkeypatch):
    root = os.path.join(os.path.dirname(__file__), "..", "..", "jobtypes")
    monkeypatch.setenv("ZXPATH", os.path.abspath(root))
    assert "maya" in zx.job_types()
    assert zx.job_config("maya", "no_such_key") == ""
    config = zx.job_config("maya")
    assert config["maya_menu"] == "zx_menu.mel" and config["job_priority"] == "50"
    assert zx.job_config("maya", "maya_menu", resolve=True).endswith("zx_menu.mel")
    with pytest.raises(ValueError, match="no job type 'no_such_type'"):
        zx.job_config("no_such_type")
    with pytest.raises(TypeError):
        zx.job_config("maya", 3)


def test_archive_writes_the_job_and_refuses_a_folder(tmp_path):
    job = {"name": "archived", "priority": 7, "agenda": [{"name": "1"}, {"name": "2"}],
           "package": {"scene": "shot.ma", "frames": ["1", "2"]}}
    written = zx.archive(job, str(tmp_path / "job.bin"))
    assert (tmp_path / "job.bin").stat().st_size > 0
    assert written["name"] == "archived" and written["priority"] == 7
    assert [w["name"] for w in written["agenda"]] == ["1", "2"]
    assert written["package"] == job["package"]
    with pytest.raises(ValueError, match="cannot be written"):
        zx.archive(job, str(tmp_path))


@pytest.mark.parametrize("job, error", [
    ({"name": "x", "priority": "high"}, TypeError),
    ({"name": 5}, TypeError),
    ({"priority": 2 ** 40}, ValueError),
    ({"priority": 2 ** 100}, ValueError),
    ({"agenda": "1 2 3"}, TypeError),
    ({"agenda": [{"name": "1"}, "2"]}, TypeError),
    ({"agenda": [{"id": "one"}]}, TypeError),
    ({1: "x"}, TypeError),
    (42, TypeError),
])
def test_a_job_dict_with_a_value_of_the_wrong_type_is_refused(job, error, tmp_path):
    with pytest.raises(error):
        zx.archive(job, str(tmp_path / "job.bin"))
    assert not (tmp_path / "job.bin").exists()


def test_help_shows_the_docstrings():
    assert "job hash" in zx.submit.__doc__
    assert "ids" in zx.kill.__doc__ and "user" in zx.kill.__doc__
    assert zx.version().count("-") == 1
