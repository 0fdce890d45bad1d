// Tests of the job hash conversions: the readers' keys and pair rules, the
// time-limit callback, package and data, the writers' keys and shapes, and
// large or deeply nested input.
#include "commands/zx_job_hash.h"
#include "serial/zx_pack_support.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "commands/zx_job_fields.h"
#include "commands/zx_package_string.h"
#include "commands/zx_package_tree.h"
#include "model/zx_string_list.h"
#include "support/zx_test_strings.h"

using namespace zx;

namespace {

// Builds the ZxString from an explicit length, so the text is taken byte for byte rather than up
// to a terminator.
ZxString toZx(const std::string& s) { return ZxString(s.c_str(), static_cast<int>(s.size())); }

// Takes ownership of the job hashToJob returns.
std::unique_ptr<ZxJob> job(const std::string& hash) { return std::unique_ptr<ZxJob>(hashToJob(toZx(hash))); }

// Fails the calling test if jobToHash refuses, then returns the written text. That text is empty
// on refusal, since the writers leave the output untouched.
std::string hashOf(const ZxJob& j) {
  ZxString out;
  EXPECT_TRUE(jobToHash(&j, out));
  return str(out);
}

// One level of a package string: the type word, then the elements.
std::vector<std::string> level(const std::string& text) {
  // parsePackage splits only the outer level, so nested hashes and arrays come back as single
  // elements that level() can be called on again.
  ZxStringList list;
  parsePackage(toZx(text), list);
  std::vector<std::string> items;
  for (int i = 0; i < list.count(); ++i) items.push_back(str(*list.get(i)));
  return items;
}

// The keys of a hash in order, and its values by key.
struct Hash {
  std::vector<std::string> keys;
  std::map<std::string, std::string> values;
};
Hash hashParts(const std::string& text) {
  std::vector<std::string> items = level(text);
  Hash h;
  EXPECT_EQ(items.at(0), "hash") << text;
  // Reads pairs from index 1. An odd trailing item is dropped, and a repeated key appears twice in
  // keys while values keeps its last value.
  for (size_t i = 1; i + 1 < items.size(); i += 2) {
    h.keys.push_back(items[i]);
    h.values[items[i]] = items[i + 1];
  }
  return h;
}

// Checks the callback a time limit adds: fixed language, triggers and code, -1 for id, pid and
// maximum, a count of 0 and ready "0". Every test that checks one uses this.
void expectTimelimitCallback(const ZxCallback* c) {
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->language(), 4);
  EXPECT_EQ(str(c->triggers()), "timeout-subjob-self-*");
  EXPECT_EQ(str(c->code()), "fail-subjob-self");
  EXPECT_EQ(c->id(), -1);
  EXPECT_EQ(c->pid(), -1);
  EXPECT_EQ(c->maximum(), -1);
  EXPECT_EQ(c->count(), 0);
  EXPECT_EQ(str(c->ready()), "0");
}

TEST(JobHash, ReadingRulesAndEdgeCases) {
  struct Case {
    const char* hash;
    const char* name;
    int cpus;
    int timeout;
    int callbacks;
    const char* data;
    std::vector<std::string> agenda;  // work item names
  };
  // Each row gives a hash and the fields read from it. A zero or non-numeric cpus reads as 1, a
  // negative time limit leaves timeout at -1 and adds no callback, and a time limit of 0 or more
  // adds exactly one.
  const Case cases[] = {
      {"{name test cpus 0}", "test", 1, -1, 0, "", {}},
      {"{cpus abc}", "", 1, -1, 0, "", {}},
      {"{cpus 4}", "", 4, -1, 0, "", {}},
      {"{timelimit 3600}", "", 1, 3600, 1, "", {}},
      {"{timelimit 0}", "", 1, 0, 1, "", {}},
      {"{timelimit -1}", "", 1, -1, 0, "", {}},
      {"{package \"{a 1}\"}", "", 1, -1, 0, "(=(a=1))", {}},
      // "data" and "package" set one field: the later pair wins.
      {"{data raw package \"{a 1}\"}", "", 1, -1, 0, "(=(a=1))", {}},
      {"{package \"{a 1}\" data raw}", "", 1, -1, 0, "raw", {}},
      {R"x({agenda "(\"{name 1}\" \"{name 2}\")"})x", "", 1, -1, 0, "", {"1", "2"}},
      {"{agenda \"{name 1}\"}", "", 1, -1, 0, "", {}},
      {"{agenda ()}", "", 1, -1, 0, "", {}},
      // Scalars and other non-hash texts give a default job.
      {"hello", "", 1, -1, 0, "", {}},
      {"", "", 1, -1, 0, "", {}},
      {"\"{name x}\"", "", 1, -1, 0, "", {}},
      // An array is read as pairs; a final key alone and unknown keys are ignored.
      {"(name arr cpus 3)", "arr", 3, -1, 0, "", {}},
      {"{cpus 2 name}", "", 2, -1, 0, "", {}},
      {"{colour red name z}", "z", 1, -1, 0, "", {}},
      {"{name a name b}", "b", 1, -1, 0, "", {}},
      {"{name \"my job\"}", "my job", 1, -1, 0, "", {}},
      {"{}", "", 1, -1, 0, "", {}},
      // A later list replaces an earlier one; a value that is no array changes nothing.
      {R"x({agenda "(\"{name 1}\")" agenda "(\"{name 2}\" \"{name 3}\")"})x", "", 1, -1, 0, "", {"2", "3"}},
      {R"x({agenda "(\"{name 1}\")" agenda x})x", "", 1, -1, 0, "", {"1"}},
      // One time-limit callback at most; the last time limit wins.
      {"{timelimit 10 timelimit 20}", "", 1, 20, 1, "", {}},
      {"{timelimit 10 timelimit -5}", "", 1, 10, 1, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hash);
    auto j = job(c.hash);
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(str(j->name()), c.name);
    EXPECT_EQ(j->cpus(), c.cpus);
    EXPECT_EQ(j->timeout(), c.timeout);
    EXPECT_EQ(j->callbacks().count(), c.callbacks);
    EXPECT_EQ(str(j->data()), c.data);
    std::vector<std::string> names;
    // Agenda items are compared by name only, in order.
    for (int i = 0; i < j->agenda().count(); ++i) names.push_back(str(j->agenda().get(i)->name()));
    EXPECT_EQ(names, c.agenda);
    // id 1 and priority -1 are the defaults of an unset job; no case sets them.
    EXPECT_EQ(j->id(), 1);
    EXPECT_EQ(j->priority(), -1);
  }
}

