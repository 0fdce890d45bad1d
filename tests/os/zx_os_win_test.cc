// Tests of the OS layer's Windows half, run as a Windows program: the
// Windows folders, reserved device names and the MAX_PATH rule, names
// outside the code page (UTF-8 inside, UTF-16 at the system), atomic
// writes, socket errors in the system's words and the account. The shared
// behaviour is tested by zx_os_test.cc on every platform.
#if defined(_WIN32)

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "config/zx_env_fixture.h"
#include "model/zx_string_list.h"
#include "os/zx_os_env.h"
#include "os/zx_os_files.h"
#include "os/zx_os_host.h"
#include "os/zx_os_paths.h"
#include "os/zx_os_socket.h"
#include "os/zx_os_user.h"

using namespace zx;

namespace {

using zx::test::ScopedEnv;
using zx::test::TempDir;

std::string str(const ZxString& s) { return std::string(s.c_str(), s.length()); }
ZxString toZx(const std::string& s) { return ZxString(s.c_str(), static_cast<int>(s.size())); }
bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(OsWinPaths, FoldersFollowTheWindowsLayout) {
  ScopedEnv env;
  TempDir tmp;
  ZxString out;
  env.unset("ZX_CONF_DIR");
  ASSERT_TRUE(zx::os::configFolder(out));
  EXPECT_TRUE(endsWith(str(out), "\\Kvl\\Zexa")) << str(out);
  env.set("ZX_CONF_DIR", "D:\\farm\\conf");
  ASSERT_TRUE(zx::os::configFolder(out));
  EXPECT_EQ(str(out), "D:\\farm\\conf");
  ASSERT_TRUE(zx::os::localDataFolder(out));
  EXPECT_TRUE(endsWith(str(out), "\\VirtualStore\\Windows")) << str(out);
  ASSERT_TRUE(zx::os::systemFolder(out));
  EXPECT_EQ(zx::os::pathKind(out), zx::os::PathKind::kDirectory) << str(out);
  // The temporary folder comes without its trailing separator.
  env.set("TMP", tmp.path() + "\\").set("TEMP", tmp.path() + "\\");
  ASSERT_TRUE(zx::os::tempFolder(out));
  EXPECT_EQ(str(out), tmp.path());
  ZxString from, to;
  ASSERT_TRUE(zx::os::programFolderAlias(from, to));
  EXPECT_EQ(str(from), "C:\\Program Files");
  EXPECT_EQ(str(to), "C:\\Program Files (x86)");
  EXPECT_STREQ(zx::os::defaultInstallDir(), "C:\\Program Files\\kvl\\zexa");
  EXPECT_EQ(zx::os::kPathSeparator, '\\');
}

// The shell folder value `name` under HKLM's "User Shell Folders" and
// "Shell Folders", set for the scope and put back as it was when it ends:
// how an administrator moves the common application-data folder.
class MovedShellFolder {
 public:
  MovedShellFolder(const wchar_t* name, const std::wstring& to) : name_(name) {
    for (int i = 0; i < 2; ++i) {
      HKEY key = nullptr;
      if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKeys[i], 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key) !=
          ERROR_SUCCESS)
        continue;
      wchar_t old[1024];
      DWORD type = 0, size = sizeof old;
      if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(old), &size) == ERROR_SUCCESS) {
        had_[i] = true;
        type_[i] = type;
        old_[i].assign(old, size / sizeof(wchar_t));
      }
      RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(to.c_str()),
                     static_cast<DWORD>((to.size() + 1) * sizeof(wchar_t)));
      RegCloseKey(key);
    }
  }
  ~MovedShellFolder() {
    for (int i = 0; i < 2; ++i) {
      HKEY key = nullptr;
      if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKeys[i], 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) continue;
      if (had_[i])
        RegSetValueExW(key, name_, 0, type_[i], reinterpret_cast<const BYTE*>(old_[i].data()),
                       static_cast<DWORD>(old_[i].size() * sizeof(wchar_t)));
      else
        RegDeleteValueW(key, name_);
      RegCloseKey(key);
    }
  }

 private:
  static constexpr const wchar_t* kKeys[2] = {
      L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders",
      L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders"};
  const wchar_t* name_;
  bool had_[2] = {};
  DWORD type_[2] = {};
  std::wstring old_[2];
};

// An administrator moved the common application-data folder and it does
// not exist yet: the configuration folder is still found, under the moved
// folder, and the shell has made it.
TEST(OsWinPaths, AMovedMissingCommonDataFolderIsCreated) {
  ScopedEnv env;
  TempDir tmp;
  env.unset("ZX_CONF_DIR");
  const std::filesystem::path moved = std::filesystem::path(tmp.path()) / L"Farm Data \u00dc";
  ZxString out;
  bool found = false;
  {
    MovedShellFolder shell(L"Common AppData", moved.wstring());
    testing::internal::CaptureStdout();
    found = zx::os::configFolder(out);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  }
  ASSERT_TRUE(found);
  EXPECT_EQ(str(out), moved.u8string() + "\\Kvl\\Zexa");
  EXPECT_TRUE(std::filesystem::is_directory(moved));
}

