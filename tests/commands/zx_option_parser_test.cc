// Tests of the command option parser with the option sets of the job
// commands and of zxjobinfo, and of the integer option kinds.
#include "commands/zx_option_parser.h"
#include "model/zx_string_list.h"
#include "support/zx_test_strings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace zx;

namespace {

using Words = std::vector<std::string>;

// Each word is copied with its explicit length, so an empty word stays an element of the list
// instead of vanishing.
ZxStringList listOf(const Words& words) {
  ZxStringList list;
  for (const std::string& w : words) list.add(ZxString(w.data(), static_cast<int>(w.size())));
  return list;
}

// Copies the positional words in the order the parser kept them, so a row can compare them with a
// plain vector.
Words positional(const OptionParser& p) {
  Words out;
  for (int i = 0; i < p.positionalCount(); ++i) out.push_back(str(p.positionalAt(i)));
  return out;
}

// The names overlap on purpose: "-p" fits pending, pid, pgrp and priority, and "-n" fits none and
// name. The ambiguity messages list candidates in the order they were added here (flags first,
// then texts), so the expected error texts depend on this order.
std::unique_ptr<OptionParser> jobCommandParser() {
  auto p = std::make_unique<OptionParser>();
  for (const char* f : {"running", "complete", "pending", "none"}) p->addFlag(f);
  for (const char* t : {"status", "user", "name", "pid", "pgrp", "priority", "cluster", "cpus"})
    p->addText(t);
  return p;
}

// Unlike the job command set, "-p", "-n", "-c", "-l" and "-u" each fit one name here, so the same
// short prefixes that are ambiguous for the job commands resolve in this set.
std::unique_ptr<OptionParser> jobInfoParser() {
  auto p = std::make_unique<OptionParser>();
  for (const char* f : {"running", "complete", "pending", "none"}) p->addFlag(f);
  p->addText("user");
  p->addFlag("long");
  return p;
}

// "count" takes a single integer and "frames" an integer range, so "-co" and "-f" each resolve to
// exactly one of them.
std::unique_ptr<OptionParser> integerParser() {
  auto p = std::make_unique<OptionParser>();
  p->addInteger("count");
  p->addIntegerRange("frames");
  return p;
}

// The defaulted fields let a row leave out option and value; an empty option skips the
// given-and-value check in check().
struct Case {
  Words words;
  bool ok;
  Words positional;         // checked when ok
  std::string error;        // checked when not ok
  std::string option = "";  // an option that must have been given ...
  std::string value = "";   // ... with this value
};

// The label wraps every word in brackets so that empty words show up in a failure message.
void check(OptionParser& p, const Case& c) {
  std::string label;
  for (const std::string& w : c.words) label += "[" + w + "]";
  // ASSERT stops the row here, so the positional or error comparisons below only run when parse()
  // agreed on success.
  ASSERT_EQ(p.parse(listOf(c.words)), c.ok) << label << " " << str(p.errorText());
  if (c.ok) {
    EXPECT_EQ(positional(p), c.positional) << label;
  } else {
    EXPECT_EQ(str(p.errorText()), c.error) << label;
  }
  if (!c.option.empty()) {
    bool given = false;
    // flag() answers for text options too, and for a flag the text value reads as empty, which is
    // why flag rows expect "".
    ASSERT_TRUE(p.flag(c.option.c_str(), given)) << label;
    EXPECT_TRUE(given) << label << " " << c.option;
    ZxString v;
    EXPECT_TRUE(p.text(c.option.c_str(), v)) << label;
    EXPECT_EQ(str(v), c.value) << label;
  }
}

// Parsing stops at the first positional word: in "12 -user bob" all three are positional, and "-5"
// and "-" count as positional too. A text option takes the next word whatever it holds, even "-5"
// or "".
TEST(OptionParser, JobCommandOptions) {
  const Case cases[] = {
      {{}, true, {}, ""},
      {{"-user", "bob", "12", "13"}, true, {"12", "13"}, "", "user", "bob"},
      {{"--user", "bob", "12"}, true, {"12"}, "", "user", "bob"},
      {{"12", "-user", "bob"}, true, {"12", "-user", "bob"}, ""},
      {{"-run", "12"}, true, {"12"}, "", "running", ""},
      {{"-na", "x"}, true, {}, "", "name", "x"},
      {{"-no", "5"}, true, {"5"}, "", "none", ""},
      {{"-name", "n", "-pid", "7"}, true, {}, "", "pid", "7"},
      {{"-user", "a", "-user", "b"}, true, {}, "", "user", "b"},
      {{"-user", "-5", "1"}, true, {"1"}, "", "user", "-5"},  // a value is the next word, whatever it is
      {{"-status", "", "1"}, true, {"1"}, "", "status", ""},
      {{"-5", "-user", "x"}, true, {"-5", "-user", "x"}, ""},  // "-5" is a number, not an option
      {{"-", "12"}, true, {"-", "12"}, ""},
      {{"-p", "12"},
       false,
       {},
       "ERROR: ambiguous option '-p'\n\tcould be:\n\t\t-pending\n\t\t-pid\n\t\t-pgrp\n\t\t-priority\n"},
      {{"--c"},
       false,
       {},
       "ERROR: ambiguous option '--c'\n\tcould be:\n\t\t-complete\n\t\t-cluster\n\t\t-cpus\n"},
      {{"-n"}, false, {}, "ERROR: ambiguous option '-n'\n\tcould be:\n\t\t-none\n\t\t-name\n"},
      {{"-cpus"}, false, {}, "ERROR: parameter '-cpus' missing input\n"},
      {{"-u"}, false, {}, "ERROR: parameter '-u' missing input\n"},
      {{"-foo"}, false, {}, "ERROR: unknown option -foo\n"},
      {{"--"}, false, {}, "ERROR: unknown option --\n"},
      {{"-users", "x"}, false, {}, "ERROR: unknown option -users\n"},
      {{"-User", "x"}, false, {}, "ERROR: unknown option -User\n"},  // names are compared with case
  };
  for (const Case& c : cases) {
    // The row number is the pointer distance from the first case, so a failure names its row.
    SCOPED_TRACE(testing::Message() << "row " << (&c - &cases[0]));
    // A fresh parser per row keeps options marked by one row from being seen in the next.
    auto p = jobCommandParser();
    check(*p, c);
  }
}

TEST(OptionParser, JobInfoOptions) {
  const Case cases[] = {
      {{"-p"}, true, {}, "", "pending", ""},
      {{"-l", "12"}, true, {"12"}, "", "long", ""},
      {{"-n"}, true, {}, "", "none", ""},
      {{"-user", "all", "-running", "12"}, true, {"12"}, "", "running", ""},
      {{"-u", "bob"}, true, {}, "", "user", "bob"},
      {{"-foo"}, false, {}, "ERROR: unknown option -foo\n"},
      {{"-c"}, true, {}, "", "complete", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&c - &cases[0]));
    auto p = jobInfoParser();
    check(*p, c);
  }
}

