// Job types: the search along the search path, job.conf loading with the
// version gates and the Windows-binding rule, path resolution, the listing of
// installed types, and broken job.conf files. Every test builds its own job
// type folders in a temporary folder and points ZXPATH, ZX_DIR and
// ZX_CONF_DIR there.
#include "config/zx_job_type.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "config/zx_env_fixture.h"
#include "config/zx_paths.h"
#include "model/zx_string_hash.h"
#include "model/zx_string_list.h"
#include "support/zx_test_strings.h"

using namespace zx;

namespace {

using zx::test::native;
using zx::test::onPlatform;
using zx::test::ScopedEnv;
using zx::test::TempDir;

// `folder` and `name` joined as the library joins them.
std::string in(const std::string& folder, const std::string& name) {
  return folder + zx::test::kSeparator + name;
}

ZxString toZx(const std::string& s) { return ZxString(s.c_str(), static_cast<int>(s.size())); }

// A temporary installation: an empty configuration folder (no zx.conf), an
// installation directory and a folder for job types, all under one
// temporary folder, with ZXPATH naming the types folder.
class JobTypeTest : public testing::Test {
 protected:
  void SetUp() override {
    resetInstallDir();
    tmp_.mkdir("etc");
    tmp_.mkdir("inst");
    tmp_.mkdir("types");
    env_.set("ZX_CONF_DIR", tmp_.file("etc")).set("ZX_DIR", tmp_.file("inst")).set("ZXPATH", types());
  }
  void TearDown() override { resetInstallDir(); }

  std::string types() const { return tmp_.file("types"); }
  // Makes the folder `dir`/`name` with a job.conf holding `conf`.
  std::string addType(const std::string& dir, const std::string& name, const std::string& conf) {
    std::string folder = in(dir, name);
    ::mkdir(dir.c_str(), 0755);
    ::mkdir(folder.c_str(), 0755);
    zx::test::TempDir::removeTree(in(folder, "job.conf"));
    if (FILE* f = std::fopen(in(folder, "job.conf").c_str(), "wb")) {
      std::fwrite(conf.data(), 1, conf.size(), f);
      std::fclose(f);
    }
    return folder;
  }