// Reserved device names answer attributes like files but are none: no
// path test calls them files, no read waits on them and no write replaces
// them. Paths of 260 characters or more are not looked at.
TEST(OsWinFiles, ReservedNamesAndTheLengthRule) {
  TempDir tmp;
  const std::string file = tmp.write("f", "x");
  const std::string dir = tmp.mkdir("d");
  const std::string base = tmp.path() + "\\";
  ASSERT_LE(base.size(), 200u);
  const std::string under = base + std::string(259 - base.size(), 'n');
  const std::string at = base + std::string(260 - base.size(), 'm');
  std::filesystem::create_directory(under);
  struct Case {
    std::string path;
    zx::os::PathKind kind;
  };
  const Case cases[] = {
      {file, zx::os::PathKind::kFile},
      {dir, zx::os::PathKind::kDirectory},
      {"NUL", zx::os::PathKind::kOther},
      {dir + "\\CON", zx::os::PathKind::kOther},
      {tmp.file("absent"), zx::os::PathKind::kAbsent},
      {under, zx::os::PathKind::kDirectory},
      {at, zx::os::PathKind::kAbsent},
      {"Q:\\no\\such\\drive", zx::os::PathKind::kAbsent},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    testing::internal::CaptureStdout();
    const zx::os::PathKind kind = zx::os::pathKind(toZx(c.path));
    const std::string printed = testing::internal::GetCapturedStdout();
    // A reserved name may also count as absent: either way it is no file.
    if (c.kind == zx::os::PathKind::kOther)
      EXPECT_TRUE(kind == zx::os::PathKind::kOther || kind == zx::os::PathKind::kAbsent);
    else
      EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(printed, c.path == at ? "WARNING: " + at + " exceeds MAX_PATH.\n" : "");
  }
  for (const char* device : {"NUL", "CON", "COM1"}) {
    SCOPED_TRACE(device);
    ZxString out("stale");
    EXPECT_FALSE(zx::os::readFile(ZxString(device), out));
    EXPECT_TRUE(out.isEmpty());
    EXPECT_FALSE(zx::os::writeFile(ZxString(device), ZxString("x")));
  }
  ZxString out;
  EXPECT_FALSE(zx::os::readFile(toZx(dir), out));
  EXPECT_FALSE(zx::os::writeFile(toZx(dir), ZxString("x")));
  EXPECT_FALSE(zx::os::writeFile(ZxString("Q:\\no\\such\\drive\\f"), ZxString("x")));
}

// A folder "Übung" and a file "Zoë.conf": UTF-8 inside the library, the
// same names on disk as any other Windows program sees them.
TEST(OsWinFiles, NamesOutsideTheCodePage) {
  TempDir tmp;
  const std::string folder = tmp.path() +
                             "\\\xC3\x9C"
                             "bung";
  const std::string file = folder + "\\Zo\xC3\xAB.conf";
  std::filesystem::create_directory(std::filesystem::u8path(folder));
  ASSERT_EQ(zx::os::pathKind(toZx(folder)), zx::os::PathKind::kDirectory);
  ASSERT_TRUE(zx::os::writeFile(toZx(file), ZxString("client_timeout = 5\n")));
  // The name on disk is the wide one, not the UTF-8 bytes read as ANSI.
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(tmp.path()) / L"\u00dcbung" / L"Zo\u00eb.conf"));
  ZxString back;
  ASSERT_TRUE(zx::os::readFile(toZx(file), back));
  EXPECT_EQ(str(back), "client_timeout = 5\n");
  EXPECT_TRUE(zx::os::isFile(toZx(file)));
  ZxStringList names;
  ASSERT_TRUE(zx::os::listDirectory(toZx(folder), names));
  EXPECT_EQ(str(names.join(",")), "Zo\xC3\xAB.conf");
  ZxString resolved;
  ASSERT_TRUE(zx::os::resolvedPath(toZx(file), resolved));
  EXPECT_TRUE(endsWith(str(resolved),
                       "\\\xC3\x9C"
                       "bung\\Zo\xC3\xAB.conf"))
      << str(resolved);
  int64_t modified = 0;
  ASSERT_TRUE(zx::os::modificationTime(toZx(file), &modified));
  EXPECT_GT(modified, 1230767999);

  ScopedEnv env;
  ASSERT_EQ(_wputenv_s(L"ZX_OS_WIN_NAME", L"Zo\u00eb"), 0);
  EXPECT_EQ(str(zx::os::getEnv("ZX_OS_WIN_NAME")), "Zo\xC3\xAB");
  ZxStringList block;
  zx::os::environmentBlock(block);
  bool found = false;
  for (int i = 0; i < block.count(); ++i) {
    const std::string entry = str(*block.get(i));
    EXPECT_NE(entry.rfind("=", 0), 0u) << "the shell's per-drive folders are no variables: " << entry;
    found = found || entry == "ZX_OS_WIN_NAME=Zo\xC3\xAB";
  }
  EXPECT_TRUE(found);
  env.unset("ZX_OS_WIN_NAME");
}

