// Tests of the typed job input: the refusals and their words, cut input,
// jobs read from JSON and strictly from package strings against MEL's own
// reading of the same hash, JSON told from package strings, modify objects,
// and the packed size of a request.
#include "commands/zx_job_input.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "commands/zx_job_hash.h"
#include "commands/zx_jobs_json.h"
#include "commands/zx_package_string.h"
#include "message/zx_protocol.h"
#include "model/zx_string_list.h"
#include "serial/zx_writer.h"
#include "support/zx_test_strings.h"

using namespace zx;
using namespace std::string_literals;

namespace {

// Builds the ZxString from an explicit length rather than from a terminator, so bytes after an
// embedded NUL are kept; the length is narrowed to int.
ZxString toZx(const std::string& s) { return ZxString(s.c_str(), static_cast<int>(s.size())); }

// A list that already holds a job, so that a refusal can be seen to leave
// it as it was.
struct Read {
  bool ok;
  std::string error;
  // The jobs a reader appends land after the placeholder that read() puts first, which is why
  // later tests look at get(1) and expect a count of 2.
  ZxJobList jobs;
};
// Puts one blank job in the list, runs the reader (readJobs by default, which must tell JSON from
// package strings itself), and turns the error into a std::string. On refusal it also checks that
// the count is still 1, so a reader that appended jobs before failing is caught here rather than
// in each test.
std::unique_ptr<Read> read(const std::string& text,
                           bool (*reader)(const char*, size_t, ZxJobList&, ZxString&) = readJobs) {
  auto r = std::make_unique<Read>();
  r->jobs.append(new ZxJob);
  ZxString error;
  // Passes data() with size() so that inputs built with the s suffix, which hold NUL bytes, reach
  // the reader whole.
  r->ok = reader(text.data(), text.size(), r->jobs, error);
  r->error = str(error);
  if (!r->ok) {
    EXPECT_EQ(r->jobs.count(), 1) << "a refused input changed the list: " << text;
  }
  return r;
}

// The binary form of a job: every field, so two jobs read alike pack alike.
std::string packed(const ZxJob& job) {
  // pack returns the number of bytes written, and only those n bytes from data() are taken, so two
  // jobs compare equal exactly when their packed forms match byte for byte.
  ZxWriter writer;
  const int n = writer.pack(job);
  return std::string(writer.data(), static_cast<size_t>(n));
}

// Writes the job as a package-string hash through jobToHash. This gives a second comparison
// besides packing, and text that hashToJob can read back.
std::string hashOf(const ZxJob& job) {
  ZxString out;
  jobToHash(&job, out);
  return str(out);
}

// Each input must be refused with exactly the expected text. Syntax faults carry a line and
// column, while faults found in a value once it is parsed carry only the job number and key path.
TEST(JobInput, RefusedInputsNameTheirFault) {
  // Seventy brackets open inside the package, more than the reader allows. The expected path below
  // lists 64 indices, the depth at which the reader stops.
  const std::string deep = "{\"package\": " + std::string(70, '[') + std::string(70, ']') + "}";
  std::string deepPath = "job 1: package";
  for (int i = 0; i < 64; ++i) deepPath += "[0]";
  struct Case {
    std::string input;
    std::string error;
  };
  const Case cases[] = {
      // Not JSON, or not the JSON of jobs.
      {R"x({"name": "a")x", "line 1, column 13: job 1: unexpected end of input; expected '}'"},
      {"", "line 1, column 1: the input is empty"},
      {" \n ", "line 2, column 2: the input is empty"},
      {"\x89PNG\r\n\x1a\n\0\0\0\rIHDR"s, "line 1, column 1: a job hash begins with '{'"},
      {"{\"name\": \"caf\xe9\"}", "line 1, column 15: job 1: name: invalid string: ill-formed UTF-8 byte"},
      {"42", "expected a job object or an array of job objects, got 42"},
      {"null", "expected a job object or an array of job objects, got null"},
      {R"x("str")x", "expected a job object or an array of job objects, got a string"},
      {"true", "expected a job object or an array of job objects, got true"},
      {R"x({"name": "a",})x", "line 1, column 14: job 1: unexpected '}'; expected string literal"},
      {R"x({name: "a"})x", "line 1, column 3: job 1: invalid literal; expected string literal"},
      {R"x({"name": "a"} {"name": "b"})x", "line 1, column 15: unexpected '{'; expected end of input"},
      {"[]", "the array holds no job: at least one job must be given"},
      {R"x([{"name": "a"}, 12])x", "job 2: expected an object, got 12"},
      {R"x([{"name": "a"}, [{}]])x", "job 2: expected an object, got an array"},
      // Numbers out of range, by their place and key.
      {R"x({"priority": 1e400})x", "line 1, column 14: job 1: priority: 1e400 is out of range"},
      {"{\"name\": \"a\",\n \"priority\": 2147483648}",
       "line 2, column 14: job 1: priority: 2147483648 is out of range (-2147483648 to 2147483647)"},
      {R"x({"cpus": -99999999999999999999})x",
       "line 1, column 10: job 1: cpus: -99999999999999999999 is out of range (-2147483648 to 2147483647)"},
      {R"x({"agenda": [{"address": -1}]})x",
       "line 1, column 25: job 1: agenda[0].address: -1 is out of range (0 to 4294967295)"},
      {R"x({"package": {"big": 1e999}})x", "line 1, column 21: job 1: package.big: 1e999 is out of range"},
      // Keys by their path, values by their key and both types.
      {R"x([{}, {}, {"agenda": [{"name": "0"}, {"nmae": "1"}]}])x", "job 3: agenda[1].nmae: unknown key"},
      {R"x({"nmae": "a"})x", "job 1: nmae: unknown key"},
      {R"x({"": 1})x", "job 1: \"\": unknown key"},
      {R"x({"cpustally": {"runing": 1}})x", "job 1: cpustally.runing: unknown key"},
      {R"x({"priority": "high"})x", "job 1: priority: expected an integer, got a string"},
      {R"x({"priority": 1.5})x", "job 1: priority: expected an integer, got 1.5"},
      {R"x({"timelimit": true})x", "job 1: timelimit: expected an integer, got true"},
      {R"x({"name": 7})x", "job 1: name: expected a string, got 7"},
      {R"x({"name": ["x"]})x", "job 1: name: expected a string, got an array"},
      {R"x({"agenda": {"name": "1"}})x", "job 1: agenda: expected an array of objects, got an object"},
      {R"x({"agenda": ["1"]})x", "job 1: agenda[0]: expected an object, got a string"},
      {R"x({"callbacks": [{"count": null}]})x", "job 1: callbacks[0].count: expected an integer, got null"},
      {R"x({"subjobs": [{"host": 1}]})x", "job 1: subjobs[0].host: expected a string, got 1"},
      {R"x({"todotally": {"pending": "2"}})x", "job 1: todotally.pending: expected an integer, got a string"},
      {R"x({"submittime": 5})x", "job 1: submittime: expected a time string or null, got 5"},
      {R"x({"name": null})x", "job 1: name: expected a string, got null"},
      {R"x({"name": "a\u0000b"})x", "job 1: name: holds a NUL byte"},
      {R"x({"status": "runing"})x",
       "job 1: status: 'runing' is not one of none, saved, complete, warning, failed, killed, blocked, "
       "paused, "
       "suspended, pending, waiting, badlogin, running"},
      {R"x({"callbacks": [{"language": "pyhton"}]})x",
       "job 1: callbacks[0].language: 'pyhton' is not one of perl, python, tcl, zexa, unknown, post, mail, "
       "dependency"},
      {R"x({"package": {"scene": {"frames": [1, null]}}})x",
       "job 1: package.scene.frames[1]: expected a package value, got null"},
      {R"x({"package": null})x", "job 1: package: expected a package value, got null"},
      {deep, deepPath + ": nested deeper than 64 levels"},
      // Package strings, read strictly.
      {R"x({name x agenda ({name 1} {name 2}) package "{scene shot.ma}"})x",
       "line 1, column 16: job 1: agenda: an array that '(' opens is not closed by ')' at its end"},
      {R"x({name x package {scene shot.ma}})x",
       "line 1, column 17: job 1: package: a hash that '{' opens is not closed by '}' at its end"},
      {R"x({agenda "({name 1} {name 2})"})x",
       "line 1, column 9: job 1: agenda[0]: a hash that '{' opens is not closed by '}' at its end"},
      {R"x({name "x})x", "line 1, column 7: job 1: name: a quote is not closed"},
      {R"x({name x} junk)x", "line 1, column 13: a hash that '{' opens is not closed by '}' at its end"},
      {R"x((name x cpus 3))x", "line 1, column 1: a job hash is a hash {...}, not an array"},
      {R"x({cpus abc})x", "job 1: cpus: expected an integer, got 'abc'"},
      {R"x({priority 12x})x", "job 1: priority: expected an integer, got '12x'"},
      {R"x({priority 99999999999})x",
       "line 1, column 11: job 1: priority: 99999999999 is out of range (-2147483648 to 2147483647)"},
      {R"x({nmae x})x", "job 1: nmae: unknown key"},
      {R"x({status runing})x",
       "job 1: status: 'runing' is not one of none, saved, complete, warning, failed, killed, blocked, "
       "paused, "
       "suspended, pending, waiting, badlogin, running"},
      {R"x({cpus 2 name})x", "job 1: name: has no value"},
      {R"x({package "{a 1 b}"})x", "job 1: package.b: has no value"},
      {R"x({name a\qb})x", R"x(line 1, column 8: job 1: name: an escape other than \n, \r, \t, \" and \\)x"},
      {R"x({name a"b})x",
       R"x(line 1, column 8: job 1: name: a quote inside an element: it is written \" there)x"},
      {R"x({name "a"b})x",
       "line 1, column 10: job 1: name: text after a closing quote: elements are separated by blanks"},
      {R"x({agenda "( )"})x", "line 1, column 9: job 1: agenda: a level that holds blanks only"},
      {R"x({agenda "(\"(name 1)\")"})x", "job 1: agenda[0]: expected a hash, got an array"},
      {R"x({agenda x})x", "job 1: agenda: expected an array of hashes, got 'x'"},
      {"{name a\0b}"s, "job 1: name: holds a NUL byte"},
  };
  // Every case goes through the default readJobs, so the same entry point must route the
  // unquoted-key cases to the package-string reader and the rest to JSON.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    std::unique_ptr<Read> r = read(c.input);
    EXPECT_FALSE(r->ok);
    EXPECT_EQ(r->error, c.error);
  }
}

