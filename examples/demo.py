"""The Python face of the tour: the same job's life as the MEL demo, from a
script outside Maya. scripts/run.sh runs it with PYTHONPATH naming the
build's python folder and zx.conf pointing at its supervisor."""
import zx

print("zx", zx.__version__, "from Python")
job = {"name": "python demo", "priority": 40,
       "agenda": [{"name": chunk} for chunk in zx.chunks(5, "1-20")],
       "package": {"scene": "shot10.ma", "camera": "main"}}
[accepted] = zx.submit(job)
jid = accepted["id"]
print("submitted job", jid, "at", accepted["submittime"], "with", len(accepted["agenda"]), "work items")
for found in zx.jobinfo(jid):
    print("  %(id)s %(name)r %(status)s priority %(priority)s package %(package)s" % found)
for task in zx.tasks(jid)[:2]:
    print("  work item %s: frames %s, %s" % (task["name"], ", ".join(task["frames"]), task["status"]))
print("suspend:", zx.suspend(jid), " resume:", zx.resume(jid))
print("modify priority 90:", zx.modify(jid, priority=90))
print("kill:", zx.kill(jid), "->", zx.jobinfo(jid)[0]["status"])
try:
    zx.kill(jid, status="bogus")
except zx.SupervisorError as e:
    print("a refusal raises zx.SupervisorError:", e.reason)
try:
    zx.kill("999999")
except zx.JobNotFound as e:
    print("an unknown id raises zx.JobNotFound:", e.ids)