TEST(JobHash, ANestedLevelLeftUnquotedIsRefusedRatherThanMisread) {
  // Every nested level here is quoted: an agenda array of two hashes, and a package whose frames
  // array is quoted once more. The checker accepts it, and it is read and written below.
  const char* const kWhole =
      R"x({name x agenda "(\"{name 1}\" \"{name 2}\")" package "{scene shot.ma frames \"(1 2)\"}"})x";
  struct Case {
    const char* hash;
    const char* cutKey;  // the key named in the refusal; null: accepted
  };
  const Case cases[] = {
      // The readers would cut these at the first blank: the agenda becomes
      // "({name", and the package a key of its own.
      {R"x({name x agenda ({name 1} {name 2}) package "{scene shot.ma}"})x", "agenda"},
      {R"x({name x package {scene shot.ma}})x", "package"},
      {R"x({callbacks ({code a} {code b})})x", "callbacks"},
      // The array quoted but its hashes not: four pieces, "{name" first.
      {R"x({agenda "({name 1} {name 2})"})x", "agenda"},
      {R"x({agenda "(\"{name 1 package {a b}}\")"})x", "package"},   // inside a work item
      {R"x({package "{scene shot.ma frames (1 2)}"})x", "package"},  // a deeper package level
      {R"x({package (})x", "package"},
      // Whole levels, quoted or without blanks, and text keys are read as
      // they always were.
      {kWhole, nullptr},
      {R"x({agenda ({name}) package {}})x", nullptr},
      {R"x({name (x requirements {y data (=(a=b)})x", nullptr},
      {"{name x}", nullptr},
      {"x", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hash);
    ZxString error;
    // checkJobHash returns true exactly for the accepted rows, and it must leave error empty then.
    EXPECT_EQ(checkJobHash(toZx(c.hash), error), c.cutKey == nullptr);
    // A refusal must start with the quoted key name followed by "holds"; rfind from position 0 is
    // a prefix test.
    if (c.cutKey)
      EXPECT_EQ(str(error).rfind(std::string("'") + c.cutKey + "' holds", 0), 0u) << str(error);
    else
      EXPECT_TRUE(error.isEmpty());
  }
  // What the writer gives is always accepted.
  std::unique_ptr<ZxJob> j = job(kWhole);
  // The two agenda items show kWhole was read whole before it is written and checked again.
  ASSERT_EQ(j->agenda().count(), 2);
  ZxString written;
  ASSERT_TRUE(jobToHash(j.get(), written));
  ZxString error;
  EXPECT_TRUE(checkJobHash(written, error)) << str(error);
}

