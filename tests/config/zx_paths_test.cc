// Tests of the installation directory's priority rule, the default tables,
// parentDir and the job type search path.
#include "config/zx_paths.h"

#include <gtest/gtest.h>

#include <string>

#include "config/zx_env_fixture.h"
#include "support/zx_test_strings.h"

using namespace zx;

namespace {

using zx::test::kWindows;
using zx::test::native;
using zx::test::onPlatform;
using zx::test::ScopedEnv;
using zx::test::TempDir;

const std::string kDefaultInstall = zx::test::defaultInstallDir();

// The value of an environment variable the system sets ("" when unset).
std::string systemValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

class PathsTest : public testing::Test {
 protected:
  void SetUp() override { resetInstallDir(); }
  void TearDown() override { resetInstallDir(); }
};

TEST_F(PathsTest, InstallDirOfferNeedsAHigherPriority) {
  struct Offer {
    const char* path;
    int priority;
    const char* after;
  };
  const Offer offers[] = {
      {"", 3, kDefaultInstall.c_str()},    // empty offers are ignored
      {"/a", 0, kDefaultInstall.c_str()},  // not above the initial 0
      {"/file1", 2, "/file1"},             // zx_directory taken
      {"/file2", 2, "/file1"},             // a later file value does not replace it
      {"/env1", 3, "/env1"},               // ZX_DIR beats the file
      {"/file3", 2, "/env1"},              // and the file never wins back
      {"/env2", 3, "/env1"},               // the first environment value sticks
      {"/higher", 4, "/higher"},
  };
  EXPECT_EQ(str(installDir()), kDefaultInstall);
  for (const Offer& o : offers) {
    offerInstallDir(o.path, o.priority);
    EXPECT_EQ(str(installDir()), o.after) << o.path << " at " << o.priority;
  }
  resetInstallDir();
  EXPECT_EQ(str(installDir()), kDefaultInstall);
  offerInstallDir("/again", 2);
  EXPECT_EQ(str(installDir()), "/again");
}

TEST_F(PathsTest, StringTableWithTheBaseFolders) {
  TempDir tmp;
  ScopedEnv env;
  std::string k = tmp.mkdir("etc");
  std::string run = tmp.mkdir("run", 0700);
  // The temporary folder: XDG_RUNTIME_DIR here, TMP (with the trailing
  // separator the system's answer carries) on Windows.
  env.set("ZX_CONF_DIR", k).set("XDG_RUNTIME_DIR", run).set("TMP", run + zx::test::kSeparator);
  const std::string i = onPlatform("/apps/zexa", "C:\\Apps\\zexa");
  offerInstallDir(i.c_str(), kInstallDirFromEnvironment);
  // The data folder: the installation directory here, beside zx.conf on
  // Windows (version 6 and later, as every Windows the tests run on).
  const std::string d = onPlatform(i, k);
  const std::string searchPath = onPlatform("/apps/zexa/types;/apps/jobtypes;/apps/jobtypes",
                                            "C:\\Apps\\zexa\\types;C:\\Apps\\jobtypes;C:\\Apps\\jobtypes");
  // The Windows directory and the local application-data folder (the
  // configuration folder here).
  const std::string w = onPlatform(k, systemValue("SystemRoot"));
  const std::string local = onPlatform(k, systemValue("LOCALAPPDATA") + "/VirtualStore/Windows");
  struct Case {
    int id;
    std::string value;
  };
  // Paths are written with "/" and compared in the platform's form; words
  // are compared as written.
  const Case paths[] = {
      {-1, k},
      {1, k + "/zx.conf"},
      {101, k + "/zx.conf"},
      {301, k + "/zx.conf"},
      {401, k + "/zx.conf"},
      {501, k + "/zx.conf"},
      {601, k + "/zx.conf"},
      {8, d + "/logs"},
      {9, d + "/logs"},
      {111, d + "/logs"},
      {12, d + "/logs/manifestlog"},
      {13, d + "/logs/supelog"},
      {19, k + "/zxwrk.conf"},
      {30, d + "/logs/supe5.jnl"},
      {32, run},
      {304, run},
      {406, run},
      {35, d + "/logs/supervisorpid"},
      {37, k + "/zxsslcert.pem"},
      {124, k + "/zxsslcert.pem"},
      {38, k + "/zxsslkey.pem"},
      {125, k + "/zxsslkey.pem"},
      {47, i + "/public"},
      {49, i + "/html"},
      {55, d + "/data"},
      {102, i + onPlatform("/sbin/proxy", "/sbin/proxy.exe")},
      {103, d + "/logs/worker5.jnl"},
      {114, d + "/logs/workerlog"},
      {122, d + "/logs/workerpid"},
      {130, "/"},  // the platform's separator itself
      {403, i + "/lib/gui/icons"},
      {404, i + "/lib/gui/html"},
      {405, i + "/docs"},
      {407, i + "/lib/gui/pr"},
      {408, i + "/lib/wizard"},
      {605, i + "/etc/job.mail"},
      {606, i + "/etc/subjob.mail"},
      {607, i + "/etc/work.mail"},
      {609, i + "/etc/report.mail"},
      {1001, w + "/zx.conf"},
      {1002, local + "/zx.conf"},
  };
  const Case words[] = {
      {0, kDefaultInstall},  // the platform default, whatever is installed
      {3, "/"},
      {104, "/"},
      {7, "passive"},
      {112, searchPath},
      {302, searchPath},
      {402, searchPath},
      {117, "remote"},
      {16, "Internal"},
      {33, "Internal"},
      {17, "cluster"},
      {20, "open"},
      {21, "enabled"},
      {34, "none"},
      {109, "proxy"},
      {121, ""},
      {123, "local,supervisor"},
      {129, "zexaproxy"},
      {201, "/src/api/perl/zx"},
      {503, "localhost"},
      {505, "root"},
      {506, "mysql"},
      {2, ""},  // unknown identifiers
      {10, ""},
      {99999, ""},
  };
  auto check = [](const Case& c, const std::string& expected) {
    ZxString out("stale");
    EXPECT_TRUE(defaultString(c.id, out)) << c.id;
    EXPECT_EQ(str(out), expected) << c.id;
    EXPECT_EQ(str(defaultString(c.id)), expected) << c.id;
  };
  for (const Case& c : paths) check(c, native(c.value));
  for (const Case& c : words) check(c, c.value);
}

TEST_F(PathsTest, ConfigurationFileDefaultsToTheSystemFolder) {
  ScopedEnv env;
  env.unset("ZX_CONF_DIR");
  // /etc here; the common application-data folder's "Kvl\Zexa" on Windows,
  // which also holds the data folder there.
  const std::string k = onPlatform("/etc", systemValue("ProgramData") + "\\Kvl\\Zexa");
  EXPECT_EQ(str(defaultString(ZxSetting::kConfigFile)), native(k + "/zx.conf"));
  EXPECT_EQ(str(defaultString(ZxSetting::kConfigFolder)), k);
  // With the default installation directory.
  EXPECT_EQ(str(defaultString(ZxSetting::kJobTypeSearchPath)), zx::test::defaultJobTypeSearchPath());
  EXPECT_EQ(str(defaultString(ZxSetting::kSupervisorLogPath)),
            native(onPlatform(kDefaultInstall, k) + "/logs"));
}

TEST_F(PathsTest, MissingFoldersAreReportedNotFatal) {
  ScopedEnv env;
  env.set("ZX_CONF_DIR", std::string(5000, 'c'));
  const std::string common = "ERROR: unable to query for common data folder.\n";
  const std::string local = "ERROR: unable to query for local data folder.\n";
  struct Case {
    int id;
    std::string message;  // "" when the identifier still answers
  };
  // The system and local data folders are the configuration folder here,
  // folders of their own on Windows, where the data folder (8) is the
  // configuration folder instead.
  const Case cases[] = {
      {1, common},
      {-1, common},
      {1001, onPlatform(common, "")},
      {1002, onPlatform(local, "")},
      {8, onPlatform("", common)},
      {47, ""},
  };
  for (const Case& c : cases) {
    ZxString out("stale");
    testing::internal::CaptureStdout();
    bool ok = defaultString(c.id, out);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(ok, c.message.empty()) << c.id;
    EXPECT_EQ(out.isEmpty(), !ok) << c.id;
    EXPECT_EQ(printed, c.message) << c.id;
  }

  // An unsafe temporary folder gives "" silently: no cache files then.
  // (Windows has no such modes: its temporary folder is the user's own.)
  if (kWindows) return;
  TempDir tmp;
  std::string open = tmp.mkdir("open");
  chmod(open.c_str(), 0777);
  env.set("XDG_RUNTIME_DIR", open);
  ZxString out;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(defaultString(ZxSetting::kTempFolder, out));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(out.isEmpty());
}

TEST_F(PathsTest, IntegerTable) {
  struct Case {
    int id;
    int value;
  };
  const Case cases[] = {{10, 50001},   {48, 44444}, {49, 50002}, {701, 50002}, {113, 50011}, {305, 8},
                        {306, 600000}, {0, 0},      {1, 0},      {-1, 0},      {12345, 0}};
  for (const Case& c : cases) EXPECT_EQ(defaultInt(c.id), c.value) << c.id;
}

TEST(ParentDir, SkipsSeparatorsAndTheLastComponent) {
  struct Case {
    const char* path;
    const char* parent;  // followed by the platform's separator
  };
  const Case cases[] = {
      {"/opt/kvl/zexa", "/opt/kvl"},
      {"/opt/kvl/zexa/", "/opt/kvl"},
      {"/opt/kvl//zexa//", "/opt/kvl"},
      {"C:\\Program Files\\kvl\\zexa", "C:\\Program Files\\kvl"},
      {"a\\b/c", "a\\b"},
      {"/opt", ""},
      {"zexa", ""},
      {"", ""},
      {"///", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(str(parentDir(c.path)), c.parent + std::string(1, zx::test::kSeparator)) << c.path;
}

TEST_F(PathsTest, JobTypeSearchPathFollowsTheInstallDir) {
  struct Case {
    const char* install;
    std::string searchPath;
  };
  const Case cases[] = {
      {"/srv/apps/zexa/", onPlatform("/srv/apps/zexa//types;/srv/apps/jobtypes;/srv/apps/jobtypes",
                                     "/srv/apps/zexa/\\types;/srv/apps\\jobtypes;/srv/apps\\jobtypes")},
      {"zexa", onPlatform("zexa/types;/jobtypes;/jobtypes", "zexa\\types;\\jobtypes;\\jobtypes")},
      {"C:\\Apps\\zexa", onPlatform("C:\\Apps\\zexa/types;C:\\Apps/jobtypes;C:\\Apps/jobtypes",
                                    "C:\\Apps\\zexa\\types;C:\\Apps\\jobtypes;C:\\Apps\\jobtypes")},
      // The 32-bit program folder is searched too where there is one.
      {"C:\\Program Files\\kvl\\zexa", onPlatform("C:\\Program Files\\kvl\\zexa/types;C:\\Program "
                                                  "Files\\kvl/jobtypes;C:\\Program Files\\kvl/jobtypes",
                                                  zx::test::defaultJobTypeSearchPath())},
  };
  for (const Case& c : cases) {
    resetInstallDir();
    offerInstallDir(c.install, 2);
    EXPECT_EQ(str(jobTypeSearchPath()), c.searchPath) << c.install;
  }
}

}  // namespace