// A leading "+" or "-" is allowed on a count and kept in its text, but a sign alone or two signs
// fail. A range accepts "1-10" and "-", and its blank and bad-value messages differ in wording
// from those of a count.
TEST(OptionParser, IntegerValues) {
  const Case cases[] = {
      {{"-count", "5"}, true, {}, "", "count", "5"},
      {{"-count", "+7", "x"}, true, {"x"}, "", "count", "+7"},
      {{"-count", "-3"}, true, {}, "", "count", "-3"},
      {{"-count", "0"}, true, {}, "", "count", "0"},
      {{"-count", ""}, false, {}, "ERROR: parameter '-count' is blank\n"},
      {{"-count", "x"}, false, {}, "ERROR: parameter '-count' is not an integer\n"},
      {{"-count", "-"}, false, {}, "ERROR: parameter '-count' is not an integer\n"},
      {{"-count", "12a"}, false, {}, "ERROR: parameter '-count' is not an integer\n"},
      {{"-count", "+-5"}, false, {}, "ERROR: parameter '-count' is not an integer\n"},
      {{"-count", "--"}, false, {}, "ERROR: parameter '-count' is not an integer\n"},
      {{"-co"}, false, {}, "ERROR: parameter '-co' missing input\n"},
      {{"-frames", "1-10"}, true, {}, "", "frames", "1-10"},
      {{"-f", "-"}, true, {}, "", "frames", "-"},
      {{"-frames", ""}, false, {}, "ERROR: option expects an integer '-frames'"},
      {{"-frames", "1,2"}, false, {}, "ERROR: parameter '1,2' is not an integer\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&c - &cases[0]));
    auto p = integerParser();
    check(*p, c);
  }
  auto p = integerParser();
  // integer() converts the stored text: "+42" gives 42. It returns false for a name that was
  // registered but not given, and for a name never registered.
  ASSERT_TRUE(p->parse(listOf({"-count", "+42"})));
  int n = 0;
  EXPECT_TRUE(p->integer("count", n));
  EXPECT_EQ(n, 42);
  EXPECT_FALSE(p->integer("frames", n));  // registered but not given
  EXPECT_FALSE(p->integer("nope", n));
}

TEST(OptionParser, QueriesAndStateAfterErrors) {
  auto p = jobCommandParser();
  bool given = true;
  // Before any parse, a query with an exact name succeeds and reports "not given"; a prefix that
  // would match on the command line is refused here.
  EXPECT_FALSE(p->flag("runn", given));  // queries use exact names
  EXPECT_TRUE(p->flag("running", given));
  EXPECT_FALSE(given);
  ZxString v("kept");
  // When the option was not given, text() returns false and leaves its output as it was.
  EXPECT_FALSE(p->text("user", v));
  EXPECT_EQ(str(v), "kept");

  // The first error ends the parse; what was read before stays marked.
  EXPECT_FALSE(p->parse(listOf({"-running", "-user", "bob", "-foo", "12"})));
  // The parse failed at "-foo", yet "-running" and "-user bob" stay marked, and "12" after the
  // error is never read as positional.
  EXPECT_TRUE(p->flag("running", given));
  EXPECT_TRUE(given);
  EXPECT_TRUE(p->text("user", v));
  EXPECT_EQ(str(v), "bob");
  EXPECT_EQ(p->positionalCount(), 0);

  // A new parse empties the positional words.
  ASSERT_TRUE(p->parse(listOf({"1", "2"})));
  // The second parse replaces the positional words of the first instead of appending to them.
  ASSERT_TRUE(p->parse(listOf({"3"})));
  EXPECT_EQ(positional(*p), (Words{"3"}));
  // Out-of-range indexes on either side give an empty text.
  EXPECT_EQ(str(p->positionalAt(1)), "");
  EXPECT_EQ(str(p->positionalAt(-1)), "");
  p->setProgramName("zxkill");
  EXPECT_EQ(str(p->positionalAt(5)), "zxkill");
}

struct Calls {
  int help = 0, version = 0;
  std::string seen;
};

// The context must point to a Calls, since it is cast back without a check; the handler records
// the error text as it was when it ran.
void onHelp(const OptionParser& p, void* context) {
  Calls* calls = static_cast<Calls*>(context);
  ++calls->help;
  calls->seen = str(p.errorText());
}
void onVersion(const OptionParser& p, void* context) {
  Calls* calls = static_cast<Calls*>(context);
  ++calls->version;
  calls->seen = str(p.errorText());
}

TEST(OptionParser, HelpAndVersionStopTheCommandWithoutEndingTheProcess) {
  auto p = jobInfoParser();
  // Help makes parse() fail with the usage as the error text: help and version first, then the
  // options in the order they were added, with "<text>" after text options.
  EXPECT_FALSE(p->parse(listOf({"-help", "12"})));
  std::string usage = str(p->errorText());
  EXPECT_EQ(usage,
            "usage: [options] [arguments]\noptions:\n\t-help\n\t-version\n\t-running\n\t-complete\n"
            "\t-pending\n\t-none\n\t-user <text>\n\t-long\n");
  bool given = false;
  EXPECT_TRUE(p->flag("help", given));
  EXPECT_TRUE(given);

  p = jobInfoParser();
  // "-v" fits only version in this set, and the version text takes the place of the error text.
  EXPECT_FALSE(p->parse(listOf({"-v"})));
  EXPECT_EQ(str(p->errorText()), "5.4-0");

  // Help wins over version; each handler sees the text and runs once.
  Calls calls;
  p = integerParser();
  // Both handlers share one Calls, so the counts show which of them ran.
  p->setHelpHandler(onHelp, &calls);
  p->setVersionHandler(onVersion, &calls);
  // Version comes first on the command line, but only the help handler runs, once.
  EXPECT_FALSE(p->parse(listOf({"--version", "-hel"})));
  EXPECT_EQ(calls.help, 1);
  EXPECT_EQ(calls.version, 0);
  EXPECT_EQ(calls.seen, str(p->errorText()));
  // Integer and range options show their kind in the usage, "<integer>" and "<range>".
  EXPECT_NE(calls.seen.find("\t-count <integer>\n\t-frames <range>\n"), std::string::npos);

  Calls versionOnly;
  p = integerParser();
  p->setHelpHandler(onHelp, &versionOnly);
  p->setVersionHandler(onVersion, &versionOnly);
  // With only version given, just the version handler runs, and it sees the version text.
  EXPECT_FALSE(p->parse(listOf({"-version"})));
  EXPECT_EQ(versionOnly.version, 1);
  EXPECT_EQ(versionOnly.help, 0);
  EXPECT_EQ(versionOnly.seen, "5.4-0");
}

}  // namespace