TEST(JobHash, TimelimitCallbackAndUserCallbacksKeepTheirOrder) {
  // A time limit alone gives exactly one callback, the fixed one.
  auto only = job("{timelimit 3600}");
  ASSERT_EQ(only->callbacks().count(), 1);
  expectTimelimitCallback(only->callbacks().get(0));

  // A quoted array of two callback hashes, used in several orders below; perl and python read as
  // languages 1 and 2.
  const char* user = R"x((\"{code a language perl}\" \"{code b language python}\"))x";
  // The time limit comes before the callbacks array, so the fixed callback comes first and the
  // user ones follow.
  auto before = job(std::string("{timelimit 60 callbacks \"") + user + "\"}");
  ASSERT_EQ(before->callbacks().count(), 3);
  expectTimelimitCallback(before->callbacks().get(0));
  EXPECT_EQ(str(before->callbacks().get(1)->code()), "a");
  EXPECT_EQ(str(before->callbacks().get(2)->code()), "b");

  // A second callbacks array replaces the first; the time limit came before it.
  auto after =
      job(std::string("{callbacks \"(\\\"{code old}\\\")\" timelimit 60 callbacks \"") + user + "\"}");
  // The later callbacks array replaces "old", but the time-limit callback read between the two
  // arrays stays in front.
  ASSERT_EQ(after->callbacks().count(), 3);
  expectTimelimitCallback(after->callbacks().get(0));
  EXPECT_EQ(str(after->callbacks().get(1)->code()), "a");

  // The time limit comes after the array, so the fixed callback is appended last.
  auto last = job(std::string("{callbacks \"") + user + "\" timelimit 60}");
  ASSERT_EQ(last->callbacks().count(), 3);
  EXPECT_EQ(str(last->callbacks().get(0)->code()), "a");
  EXPECT_EQ(last->callbacks().get(0)->language(), 1);
  EXPECT_EQ(last->callbacks().get(1)->language(), 2);
  expectTimelimitCallback(last->callbacks().get(2));

  EXPECT_EQ(job("{callbacks \"{code a}\"}")->callbacks().count(), 0);  // not an array
}

// Every key of the job table, read and written back.
TEST(JobHash, EveryJobKeyReadsAndTheWrittenKeysComeBack) {
  // Sets every key the reader knows. Values holding blanks are quoted, and the package has a
  // quoted inner value.
  const std::string hash =
      "{id 12 pid 7 pgrp 3 priority 50 user alice domain corp status running subjobstatus pending "
      "agendastatus blocked name \"my job\" label lab kind render account acc requirements req "
      "restrictions res reservations \"host.processors=1\" cluster /c groups g1 omitgroups g2 hosts h1 "
      "omithosts h2 hostorder +host.memory cpus 4 prototype maya retrysubjob 2 retrywork 3 "
      "mailaddress a@b dependency \"link-done-job-x\" timelimit 600 flags 1028 package \"{a 1 b \\\"x "
      "y\\\"}\" "
      R"x(agenda "(\"{name 1}\" \"{name 2}\")" callbacks "(\"{code c1}\")"})x";
  auto j = job(hash);
  ASSERT_NE(j, nullptr);
  EXPECT_EQ(j->id(), 12);
  EXPECT_EQ(j->pid(), 7);
  EXPECT_EQ(j->pgrp(), 3);
  EXPECT_EQ(j->priority(), 50);
  EXPECT_EQ(str(j->user()), "alice");
  EXPECT_EQ(str(j->domain()), "corp");
  EXPECT_EQ(j->status().code(), 336);
  EXPECT_EQ(j->subjobStatus().code(), 320);
  EXPECT_EQ(j->agendaStatus().code(), 272);
  EXPECT_EQ(str(j->name()), "my job");
  EXPECT_EQ(str(j->label()), "lab");
  EXPECT_EQ(str(j->kind()), "render");
  EXPECT_EQ(str(j->account()), "acc");
  EXPECT_EQ(str(j->requirements()), "req");
  EXPECT_EQ(str(j->restrictions()), "res");
  EXPECT_EQ(str(j->reservations()), "host.processors=1");
  EXPECT_EQ(str(j->cluster()), "/c");
  EXPECT_EQ(str(j->groups()), "g1");
  EXPECT_EQ(str(j->omitGroups()), "g2");
  EXPECT_EQ(str(j->hosts()), "h1");
  EXPECT_EQ(str(j->omitHosts()), "h2");
  EXPECT_EQ(str(j->hostOrder()), "+host.memory");
  EXPECT_EQ(j->cpus(), 4);
  EXPECT_EQ(str(j->prototype()), "maya");
  EXPECT_EQ(j->retrySubjob(), 2);
  EXPECT_EQ(j->retryWork(), 3);
  EXPECT_EQ(str(j->mailAddress()), "a@b");
  EXPECT_EQ(str(j->dependency()), "link-done-job-x");
  EXPECT_EQ(j->timeout(), 600);
  // flags 1028 is read as a number, which is 0x404 in hex.
  EXPECT_EQ(j->flags(), 0x404);
  // The package's two pairs become compact data, with the quoted "x y" kept as one value.
  EXPECT_EQ(str(j->data()), "(=(a=1)(b=x y))");
  EXPECT_EQ(j->agenda().count(), 2);
  ASSERT_EQ(j->callbacks().count(), 2);
  // timelimit comes before callbacks in the text, so its fixed callback precedes the array's c1.
  expectTimelimitCallback(j->callbacks().get(0));
  EXPECT_EQ(str(j->callbacks().get(1)->code()), "c1");

  Hash h = hashParts(hashOf(*j));
  // The writer emits this subset in a fixed order, not the input order. Domain, kind, account,
  // omitgroups, omithosts, hostorder, the retry counts, mail address, dependency, time limit,
  // flags and callbacks are not written, while data and the two tallies are added.
  const std::vector<std::string> keys = {
      "id",           "pid",          "pgrp",      "priority",  "user",         "status",
      "subjobstatus", "agendastatus", "name",      "label",     "requirements", "restrictions",
      "reservations", "cluster",      "groups",    "hosts",     "cpus",         "prototype",
      "data",         "package",      "cpustally", "todotally", "agenda"};
  EXPECT_EQ(h.keys, keys);
  const std::map<std::string, std::string> expected = {
      {"id", "12"},
      {"pid", "7"},
      {"pgrp", "3"},
      {"priority", "50"},
      {"user", "alice"},
      {"status", "running"},
      {"subjobstatus", "pending"},
      {"agendastatus", "blocked"},
      {"name", "my job"},
      {"label", "lab"},
      {"requirements", "req"},
      {"restrictions", "res"},
      {"reservations", "host.processors=1"},
      {"cluster", "/c"},
      {"groups", "g1"},
      {"hosts", "h1"},
      {"cpus", "4"},
      {"prototype", "maya"},
      {"data", "(=(a=1)(b=x y))"},
      {"package", "{a 1 b \"x y\"}"},
  };
  for (const auto& kv : expected) EXPECT_EQ(h.values[kv.first], kv.second) << kv.first;
  // The agenda value is one array level: its type word and the two work hashes.
  std::vector<std::string> agenda = level(h.values["agenda"]);
  ASSERT_EQ(agenda.size(), 3u);
  EXPECT_EQ(hashParts(agenda[1]).values["name"], "1");
  EXPECT_EQ(hashParts(agenda[2]).values["name"], "2");

  // The written hash reads back into the same job values. (Its work items
  // come back with the compact text of an empty package as their data.)
  auto again = job(hashOf(*j));
  Hash h2 = hashParts(hashOf(*again));
  EXPECT_EQ(h2.keys, keys);
  for (const std::string& key : keys) {
    if (key == "agenda") continue;
    EXPECT_EQ(h2.values[key], h.values[key]) << key;
  }
  EXPECT_EQ(str(again->agenda().get(1)->data()), "(=)");
  // From the second round on the text is stable: a third read and write gives the same hash.
  auto third = job(hashOf(*again));
  EXPECT_EQ(hashOf(*third), hashOf(*again));
}