  TempDir tmp_;
  ScopedEnv env_;
};

TEST_F(JobTypeTest, FindsTheTypeAlongTheSearchPathFirstFolderFirst) {
  std::string a = tmp_.file("a"), b = tmp_.file("b"), c = tmp_.file("c");
  addType(b, "maya", "detail = from b\n");
  addType(c, "maya", "detail = from c\n");
  addType(c, "nuke", "detail = nuke\n");
  // A plain file of the type's name is not a type folder.
  ::mkdir(a.c_str(), 0755);
  tmp_.write("a/maya", "detail = file\n");

  struct Case {
    std::string searchPath;
    std::string type;
    bool valid;
    std::string folder;
  };
  const Case cases[] = {
      {a + ";" + b + ";" + c, "maya", true, in(b, "maya")},
      {c + ";" + b, "maya", true, in(c, "maya")},
      {";;" + in(b, ";"), "maya", true, in(b, "maya")},  // empty pieces skipped; no second separator
      {a + ";" + b, "nuke", false, ""},
      {b + ";" + c, "Maya", false, ""},       // names match exactly, with case
      {b + ";" + c, "../c/maya", false, ""},  // never a path, only an entry of a folder
      {b, "", false, ""},
      {"", "maya", false, ""},
  };
  for (const Case& k : cases) {
    ZxJobType type(toZx(k.type), toZx(k.searchPath));
    EXPECT_EQ(type.valid(), k.valid) << k.searchPath << " " << k.type;
    EXPECT_EQ(str(type.folder()), k.folder) << k.searchPath << " " << k.type;
    // Once found, the name is the type's folder.
    EXPECT_EQ(str(type.name()), k.valid ? k.folder : k.type);
  }
}

TEST_F(JobTypeTest, DefaultSearchPathIsZxpathThenTemplatePathThenInstallation) {
  std::string inst = tmp_.file("inst");
  std::string installed = in(inst, "types;") + in(tmp_.path(), "jobtypes;") + in(tmp_.path(), "jobtypes");
  // Without zx.conf the template path is the installation's path too.
  EXPECT_EQ(str(ZxJobType::defaultSearchPath()),
            types() + ";" + installed + ";" + installed + ";" + installed);

  // The template path comes from zx.conf when set.
  tmp_.write("etc/zx.conf", "worker_template_path = " + tmp_.file("tpl") + "\n");
  EXPECT_EQ(str(ZxJobType::defaultSearchPath()),
            types() + ";" + tmp_.file("tpl") + ";" + installed + ";" + installed);

  // ZXPATH wins over the template path, which wins over the installation.
  addType(tmp_.file("inst/types"), "maya", "detail = installed\n");
  EXPECT_EQ(str(ZxJobType(toZx("maya")).detail()), "installed");
  addType(tmp_.file("tpl"), "maya", "detail = template\n");
  EXPECT_EQ(str(ZxJobType(toZx("maya")).detail()), "template");
  addType(types(), "maya", "detail = zxpath\n");
  EXPECT_EQ(str(ZxJobType(toZx("maya")).detail()), "zxpath");
}

TEST_F(JobTypeTest, VersionGates) {
  struct Case {
    const char* conf;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"required_zexa_version = 5.4\n", true},
      {"required_zexa_version = 5.40\n", true},
      {"required_zexa_version = 5.3\n", false},
      {"required_zexa_version = 5.5\n", false},
      {"required_zexa_version = five\n", true},  // not a number: ignored
      {"required_zexa_version =\n", true},
      {"minimum_zexa_version = 5.4\n", true},
      {"minimum_zexa_version = 4\n", true},
      {"minimum_zexa_version = 5.5\n", false},
      {"minimum_zexa_version = 6\n", false},
      {"minimum_zexa_version = latest\n", true},
      {"minimum_zexa_version = 5.0\nrequired_zexa_version = 5.4\n", true},
      {"minimum_zexa_version = 5.0\nrequired_zexa_version = 5.3\n", false},
  };
  for (const Case& c : cases) {
    std::string folder = addType(types(), "t", std::string(c.conf) + "detail = d\n");
    ZxJobType type(toZx("t"), toZx(types()));
    EXPECT_EQ(type.valid(), c.valid) << c.conf;
    // A type made for another version offers none of its values.
    EXPECT_EQ(str(type.detail()), c.valid ? "d" : "") << c.conf;
    EXPECT_EQ(str(type.value(toZx("detail"), false)), c.valid ? "d" : "") << c.conf;
  }
}