// Every proper prefix of a good input is refused, never read as less.
TEST(JobInput, EveryCutOfAGoodInputIsRefused) {
  // One good JSON input and one good package string, each with nested arrays and hashes and
  // escapes several levels deep, so a cut can fall inside any kind of level.
  const std::string inputs[] = {
      R"x([{"name": "a", "priority": 5, "agenda": [{"name": "1", "package": {"f": [1, 2.5, true]}}],)x"
      R"x( "callbacks": [{"code": "x", "language": "python"}], "package": {"scene": "s.ma", "e": {}}},)x"
      R"x( {"name": "b"}])x",
      R"x({name "my job" cpus 3 agenda "(\"{name 1 package \\\"{f \\\\\\\"(1 2)\\\\\\\"}\\\"}\")" )x"
      R"x(package "{scene s.ma}"})x",
  };
  for (const std::string& input : inputs) {
    std::unique_ptr<Read> whole = read(input);
    // The whole input must read first; otherwise a refused prefix could fail for the same reason
    // as the full text.
    ASSERT_TRUE(whole->ok) << whole->error;
    // n runs from 0, the empty string, to one byte short of the whole. Each prefix must fail with
    // a non-empty message and must never be taken as a shorter complete input.
    for (size_t n = 0; n < input.size(); ++n) {
      const std::string cut = input.substr(0, n);
      std::unique_ptr<Read> r = read(cut);
      EXPECT_FALSE(r->ok) << cut;
      EXPECT_FALSE(r->error.empty()) << cut;
    }
  }
}