TEST(JobHash, DefaultJobHashIsExact) {
  ZxJob j;
  const std::string tally =
      "\"{running 0 blocked 0 complete 0 pending 0 suspended 0 failed 0 killed 0 waiting 0 unknown 0}\"";
  // Empty texts are written as "" so that each key keeps a value and the key/value pairs stay
  // aligned.
  EXPECT_EQ(hashOf(j),
            "{id 1 pid -1 pgrp -1 priority -1 user \"\" status none subjobstatus none agendastatus none "
            "name \"\" label \"\" requirements \"\" restrictions \"\" reservations \"\" cluster \"\" "
            "groups \"\" hosts \"\" cpus 1 prototype \"\" data \"\" package \"\" cpustally " +
                tally + " todotally " + tally + "}");

  ZxString out;
  // tallyToHash alone gives the same text, unquoted.
  EXPECT_TRUE(tallyToHash(&j.cpusTally(), out));
  EXPECT_EQ(str(out),
            "{running 0 blocked 0 complete 0 pending 0 suspended 0 failed 0 killed 0 waiting 0 unknown 0}");
}

TEST(JobHash, PackageIsShownQuotedBesideItsCompactData) {
  auto j = job("{package \"{a 1}\"}");
  Hash h = hashParts(hashOf(*j));
  EXPECT_EQ(h.values["data"], "(=(a=1))");
  EXPECT_EQ(h.values["package"], "{a 1}");
  // The written hash places package right after data, quoted because it holds a blank.
  EXPECT_NE(hashOf(*j).find("data (=(a=1)) package \"{a 1}\""), std::string::npos) << hashOf(*j);

  // Data that is not compact text shows an empty package.
  auto raw = job("{data hello}");
  EXPECT_EQ(hashParts(hashOf(*raw)).values["package"], "");
}

TEST(JobHash, TallyHashCountsInOrderWithoutWarningAndBadlogin) {
  ZxStatusTally t;
  // add takes a status code and a count. As the expected text shows, 336 lands in running, 16 in
  // complete and 5 in unknown.
  t.add(336, 2);
  t.add(16, 1);
  t.add(5, 4);
  t.add(21, 7);   // warning: not shown
  t.add(325, 9);  // badlogin: not shown
  // A negative waiting count is written unchanged.
  t.setWaiting(-3);
  ZxString out;
  ASSERT_TRUE(tallyToHash(&t, out));
  EXPECT_EQ(str(out),
            "{running 2 blocked 0 complete 1 pending 0 suspended 0 failed 0 killed 0 waiting -3 unknown 4}");
}

