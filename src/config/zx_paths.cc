// Installation directory, base folders and the default tables.
#include "config/zx_paths.h"

#include "os/zx_os_fork.h"
#include "os/zx_os_paths.h"
#include "util/zx_log.h"

namespace zx {

namespace {

// Every configuration read offers its installation directory, so calls on
// several threads write it; the lock keeps a reader from seeing a string
// half replaced.
struct InstallDirState {
  os::ZxForkSafeMutex lock;
  ZxString dir;
  int priority = 0;
  InstallDirState() : dir(os::defaultInstallDir()) {}
};

// Created on first use, so that code running during static initialisation of
// other files already sees the default.
InstallDirState& installState() {
  static InstallDirState state;
  return state;
}

// A line for standard output, as Maya's users have always seen it there.
void reportMissingFolder(const char* what) {
  ZxLog::writeLine(ZxLineSink::kOutput,
                   ZxString("ERROR: unable to query for ").append(what).append(" folder."));
}

// Base folders, each looked up only when an identifier needs it. kSeparator
// is the platform's path separator itself; kWorkerLog the worker's log folder,
// whose place depends on the folder layout.
enum class Base { kNone, kInstall, kConfig, kData, kSystem, kLocalData, kTemp, kSeparator, kWorkerLog };

bool configOrReport(ZxString& out) {
  if (os::configFolder(out)) return true;
  reportMissingFolder("common data");
  return false;
}

bool baseFolder(Base base, ZxString& out) {
  switch (base) {
    case Base::kNone:
      out.clear();
      return true;
    case Base::kInstall:
      out = installDir();
      return true;
    case Base::kData:
      // Beside zx.conf where the platform keeps shared data apart from the
      // programs, else under the installation directory.
      if (os::folderLayout() == os::FolderLayout::kConfigurationData) return configOrReport(out);
      out = installDir();
      return true;
    case Base::kConfig:
      return configOrReport(out);
    case Base::kSystem:
      if (os::systemFolder(out)) return true;
      reportMissingFolder("common data");
      return false;
    case Base::kLocalData:
      if (os::localDataFolder(out)) return true;
      reportMissingFolder("local data");
      return false;
    case Base::kTemp:
      return os::tempFolder(out);
    case Base::kSeparator:
      out = ZxString();
      out.append(os::kPathSeparator);
      return true;
    case Base::kWorkerLog:
      if (os::folderLayout() == os::FolderLayout::kWindowsBefore6) {
        if (!baseFolder(Base::kSystem, out)) return false;
        out.append(os::kPathSeparator).append("Temp");
        return true;
      }
      if (!baseFolder(Base::kData, out)) return false;
      out.append(os::kPathSeparator).append("logs");
      return true;
  }
  return false;
}

struct StringEntry {
  int id;
  Base base;
  // Appended to the base. Below a base folder it is a path, its folder names
  // joined with "/" here and with the platform's separator in the answer; with
  // kNone it is a word, taken as written.
  const char* suffix;
  bool program = false;  // a program file: the platform's ending (".exe") follows
};

// Every string default. A base of kNone gives the suffix alone.
const StringEntry kStrings[] = {
    {-1, Base::kConfig, ""},
    {1, Base::kConfig, "/zx.conf"},
    {101, Base::kConfig, "/zx.conf"},
    {301, Base::kConfig, "/zx.conf"},
    {401, Base::kConfig, "/zx.conf"},
    {501, Base::kConfig, "/zx.conf"},
    {601, Base::kConfig, "/zx.conf"},
    {3, Base::kNone, "/"},
    {104, Base::kNone, "/"},
    {7, Base::kNone, "passive"},
    {8, Base::kData, "/logs"},
    {9, Base::kData, "/logs"},
    {111, Base::kWorkerLog, ""},
    {12, Base::kData, "/logs/manifestlog"},
    {13, Base::kData, "/logs/supelog"},
    {16, Base::kNone, "Internal"},
    {33, Base::kNone, "Internal"},
    {17, Base::kNone, "cluster"},
    {19, Base::kConfig, "/zxwrk.conf"},
    {20, Base::kNone, "open"},
    {21, Base::kNone, "enabled"},
    {30, Base::kData, "/logs/supe5.jnl"},
    {32, Base::kTemp, ""},
    {304, Base::kTemp, ""},
    {406, Base::kTemp, ""},
    {34, Base::kNone, "none"},
    {35, Base::kData, "/logs/supervisorpid"},
    {37, Base::kConfig, "/zxsslcert.pem"},
    {124, Base::kConfig, "/zxsslcert.pem"},
    {38, Base::kConfig, "/zxsslkey.pem"},
    {125, Base::kConfig, "/zxsslkey.pem"},
    {47, Base::kInstall, "/public"},
    {49, Base::kInstall, "/html"},
    {55, Base::kData, "/data"},
    {102, Base::kInstall, "/sbin/proxy", true},
    {103, Base::kData, "/logs/worker5.jnl"},
    {109, Base::kNone, "proxy"},
    {114, Base::kData, "/logs/workerlog"},
    {117, Base::kNone, "remote"},
    {121, Base::kNone, ""},
    {122, Base::kData, "/logs/workerpid"},
    {123, Base::kNone, "local,supervisor"},
    {129, Base::kNone, "zexaproxy"},
    {130, Base::kSeparator, ""},
    {201, Base::kNone, "/src/api/perl/zx"},
    {403, Base::kInstall, "/lib/gui/icons"},
    {404, Base::kInstall, "/lib/gui/html"},
    {405, Base::kInstall, "/docs"},
    {407, Base::kInstall, "/lib/gui/pr"},
    {408, Base::kInstall, "/lib/wizard"},
    {503, Base::kNone, "localhost"},
    {505, Base::kNone, "root"},
    {506, Base::kNone, "mysql"},
    {605, Base::kInstall, "/etc/job.mail"},
    {606, Base::kInstall, "/etc/subjob.mail"},
    {607, Base::kInstall, "/etc/work.mail"},
    {609, Base::kInstall, "/etc/report.mail"},
    {1001, Base::kSystem, "/zx.conf"},
    {1002, Base::kLocalData, "/zx.conf"},
};

struct IntEntry {
  int id;
  int value;
};

const IntEntry kInts[] = {
    {10, 50001},    // supervisor_port
    {48, 44444},    // supervisor_http_port
    {49, 50002},    // supervisor_sub_port
    {701, 50002},   // the same port, as the database side asks for it
    {113, 50011},   // worker_port
    {305, 8},       // client_job_flags: "auto_mount"
    {306, 600000},  // client_timeout, milliseconds
};

bool isSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace

void offerInstallDir(const ZxString& path, int priority) {
  InstallDirState& state = installState();
  std::lock_guard<os::ZxForkSafeMutex> hold(state.lock);
  if (path.isEmpty() || priority <= state.priority) return;
  state.dir = path;
  state.priority = priority;
}

ZxString installDir() {
  InstallDirState& state = installState();
  std::lock_guard<os::ZxForkSafeMutex> hold(state.lock);
  return state.dir;
}

void resetInstallDir() {
  InstallDirState& state = installState();
  std::lock_guard<os::ZxForkSafeMutex> hold(state.lock);
  state.dir = os::defaultInstallDir();
  state.priority = 0;
}

bool defaultString(int id, ZxString& out) {
  out.clear();
  if (id == ZxSetting::kJobTypeSearchPath || id == ZxSetting::kClientJobTypeSearchPath || id == 402) {
    out = jobTypeSearchPath();
    return true;
  }
  if (id == ZxSetting::kInstallDir) {
    out = os::defaultInstallDir();
    return true;
  }
  for (const StringEntry& entry : kStrings) {
    if (entry.id != id) continue;
    ZxString value;
    if (!baseFolder(entry.base, value)) {
      out.clear();
      return false;
    }
    if (entry.base == Base::kNone) {
      value.append(entry.suffix);
    } else {
      for (const char* c = entry.suffix; *c; ++c) value.append(*c == '/' ? os::kPathSeparator : *c);
      if (entry.program) value.append(os::kProgramSuffix);
    }
    out = value;
    return true;
  }
  return true;
}

ZxString defaultString(int id) {
  ZxString out;
  defaultString(id, out);
  return out;
}

int defaultInt(int id) {
  for (const IntEntry& entry : kInts)
    if (entry.id == id) return entry.value;
  return 0;
}

ZxString parentDir(const ZxString& path) {
  const char* p = path.c_str();
  int end = path.length();
  while (end > 0 && isSeparator(p[end - 1])) --end;   // trailing separators
  while (end > 0 && !isSeparator(p[end - 1])) --end;  // the last component
  while (end > 0 && isSeparator(p[end - 1])) --end;   // separators before it
  ZxString result(p, end);
  result.append(os::kPathSeparator);
  return result;
}

ZxString jobTypeSearchPath() {
  ZxString install = installDir();
  ZxString result = install;
  result.append(os::kPathSeparator).append("types;");
  ZxString parent = parentDir(install);
  result.append(parent).append("jobtypes;");
  ZxString from, to;
  if (os::programFolderAlias(from, to)) parent = parent.replaceAll(from, to);
  result.append(parent).append("jobtypes");
  return result;
}

}  // namespace zx