// The same job as JSON, as the package string MEL would send, and as MEL
// reads that string: all three read into the same record.
TEST(JobInput, JsonAndStrictPackageStringsReadAsMelReadsTheSameHash) {
  // json and hash describe the same job. hash is read three ways: by hashToJob as the reference,
  // by the strict readJobPackage, and, for the JSON side, compared to the JSON reading.
  struct Case {
    const char* json;
    const char* hash;
  };
  // Among the pairs, JSON true stands against package 1, and a repeated key is written in both
  // forms so the later value wins in each. Subjobs, tallies and the submit time appear in both
  // forms and must not change the packed job.
  const Case cases[] = {
      {R"x({"name": "shot 1", "priority": 60, "cpus": 4, "user": "ann", "status": "pending",)x"
       R"x( "agenda": [{"name": "1", "package": {"frame": "1"}}, {"name": "2", "address": 3232235777,)x"
       R"x( "status": "complete", "resultpackage": ["x", "y z"]}],)x"
       R"x( "callbacks": [{"code": "print 1", "language": "python", "triggers": "done-job-self",)x"
       R"x( "maximum": 2, "ready": 7}], "timelimit": 600,)x"
       R"x( "package": {"scene": "a b.ma", "range": ["1", "10"], "opts": {"draft": true, "q": 0.5}, "e": ""}})x",
       R"x({name "shot 1" priority 60 cpus 4 user ann status pending )x"
       R"x(agenda "(\"{name 1 package \\\"{frame 1}\\\"}\" \"{name 2 address 3232235777 status complete )x"
       R"x(resultpackage \\\"(x \\\\\\\"y z\\\\\\\")\\\"}\")" )x"
       R"x(callbacks "(\"{code \\\"print 1\\\" language python triggers done-job-self maximum 2 ready 7}\")" )x"
       R"x(timelimit 600 package "{scene \"a b.ma\" range \"(1 10)\" opts \"{draft 1 q 0.5}\" e \"\"}"})x"},
      // The time limit before the callbacks, and later pairs that win.
      {R"x({"timelimit": 60, "callbacks": [{"code": "a"}], "agenda": [{"name": "1"}],)x"
       R"x( "agenda": [{"name": "2"}, {"name": "3"}], "data": "raw", "package": {"k": "v"}, "name": "x",)x"
       R"x( "name": "y", "timelimit": -1})x",
       R"x({timelimit 60 callbacks "(\"{code a}\")" agenda "(\"{name 1}\")" )x"
       R"x(agenda "(\"{name 2}\" \"{name 3}\")" data raw package "{k v}" name x name y timelimit -1})x"},
      {R"x({"callbacks": [{"code": "a"}], "timelimit": 5, "callbacks": [], "package": {"k": "v"}, "data": "d"})x",
       R"x({callbacks "(\"{code a}\")" timelimit 5 callbacks () package "{k v}" data d})x"},
      // Packages of every shape: scalars, empties, arrays of hashes, escapes.
      {R"x({"package": "plain"})x", R"x({package plain})x"},
      {R"x({"package": []})x", R"x({package ()})x"},
      {R"x({"package": {}})x", R"x({package {}})x"},
      {R"x({"package": [{"a": "1"}, {"b": ["x", "y"]}, "q\"uote\\d", "tab\there"]})x",
       R"x({package "(\"{a 1}\" \"{b \\\"(x y)\\\"}\" q\\\"uote\\\\d tab\\there)"})x"},
      {R"x({"package": {"a=b": "c)", "": "empty key"}})x", R"x({package "{a=b c) \"\" \"empty key\"}"})x"},
      // What the writers show besides the fields is read and set aside.
      {R"x({"name": "n", "subjobs": [{"id": 1, "host": "h", "package": {"f": "1"}}],)x"
       R"x( "cpustally": {"running": 2}, "todotally": {}, "submittime": "2024-01-02 03:04:05"})x",
       R"x({name n subjobs "(\"{id 1 host h package \\\"{f 1}\\\"}\")" cpustally "{running 2}" todotally {} )x"
       R"x(submittime "2024-01-02 03:04:05"})x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    // hashToJob returns a pointer the test owns; null would mean the reference reading refused the
    // hash, so the case stops there.
    std::unique_ptr<ZxJob> mel(hashToJob(c.hash));
    ASSERT_NE(mel, nullptr);
    ZxJobList fromJson, fromHash;
    ZxString error;
    // These lists have no placeholder, so each reader's single job is at index 0. The one error
    // string is shared and only printed on failure.
    ASSERT_TRUE(readJobsJson(c.json, std::strlen(c.json), fromJson, error)) << str(error);
    ASSERT_TRUE(readJobPackage(c.hash, std::strlen(c.hash), fromHash, error)) << str(error);
    ASSERT_EQ(fromJson.count(), 1);
    ASSERT_EQ(fromHash.count(), 1);
    // The JSON job is checked both as hash text and as packed bytes; the strict reading is checked
    // as packed bytes.
    EXPECT_EQ(hashOf(*fromJson.get(0)), hashOf(*mel));
    EXPECT_EQ(packed(*fromJson.get(0)), packed(*mel));
    EXPECT_EQ(packed(*fromHash.get(0)), packed(*mel));
  }
}