TEST(JobHash, WorkHashReadsEveryKeyAndWritesItsOrder) {
  // package comes after data in the text, so it replaces data; resultpackage likewise replaces
  // result.
  std::unique_ptr<ZxWork> w(
      hashToWork("{pid 12 id 5 subid 2 address 3232235777 name frame7 host node1 status complete data d "
                 "result r package \"{k v}\" resultpackage \"(x y)\"}"));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->pid(), 12);
  EXPECT_EQ(w->id(), 5);
  EXPECT_EQ(w->subId(), 2);
  EXPECT_EQ(w->address().number(), 3232235777u);  // 192.168.1.1
  EXPECT_EQ(str(w->name()), "frame7");
  EXPECT_EQ(str(w->host()), "node1");
  EXPECT_EQ(w->status().code(), 16);
  EXPECT_EQ(str(w->data()), "(=(k=v))");  // the later "package" won over "data"
  EXPECT_EQ(str(w->result()), "(=(=x)(=y))");
  ZxString out;
  ASSERT_TRUE(workToHash(w.get(), out));
  // The writer's order differs from the input: status moves before name, and the packages are
  // written back beside their compact data.
  EXPECT_EQ(str(out),
            "{pid 12 id 5 subid 2 address 3232235777 status complete name frame7 host node1 "
            "data (=(k=v)) result (=(=x)(=y)) package \"{k v}\" resultpackage \"(x y)\"}");

  // Without packages, data and result are kept as given, and the other fields keep their defaults:
  // subid -1 and an unset address.
  std::unique_ptr<ZxWork> d(hashToWork("{data d result r}"));
  EXPECT_EQ(str(d->data()), "d");
  EXPECT_EQ(str(d->result()), "r");
  EXPECT_EQ(d->subId(), -1);
  EXPECT_TRUE(d->address().isNotSet());
  // address -1 is taken as the unsigned 32-bit value 0xFFFFFFFF, and an unknown status word reads
  // as code 0.
  std::unique_ptr<ZxWork> neg(hashToWork("{address -1 status bogus}"));
  EXPECT_EQ(neg->address().number(), 0xFFFFFFFFu);
  EXPECT_EQ(neg->status().code(), 0);
}

TEST(JobHash, CallbackHashReadsEveryKey) {
  // ready "7x" keeps only its leading digits.
  std::unique_ptr<ZxCallback> c(hashToCallback(
      "{id 3 pid 9 code \"print 1\" triggers \"done-job-self\" user bob language python count 2 "
      "maximum 5 ready 7x}"));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->id(), 3);
  EXPECT_EQ(c->pid(), 9);
  EXPECT_EQ(str(c->code()), "print 1");
  EXPECT_EQ(str(c->triggers()), "done-job-self");
  EXPECT_EQ(str(c->user()), "bob");
  EXPECT_EQ(c->language(), 2);
  EXPECT_EQ(c->count(), 2);
  EXPECT_EQ(c->maximum(), 5);
  EXPECT_EQ(str(c->ready()), "7");

  struct Case {
    const char* hash;
    int language;
    const char* ready;
  };
  // An unknown language and a missing one both read as 5. A non-numeric ready reads as "0", and a
  // negative one is kept.
  const Case cases[] = {
      {"{language zexa}", 4, "0"}, {"{language klingon}", 5, "0"},
      {"{ready abc}", 5, "0"},     {"{ready -2}", 5, "-2"},
      {"nothing", 5, "0"},
  };
  for (const Case& k : cases) {
    std::unique_ptr<ZxCallback> r(hashToCallback(k.hash));
    EXPECT_EQ(r->language(), k.language) << k.hash;
    EXPECT_EQ(str(r->ready()), k.ready) << k.hash;
  }
}