TEST_F(JobTypeTest, WindowsBindingRule) {
  struct Case {
    const char* conf;
    const char* binding;            // of the job display, and of the other two front-end parts
    const char* jobDisplayLibrary;  // relative to the folder; "" for none
    const char* executeBinding;
    const char* executeLibrary;
  };
  const Case cases[] = {
      {"gui_binding_winnt = py\ngui_job_display_library_winnt = w.py\ngui_job_display_library = g.py\n"
       "gui_job_display_binding = tcl\ngui_submit_binding = tcl\ngui_subjob_display_binding = tcl\n",
       "py", "w.py", "", ""},
      // No Windows binding: the Windows library is dropped with it.
      {"gui_binding_winnt =\ngui_job_display_library_winnt = w.py\ngui_job_display_library = g.py\n"
       "gui_job_display_binding = tcl\ngui_submit_binding = tcl\ngui_subjob_display_binding = tcl\n",
       "tcl", "g.py", "", ""},
      {"gui_job_display_library_winnt = w.py\n", "", "", "", ""},
      // A Windows binding with no Windows library: the generic library is not used.
      {"gui_binding_winnt = py\ngui_job_display_library = g.py\n", "py", "", "", ""},
      {"execute_binding_winnt = cmd\nexecute_library_winnt = run.bat\nexecute_binding = sh\n"
       "execute_library = run.sh\n",
       "", "", "cmd", "run.bat"},
      {"execute_library_winnt = run.bat\nexecute_binding = sh\nexecute_library = run.sh\n", "", "", "sh",
       "run.sh"},
  };
  for (const Case& c : cases) {
    std::string folder = addType(types(), "t", c.conf);
    ZxJobType type(toZx("t"), toZx(types()));
    ASSERT_TRUE(type.valid()) << c.conf;
    EXPECT_EQ(str(type.guiJobDisplayBinding()), c.binding) << c.conf;
    EXPECT_EQ(str(type.guiSubmitBinding()), c.binding) << c.conf;
    EXPECT_EQ(str(type.guiSubjobDisplayBinding()), c.binding) << c.conf;
    EXPECT_EQ(str(type.guiJobDisplayLibrary()), in(folder, c.jobDisplayLibrary)) << c.conf;
    EXPECT_EQ(str(type.executeBinding()), c.executeBinding) << c.conf;
    EXPECT_EQ(str(type.executeLibrary()), in(folder, c.executeLibrary)) << c.conf;
  }
}

TEST_F(JobTypeTest, FieldsFromTheirKeys) {
  std::string folder =
      addType(types(), "maya",
              "gui_icon = maya.png\nsubmit_binding = mel\nsubmit_library = D:\\x\\submit.py\n"
              "callback_library = /opt/cb.conf\ndisplay_library = \\\\srv\\d.py\n"
              "parent_type = generic\nversion = 2\nshort_detail = short\njob_priority = 50\n"
              "job_cluster = /a\njob_requirements = r\njob_restrictions = x\n"
              "job_reservations = host.processors=1\njob_kind = k\njob_label = l\n"
              "job_account = acc\njob_hosts = h1\njob_groups = g\njob_flags = mail\n"
              "job_cpus = 4\njob_name = n\njob_status = blocked\n");
  ZxJobType t(toZx("maya"), toZx(types()));
  ASSERT_TRUE(t.valid());
  EXPECT_EQ(str(t.icon()), in(folder, "maya.png"));
  EXPECT_EQ(str(t.submitBinding()), "mel");
  EXPECT_EQ(str(t.submitLibrary()), "D:\\x\\submit.py");
  EXPECT_EQ(str(t.callbackLibrary()), "/opt/cb.conf");
  EXPECT_EQ(str(t.displayLibrary()), "\\\\srv\\d.py");
  EXPECT_EQ(str(t.parentType()), "generic");
  EXPECT_EQ(str(t.version()), "2");
  EXPECT_EQ(str(t.shortDetail()), "short");
  const std::vector<std::pair<std::string, std::string>> jobDefaults = {
      {str(t.jobPriority()), "50"},
      {str(t.jobCluster()), "/a"},
      {str(t.jobRequirements()), "r"},
      {str(t.jobRestrictions()), "x"},
      {str(t.jobReservations()), "host.processors=1"},
      {str(t.jobKind()), "k"},
      {str(t.jobLabel()), "l"},
      {str(t.jobAccount()), "acc"},
      {str(t.jobHosts()), "h1"},
      {str(t.jobGroups()), "g"},
      {str(t.jobFlags()), "mail"},
      {str(t.jobCpus()), "4"},
      {str(t.jobName()), "n"},
      {str(t.jobStatus()), "blocked"},
  };
  for (const auto& d : jobDefaults) EXPECT_EQ(d.first, d.second);
}

