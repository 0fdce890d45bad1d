// The library's builders under memory that runs out, below the command and
// operation boundaries: every allocation of a call is failed in turn, and
// no call may throw, each failure must be noted for the caller's watch, a
// run that nothing disturbed must give the whole answer, and nothing may
// leak.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "commands/zx_job_selection.h"
#include "commands/zx_package_string.h"
#include "config/zx_config.h"
#include "config/zx_env_fixture.h"
#include "config/zx_env_snapshot.h"
#include "memory/zx_failing_alloc.h"
#include "model/zx_command.h"
#include "model/zx_host_name.h"
#include "model/zx_query.h"
#include "model/zx_string_list.h"
#include "os/zx_os_env.h"
#include "os/zx_os_files.h"
#include "serial/zx_writer.h"
#include "util/zx_frame_list.h"
#include "util/zx_out_of_memory.h"

using namespace zx;

namespace {

using zx::test::leaked;

// Each string is followed by "|", so an empty list gives "" and the list a, b gives "a|b|"; a lost
// or extra element changes the text.
std::string textOf(const ZxStringList& list) {
  std::string text;
  for (int i = 0; i < list.count(); ++i) text += std::string(list.get(i)->c_str()) + "|";
  return text;
}

// A null text from the writer becomes an empty string, which never equals a non-empty whole
// answer.
std::string textOf(const ZxPack& object) {
  ZxWriter out;
  const char* text = out.toText(object);
  return text ? std::string(text) : std::string();
}

// All three steps share the locals captured by reference below, so reset must clear whatever build
// fills, or one run's leftovers would reach the next answer.
struct Builder {
  const char* name;
  std::function<void()> reset;          // before each run, nothing failing
  std::function<void()> build;          // the calls under test
  std::function<std::string()> answer;  // what they built, nothing failing
};

TEST(BuildersUnderFailingMemory, NoteEveryFailureAndAnswerWholeOtherwise) {
  const std::string longWord = "a word longer than any inline buffer of a string";
  ZxStringList strings;
  FrameList frames;
  ZxHostNameList hosts;
  ZxStringList entries;
  for (int i = 0; i < 12; ++i)
    entries.add(ZxString("NAME").appendInt(i).append("=").append(longWord.c_str()));
  // Two entries that break the NAME=value pattern, an empty value and no equals sign, go through
  // the split beside the twelve regular ones.
  entries.add("EMPTY=");
  entries.add("NO_EQUALS");
  std::optional<ZxEnvSnapshot> snapshot;
  zx::test::TempDir folder;
  // Twelve files with long names give the listing many entries that do not fit inline.
  for (int i = 0; i < 12; ++i) folder.write(longWord + std::to_string(i), "x");
  bool listed = false;
  JobSelection jobs;
  jobs.ids.add("12");
  jobs.ids.add("13.2");
  jobs.complete = true;
  jobs.running = true;
  jobs.setFilter("user", "someone");
  JobinfoSelection info;
  info.ids.add("12");
  info.hasUser = true;
  info.user = "someone";
  info.pending = true;
  info.longForm = true;
  std::optional<ZxCommand> command;
  std::optional<ZxQuery> query;
  bool built = false;
  ZxString error;
  // Made here: only the calls under test may meet a failing allocation.
  const ZxString supervisors((longWord + "1 " + longWord + "2," + longWord + "3").c_str());
  const ZxString package(("{name \"" + longWord + "\" cpus 4 agenda (1 2 3)}").c_str());
  const ZxString folderPath(folder.path().c_str());

  const Builder builders[] = {
      {"string list add", [&] { strings.clear(); },
       [&] {
         // Twenty copies of the long supervisor text, each with its index appended, so the list
         // grows through several allocations.
         for (int i = 0; i < 20; ++i) strings.add(ZxString(supervisors).appendInt(i));
       },
       [&] { return textOf(strings); }},
      {"frame chunks", [&] { strings.clear(); },
       [&] {
         frames.parse("1-60,100-130x3");
         frames.chunk(4, strings);
       },
       [&] { return textOf(strings); }},
      {"supervisor names", [&] { hosts.clear(); }, [&] { ZxConfig::splitSupervisors(supervisors, hosts); },
       [&] {
         std::string text;
         for (int i = 0; i < hosts.count(); ++i) text += std::string(hosts.get(i)->host().c_str()) + "|";
         return text;
       }},
      {"environment split", [&] { snapshot.reset(); }, [&] { snapshot.emplace(entries); },
       [&] { return textOf(snapshot->names()) + "=" + textOf(snapshot->values()); }},
      {"environment block", [&] { strings.clear(); }, [&] { os::environmentBlock(strings); },
       [&] { return textOf(strings); }},
      {"folder listing", [&] { strings.clear(); }, [&] { listed = os::listDirectory(folderPath, strings); },
       [&] { return std::to_string(listed) + textOf(strings); }},
      {"package items", [&] { strings.clear(); }, [&] { parsePackage(package, strings); },
       [&] { return textOf(strings); }},
      {"job command", [&] { command.reset(); },
       [&] {
         // Emplacing inside build puts the command's own construction under the failing allocation
         // too; reset destroys it between runs.
         command.emplace();
         built = buildJobCommand(jobs, *command, error);
       },
       [&] { return std::to_string(built) + textOf(*command); }},
      {"job query", [&] { query.reset(); },
       [&] {
         query.emplace();
         built = buildJobinfoQuery(info, *query, error);
       },
       [&] { return std::to_string(built) + textOf(*query); }},
  };
  for (const Builder& b : builders) {
    SCOPED_TRACE(b.name);
    b.reset();
    b.build();
    const std::string whole = b.answer();
    // A non-empty whole answer keeps a run that built nothing from matching it.
    ASSERT_FALSE(whole.empty());
    bool reachedTheEnd = false;
    // Counting starts at 1 because 0 would arm nothing; the 100000 cap ends a call that never
    // stops allocating.
    for (long long n = 1; n < 100000 && !reachedTheEnd; ++n) {
      SCOPED_TRACE(testing::Message() << "failing allocation " << n);
      b.reset();
      bool noted = false;
      {
        // The watch is made before the failing scope and read after it ends, so its own work is
        // neither counted nor failed.
        oom::Watch watch;
        {
          zx::test::FailNthAllocation failing(n);
          EXPECT_NO_THROW(b.build());
          // Not fired means the call finished in fewer than n allocations: this run was
          // undisturbed and is the last one.
          reachedTheEnd = !failing.fired();
        }
        noted = watch.failed();
      }
      // Only the undisturbed run must equal the whole answer; a disturbed one must only have been
      // noted.
      if (reachedTheEnd) {
        EXPECT_EQ(b.answer(), whole);
      } else {
        EXPECT_TRUE(noted) << "a failed allocation nobody hears about";
      }
      // Freeing this run's output before the leak check keeps each run's memory apart from the
      // next.
      b.reset();
      ASSERT_FALSE(leaked());
    }
    // Fails when the cap, not an undisturbed run, ended the loop.
    EXPECT_TRUE(reachedTheEnd);
  }
}

}  // namespace