TEST(JobHash, ModifyHashSetsTheJobAndNamesEachChangedFieldOnce) {
  struct Case {
    const char* hash;
    std::vector<std::string> fields;
  };
  // In the first row priority appears twice but is named once, at its first place, with the later
  // value kept. The unknown colour is skipped, and the modify key is timeout, not timelimit.
  const Case cases[] = {
      {"{priority 80 name \"new name\" colour red hostorder +host.memory cpus 0 timeout 30 priority 90}",
       {"priority", "name", "hostorder", "cpus", "timeout"}},
      {"{cluster /c kind k account a restrictions r requirements q reservations s groups g hosts h}",
       {"cluster", "kind", "account", "restrictions", "requirements", "reservations", "groups", "hosts"}},
      // Job keys that a modification cannot change, and texts that are no hash.
      {"{label x user y status running timelimit 5 omithosts z}", {}},
      {"hello", {}},
      {"{priority}", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hash);
    ZxJob j;
    ZxStringList fields;
    // fields lists each field the hash changed on the job.
    readModifyHash(c.hash, j, fields);
    std::vector<std::string> names;
    for (int i = 0; i < fields.count(); ++i) names.push_back(str(*fields.get(i)));
    EXPECT_EQ(names, c.fields);
  }

  ZxJob j;
  ZxStringList fields;
  readModifyHash(cases[0].hash, j, fields);
  EXPECT_EQ(j.priority(), 90);
  EXPECT_EQ(str(j.name()), "new name");
  EXPECT_EQ(str(j.hostOrder()), "+host.memory");
  // cpus 0 reads as 1 here too, yet the field is still named as changed.
  EXPECT_EQ(j.cpus(), 1);
  EXPECT_EQ(j.timeout(), 30);
  // A modified timeout adds no time-limit callback, unlike timelimit in a job hash.
  EXPECT_EQ(j.callbacks().count(), 0);

  ZxJob k;
  readModifyHash(cases[1].hash, k, fields);
  EXPECT_EQ(str(k.cluster()), "/c");
  EXPECT_EQ(str(k.kind()), "k");
  EXPECT_EQ(str(k.account()), "a");
  EXPECT_EQ(str(k.restrictions()), "r");
  EXPECT_EQ(str(k.requirements()), "q");
  EXPECT_EQ(str(k.reservations()), "s");
  EXPECT_EQ(str(k.groups()), "g");
  EXPECT_EQ(str(k.hosts()), "h");

  ZxJob ignored;
  readModifyHash(cases[2].hash, ignored, fields);
  // Keys outside the modifiable set leave the job at its defaults.
  EXPECT_EQ(str(ignored.label()), "");
  EXPECT_EQ(ignored.timeout(), -1);
  EXPECT_EQ(ignored.status().code(), 0);
}

TEST(JobHash, ModifyRequestCarriesTheJobAndTheChangedFields) {
  // The request carries the modified job and one field entry per changed field, in hash order,
  // each with sign 0.
  std::unique_ptr<ZxModifyCommand> r(hashToModifyRequest("{priority 10 name new}"));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->job().priority(), 10);
  EXPECT_EQ(str(r->job().name()), "new");
  ASSERT_EQ(r->fields().count(), 2);
  EXPECT_EQ(str(r->fields().get(0)->name()), "priority");
  EXPECT_EQ(str(r->fields().get(1)->name()), "name");
  EXPECT_EQ(r->fields().get(0)->sign(), 0);
  // The request travels: it reads back through its binary form.
  zx::test::Packed request(*r);
  // Packed holds the request's binary form. unpack returning 0 means it read back, with both
  // fields and the job's values intact.
  ASSERT_GT(request.size(), 0);
  ZxModifyCommand back;
  ASSERT_EQ(back.unpack(request.data(), request.size()), 0);
  EXPECT_EQ(back.job().priority(), 10);
  ASSERT_EQ(back.fields().count(), 2);
  EXPECT_EQ(str(back.fields().get(1)->name()), "name");
  // Text that is no hash still gives a request, only with no fields.
  std::unique_ptr<ZxModifyCommand> empty(hashToModifyRequest("hello"));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->fields().count(), 0);
}

TEST(JobHash, SubjobsOnlyWhenPresentAgendaOnlyWhenNotEmpty) {
  ZxJob j;
  // Three subjobs with distinct id, host and data; the agenda is left empty.
  for (int i = 0; i < 3; ++i) {
    ZxSubjob* s = new ZxSubjob;
    s->setId(i);
    s->setPid(40);
    s->setHost(toZx("node" + std::to_string(i)));
    s->setAddress(ZxAddress(0x7F000001u));
    s->setStatus(ZxStatus(336));
    s->setData(toZx("(=(f=" + std::to_string(i) + "))"));
    j.subjobs().append(s);
  }
  Hash h = hashParts(hashOf(j));
  // An empty agenda is omitted, and subjobs, when present, is the last key.
  EXPECT_EQ(h.values.count("agenda"), 0u);
  ASSERT_EQ(h.keys.back(), "subjobs");
  std::vector<std::string> subjobs = level(h.values["subjobs"]);
  ASSERT_EQ(subjobs.size(), 4u);
  EXPECT_EQ(subjobs[0], "array");
  // Each subjob hash lists id, pid, the address as a decimal number (0x7F000001 is 2130706433),
  // the status word, host, data and result with their packages. Empty texts are written as "".
  EXPECT_EQ(subjobs[3],
            "{id 2 pid 40 address 2130706433 status running host node2 data (=(f=2)) result \"\" "
            "package \"{f 2}\" resultpackage \"\"}");
  ZxString out;
  // subjobToHash gives the same text the job writer nests, unquoted.
  ASSERT_TRUE(subjobToHash(j.subjobs().get(2), out));
  EXPECT_EQ(str(out), subjobs[3]);

  ZxJob plain;
  // A job with one default work item writes agenda last and no subjobs key; the agenda level holds
  // the type word and one hash.
  plain.agenda().append(new ZxWork);
  Hash p = hashParts(hashOf(plain));
  EXPECT_EQ(p.values.count("subjobs"), 0u);
  EXPECT_EQ(p.keys.back(), "agenda");
  EXPECT_EQ(level(p.values["agenda"]).size(), 2u);
}

