"""The columnar form of job answers (zx_jobs_table), which jobinfo reads:
it must give exactly what the JSON form (zx_jobs) gives, and the values it
shares between work items must be only those that cannot change."""
import datetime
import json
import struct

import pytest

import zx
from zx import _convert, _lib, _table


def _strip_frames(jobs):
    for job in jobs:
        for work in job.get("agenda", []):
            work.pop("frames", None)
    return jobs


def test_the_columnar_answer_is_the_json_answer(sim_supervisor, unique):
    name = unique("columns")
    [job] = zx.submit({"name": name, "agenda": [{"name": "1-2"}, {"name": "3"}, {"name": "3"}],
                       "package": {"scene": "a.ma", "frames": ["1", "2"]}}, supervisor=sim_supervisor)
    [other] = zx.submit({"name": name, "agenda": [{"name": "9"}, {"name": "10"}]}, supervisor=sim_supervisor)
    zx.kill(other["id"], supervisor=sim_supervisor)
    # Both jobs are done: nothing changes between the two answers.
    zx.wait([job["id"], other["id"]], poll=0.2, timeout=60, supervisor=sim_supervisor)
    query = json.dumps({"ids": [job["id"], other["id"]], "user": "all", "work": True, "long": True}).encode()
    options = _lib.options_json(sim_supervisor, None)
    from_json = _convert.jobs(_lib.call("zx_jobs", query, options=options))
    from_table = _table.jobs(_lib.call("zx_jobs_table", query, options=options, sized=True))
    assert from_table == from_json
    assert [list(j) for j in from_table] == [list(j) for j in from_json]
    assert [list(w) for w in from_table[0]["agenda"]] == [list(w) for w in from_json[0]["agenda"]]
    assert from_table[0]["agenda"][0]["endtime"] is not None
    via_jobinfo = zx.jobinfo([job["id"], other["id"]], user="all", work=True, long=True, supervisor=sim_supervisor)
    assert _strip_frames(via_jobinfo)[0]["agenda"] == from_json[0]["agenda"]


def _blob(jobs, counts, columns):
    out = [b"ZXT1", struct.pack("<Q", len(jobs)), jobs, struct.pack("<I", len(counts))]
    out += [struct.pack("<I", n) for n in counts]
    out.append(struct.pack("<I", len(columns)))
    for key, kind, payload in columns:
        out += [struct.pack("<I", len(key)), key, struct.pack("<B", kind), payload]
    return b"".join(out)


def _indexed(values, indexes):
    text = json.dumps(values).encode()
    return struct.pack("<Q", len(text)) + text + b"".join(struct.pack("<I", i) for i in indexes)


def test_work_items_share_texts_and_times_but_never_a_dict_or_list():
    blob = _blob(b'[{"id": 7, "submittime": null}, {"id": 8}]', [2, 0], [
        (b"name", 3, _indexed(["a", "b"], [0, 1])),
        (b"package", 4, _indexed([{"k": ["v"]}, "plain"], [0, 0])),
        (b"starttime", 2, _indexed([86400, None], [0, 1])),
        (b"retries", 1, struct.pack("<qq", 0, 3)),
    ])
    jobs = _table.jobs(blob)
    assert [j["id"] for j in jobs] == ["7", "8"] and "agenda" not in jobs[1]
    first, second = jobs[0]["agenda"]
    assert list(first) == ["name", "package", "starttime", "retries"]
    assert (first["name"], second["name"], first["retries"], second["retries"]) == ("a", "b", 0, 3)
    assert first["starttime"] == datetime.datetime(1970, 1, 2, tzinfo=datetime.timezone.utc)
    assert second["starttime"] is None
    assert first["package"] == second["package"] == {"k": ["v"]}
    first["package"]["k"].append("changed")
    assert second["package"] == {"k": ["v"]}


@pytest.mark.parametrize("blob", [b"", b"ZXT0", b"ZXT1" + struct.pack("<Q", 100) + b"[]",
                                  _blob(b"[]", [], [(b"x", 9, b"")]),
                                  _blob(b"[{}]", [2], [(b"name", 3, _indexed(["a"], [0, 1]))])])
def test_a_table_cut_short_or_of_another_form_is_an_error(blob):
    with pytest.raises(RuntimeError, match="zx library"):
        _table.jobs(blob)
