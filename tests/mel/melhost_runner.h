// Runs melhost as a child process for the MEL tests: captures standard
// output, standard error and the exit status, within a time bound, and
// parses the JSON lines of --json output.
#pragma once

#if defined(_WIN32)
#include <windows.h>

#include <thread>
#else
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace zx::meltest {

struct MelRun {
  int status = -1;  // exit status; -1 when the child did not exit normally
  bool timedOut = false;
  std::string out;
  std::string err;

  // The stdout lines that parse as JSON objects, in order.
  std::vector<nlohmann::json> json() const {
    std::vector<nlohmann::json> lines;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] != '{') continue;
      nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
      if (j.is_object()) lines.push_back(j);
    }
    return lines;
  }
};

inline bool endsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

#if defined(_WIN32)

inline std::wstring widen(const std::string& text) {
  if (text.empty()) return std::wstring();
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], n);
  return out;
}

// One argument of a command line as the C runtime splits it again: quoted,
// with the backslashes before a quote (and before the closing one) doubled.
inline std::wstring quoted(const std::wstring& arg) {
  std::wstring out = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

// Reads a pipe to its end into `sink`.
inline void drain(HANDLE pipe, std::string* sink) {
  char buf[4096];
  DWORD n = 0;
  while (ReadFile(pipe, buf, sizeof buf, &n, nullptr) && n > 0) sink->append(buf, n);
}

// The program's text-mode output with its line ends as LF.
inline std::string withoutCarriageReturns(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  return out;
}

#endif

// Runs ZX_MELHOST_PATH with `args`; standard input is /dev/null (NUL). `env`
// changes the child's environment: "NAME=VALUE" sets, a bare "NAME" unsets.
// The child is killed after `timeoutSeconds` (sanitizer builds are slow,
// hence the generous default).
#if defined(_WIN32)
inline MelRun runMelhost(const std::vector<std::string>& args, int timeoutSeconds = 60,
                         const std::vector<std::string>& env = {}) {
  MelRun run;
  // The child inherits this process's environment, changed for the call
  // and restored afterwards (the tests run one child at a time).
  std::vector<std::pair<std::wstring, std::wstring>> saved;
  std::vector<bool> wasSet;
  for (const std::string& e : env) {
    const size_t eq = e.find('=');
    const std::wstring name = widen(e.substr(0, eq));
    wchar_t old[32767];
    const DWORD n = GetEnvironmentVariableW(name.c_str(), old, 32767);
    saved.emplace_back(name, std::wstring(old, n));
    wasSet.push_back(n > 0 || GetLastError() != ERROR_ENVVAR_NOT_FOUND);
    SetEnvironmentVariableW(name.c_str(),
                            eq == std::string::npos ? nullptr : widen(e.substr(eq + 1)).c_str());
  }
  std::wstring line = quoted(widen(ZX_MELHOST_PATH));
  for (const std::string& a : args) line += L" " + quoted(widen(a));

  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE outRead = nullptr, outWrite = nullptr, errRead = nullptr, errWrite = nullptr;
  CreatePipe(&outRead, &outWrite, &inherit, 0);
  CreatePipe(&errRead, &errWrite, &inherit, 0);
  SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
  HANDLE nul = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                           0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nul;
  startup.hStdOutput = outWrite;
  startup.hStdError = errWrite;
  PROCESS_INFORMATION child{};
  const bool started =
      CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child) != 0;
  CloseHandle(outWrite);
  CloseHandle(errWrite);
  CloseHandle(nul);
  for (size_t i = saved.size(); i-- > 0;)
    SetEnvironmentVariableW(saved[i].first.c_str(), wasSet[i] ? saved[i].second.c_str() : nullptr);
  if (started) {
    std::thread out(drain, outRead, &run.out), err(drain, errRead, &run.err);
    if (WaitForSingleObject(child.hProcess, static_cast<DWORD>(timeoutSeconds) * 1000) == WAIT_TIMEOUT) {
      run.timedOut = true;
      TerminateProcess(child.hProcess, 1);
      WaitForSingleObject(child.hProcess, INFINITE);
    }
    out.join();
    err.join();
    DWORD code = 0;
    if (!run.timedOut && GetExitCodeProcess(child.hProcess, &code)) run.status = static_cast<int>(code);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
  }
  CloseHandle(outRead);
  CloseHandle(errRead);
  run.out = withoutCarriageReturns(run.out);
  run.err = withoutCarriageReturns(run.err);
  return run;
}
#else
inline MelRun runMelhost(const std::vector<std::string>& args, int timeoutSeconds = 60,
                         const std::vector<std::string>& env = {}) {
  MelRun run;
  int outPipe[2], errPipe[2];
  if (pipe(outPipe) != 0) return run;
  if (pipe(errPipe) != 0) {
    close(outPipe[0]);
    close(outPipe[1]);
    return run;
  }
  std::vector<std::string> argv0 = {ZX_MELHOST_PATH};
  argv0.insert(argv0.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argv0) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    for (const std::string& e : env) {
      size_t eq = e.find('=');
      if (eq == std::string::npos)
        unsetenv(e.c_str());
      else
        setenv(e.substr(0, eq).c_str(), e.c_str() + eq + 1, 1);
    }
    int devnull = open("/dev/null", O_RDONLY);
    if (devnull >= 0) dup2(devnull, 0);
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    close(outPipe[0]);
    close(errPipe[0]);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(outPipe[1]);
  close(errPipe[1]);
  if (pid < 0) {
    close(outPipe[0]);
    close(errPipe[0]);
    return run;
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&run.out, &run.err};
  int openCount = 2;
  while (openCount > 0) {
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      run.timedOut = true;
      kill(pid, SIGKILL);
      break;
    }
    if (poll(fds, 2, static_cast<int>(left.count())) < 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[4096];
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, static_cast<size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --openCount;
      }
    }
  }
  for (pollfd& p : fds)
    if (p.fd >= 0) close(p.fd);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  if (WIFEXITED(wstatus)) run.status = WEXITSTATUS(wstatus);
  return run;
}
#endif

// A temporary directory, removed with its contents at destruction.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zx_mel_XXXXXX").string();
    if (mkdtemp(&pattern[0])) path_ = pattern;
    // With "/" between folder names on Windows too, which takes them: the
    // tests write these paths into MEL strings, where "\" escapes.
    for (char& c : path_)
      if (c == '\\') c = '/';
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // Writes `text` to `name` inside the directory; answers the full path.
  std::string write(const std::string& name, const std::string& text) const {
    std::string p = path_ + "/" + name;
    std::filesystem::create_directories(std::filesystem::path(p).parent_path());
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }

 private:
  std::string path_;
};

}  // namespace zx::meltest