// Writes the fields zx_job_fields.h visits as the job hash writers would:
// a hash of the values' package strings.
class HashTextVisitor {
 public:
  // Starts with the "hash" type word, which level() returns as the first element of every written
  // hash.
  HashTextVisitor() { items_.add("hash"); }
  // Numbers are written in decimal through std::to_string.
  void number(const char* key, long long value) { add(key, toZx(std::to_string(value))); }
  void text(const char* key, const ZxString& value) { add(key, value); }
  void text(const char* key, const char* value) { add(key, value); }
  // Compact data is turned back into package text with compactToPackage, just as the writers show
  // package beside data.
  void package(const char* key, const ZxString& compact) { add(key, compactToPackage(compact)); }
  template <class F>
  void hash(const char* key, F&& fill) {
    HashTextVisitor nested;
    fill(nested);
    add(key, nested.text());
  }
  // Collects one written hash per item; list() adds the "array" type word before fill runs.
  struct ListVisitor {
    template <class F>
    void item(F&& fill) {
      HashTextVisitor nested;
      fill(nested);
      items.add(nested.text());
    }
    ZxStringList items;
  };
  template <class F>
  void list(const char* key, F&& fill) {
    ListVisitor nested;
    nested.items.add("array");
    fill(nested);
    ZxString array;
    // The array's items are joined into one package string and added as the key's value.
    writePackage(nested.items, array);
    add(key, array);
  }
  ZxString text() const {
    ZxString out;
    writePackage(items_, out);
    return out;
  }

 private:
  // Keys and values go into one flat list, key then value, which is the order writePackage writes
  // and hashParts reads.
  void add(const char* key, const ZxString& value) {
    items_.add(key);
    items_.add(value);
  }
  ZxStringList items_;
};

TEST(JobHash, TheVisitedFieldsAreTheJobHashsKeysAndValues) {
  // Every field the hash shows set, packages and quoting included.
  std::unique_ptr<ZxJob> j = job(
      R"x({id 7 pid 8 pgrp 9 priority 60 user "ann b" status running subjobstatus pending agendastatus complete )x"
      R"x(name "shot 1" label l requirements "a > 1" restrictions r reservations "host.processors=1" )x"
      R"x(cluster /c groups g hosts "h1 h2" cpus 4 prototype maya package "{scene \"a b.ma\" range \"(1 2)\"}" )x"
      R"x(agenda "(\"{name 1 host n1 status complete package \\\"{frame 1}\\\" resultpackage \\\"(x y)\\\"}\" )x"
      R"x(\"{name 2 address 3232235777 subid 3 data \\\"-s 2\\\"}\")"})x");
  ASSERT_EQ(j->agenda().count(), 2);
  // Non-zero tallies and a subjob make those keys' values differ from the defaults, so their
  // places in the order are checked too.
  j->cpusTally().setRunning(3);
  j->todoTally().setComplete(1);
  ZxSubjob* s = new ZxSubjob;
  s->setId(1);
  s->setHost("node 1");
  s->setAddress(ZxAddress(0x7F000001u));
  s->setData("(=(f=1))");
  j->subjobs().append(s);

  const ZxJob empty;
  // Both the fully set job and a default job must give text equal to jobToHash's output, so the
  // visitor's order matches the writer's key for key.
  for (const ZxJob* one : {static_cast<const ZxJob*>(j.get()), &empty}) {
    HashTextVisitor visitor;
    jobfields::visitJob(*one, visitor);
    EXPECT_EQ(str(visitor.text()), hashOf(*one));
  }
}

TEST(JobHash, WritersRefuseNoRecordAndLeaveTheOutputAlone) {
  // A non-empty starting value shows that each refusing writer leaves the output unchanged rather
  // than clearing it.
  ZxString out("kept");
  EXPECT_FALSE(jobToHash(nullptr, out));
  EXPECT_FALSE(subjobToHash(nullptr, out));
  EXPECT_FALSE(workToHash(nullptr, out));
  EXPECT_FALSE(tallyToHash(nullptr, out));
  EXPECT_EQ(str(out), "kept");
}