TEST(OsWinFiles, WritesReplaceInOneStepAndLeaveNothingBehind) {
  TempDir tmp;
  const ZxString path = toZx(tmp.file("job.conf"));
  ASSERT_TRUE(zx::os::writeFile(path, ZxString("first")));
  ASSERT_TRUE(zx::os::writeFile(path, ZxString("second")));
  ASSERT_TRUE(zx::os::replaceFile(toZx(tmp.file("cache")), ZxString("10.1.2.3")));
  ASSERT_TRUE(zx::os::replaceFile(toZx(tmp.file("cache")), ZxString("10.1.2.4")));
  ZxString back;
  ASSERT_TRUE(zx::os::readFile(path, back));
  EXPECT_EQ(str(back), "second");
  ASSERT_TRUE(zx::os::readFile(toZx(tmp.file("cache")), back));
  EXPECT_EQ(str(back), "10.1.2.4");
  ZxStringList names;
  ASSERT_TRUE(zx::os::listDirectory(toZx(tmp.path()), names));
  names.sort();
  EXPECT_EQ(str(names.join(",")), "cache,job.conf");

  // The log's files: appended to, created when missing, removed.
  const ZxString log = toZx(tmp.file("zx.log"));
  ASSERT_TRUE(zx::os::appendFile(log, "a\n", 2));
  ASSERT_TRUE(zx::os::appendFile(log, "b\n", 2));
  ASSERT_TRUE(zx::os::readFile(log, back));
  EXPECT_EQ(str(back), "a\nb\n");
  EXPECT_TRUE(zx::os::appendFile(ZxString("NUL"), "x", 1));  // the discard device
  ASSERT_TRUE(zx::os::removeFile(log));
  EXPECT_FALSE(zx::os::exists(log));
}

TEST(OsWinSockets, ErrorsNameTheCallAndTheSystemText) {
  ASSERT_TRUE(zx::os::startSockets());
  int listener = zx::os::openSocket(zx::os::SocketType::kStream, nullptr);
  int port = 0;
  ASSERT_TRUE(zx::os::bindSocket(listener, 0x7f000001u, 0, nullptr));
  ASSERT_TRUE(zx::os::socketName(listener, nullptr, &port, nullptr));
  zx::os::closeSocket(listener, nullptr);  // nothing listens on the port now
  int s = zx::os::openSocket(zx::os::SocketType::kStream, nullptr);
  zx::os::SocketError error;
  EXPECT_FALSE(zx::os::connectWithin(s, 0x7f000001u, port, 2000, &error));
  zx::os::closeSocket(s, nullptr);
  EXPECT_STREQ(error.call, "connect");
  const std::string text = str(error.text());
  EXPECT_EQ(text.rfind("connect: ", 0), 0u) << text;
  EXPECT_GT(text.size(), std::string("connect: ").size() + 8) << text;
  EXPECT_EQ(text.back() == '.' || text.back() == '\n', false) << text;
  // Numbers below Winsock's are the C runtime's.
  EXPECT_FALSE(zx::os::errorText(10061).isEmpty());
  EXPECT_FALSE(zx::os::errorText(22).isEmpty());
}

TEST(OsWinAccount, UserDomainHostAndDrives) {
  ZxString name;
  ASSERT_TRUE(zx::os::userName(name));
  EXPECT_FALSE(name.isEmpty());
  ZxString domain;
  if (zx::os::logonDomain(domain)) {
    EXPECT_FALSE(domain.isEmpty());
  }
  EXPECT_FALSE(os::hostName().isEmpty());
  ZxString here;
  ASSERT_TRUE(zx::os::currentDirectory(here));
  EXPECT_EQ(zx::os::pathKind(here), zx::os::PathKind::kDirectory) << str(here);
  ZxStringList drives, targets;
  zx::os::driveMounts(drives, targets);
  ASSERT_EQ(drives.count(), targets.count());
  for (int i = 0; i < drives.count(); ++i) {
    const std::string drive = str(*drives.get(i));
    EXPECT_TRUE(drive.size() == 2 && drive[1] == ':') << drive;
    EXPECT_FALSE(targets.get(i)->isEmpty()) << drive;
  }
}

}  // namespace

#endif  // _WIN32
