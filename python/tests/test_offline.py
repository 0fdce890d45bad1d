"""The calls that need no supervisor: package strings, frames, chunks, job
flags, job types, archives; and the strict conversion of Python values,
hostile ones included."""
import datetime
import os

import pytest

import zx


@pytest.mark.parametrize("value", [
    "plain",
    "two words",
    "",
    ["a", "b c", ""],
    {"k": "v", "nested": {"list": ["1", "2", "x y"], "quote": 'say "hi"\\n'}},
    {"z": "last key first", "a": "kept in order", "deep": [[["x"]]]},
    ["tab\there", "new\nline", "back\\slash", "caf\u00e9 \u6771\u4eac"],
])
def test_pack_unpack_round_trip(value):
    back = zx.unpack(zx.pack(value))
    assert back == value
    if isinstance(value, dict):
        assert list(back) == list(value)


@pytest.mark.parametrize("value, text", [
    ({"k": "v"}, "{k v}"),
    (["a", "b c"], '(a "b c")'),
    ({"n": 12, "f": 0.5, "yes": True}, "{n 12 f 0.5 yes 1}"),
    (("t", 1), "(t 1)"),
])
def test_pack_writes_the_package_string(value, text):
    assert zx.pack(value) == text


def test_unpack_reads_nested_levels_in_quotes_and_refuses_what_would_lose_elements():
    assert zx.unpack('{name "my job" frames "(1 2 3)" sub "{a b}"}') == {
        "name": "my job", "frames": ["1", "2", "3"], "sub": {"a": "b"}}
    assert zx.unpack('{k "(a b)"}') == {"k": ["a", "b"]}
    # Unquoted, the nested level is cut at its blank: refused rather than
    # read as {"k": []}.
    for lossy in ["{k (a b)}", "{k v x}", "{k v"]:
        with pytest.raises(ValueError, match="package: "):
            zx.unpack(lossy)


class ClearsOnRead(list):
    """A list that empties the dict holding it whenever it is read through
    its own methods."""
    owner = None

    def __iter__(self):
        self.owner.clear()
        return list.__iter__(self)

    def __getitem__(self, i):
        self.owner.clear()
        return list.__getitem__(self, i)

    def __len__(self):
        self.owner.clear()
        return list.__len__(self)


class LenRaises(list):
    def __len__(self):
        raise RuntimeError("no length")


class WeirdStr(str):
    def __str__(self):
        raise RuntimeError("no text")

    def __eq__(self, other):
        raise RuntimeError("no comparing")

    __hash__ = str.__hash__


def test_hostile_containers_are_read_as_their_base_types():
    value = ClearsOnRead(["x", "y"])
    owner = {"a": value, "b": "kept"}
    value.owner = owner
    assert zx.pack(owner) == zx.pack({"a": ["x", "y"], "b": "kept"})
    assert owner == {"a": ["x", "y"], "b": "kept"}
    assert zx.pack(LenRaises(["a", "b"])) == "(a b)"
    assert zx.pack({WeirdStr("k"): WeirdStr("v")}) == "{k v}"


def _cyclic():
    c = []
    c.append(c)
    return c


def _deep():
    d = "x"
    for _ in range(300):
        d = [d]
    return d


@pytest.mark.parametrize("value, error, where", [
    ({"k": float("nan")}, TypeError, "['k']"),
    ({"a": [1, float("inf")]}, TypeError, "['a'][1]"),
    ({"s": {1, 2}}, TypeError, "['s']: set"),
    ({"k": b"bytes"}, TypeError, "['k']: bytes"),
    ({1: "x"}, TypeError, "key of type int"),
    ({"k": object()}, TypeError, "['k']: object"),
    ({"k": "a\x00b"}, ValueError, "['k']: holds a NUL"),
    ({"k\x00": "v"}, ValueError, "NUL"),
    ({"k": "\udce9"}, ValueError, "lone surrogate"),
    ({"n": 2 ** 70}, ValueError, "['n']: 1180591620717411303424 is beyond"),
    (_cyclic(), ValueError, "holds itself"),
    (_deep(), ValueError, "nested deeper"),
    (None, ValueError, "null"),
])
def test_values_json_cannot_carry_are_refused_naming_where(value, error, where):
    with pytest.raises(error) as raised:
        zx.pack(value)
    assert where in str(raised.value)


def test_a_submitted_job_names_the_path_of_a_bad_value():
    job = {"name": "x", "agenda": [{"name": "1"}, {"name": "2"}, {"name": "3"}, {"name": 4.5j}]}
    with pytest.raises(TypeError, match=r"job\['agenda'\]\[3\]\['name'\]: complex"):
        zx.submit(job, supervisor="127.0.0.1:1")


