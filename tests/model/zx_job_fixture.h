// A job with every field set to a value other than its default, every
// nested list holding two items, and child jobs two levels deep; and a
// field-by-field image of a job for comparisons that name the field.
#pragma once

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "model/zx_job.h"
#include "serial/zx_writer.h"

namespace zx::test {

// Fills a subjob, work item, callback and variable with values that differ
// from their defaults; `seed` makes the items of one list differ.
inline ZxSubjob* makeSubjob(int seed) {
  // Returned on the heap for the caller to put into a job's list, as fillJob does with subjobs();
  // seed 0 and seed 1 give the two items of one list.
  ZxSubjob* s = new ZxSubjob;
  s->setId(seed);
  // Pid, host and last update vary with the seed, so the two subjobs of one job encode
  // differently; every other field is the same for both.
  s->setPid(500 + seed);
  s->setHost(("render-node-0" + std::to_string(seed)).c_str());
  s->setStatus(ZxStatus(336));
  s->setAddress(ZxAddress(ZxString("10.0.0.7")));
  s->setData("sub data & more");
  s->setResult("ok");
  s->setMacAddress(ZxMacAddress(ZxString("0:1a:2b:3c:4d:5e")));
  s->setRetry(2);
  s->setCount(3);
  s->setLastUpdate(ZxTime(1000 + seed));
  s->setSeq(4);
  s->setTimeStart(ZxTime(2000));
  s->setTimeComplete(ZxTime(3000));
  return s;
}

inline ZxWork* makeWork(int seed) {
  ZxWork* w = new ZxWork;
  // The name is 100 plus the seed in decimal, so item 0 is named "100", the value CopiesAreDeep
  // expects to find unchanged in the original.
  w->setName(std::to_string(100 + seed).c_str());
  w->setSubId(seed);
  w->setHost("render-node-12");
  w->setStatus(ZxStatus(16));
  w->setAddress(ZxAddress(ZxString("192.168.1.20")));
  w->setPid(500);
  w->setData("frame data");
  w->setId(seed);
  w->setResult("rendered");
  w->setRetry(1);
  w->setCount(2);
  w->setDependency("after 99");
  w->setPercent(75);
  w->setLastUpdate(ZxTime(11));
  w->setSeq(12);
  w->setTimeStart(ZxTime(13));
  w->setTimeComplete(ZxTime(14));
  w->setMacAddress(ZxMacAddress(ZxString("aa:bb:cc:dd:ee:ff")));
  return w;
}

inline ZxCallback* makeCallback(int seed) {
  ZxCallback* c = new ZxCallback;
  c->setId(seed);
  c->setPid(500);
  c->setCode("print('done')");
  c->setTriggers("done-job-self");
  c->setLanguage(2);
  c->setMaximum(3);
  c->setCount(1);
  c->setUser("alice");
  c->setReady("1");
  c->setLastUpdate(ZxTime(77));
  return c;
}

inline ZxVariable* makeVariable(int seed) {
  ZxVariable* v = new ZxVariable(500);
  // The names var0 and var1 keep the two variables of one job apart.
  v->setName(("var" + std::to_string(seed)).c_str());
  v->setValue("value");
  v->setScope(1);
  v->setLastUpdate(ZxTime(88));
  return v;
}

// `levels`: how many generations of children below this job.
inline void fillJob(ZxJob& j, int levels, int seed = 0) {
  // Ids are 500 plus the seed. A top-level job built with seed 0 is 500, its children 501 and 502,
  // and the children of child 2 are 521 and 522.
  j.setId(500 + seed);
  j.setPid(400);
  j.setPriority(50);
  j.setLocalOrder(3);
  j.setGlobalOrder(4);
  j.setPgrp(300);
  j.setUser("alice");
  j.setDomain("STUDIO");
  j.setPassword("secret");
  j.setStatus(ZxStatus(320));
  // Each nested list gets exactly two items, built with seeds 0 and 1.
  for (int i = 0; i < 2; ++i) j.subjobs().append(makeSubjob(i));
  j.setName("shot_010 & lighting");
  j.setCpus(4);
  j.setTodo(2);
  j.setCluster("/lighting");
  j.setRequirements("host.os=linux");
  j.setReservations("host.processors=2");
  j.setRestrictions("/lighting/*");
  j.setGroups("fast");
  j.setHosts("node1,node2");
  j.setHostOrder("-host.memory");
  j.setData("{scene=shot_010.mb}");
  j.setQueue("night");
  j.setPrototype("maya");
  j.setPath("/opt/zx/jobtypes");
  j.setReason("waiting for hosts");
  j.setLogpath("/logs/500");
  j.cpusTally().add(336, 1);
  j.todoTally().add(16, 2);
  j.setTimeSubmit(ZxTime(101));
  j.setTimeStart(ZxTime(102));
  j.setTimeComplete(ZxTime(103));
  j.setFlags(0x404);
  j.setLabel("lbl");
  j.setAccount("acct");
  // Two keys and two values, added in matching order.
  j.env().keys().add("PATH");
  j.env().keys().add("HOME");
  j.env().values().add("/usr/bin");
  j.env().values().add("/home/alice");
  j.env().setUmask(18);
  j.env().setCwd("/home/alice/shots");
  j.env().mounts().insert("/mnt/a", "server:/a");
  j.env().mounts().insert("/mnt/b", "server:/b");
  j.setKind("render");
  j.setServerId(7);
  j.setLastUpdate(ZxTime(104));
  j.setTimeout(3600);
  for (int i = 0; i < 2; ++i) j.variables().append(makeVariable(i));
  j.setAgendaStatus(ZxStatus(272));
  j.setSubjobStatus(ZxStatus(304));
  j.pathMap().logicalMap().insert("proj", "/projects");
  j.pathMap().logicalMap().insert("tex", "/textures");
  j.pathMap().directMap().insert("X:", "/mnt/x");
  j.pathMap().directMap().insert("Y:", "/mnt/y");
  j.setRetrySubjob(2);
  j.setRetryWork(3);
  j.setOmitHosts("badnode");
  j.setOmitGroups("slow");
  j.setDependency("link-done-job-12");
  j.setDeadline(ZxTime(105));
  j.setMailAddress("alice@example.com");
  j.setNotes("notes");
  j.setPrototypePath("/opt/zx/jobtypes/maya");
  j.setSourceHost(ZxAddress(ZxString("10.1.2.3")));
  j.setImmediateCpus(1);
  j.setMaskStatus(ZxStatus(48));
  j.setEta(ZxTime(106));
  for (int i = 0; i < 2; ++i) j.agenda().append(makeWork(i));
  for (int i = 0; i < 2; ++i) j.callbacks().append(makeCallback(i));
  // Recursion stops at levels 0. So levels 2 gives children and grandchildren, and the
  // grandchildren have no children of their own.
  if (levels > 0) {
    for (int i = 0; i < 2; ++i) {
      ZxJob* child = new ZxJob;
      // Child seeds are seed*10+i+1: from seed 0 they are 1 and 2, from seed 1 they are 11 and 12,
      // and from seed 2 they are 21 and 22. This keeps every id distinct down to two levels.
      fillJob(*child, levels - 1, seed * 10 + i + 1);
      j.children().append(child);
    }
  }
}

template <class T>
std::string fieldImage(const T& v) {
  // Ints become decimal text, and strings become their raw bytes up to length(), so bytes past an
  // embedded zero still count. Every other field type is compared through its packed binary form,
  // so any difference the encoder carries shows up in the image.
  if constexpr (std::is_same_v<T, int>) {
    return std::to_string(v);
  } else if constexpr (std::is_same_v<T, ZxString>) {
    return std::string(v.c_str(), static_cast<size_t>(v.length()));
  } else {
    ZxWriter out;  // the binary form
    // pack returns the number of bytes written, which sets how much of the writer's buffer is
    // copied.
    int n = out.pack(v);
    return std::string(out.data(), static_cast<size_t>(n));
  }
}

// (element name, image) for every field of the job, in encoding order.
inline std::vector<std::pair<std::string, std::string>> fieldImages(ZxJob& job) {
  std::vector<std::pair<std::string, std::string>> out;
  // forEachField calls back once per field, in encoding order, with its id, element name and
  // value. The generic lambda lets fieldImage choose its branch from each value's type, and the id
  // is ignored.
  job.forEachField(
      [&](int, const char* name, const auto& value) { out.emplace_back(name, fieldImage(value)); });
  return out;
}

}  // namespace zx::test