TEST(JobTypePaths, ResolvePath) {
  struct Case {
    const char* folder;
    const char* path;
    const char* expected;  // "|" stands for the separator the library adds
  };
  const Case cases[] = {
      {"/t/maya", "submit.py", "/t/maya|submit.py"},
      {"/t/maya/", "submit.py", "/t/maya/submit.py"},
      {"C:\\types\\maya", "submit.py", "C:\\types\\maya|submit.py"},
      {"C:\\types\\maya\\", "submit.py", "C:\\types\\maya\\submit.py"},
      {"/t/maya", "D:\\x\\submit.py", "D:\\x\\submit.py"},
      {"/t/maya", "d:/x/submit.py", "d:/x/submit.py"},
      {"/t/maya", "\\\\srv\\share\\a.py", "\\\\srv\\share\\a.py"},
      {"/t/maya", "/opt/a.py", "/opt/a.py"},
      {"/t/maya", "http://host/a.py", "http://host/a.py"},
      {"/t/maya", "host:/a.py", "host:/a.py"},
      // Relative: a single leading backslash, a "/" path that also holds a
      // backslash, a drive without a separator, sub-folders.
      {"/t/maya", "\\a.py", "/t/maya|\\a.py"},
      {"/t/maya", "/a\\b.py", "/t/maya|/a\\b.py"},
      {"/t/maya", "C:a.py", "/t/maya|C:a.py"},
      {"/t/maya", "sub/a.py", "/t/maya|sub/a.py"},
      {"/t/maya", "a/b:c", "/t/maya|a/b:c"},
      {"/t/maya", "", "/t/maya|"},
      {"", "", "|"},
      {"", "a.py", "|a.py"},
  };
  for (const Case& c : cases) {
    std::string expected = c.expected;
    for (char& ch : expected)
      if (ch == '|') ch = zx::test::kSeparator;
    EXPECT_EQ(str(ZxJobType::resolvePath(ZxString(c.folder), ZxString(c.path))), expected)
        << c.folder << " + " << c.path;
  }
}

TEST_F(JobTypeTest, ValueWithAndWithoutResolution) {
  std::string folder = addType(types(), "maya", "submit_library = submit.py\nabs = D:\\x\\submit.py\n");
  ZxJobType type(toZx("maya"), toZx(types()));
  EXPECT_EQ(str(type.value(toZx("submit_library"), true)), in(folder, "submit.py"));
  EXPECT_EQ(str(type.value(toZx("submit_library"), false)), "submit.py");
  EXPECT_EQ(str(type.value(toZx("abs"), true)), "D:\\x\\submit.py");
  EXPECT_EQ(str(type.value(toZx("missing"), true)), in(folder, ""));
  EXPECT_EQ(str(type.value(toZx("missing"), false)), "");

  EXPECT_EQ(str(jobTypeValue(toZx("maya"), toZx("submit_library"), true)), in(folder, "submit.py"));
  EXPECT_EQ(str(jobTypeValue(toZx("houdini"), toZx("submit_library"), false)), "");
  EXPECT_EQ(str(jobTypeValue(toZx("houdini"), toZx("submit_library"), true)), native("/"));
}

TEST_F(JobTypeTest, BrokenJobConfGivesTheDefaults) {
  std::string garbage;
  for (int i = 0; i < 512; ++i) garbage.push_back(static_cast<char>((i * 151 + 7) % 256));
  struct Case {
    std::string name;
    std::string conf;  // the text; "<dir>" makes job.conf a folder, "<none>" leaves it out
    bool valid;
  };
  const Case cases[] = {
      {"empty", "", true},
      {"garbage", garbage, true},
      {"nulbytes", std::string("\0\0=\0", 4), true},  // (not "nul": a device name on Windows)
      {"folder", "<dir>", false},
      // A named pipe is refused without waiting for a writer.
      {"fifo", "<fifo>", false},
      {"none", "<none>", false},
  };
  for (const Case& c : cases) {
    std::string folder = in(types(), c.name);
    if (c.conf == "<dir>") {
      ::mkdir(folder.c_str(), 0755);
      ::mkdir(in(folder, "job.conf").c_str(), 0755);
    } else if (c.conf == "<fifo>") {
      ::mkdir(folder.c_str(), 0755);
      if (zx::test::kWindows) continue;  // no named pipe a path can name there
      ASSERT_EQ(mkfifo(in(folder, "job.conf").c_str(), 0600), 0);
    } else if (c.conf == "<none>") {
      ::mkdir(folder.c_str(), 0755);
    } else {
      addType(types(), c.name, c.conf);
    }
    ZxJobType type(toZx(c.name), toZx(types()));
    EXPECT_EQ(type.valid(), c.valid) << c.name;
    EXPECT_EQ(str(type.jobKind()), "") << c.name;
    EXPECT_EQ(str(type.submitBinding()), "") << c.name;
    EXPECT_EQ(str(type.value(toZx("maya_menu"), false)), "") << c.name;
    EXPECT_EQ(str(type.value(toZx("maya_menu"), true)), in(folder, "")) << c.name;
  }
}

