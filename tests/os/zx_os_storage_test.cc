// Tests of the storage of a path: the rules both platforms share (the folder
// test, the network file system names, the drive types), and each
// platform's own answer for real paths of this machine: a missing path, a
// temporary folder, a local disk; on Windows (run as a Windows program) a
// fixed drive, a share, and a network drive where the test run made one.
#include "os/zx_os_storage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "config/zx_env_fixture.h"
#include "support/zx_test_strings.h"

#if defined(_WIN32)
#include <windows.h>
#endif

using namespace zx;

namespace {

using os::StorageKind;

TEST(OsStorage, FolderTestTakesWholeNames) {
  struct Case {
    const char* path;
    const char* folder;
    bool ignoreCase;
    bool inside;
  };
  const Case cases[] = {
      {"/tmp/a.mb", "/tmp", false, true},
      {"/tmp", "/tmp", false, true},
      {"/tmp", "/tmp/", false, true},
      {"/tmpx/a.mb", "/tmp", false, false},
      {"/tm", "/tmp", false, false},
      {"/a", "/", false, true},
      {"C:\\Users\\Ann\\AppData\\Local\\Temp\\a.mb", "c:\\users\\ann\\appdata\\local\\temp", true, true},
      {"C:\\Users\\Ann\\Temp\\a.mb", "c:\\users\\ann\\temp", false, false},
      {"C:/Temp/a.mb", "C:\\Temp\\", true, true},
      {"C:\\a", "C:\\", true, true},
      {"/a", "", false, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(os::isInsideFolder(c.path, c.folder, c.ignoreCase), c.inside) << c.path << " in " << c.folder;
}

TEST(OsStorage, NetworkFileSystemsByName) {
  for (const char* name :
       {"nfs", "NFS4", "cifs", "smb3", "smbfs", "fuse.sshfs", "afpfs", "ceph", "9p", "lustre"})
    EXPECT_TRUE(os::isNetworkFileSystem(name)) << name;
  for (const char* name :
       {"ext4", "xfs", "btrfs", "apfs", "NTFS", "tmpfs", "overlay", "fuse", "fuse.gvfsd", ""})
    EXPECT_FALSE(os::isNetworkFileSystem(name)) << name;
}

TEST(OsStorage, DriveTypesAsWindowsAnswersThem) {
  // DRIVE_UNKNOWN, DRIVE_NO_ROOT_DIR, REMOVABLE, FIXED, REMOTE, CDROM, RAMDISK.
  const StorageKind kinds[] = {StorageKind::kUnknown,  StorageKind::kUnknown, StorageKind::kRemovable,
                               StorageKind::kLocal,    StorageKind::kNetwork, StorageKind::kRemovable,
                               StorageKind::kTemporary};
  for (unsigned type = 0; type < 7; ++type) EXPECT_EQ(os::storageKindOfDriveType(type), kinds[type]) << type;
  EXPECT_EQ(os::storageKindOfDriveType(99), StorageKind::kUnknown);
  EXPECT_STREQ(os::storageKindName(StorageKind::kNetwork), "network");
  EXPECT_STREQ(os::storageKindName(StorageKind::kTemporary), "temporary");
}

TEST(OsStorage, MissingPathsAndTemporaryFolders) {
  zx::test::TempDir tmp;
  ASSERT_FALSE(tmp.path().empty());
  const std::string file = tmp.write("scene.mb", "x");
  for (const std::string& path : {file, tmp.path()}) {
    const os::Storage storage = os::storageOf(path.c_str());
    EXPECT_TRUE(storage.exists) << path;
    EXPECT_EQ(storage.kind, StorageKind::kTemporary) << path;
  }
  for (const std::string& path : {tmp.file("missing.mb"), std::string()}) {
    const os::Storage storage = os::storageOf(path.c_str());
    EXPECT_FALSE(storage.exists) << path;
    EXPECT_EQ(storage.kind, StorageKind::kUnknown) << path;
  }
  EXPECT_FALSE(os::storageOf(ZxString("/a\0b", 4)).exists);
}

#if !defined(_WIN32)

TEST(OsStoragePosix, TheRootFolderLiesOnADiskThatIsNoTemporaryFolder) {
  // The root folder: whatever disk holds it, not a temporary folder, and on
  // a file system the mount table names. (Not the build's own sources: a
  // checkout may well lie in /tmp.)
  const os::Storage storage = os::storageOf("/");
  ASSERT_TRUE(storage.exists);
  EXPECT_TRUE(storage.kind == StorageKind::kLocal || storage.kind == StorageKind::kNetwork)
      << os::storageKindName(storage.kind);
#if defined(__linux__)
  EXPECT_FALSE(storage.fsType.isEmpty());
#endif
}

#else

std::string windowsFolder() {
  wchar_t buffer[MAX_PATH + 1];
  const UINT n = GetWindowsDirectoryW(buffer, MAX_PATH + 1);
  char out[4 * MAX_PATH + 4];
  const int m =
      WideCharToMultiByte(CP_UTF8, 0, buffer, static_cast<int>(n), out, sizeof out, nullptr, nullptr);
  return std::string(out, static_cast<size_t>(m > 0 ? m : 0));
}

TEST(OsStorageWindows, AFixedDriveIsLocalAndAMissingShareIsMissing) {
  // The Windows folder lies on a fixed disk (under Wine too: a drive of the
  // prefix's dosdevices), and is no temporary folder.
  const os::Storage windows = os::storageOf(windowsFolder().c_str());
  ASSERT_TRUE(windows.exists) << windowsFolder();
  EXPECT_EQ(windows.kind, StorageKind::kLocal);
  EXPECT_FALSE(windows.fsType.isEmpty());
  // A share that does not answer does not exist; nothing else is claimed.
  // (On this machine's own loopback address: nothing leaves the machine.)
  const os::Storage share = os::storageOf("\\\\127.0.0.1\\zx-no-such-share\\a.mb");
  EXPECT_FALSE(share.exists);
}

TEST(OsStorageWindows, ANetworkDriveIsANetworkDrive) {
  // scripts/windows.sh makes a network drive for the run (the drive letter
  // in Wine's registry as "network", the server restarted) and names it in
  // ZX_WINE_NETWORK_DRIVE; a test program cannot restart the server it runs
  // under, so without it there is no network drive to ask about.
  const char* drive = std::getenv("ZX_WINE_NETWORK_DRIVE");
  if (!drive || !*drive) GTEST_SKIP() << "no network drive made for this run (ZX_WINE_NETWORK_DRIVE)";
  const std::string root = std::string(drive) + "\\";
  const os::Storage storage = os::storageOf(root.c_str());
  ASSERT_TRUE(storage.exists) << root;
  EXPECT_EQ(storage.kind, StorageKind::kNetwork);
}

#endif

}  // namespace