// A job hash of several megabytes: 100,000 work hashes with packages.
TEST(JobHash, LargeAgendaConvertsBothWays) {
  const int kItems = 100000;
  ZxStringList work;
  work.add("array");
  // Each item is a work hash with a name and a package holding a quoted value with a blank,
  // written through writePackage as the reader expects.
  for (int i = 0; i < kItems; ++i) {
    ZxStringList item;
    item.add("hash");
    item.add("name");
    item.add(ZxString(i));
    item.add("package");
    item.add("{frame \"a b\"}");
    ZxString text;
    writePackage(item, text);
    work.add(text);
  }
  ZxString agenda;
  writePackage(work, agenda);
  ZxStringList top;
  top.add("hash");
  top.add("name");
  top.add("big");
  top.add("agenda");
  top.add(agenda);
  ZxString hash;
  writePackage(top, hash);
  // Confirms the text really reaches several megabytes before it is read.
  ASSERT_GT(hash.length(), 3 * 1000 * 1000);

  std::unique_ptr<ZxJob> j(hashToJob(hash));
  ASSERT_EQ(j->agenda().count(), kItems);
  EXPECT_EQ(str(j->agenda().get(kItems - 1)->name()), std::to_string(kItems - 1));
  // Every package is turned into compact data on reading.
  EXPECT_EQ(str(j->agenda().get(0)->data()), "(=(frame=a b))");

  ZxString out;
  ASSERT_TRUE(jobToHash(j.get(), out));
  // The written hash reads back with all items and the same data.
  std::unique_ptr<ZxJob> back(hashToJob(out));
  ASSERT_EQ(back->agenda().count(), kItems);
  EXPECT_EQ(str(back->agenda().get(kItems - 1)->data()), "(=(frame=a b))");
}

TEST(JobHash, DeeplyNestedPackagesReturnNormally) {
  // Package strings nest through quoting; build one 20 levels deep.
  ZxString inner("leaf");
  // Each round wraps the previous text as the value of key k, so the quoting grows at every level.
  for (int i = 0; i < 20; ++i) {
    ZxStringList l;
    l.add("hash");
    l.add("k");
    l.add(inner);
    ZxString next;
    writePackage(l, next);
    inner = next;
  }
  ZxStringList top;
  top.add("hash");
  top.add("package");
  top.add(inner);
  ZxString hash;
  writePackage(top, hash);
  std::unique_ptr<ZxJob> j(hashToJob(hash));
  ASSERT_NE(j, nullptr);
  // The compact data opens with "(=" and then one "(k=" per level.
  EXPECT_EQ(str(j->data()).substr(0, 12), "(=(k=(k=(k=(");
  ZxString out;
  ASSERT_TRUE(jobToHash(j.get(), out));
  // The data written back matches what was read.
  EXPECT_EQ(hashParts(str(out)).values["data"], str(j->data()));

  // Stored compact data nests without quoting: a million levels.
  std::string deep(1000000, '(');
  deep += std::string(1000000, ')');
  // The data key keeps all two million brackets at full length, and the writer still returns
  // normally with a longer text.
  std::unique_ptr<ZxJob> d(hashToJob(toZx("{data " + deep + "}")));
  ASSERT_EQ(d->data().length(), 2000000);
  ASSERT_TRUE(jobToHash(d.get(), out));
  EXPECT_GT(out.length(), 2000000);
}

}  // namespace

TEST(JobHash, ManyDeepPackagesShareOneBoundInAHash) {
  // A quote 21 levels deep in compact text takes 2^20 backslashes (1 MiB)
  // as a package string, 8 MiB once quoted inside a job hash. Each package
  // of a hash was bounded on its own, so a job of twelve such work items (a
  // few hundred bytes of data) wrote a hash of 96 MiB, and more items wrote
  // more; the packages of one hash now share one bound.
  std::string compact;
  // Builds 21 nested "(=" levels around one quote: 42 + 1 + 21 = 64 bytes.
  for (int i = 0; i < 21; ++i) compact += "(=";
  compact += "\"";
  for (int i = 0; i < 21; ++i) compact += ")";
  ZxJob j;
  // Twelve work items carry that same data.
  for (int i = 0; i < 12; ++i) {
    ZxWork* work = new ZxWork;
    work->setData(toZx(compact));
    j.agenda().append(work);
  }
  ZxString out;
  ASSERT_TRUE(jobToHash(&j, out));
  // dataBytes is 12 × 64 = 768, the total compact data the bound scales with.
  const long long dataBytes = 12LL * static_cast<long long>(compact.size());
  // Each level of quoting doubles the escapes again: a work item's package
  // is quoted three times in the job hash (work hash, agenda array, job
  // hash), the job's own once.
  EXPECT_LE(out.length(), 2 * kPackageTextBase + 8 * kPackageTextPerByte * dataBytes + 65536);
  // The first packages still fit and are written whole.
  std::unique_ptr<ZxJob> back(hashToJob(out));
  // Reading the bounded hash still gives all twelve items, and the first item's data equals the 64
  // bytes written.
  ASSERT_EQ(back->agenda().count(), 12);
  EXPECT_EQ(str(back->agenda().get(0)->data()), compact);
}