TEST_F(JobTypeTest, UnreadableJobConfIsInvalid) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  std::string folder = addType(types(), "locked", "detail = d\n");
  ::chmod(in(folder, "job.conf").c_str(), 0);
  ZxJobType type(toZx("locked"), toZx(types()));
  EXPECT_FALSE(type.valid());
  EXPECT_EQ(str(type.detail()), "");
}

TEST_F(JobTypeTest, TooLongPathsCountAsAbsentWithAWarning) {
  // A search folder whose type folder path reaches 260 characters.
  std::string base = in(types(), "");
  std::string longDir = base + std::string(255 - base.size(), 'd');
  addType(longDir, "maya", "detail = d\n");
  std::string typePath = in(longDir, "maya");
  ASSERT_GE(typePath.size(), 260u);
  testing::internal::CaptureStdout();
  ZxJobType type(toZx("maya"), toZx(longDir));
  std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_FALSE(type.valid());
  EXPECT_EQ(printed, "WARNING: " + typePath + " exceeds MAX_PATH.\n");
}

// A search folder named in Japanese, 127 characters and about 380 bytes
// long: its job types are found, since the 260 limit counts characters.
TEST_F(JobTypeTest, TypesUnderALongJapaneseFolderNameAreFound) {
  namespace fs = std::filesystem;
  std::string dir = in(types(), "");
  const int prefix = static_cast<int>(dir.size());
  for (int i = 0; i < 127 - prefix; ++i)
    dir += (i % 60 == 59) ? std::string(1, zx::test::kSeparator) : "\xE6\x97\xA5";
  fs::create_directories(fs::u8path(in(dir, "maya")));
  std::ofstream(fs::u8path(in(in(dir, "maya"), "job.conf"))) << "detail = found\n";
#if defined(_WIN32)
  // The narrow environment calls read UTF-8 in the ANSI code page.
  ASSERT_EQ(_wputenv_s(L"ZXPATH", fs::u8path(dir).wstring().c_str()), 0);
#else
  env_.set("ZXPATH", dir);
#endif
  testing::internal::CaptureStdout();
  ZxJobType type(toZx("maya"));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(type.valid());
  EXPECT_EQ(str(type.detail()), "found");
}