// The stored form written to data() backslashes the parentheses inside the cmd value, so it stays
// one scalar, while "{a" is kept as written.
TEST(JobInput, AStringInAPackageStaysAString) {
  // A package string cannot hold a scalar that begins with "(" or "{":
  // reading it again makes a level of it. JSON can, and keeps it whole.
  ZxJobList jobs;
  ZxString error;
  const std::string json = R"x({"package": {"cmd": "(cd /tmp; go)", "h": "{a"}})x";
  ASSERT_TRUE(readJobsJson(json.data(), json.size(), jobs, error)) << str(error);
  EXPECT_EQ(str(jobs.get(0)->data()), R"x((=(cmd=\(cd /tmp; go\))(h={a)))x");
}

// The strict reader takes what the writers write: zxpack's quoting of
// every byte that needs it, and the hashes of rich jobs.
TEST(JobInput, StrictPackageReadingTakesWhatTheWritersWrite) {
  // A package three levels deep whose texts hold every byte zxpack escapes.
  ZxStringList inner;
  // Each list here starts with "hash" or "array" and is followed by its elements, in key and value
  // pairs for a hash. writePackage turns the list into text, and that text becomes one element of
  // the next level up.
  inner.add("hash");
  inner.add("text");
  // This text holds a quote, a backslash, a tab, a newline and a carriage return, the bytes the
  // writer has to quote.
  inner.add("a \"b\" \\c\td\ne\rf");
  inner.add("empty");
  // An empty value must survive the writing and reading as an empty element, not vanish or swallow
  // the next key.
  inner.add("");
  ZxString innerText;
  writePackage(inner, innerText);
  ZxStringList middle;
  middle.add("array");
  // The inner hash goes in as one string element. It is nested once more in the work, the agenda
  // and the top hash, so its bytes are escaped on each level.
  middle.add(innerText);
  middle.add("two words");
  ZxString middleText;
  writePackage(middle, middleText);
  ZxStringList work;
  work.add("hash");
  work.add("name");
  work.add("frame 1");
  work.add("package");
  work.add(middleText);
  ZxString workText;
  writePackage(work, workText);
  ZxStringList agenda;
  agenda.add("array");
  agenda.add(workText);
  ZxString agendaText;
  writePackage(agenda, agendaText);
  ZxStringList top;
  top.add("hash");
  top.add("name");
  top.add("x \"y\"");
  top.add("agenda");
  top.add(agendaText);
  top.add("package");
  top.add(middleText);
  ZxString hash;
  writePackage(top, hash);

  // hashToJob's reading of the written hash is the reference that the strict reader must match
  // byte for byte.
  std::unique_ptr<ZxJob> mel(hashToJob(hash));
  // read() adds the placeholder, hence the count of 2 and the job at index 1.
  std::unique_ptr<Read> strict = read(str(hash), readJobPackage);
  ASSERT_TRUE(strict->ok) << strict->error;
  ASSERT_EQ(strict->jobs.count(), 2);
  const ZxJob& job = *strict->jobs.get(1);
  EXPECT_EQ(packed(job), packed(*mel));
  // In the stored form the backslash in the text is doubled, while the quotes, tab, newline and
  // carriage return stay as raw bytes.
  EXPECT_EQ(str(job.agenda().get(0)->data()), "(=(=(text=a \"b\" \\\\c\td\ne\rf)(empty=))(=two words))");

  // The job hash written of that job reads back strictly as it reads by MEL.
  const std::string written = hashOf(*mel);
  // The hash that jobToHash writes must also pass the strict reader. hashToJob reads the same text
  // to give the reference for this second round.
  std::unique_ptr<Read> again = read(written, readJobPackage);
  ASSERT_TRUE(again->ok) << again->error;
  std::unique_ptr<ZxJob> melAgain(hashToJob(toZx(written)));
  EXPECT_EQ(packed(*again->jobs.get(1)), packed(*melAgain));

  // Blanks around the hash and between elements, as a hand-written file has them.
  std::unique_ptr<Read> spaced = read("\n  {name   x\n\tcpus 2 }\n", readJobPackage);
  ASSERT_TRUE(spaced->ok) << spaced->error;
  EXPECT_EQ(str(spaced->jobs.get(1)->name()), "x");
  EXPECT_EQ(spaced->jobs.get(1)->cpus(), 2);
}

// What `zx jobs --json` prints, `zx submit` reads back as MEL reads back
// the job hash of the same job.
TEST(JobInput, TheJsonOfJobAnswersReadsBackAsTheJobHashDoes) {
  // The job is built from a hash. A running tally and a subjob are then added, which the JSON
  // writer prints but which reading sets aside.
  std::unique_ptr<ZxJob> job(hashToJob(
      R"x({name "shot 1" priority 70 status running cpus 2 package "{scene \"a b.ma\" range \"(1 2)\"}" )x"
      R"x(agenda "(\"{name 1 status complete host n1 address 3232235777 package \\\"{f 1}\\\"}\")"})x"));
  job->cpusTally().setRunning(1);
  ZxSubjob* subjob = new ZxSubjob;
  subjob->setHost("n1");
  job->subjobs().append(subjob);
  // The reference is read from the job's hash before the submit time is set. Packing the re-read
  // JSON the same way therefore shows that the printed times, tally and subjob do not reach the
  // read job.
  std::unique_ptr<ZxJob> mel(hashToJob(toZx(hashOf(*job))));
  job->timeSubmit().fromUnix(1765680778);
  ZxJobList answer;
  answer.append(new ZxJob(*job));
  // Collects the writer's output in memory; returning true accepts every write.
  struct Text : ZxTextOut {
    std::string bytes;
    bool write(const char* b, size_t n) override {
      bytes.append(b, n);
      return true;
    }
  } out;
  ASSERT_TRUE(writeJobsJson(answer, out));
  const std::string text = out.bytes;
  // The times are shown as the answer gives them, unset ones as null.
  EXPECT_NE(text.find("\"starttime\": null"), std::string::npos) << text;

  // The default readJobs must recognise the writer's output as JSON.
  std::unique_ptr<Read> r = read(text);
  ASSERT_TRUE(r->ok) << r->error;
  EXPECT_EQ(packed(*r->jobs.get(1)), packed(*mel));
  EXPECT_EQ(r->jobs.get(1)->agenda().count(), 1);
}

// Each input either names the job read from it or, with null, must be refused. A byte-order mark
// and blank lines before the JSON are accepted. A quoted key followed by a bare value is read as a
// package string. A key followed by a colon and a bare word are refused.
TEST(JobInput, ReadJobsTellsJsonFromPackageStrings) {
  struct Case {
    std::string input;
    const char* name;  // null: refused
  };
  const Case cases[] = {
      {R"x({"name": "a"})x", "a"},      {"\xEF\xBB\xBF\n {\n\"name\" :\"a\"}", "a"},
      {R"x([{"name": "a"}])x", "a"},    {R"x({})x", ""},
      {R"x({name a})x", "a"},           {R"x({"name" a})x", "a"},
      {R"x(  {name "b c"}  )x", "b c"}, {R"x({name: "a"})x", nullptr},
      {R"x({"na)x", nullptr},           {R"x(hello)x", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    std::unique_ptr<Read> r = read(c.input);
    ASSERT_EQ(r->ok, c.name != nullptr) << r->error;
    if (c.name) {
      // Index 1 skips read()'s placeholder. The input {} yields a job with an empty name.
      EXPECT_EQ(str(r->jobs.get(1)->name()), c.name);
    }
  }
}

// readModifyJson sets each value on request.job() and records each field name in request.fields().
// With priority given twice, the job must hold the later 90, while fields lists priority once, at
// its first place.
TEST(JobInput, ModifyObjectsNameEachFieldOnceInOrder) {
  ZxModifyCommand request;
  ZxString error;
  const std::string json =
      R"x({"priority": 80, "name": "new name", "hosts": "h1", "priority": 90, "timeout": 30})x";
  ASSERT_TRUE(readModifyJson(json.data(), json.size(), request, error)) << str(error);
  EXPECT_EQ(request.job().priority(), 90);
  EXPECT_EQ(str(request.job().name()), "new name");
  EXPECT_EQ(str(request.job().hosts()), "h1");
  EXPECT_EQ(request.job().timeout(), 30);
  std::vector<std::string> names;
  for (int i = 0; i < request.fields().count(); ++i) names.push_back(str(request.fields().get(i)->name()));
  EXPECT_EQ(names, (std::vector<std::string>{"priority", "name", "hosts", "timeout"}));

  struct Case {
    std::string input;
    std::string error;
  };
  // Modify errors name the key without a job number. A position appears only for faults found
  // while parsing, such as the range check and the unfinished object.
  const Case refused[] = {
      {R"x({"label": "x"})x", "label: not a field that can be modified"},
      {R"x({"priority": "high"})x", "priority: expected an integer, got a string"},
      {R"x({"cpus": 4294967296})x",
       "line 1, column 10: cpus: 4294967296 is out of range (-2147483648 to 2147483647)"},
      {R"x({})x", "the object names no field to modify"},
      {R"x([{"priority": 1}])x", "expected an object of fields, got an array"},
      {R"x({"priority": 1)x", "line 1, column 15: unexpected end of input; expected '}'"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.input);
    // Each refusal uses a fresh command. The checks below require that it stays as built: no
    // fields, and the priority of -1 that a new command's job holds.
    ZxModifyCommand untouched;
    EXPECT_FALSE(readModifyJson(c.input.data(), c.input.size(), untouched, error));
    EXPECT_EQ(str(error), c.error);
    EXPECT_EQ(untouched.fields().count(), 0);
    EXPECT_EQ(untouched.job().priority(), -1);
  }
}

TEST(JobInput, PackedSizesAreThoseOfTheRequest) {
  // Three agenda items, the third an empty hash, plus a callback, a time limit and a package, so
  // the size covers every list a job packs.
  std::unique_ptr<ZxJob> job(hashToJob(
      R"x({name x agenda "(\"{name 1 package \\\"{f 1}\\\"}\" \"{name 2}\" {})" callbacks "(\"{code c}\")" )x"
      R"x(timelimit 5 package "{a b}"})x"));
  ASSERT_EQ(job->agenda().count(), 3);
  // The pointer is kept so the test can show that packedJobSize gives back the same work objects,
  // not copies.
  const ZxWork* first = job->agenda().get(0);
  const std::string before = packed(*job);
  // packedJobSize must equal the byte count the writer produces for the same job.
  EXPECT_EQ(packedJobSize(*job), static_cast<int64_t>(before.size()));
  EXPECT_EQ(packed(*job), before);  // the agenda was set aside and put back
  EXPECT_EQ(job->agenda().get(0), first);

  // A copy of the job and a blank job together stay under the limit, so checkRequestSize must pass
  // them.
  ZxJobList small;
  small.append(new ZxJob(*job));
  small.append(new ZxJob);
  ZxString error;
  EXPECT_TRUE(checkRequestSize(small, error)) << str(error);

  // One job past the limit on its own, and many that pass it together.
  ZxJobList big;
  // The second job's data alone is kMaxRequestBytes bytes, so with its packing it passes the
  // limit. The message names it by its 1-based number, job 2.
  big.append(new ZxJob);
  ZxJob* large = new ZxJob;
  large->setData(ZxString(std::string(static_cast<size_t>(kMaxRequestBytes), 'x').c_str()));
  big.append(large);
  EXPECT_FALSE(checkRequestSize(big, error));
  EXPECT_EQ(str(error), "job 2 is 16.1 MiB packed, more than the 16 MiB one request may carry");
  // Asked for each, every job too large on its own is named, not only the first.
  big.append(new ZxJob(*large));
  std::vector<std::string> each;
  // With a callback, each oversized job is reported with its 0-based index and its own line. The
  // error still holds only the first job's message.
  EXPECT_FALSE(checkRequestSize(big, error, [&](int i, const ZxString& line) {
    each.push_back(std::to_string(i) + ": " + str(line));
  }));
  EXPECT_EQ(str(error), "job 2 is 16.1 MiB packed, more than the 16 MiB one request may carry");
  EXPECT_EQ(each, (std::vector<std::string>{
                      "1: job 2 is 16.1 MiB packed, more than the 16 MiB one request may carry",
                      "2: job 3 is 16.1 MiB packed, more than the 16 MiB one request may carry"}));

  ZxJobList many;
  // 1 << 20 is 1,048,576 bytes, one MiB of data per job.
  const std::string megabyte(1 << 20, 'x');
  // Seventeen jobs of one MiB each pass one at a time, but together they pass the 16 MiB limit.
  // The message then counts the jobs and asks for batches instead of naming one job.
  for (int i = 0; i < 17; ++i) {
    ZxJob* one = new ZxJob;
    one->setData(toZx(megabyte));
    many.append(one);
  }
  EXPECT_FALSE(checkRequestSize(many, error));
  EXPECT_EQ(
      str(error),
      "the 17 jobs are 17.1 MiB packed, more than the 16 MiB one request may carry; send them in batches");
}

}  // namespace