def test_frames_and_chunks():
    assert zx.frames("1-5") == ["1", "2", "3", "4", "5"]
    assert zx.frames(["1-3", "10"]) == ["1", "2", "3", "10"]
    assert zx.frames("1-20x5") == ["1", "6", "11", "16"]
    assert zx.chunks(3, "1-7") == ["1-3", "4-6", "7"]
    with pytest.raises(ValueError, match="more than 400000 frames"):
        zx.frames("1-1000000")
    for call, error in [(lambda: zx.frames(5), TypeError), (lambda: zx.frames([1]), TypeError),
                        (lambda: zx.frames("1-3\x00,9"), ValueError),
                        (lambda: zx.chunks("3", "1-5"), TypeError), (lambda: zx.chunks(True, "1-5"), TypeError),
                        (lambda: zx.chunks(0, "1-5"), ValueError),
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
    job = {"name": "archived", "priority": 7, "agenda": [{"name": "1"}, {"name": "2"}]}
    written = zx.archive(job, tmp_path / "job.bin")
    assert (tmp_path / "job.bin").stat().st_size > 0
    assert written["name"] == "archived" and written["priority"] == 7
    assert [w["name"] for w in written["agenda"]] == ["1", "2"]
    with pytest.raises(ValueError, match="cannot be written"):
        zx.archive(job, str(tmp_path))
    with pytest.raises(ValueError, match="NUL"):
        zx.archive(job, str(tmp_path / "a\x00b"))


@pytest.mark.parametrize("job, error, words", [
    ({"name": "x", "priority": "high"}, TypeError, "priority"),
    ({"name": 5}, TypeError, "name"),
    ({"priority": 2 ** 40}, ValueError, "priority|range"),
    ({"agenda": "1 2 3"}, TypeError, "agenda"),
    ({"agenda": [{"name": "1"}, "2"]}, TypeError, r"agenda\[1\]"),
    ({"agenda": [{"id": "one"}]}, TypeError, "id"),
    ({"nmae": "typo"}, ValueError, "nmae"),
    ({1: "x"}, TypeError, "key of type int"),
    ({"name": "x", "starttime": datetime.datetime(2026, 1, 1)}, TypeError, "timezone"),
    (42, TypeError, "dict"),
])
def test_a_job_the_library_cannot_read_is_refused_naming_the_key(job, error, words, tmp_path):
    with pytest.raises(error, match=words):
        zx.archive(job, str(tmp_path / "job.bin"))
    assert not (tmp_path / "job.bin").exists()


def test_version_and_help():
    assert zx.__version__ == zx.version() and zx.version().count("-") == 1
    assert "job hash" in zx.submit.__doc__
    assert "ids" in zx.kill.__doc__ and "user" in zx.kill.__doc__


def test_preflight_reports_what_the_farm_could_not_run(tmp_path, monkeypatch):
    # Nothing is sent: a supervisor nobody runs is named, and still the
    # report comes.
    monkeypatch.setenv("ZX_SUPERVISOR", "127.0.0.1")
    monkeypatch.setenv("ZXPATH", str(tmp_path))
    scene = tmp_path / "scene.ma"
    scene.write_text("//Maya ASCII")
    report = zx.preflight([
        {"name": "planted", "priority": 4000, "prototype": "nosuch",
         "package": {"scene": str(scene), "texture": str(tmp_path / "gone.tx")},
         "agenda": [{"name": "1-10"}, {"name": "8-12"}]}])
    [one] = report["jobs"]
    found = {(f["level"], f["code"], f["key"]) for f in one["findings"]}
    assert ("error", "jobtype.missing", "prototype") in found
    assert ("warning", "priority.range", "priority") in found
    assert ("error", "path.missing", "package.texture") in found
    assert ("warning", "frames.overlap", "agenda[1]") in found
    assert not any(f["key"] == "package.scene" and f["level"] == "error" for f in one["findings"])
    assert one["job"]["name"] == "planted" and one["sources"]["name"] == "caller"
    assert [w["frames"][:2] for w in one["work"]] == [[1, 2], [8, 9]]
    # A job hash str is read as submit reads one.
    [fine] = zx.preflight('{name fine agenda "(\\"{name 1-3}\\")"}')["jobs"]
    assert fine["work"] == [{"name": "1-3", "frames": [1, 2, 3]}]
    with pytest.raises(ValueError, match="nmae"):
        zx.preflight({"nmae": "typo"})