// A folder named again later in a search path is searched once: by the
// same text, or by a text that leads to the same folder.
TEST_F(JobTypeTest, SearchFoldersAreDistinctInOrder) {
  const std::string t = types();
  const std::string other = tmp_.mkdir("other");
  const std::string missing = tmp_.file("missing");
  const std::string longMissing = tmp_.file(std::string(300, 'm'));
  struct Case {
    std::string path;
    std::string folders;
  };
  std::vector<Case> cases = {
      {"", ""},
      {";;", ""},
      {t + ";" + t, t},
      {t + ";" + in(t, ";") + in(t, ".;") + in(in(other, ".."), "types"), t},
      {other + ";" + t + ";" + other + ";" + t, other + "," + t},
      // Folders that do not exist are told apart by their text.
      {missing + ";" + in(missing, ";") + missing, missing + "," + in(missing, "")},
      // A spelling too long to be listed does not hide a shorter one.
      {longMissing + ";" + longMissing + ";" + t, longMissing + "," + t},
  };
  if (!zx::test::kWindows) {
    // A link to a folder is that folder (Windows tests have no links).
    const std::string link = tmp_.file("link");
    ASSERT_EQ(::symlink(t.c_str(), link.c_str()), 0);
    cases.push_back({t + ";" + link, t});
    cases.push_back({link + ";" + t + ";" + other + ";" + t, link + "," + other});
    // ":" separates too, as in the shell's search paths and in what a Maya
    // module appends to a folder the user named (not on Windows, whose
    // drive letters hold a ":").
    cases.push_back({other + ":" + t + ";" + other, other + "," + t});
    cases.push_back({":" + t + ":", t});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ZxStringList folders;
    searchFolders(toZx(c.path), folders);
    EXPECT_EQ(str(folders.join(",")), c.folders);
  }
}

// A search path naming one folder thousands of times costs one listing of
// it: the folder here is too long to be listed, and each listing would
// leave a warning.
TEST_F(JobTypeTest, RepeatedSearchFoldersAreListedOnce) {
  addType(types(), "maya", "detail = d\n");
  const std::string longDir = tmp_.file(std::string(300, 'l'));
  std::string path;
  // Windows holds environment values of at most 32767 characters.
  const int repeats = zx::test::kWindows ? 40 : 5000;
  for (int i = 0; i < repeats; ++i) path += longDir + ";";
  path += types();
  for (int i = 0; i < repeats; ++i) path += ";" + types();
  env_.set("ZXPATH", path);
  testing::internal::CaptureStdout();
  ZxJobType type(toZx("maya"));
  ZxStringList names;
  listJobTypes(ZxString(), names);
  std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(type.valid());
  EXPECT_EQ(str(names.join(",")), "maya");
  const std::string warning = "WARNING: " + longDir + " exceeds MAX_PATH.\n";
  EXPECT_EQ(printed, warning + warning);  // one for the lookup, one for the listing
}

TEST_F(JobTypeTest, ListsValidTypesOnceSkippingDotFolders) {
  std::string second = tmp_.file("second");
  addType(types(), "maya", "detail = first\n");
  addType(types(), "nuke", "");
  addType(types(), ".svn", "");
  addType(types(), "future", "minimum_zexa_version = 9\n");
  tmp_.mkdir("types/noconf");
  tmp_.write("types/plainfile", "x");
  addType(second, "maya", "required_zexa_version = 1\n");  // hidden by the first folder's maya
  addType(second, "houdini", "");
  addType(tmp_.file("inst/types"), "katana", "");

  ZxStringList names;
  listJobTypes(toZx(second), names);
  std::vector<std::string> got;
  for (int i = 0; i < names.count(); ++i) got.push_back(str(*names.get(i)));
  EXPECT_EQ(std::set<std::string>(got.begin(), got.end()),
            (std::set<std::string>{"maya", "nuke", "houdini", "katana"}));
  EXPECT_EQ(got.size(), 4u);  // each once

  // The order is that of the string hash gathering the names.
  ZxStringHash order;
  for (const char* n : {"maya", "nuke", "houdini", "katana"}) order.insert(ZxString(n), ZxString());
  std::vector<std::string> expected;
  order.forEach([&](const ZxString& k, const ZxString*) {
    if (std::set<std::string>(got.begin(), got.end()).count(str(k))) expected.push_back(str(k));
  });
  EXPECT_EQ(got, expected);

  // Without the extra folder, houdini is not found.
  ZxStringList without;
  listJobTypes(ZxString(), without);
  EXPECT_EQ(without.count(), 3);
}

TEST_F(JobTypeTest, NothingInstalledListsNothing) {
  env_.set("ZXPATH", "");
  ZxStringList names;
  listJobTypes(ZxString(), names);
  EXPECT_EQ(names.count(), 0);
}

}  // namespace
