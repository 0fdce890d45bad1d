"""The Python face of the tour: the same job's life as the MEL demo, from a
script outside Maya. scripts/run.sh runs it with PYTHONPATH naming the
build's python folder and zx.conf pointing at its supervisor."""
import zx

print("zx", zx.version(), "from Python")
job = {"name": "python demo", "priority": 40,
       "agenda": [{"name": chunk} for chunk in zx.chunks(5, "1-20")],
       "package": {"scene": "shot10.ma", "camera": "main"}}
[accepted] = zx.submit(job)
jid = accepted["id"]
print("submitted job", jid, "with", len(accepted["agenda"]), "work items")
for found in zx.jobinfo(jid):
    print("  %(id)s %(name)r %(status)s priority %(priority)s package %(package)s" % found)
print("suspend:", zx.suspend(jid), " resume:", zx.resume(jid))
print("modify priority 90:", zx.modify(jid, priority=90))
print("kill:", zx.kill(jid), "->", zx.jobinfo(jid)[0]["status"])
try:
    zx.kill(jid, status="bogus")
except zx.SupervisorError as e:
    print("a refusal raises zx.SupervisorError:", e.reason)
