/* The C API from C: every function's main path and its errors, handles on
 * many threads at once, calls that overlap, a cancel that ends a waiting
 * call, a fork while other threads are inside calls, and a failure that
 * writes nothing to the console.
 *
 * Compiled as C99 against include/zx/zx.h and linked with the shared
 * library. Run with the name of one test (CTest runs each as its own
 * process), or with none for all. The environment names the supervisors:
 *   ZX_CONF_DIR           the fixture's zx.conf folder (its supervisor)
 *   ZX_SLOW_SUPERVISOR    the folder of a supervisor that holds each answer
 *                         200 ms (its port file)
 * Everything goes to 127.0.0.1. */
#include <zx/zx.h>

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#if defined(_WIN32)
// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on
#include <fcntl.h>
#include <io.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

/* ---- A small harness ------------------------------------------------------- */

static int failures = 0;

// Records a failed condition and goes on, so one run reports every failing check instead of
// stopping at the first; the do/while(0) wrapper lets it stand as a single statement after an
// unbraced if, as the 65-level check below does.
#define CHECK(cond)                                                            \
  do {                                                                         \
    if (!(cond)) {                                                             \
      fprintf(stderr, "%s:%d: CHECK failed: %s\n", __FILE__, __LINE__, #cond); \
      ++failures;                                                              \
    }                                                                          \
  } while (0)

// Evaluates `got` once into got_, so a call written as the argument runs only once even though its
// value is both compared and printed; the failure line shows both statuses and the call's text.
#define CHECK_STATUS(got, want)                                                                        \
  do {                                                                                                 \
    int got_ = (got);                                                                                  \
    if (got_ != (want)) {                                                                              \
      fprintf(stderr, "%s:%d: status %d, expected %d (%s)\n", __FILE__, __LINE__, got_, (want), #got); \
      ++failures;                                                                                      \
    }                                                                                                  \
  } while (0)

// Answers 0 for a NULL text or part instead of passing NULL to strstr, so a check on an output
// that a failing call left NULL fails rather than crashing.
static int contains(const char* text, const char* part) { return text && part && strstr(text, part) != NULL; }

// Milliseconds on a monotonic clock, so the differences the timing tests take are not disturbed by
// changes to the wall clock; only differences between two readings mean anything.
static double now_ms(void) {
#if defined(_WIN32)
  LARGE_INTEGER frequency, counter;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&counter);
  return (double)counter.QuadPart * 1000.0 / (double)frequency.QuadPart;
#else
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec * 1000.0 + (double)t.tv_nsec / 1e6;
#endif
}

static void sleep_ms(int ms) {
#if defined(_WIN32)
  Sleep((DWORD)ms);
#else
  struct timespec t;
  // nanosleep takes whole seconds and the rest in nanoseconds: 1300 ms becomes 1 s and 300000000
  // ns.
  t.tv_sec = ms / 1000;
  t.tv_nsec = (long)(ms % 1000) * 1000000L;
  nanosleep(&t, NULL);
#endif
}

/* Threads, the same on both platforms. */
typedef void* (*thread_fn)(void*);
#if defined(_WIN32)
typedef HANDLE thread_t;
struct thread_start {
  thread_fn fn;
  void* arg;
};
// Adapts the POSIX-style thread function to the signature CreateThread wants; the start record was
// allocated by thread_create and is freed here, after the function returns, because it must
// outlive thread_create's stack frame.
static DWORD WINAPI thread_trampoline(LPVOID p) {
  struct thread_start* s = (struct thread_start*)p;
  s->fn(s->arg);
  free(s);
  return 0;
}
// Answers 0 on success and nonzero on failure, the same convention pthread_create uses, so callers
// check both platforms alike.
static int thread_create(thread_t* t, thread_fn fn, void* arg) {
  struct thread_start* s = (struct thread_start*)malloc(sizeof *s);
  if (!s) return -1;
  s->fn = fn;
  s->arg = arg;
  *t = CreateThread(NULL, 0, thread_trampoline, s, 0, NULL);
  return *t ? 0 : -1;
}
static void thread_join(thread_t t) {
  WaitForSingleObject(t, INFINITE);
  CloseHandle(t);
}
#else
typedef pthread_t thread_t;
static int thread_create(thread_t* t, thread_fn fn, void* arg) { return pthread_create(t, NULL, fn, arg); }
static void thread_join(thread_t t) { pthread_join(t, NULL); }
#endif

/* The "host:port" of the supervisor whose folder (holding its port file) the
 * variable names; NULL when it is not set. */
static const char* supervisor_of(const char* variable, char* out, size_t size) {
  // The supervisor writes its port into a file named "port" in its folder; an unset variable, a
  // missing file, unreadable text or a port of 0 or less all answer NULL, which the tests turn
  // into a skip through NEED.
  const char* folder = getenv(variable);
  char path[4096];
  FILE* f;
  int port = 0;
  if (!folder || !*folder) return NULL;
  snprintf(path, sizeof path, "%s/port", folder);
  f = fopen(path, "r");
  if (!f) return NULL;
  if (fscanf(f, "%d", &port) != 1) port = 0;
  fclose(f);
  if (port <= 0) return NULL;
  snprintf(out, size, "127.0.0.1:%d", port);
  return out;
}

/* A handle on the supervisor the variable names, with a time limit. */
static zx_client* handle_on(const char* variable, double timeout) {
  char supervisor[64], options[160];
  zx_client* client = NULL;
  if (!supervisor_of(variable, supervisor, sizeof supervisor)) return NULL;
  // %g writes 30 as "30" and 0.1 as "0.1", both valid JSON numbers.
  snprintf(options, sizeof options, "{\"supervisor\": \"%s\", \"timeout\": %g}", supervisor, timeout);
  // A refused zx_client_new can still hand back a handle (the options test relies on that to read
  // its message), so it is freed here before answering NULL.
  if (zx_client_new(options, &client) != ZX_OK) {
    zx_client_free(client);
    return NULL;
  }
  return client;
}

// Ends the calling test without counting a failure when no supervisor is configured, so the suite
// still passes on a machine without one.
#define NEED(client)                                                 \
  do {                                                               \
    if (!(client)) {                                                 \
      fprintf(stderr, "skipped: no supervisor (set ZX_CONF_DIR)\n"); \
      return;                                                        \
    }                                                                \
  } while (0)

/* A listening socket on 127.0.0.1 that never accepts: a supervisor that takes
 * the connection and never answers. Its port, or 0. */
static int stalled_port(int* socket_out) {
  struct sockaddr_in a;
#if defined(_WIN32)
  int size = sizeof a;
  SOCKET s;
  WSADATA data;
  // Winsock must be started before socket() works on Windows.
  WSAStartup(MAKEWORD(2, 2), &data);
  s = socket(AF_INET, SOCK_STREAM, 0);
  if (s == INVALID_SOCKET) return 0;
#else
  socklen_t size = sizeof a;
  int s = socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return 0;
#endif
  memset(&a, 0, sizeof a);
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(0x7F000001u);
  // Port 0 lets the system choose a free port; getsockname then reads back which one. Because the
  // socket listens, a client's connect completes, but nothing is ever read or answered, so the
  // call waits until its time limit or a cancel ends it.
  a.sin_port = 0;
  if (bind(s, (struct sockaddr*)&a, sizeof a) != 0 || listen(s, 16) != 0 ||
      getsockname(s, (struct sockaddr*)&a, &size) != 0)
    return 0;
  *socket_out = (int)s;
  return ntohs(a.sin_port);
}

static void close_socket(int s) {
#if defined(_WIN32)
  closesocket((SOCKET)s);
#else
  close(s);
#endif
}

/* Submits one job named `name` and answers its id as a text ("12"). */
static int submit_one(zx_client* client, const char* name, char* id, size_t size) {
  char job[256];
  char* accepted = NULL;
  const char* at;
  int status;
  // One job with priority 40 and a one-item agenda; `name` is put into the JSON as is, so it must
  // need no escaping.
  snprintf(job, sizeof job, "{\"name\": \"%s\", \"priority\": 40, \"agenda\": [{\"name\": \"1\"}]}", name);
  status = zx_submit(client, job, &accepted);
  if (status != ZX_OK) return status;
  at = strstr(accepted, "\"id\":");
  // Takes the digits after "\"id\":" from the acceptance text; the format reads at most 15 digits,
  // so `id` needs 16 bytes. An answer without a numeric id counts as ZX_E_INTERNAL even though the
  // submit itself succeeded.
  if (!at || sscanf(at + 5, "%15[0-9]", id) != 1) status = ZX_E_INTERNAL;
  (void)size;
  zx_free(accepted);
  return status;
}

/* ---- Tests ------------------------------------------------------------------ */

static void test_version_and_handles(void) {
  // The version text must be non-empty and contain a dash; the API number must be at least the one
  // this test was compiled against.
  zx_client* client = NULL;
  CHECK(zx_api_version() >= ZX_API_VERSION);
  CHECK(strlen(zx_version()) > 0 && strchr(zx_version(), '-') != NULL);

  CHECK_STATUS(zx_client_new(NULL, &client), ZX_OK);
  CHECK(client != NULL);
  CHECK(strcmp(zx_client_message(client), "") == 0);
  CHECK_STATUS(zx_client_error_code(client), 0);
  zx_client_free(client);
  CHECK_STATUS(zx_client_new("{}", &client), ZX_OK);
  zx_client_free(client);

  {
    /* Options refused, each naming what: the handle still holds the message. */
    static const char* const refused[][2] = {
        {"[]", "not a JSON object"},
        {"{\"supervisor\": 5}", "supervisor"},
        {"{\"supervisor\": \"host:0\"}", "not host[:port]"},
        {"{\"supervisor\": \"127.0.0.1:1\\u0000junk\"}", "not host[:port]"},
        {"{\"timeout\": 0}", "timeout"},
        {"{\"timeout\": 86401}", "timeout"},
        {"{\"timeout\": \"5\"}", "timeout"},
        {"{\"user\": \"\"}", "user"},
        {"{\"nmae\": 1}", "unknown key 'nmae'"},
        {"{\"timeout\": 1", "not a JSON object"},
    };
    size_t i;
    for (i = 0; i < sizeof refused / sizeof refused[0]; ++i) {
      client = NULL;
      CHECK_STATUS(zx_client_new(refused[i][0], &client), ZX_E_INPUT);
      // Even a refused call answers a handle, which is how its message can be read afterwards.
      CHECK(client != NULL);
      if (client && !contains(zx_client_message(client), refused[i][1]))
        fprintf(stderr, "options %s: message '%s'\n", refused[i][0], zx_client_message(client)), ++failures;
      zx_client_free(client);
    }
  }
  // A NULL place for the handle is misuse, not bad input; freeing NULL handles and buffers and
  // asking a NULL handle for its message must all be harmless.
  CHECK_STATUS(zx_client_new("{}", NULL), ZX_E_MISUSE);
  zx_client_free(NULL);
  zx_free(NULL);
  CHECK(strcmp(zx_client_message(NULL), "") == 0);
}

static void test_null_handles_and_outputs(void) {
  // Every call here passes a NULL handle or a NULL output and must answer ZX_E_MISUSE; the two
  // void calls at the end pass if they simply return.
  char* out = (char*)1;
  long long number = 0;
  zx_client* client = NULL;
  CHECK_STATUS(zx_frames(NULL, "1-3", &out), ZX_E_MISUSE);
  CHECK_STATUS(zx_submit(NULL, "{}", &out), ZX_E_MISUSE);
  CHECK_STATUS(zx_jobs(NULL, NULL, &out), ZX_E_MISUSE);
  CHECK_STATUS(zx_command(NULL, "kill", "{}", &out), ZX_E_MISUSE);
  CHECK_STATUS(zx_ping(NULL, &out), ZX_E_MISUSE);
  CHECK_STATUS(zx_flags(NULL, "mail", &number), ZX_E_MISUSE);
  CHECK_STATUS(zx_client_new(NULL, &client), ZX_OK);
  CHECK_STATUS(zx_frames(client, "1-3", NULL), ZX_E_MISUSE);
  CHECK_STATUS(zx_jobs(client, NULL, NULL), ZX_E_MISUSE);
  CHECK_STATUS(zx_flags(client, "mail", NULL), ZX_E_MISUSE);
  zx_cancel(NULL);
  zx_set_log(NULL, NULL, NULL);
  zx_client_free(client);
}

static void test_offline_rules(void) {
  zx_client* client = NULL;
  char* out = NULL;
  long long number = 0;
  CHECK_STATUS(zx_client_new(NULL, &client), ZX_OK);

  // None of these calls needs a supervisor: frame lists, chunks, packing, flags and job types are
  // all worked out locally on a handle made with no options.
  CHECK_STATUS(zx_frames(client, "1-3,7", &out), ZX_OK);
  CHECK(out && strcmp(out, "[\"1\",\"2\",\"3\",\"7\"]") == 0);
  zx_free(out);
  // 1-100000000 is refused as too many frames, leaves the output NULL and names frames in the
  // message.
  CHECK_STATUS(zx_frames(client, "1-100000000", &out), ZX_E_INPUT);
  CHECK(out == NULL);
  CHECK(contains(zx_client_message(client), "frames"));

  // Chunks of 2 over 1-5: 1-2, 3-4 and the leftover 5 on its own; a chunk size of 0 is refused.
  CHECK_STATUS(zx_chunks(client, 2, "1-5", &out), ZX_OK);
  CHECK(out && strcmp(out, "[\"1-2\",\"3-4\",\"5\"]") == 0);
  zx_free(out);
  CHECK_STATUS(zx_chunks(client, 0, "1-5", &out), ZX_E_INPUT);

  // Packing turns a JSON object into the key-value text form; the list becomes a quoted
  // parenthesised group with "b c" quoted inside it, and unpacking it back gives every value as
  // text, so the number 5 returns as "5".
  CHECK_STATUS(zx_pack(client, "{\"k\": [\"a\", \"b c\"], \"n\": 5}", &out), ZX_OK);
  CHECK(out && strcmp(out, "{k \"(a \\\"b c\\\")\" n 5}") == 0);
  if (out) {
    char* back = NULL;
    CHECK_STATUS(zx_unpack(client, out, &back), ZX_OK);
    CHECK(back && strcmp(back, "{\"k\":[\"a\",\"b c\"],\"n\":\"5\"}") == 0);
    zx_free(back);
  }
  zx_free(out);
  CHECK_STATUS(zx_pack(client, "{\"k\": null}", &out), ZX_E_INPUT);
  CHECK_STATUS(zx_pack(client, "{\"k\": ", &out), ZX_E_INPUT);
  /* 64 levels are written whole; one more is refused as too deep (it was
   * once taken in and then reported as out of memory). */
  {
    // Room for 65 brackets each side, the '1' and the NUL: 132 of the 138 bytes.
    char deep[2 * 65 + 8];
    int levels;
    for (levels = 64; levels <= 65; ++levels) {
      int i, n = 0;
      for (i = 0; i < levels; ++i) deep[n++] = '[';
      deep[n++] = '1';
      for (i = 0; i < levels; ++i) deep[n++] = ']';
      deep[n] = '\0';
      // 64 levels of nesting must pack; 65 must be refused as bad input with a message naming the
      // depth limit, and the output freed either way.
      CHECK_STATUS(zx_pack(client, deep, &out), levels == 64 ? ZX_OK : ZX_E_INPUT);
      if (levels == 65) CHECK(contains(zx_client_message(client), "nested deeper than 64 levels"));
      zx_free(out);
      out = NULL;
    }
  }
  /* Keys keep their order both ways. */
  CHECK_STATUS(zx_pack(client, "{\"n\": 12, \"f\": 0.5, \"a\": {\"z\": true, \"b\": \"x\"}}", &out), ZX_OK);
  // Keys keep their written order n, f, a; true packs as 1 and the nested object becomes a quoted
  // group.
  CHECK(out && strcmp(out, "{n 12 f 0.5 a \"{z 1 b x}\"}") == 0);
  zx_free(out);
  CHECK_STATUS(zx_unpack(client, "{z 1 b \"(x y)\"}", &out), ZX_OK);
  CHECK(out && strcmp(out, "{\"z\":\"1\",\"b\":[\"x\",\"y\"]}") == 0);
  zx_free(out);
  /* A nested level left unquoted, or a key without a value, would lose
   * elements: refused. */
  {
    // Each text would lose elements if read leniently (an unquoted nested group, a key without a
    // value, a bracket never closed), so each must be refused with a message beginning "package: "
    // and no output.
    const char* lossy[] = {"{k (a b)}", "{k v x}", "(a {b c)", "{k v"};
    size_t i;
    for (i = 0; i < sizeof lossy / sizeof lossy[0]; ++i) {
      CHECK_STATUS(zx_unpack(client, lossy[i], &out), ZX_E_INPUT);
      CHECK(out == NULL && contains(zx_client_message(client), "package: "));
    }
  }

  // Flag names give a nonzero number, which zx_flag_names must turn back into both names; an
  // unknown name is refused and named in the message.
  CHECK_STATUS(zx_flags(client, "mail,elite", &number), ZX_OK);
  CHECK(number != 0);
  {
    char* names = NULL;
    CHECK_STATUS(zx_flag_names(client, number, &names), ZX_OK);
    CHECK(names && contains(names, "\"mail\"") && contains(names, "\"elite\""));
    zx_free(names);
  }
  CHECK_STATUS(zx_flags(client, "mail,nosuch", &number), ZX_E_INPUT);
  CHECK(contains(zx_client_message(client), "nosuch"));

  CHECK_STATUS(zx_job_types(client, &out), ZX_OK);
  CHECK(out && out[0] == '[');
  zx_free(out);
  // An unknown job type is refused as input and named in the message.
  CHECK_STATUS(zx_job_config(client, "no-such-type", &out), ZX_E_INPUT);
  CHECK(contains(zx_client_message(client), "no-such-type"));

  CHECK_STATUS(zx_operations(client, &out), ZX_OK);
  CHECK(contains(out, "\"kill\"") && contains(out, "\"zxkill\"") && contains(out, "\"priority\""));
  zx_free(out);
  zx_client_free(client);
}

/* ---- The preflight ---------------------------------------------------------- */

/* `text` as the inside of a JSON string (backslashes and quotes escaped). */
static void json_text(const char* text, char* out, size_t size) {
  // Escapes only backslashes and quotes, which is enough for the paths it is used on: a Windows
  // folder C:\Temp becomes C:\\Temp inside the JSON.
  size_t n = 0;
  // Stops while three bytes remain so an escape, its character and the NUL always fit; a longer
  // text is cut short.
  for (; *text && n + 3 < size; ++text) {
    if (*text == '\\' || *text == '"') out[n++] = '\\';
    out[n++] = *text;
  }
  out[n] = '\0';
}

static void write_text(const char* path, const char* text) {
  FILE* f = fopen(path, "wb");
  if (!f) return;
  fputs(text, f);
  fclose(f);
}

static void make_folder(const char* path) {
#if defined(_WIN32)
  CreateDirectoryA(path, NULL);
#else
  mkdir(path, 0700);
#endif
}

static void set_variable(const char* name, const char* value) {
#if defined(_WIN32)
  // Windows keeps the process environment and the C runtime's copy apart, so both are set, so that
  // the library finds the value whether it reads it through the system or through getenv.
  SetEnvironmentVariableA(name, value);
  {
    char both[4200];
    snprintf(both, sizeof both, "%s=%s", name, value);
    _putenv(both);
  }
#else
  setenv(name, value, 1);
#endif
}

/* A new private folder in the temporary folder; "" when none could be made. */
static void temporary_folder(char* out, size_t size) {
#if defined(_WIN32)
  char base[MAX_PATH + 1];
  DWORD n = GetTempPathA(sizeof base, base);
  out[0] = '\0';
  // GetTempPathA answers 0 on failure and a length past the buffer when it would not fit; either
  // leaves `out` empty.
  if (n == 0 || n > MAX_PATH) return;
  // The temporary path already ends in a backslash, so the folder name follows it directly; the
  // process id keeps parallel runs apart.
  snprintf(out, size, "%szx-preflight-%lu", base, (unsigned long)GetCurrentProcessId());
  if (!CreateDirectoryA(out, NULL)) out[0] = '\0';
#else
  const char* base = getenv("TMPDIR");
  // mkdtemp replaces the six X's to make a new folder only this process can use, and on failure
  // the name is emptied.
  snprintf(out, size, "%s/zx-preflight-XXXXXX", base && *base ? base : "/tmp");
  if (!mkdtemp(out)) out[0] = '\0';
#endif
}

static int count_of(const char* text, const char* part) {
  // Counts non-overlapping occurrences by restarting after each match; the preflight test uses it
  // to count findings by their "\"code\":" keys.
  int n = 0;
  const char* at = text;
  while (at && (at = strstr(at, part)) != NULL) ++n, at += strlen(part);
  return n;
}

static void test_preflight_reports_planted_problems(void) {
#if defined(_WIN32)
  const char sep = '\\';
  const int windows = 1;
#else
  const char sep = '/';
  const int windows = 0;
#endif
  // Each case is a job and up to three findings its report must contain, ended by the first NULL;
  // Windows gets its own list because drive letters name real drives there and are also checked
  // for existence.
  struct {
    const char* job; /* "%s" stands for the folder, as a JSON text */
    const char* found[3];
    const char* foundOnWindows[3];
  } cases[] = {
      {"{\"name\": \"scene in a temporary folder\", \"package\": {\"scene\": \"%s/scene.mb\"}}",
       {"\"code\":\"path.temp\",\"key\":\"package.scene\""},
       {"\"code\":\"path.temp\",\"key\":\"package.scene\""}},
      {"{\"name\": \"missing texture\", \"package\": {\"textures\": [\"%s/scene.mb\", \"%s/missing.tif\"]}}",
       {"\"code\":\"path.temp\",\"key\":\"package.textures[0]\"",
        "\"code\":\"path.missing\",\"key\":\"package.textures[1]\""},
       {"\"code\":\"path.temp\",\"key\":\"package.textures[0]\"",
        "\"code\":\"path.missing\",\"key\":\"package.textures[1]\""}},
      {"{\"name\": \"drive outside the drive map\", \"package\": {\"texture\": \"Q:\\\\tex\\\\wood.tif\"}}",
       {"\"level\":\"warning\",\"code\":\"path.unmapped\",\"key\":\"package.texture\""},
       {"\"level\":\"error\",\"code\":\"path.missing\",\"key\":\"package.texture\""}},
      {"{\"name\": \"drive of the drive map\", \"package\": {\"scene\": \"Z:\\\\shots\\\\a.mb\"}}",
       {"\"level\":\"note\",\"code\":\"path.mapped\",\"key\":\"package.scene\""},
       {"\"code\":\"path.mapped\",\"key\":\"package.scene\"",
        "\"code\":\"path.missing\",\"key\":\"package.scene\""}},
      {"{\"name\": \"overlap\", \"agenda\": [{\"name\": \"1-5\"}, {\"name\": \"5-10\"}]}",
       {"\"level\":\"warning\",\"code\":\"frames.overlap\",\"key\":\"agenda[1]\""},
       {"\"level\":\"warning\",\"code\":\"frames.overlap\",\"key\":\"agenda[1]\""}},
      {"{\"name\": \"short\", \"agenda\": [{\"name\": \"1-5\"}, {\"name\": \"6-10\"}, {\"name\": \"11-12\"}]}",
       {"\"level\":\"note\",\"code\":\"chunk.short\",\"key\":\"agenda[2]\""},
       {"\"level\":\"note\",\"code\":\"chunk.short\",\"key\":\"agenda[2]\""}},
      {"{\"name\": \"gated\", \"prototype\": \"oldmaya\"}",
       {"\"level\":\"error\",\"code\":\"jobtype.refused\",\"key\":\"prototype\""},
       {"\"level\":\"error\",\"code\":\"jobtype.refused\",\"key\":\"prototype\""}},
      {"{\"name\": \"priority\", \"priority\": 5000}",
       {"\"level\":\"warning\",\"code\":\"priority.range\",\"key\":\"priority\""},
       {"\"level\":\"warning\",\"code\":\"priority.range\",\"key\":\"priority\""}},
  };
  // `dirJson` is twice `dir` because escaping can double every byte.
  char dir[1024], dirJson[2048], path[1400], job[8192];
  zx_client* client = NULL;
  char* out = NULL;
  size_t i;
  int k;
  temporary_folder(dir, sizeof dir);
  if (!dir[0]) {
    fprintf(stderr, "no temporary folder could be made\n");
    ++failures;
    return;
  }
  // The folder is escaped once and put into each job where "%s" stands for it.
  json_text(dir, dirJson, sizeof dirJson);
  /* This run's own zx.conf (a drive map) and job types (one refused by its
   * version gate); the scene, a file in the temporary folder. */
  snprintf(path, sizeof path, "%s%cetc", dir, sep);
  make_folder(path);
  // Pointing ZX_CONF_DIR at this run's etc folder makes the library read the drive map written
  // next, in which Z: stands for a share; Q: is not in it.
  set_variable("ZX_CONF_DIR", path);
  snprintf(path, sizeof path, "%s%cetc%czx.conf", dir, sep, sep);
  write_text(path, "client_drive_map = {Z:|\\\\srv\\proj}\n");
  snprintf(path, sizeof path, "%s%ctypes", dir, sep);
  make_folder(path);
  // ZXPATH names the folder of job types; oldmaya's job.conf asks for a minimum version the
  // library is expected to refuse, which the "gated" case reports as jobtype.refused.
  set_variable("ZXPATH", path);
  snprintf(path, sizeof path, "%s%ctypes%coldmaya", dir, sep, sep);
  make_folder(path);
  snprintf(path, sizeof path, "%s%ctypes%coldmaya%cjob.conf", dir, sep, sep, sep);
  write_text(path, "minimum_zexa_version = 9.0\n");
  snprintf(path, sizeof path, "%s%cscene.mb", dir, sep);
  // The scene file exists, so it is reported only for lying in a temporary folder, while
  // missing.tif beside it is reported as missing.
  write_text(path, "scene");

  CHECK_STATUS(zx_client_new(NULL, &client), ZX_OK);
  for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    // The first case substitutes one %s and the second two; snprintf ignores the extra argument
    // when the format has only one.
    const char* const* found = windows ? cases[i].foundOnWindows : cases[i].found;
    int expected = 0;
    snprintf(job, sizeof job, cases[i].job, dirJson, dirJson);
    CHECK_STATUS(zx_preflight(client, job, &out), ZX_OK);
    if (!out) {
      fprintf(stderr, "%s: no report (%s)\n", job, zx_client_message(client)), ++failures;
      continue;
    }
    // Every expected finding must appear, and the count of "\"code\":" keys must equal how many
    // were expected, so an extra finding fails the case too.
    for (k = 0; k < 3 && found[k]; ++k, ++expected)
      if (!contains(out, found[k])) fprintf(stderr, "%s: no %s in\n%s\n", job, found[k], out), ++failures;
    /* ... and nothing else. */
    if (count_of(out, "\"code\":") != expected)
      fprintf(stderr, "%s: %d findings for %d in\n%s\n", job, count_of(out, "\"code\":"), expected, out),
          ++failures;
    // Whatever the findings, the report keeps its overall shape: jobs, each with its job, sources,
    // work and findings.
    CHECK(contains(out, "{\"jobs\":[{\"job\":{") && contains(out, "\"sources\":{") &&
          contains(out, "\"work\":[") && contains(out, "\"findings\":["));
    zx_free(out);
    out = NULL;
  }
  /* Jobs that cannot be read are refused; a NULL output is misuse. */
  CHECK_STATUS(zx_preflight(client, "{\"name\": ", &out), ZX_E_INPUT);
  CHECK(out == NULL);
  CHECK_STATUS(zx_preflight(client, NULL, &out), ZX_E_MISUSE);
  CHECK_STATUS(zx_preflight(client, "{}", NULL), ZX_E_MISUSE);
  zx_client_free(client);

  // Files go first and then folders innermost out, because a folder can only be removed once
  // empty.
  snprintf(path, sizeof path, "%s%cscene.mb", dir, sep);
  remove(path);
  snprintf(path, sizeof path, "%s%cetc%czx.conf", dir, sep, sep);
  remove(path);
  snprintf(path, sizeof path, "%s%ctypes%coldmaya%cjob.conf", dir, sep, sep, sep);
  remove(path);
#if defined(_WIN32)
  snprintf(path, sizeof path, "%s\\types\\oldmaya", dir);
  RemoveDirectoryA(path);
  snprintf(path, sizeof path, "%s\\types", dir);
  RemoveDirectoryA(path);
  snprintf(path, sizeof path, "%s\\etc", dir);
  RemoveDirectoryA(path);
  RemoveDirectoryA(dir);
#else
  snprintf(path, sizeof path, "%s/types/oldmaya", dir);
  rmdir(path);
  snprintf(path, sizeof path, "%s/types", dir);
  rmdir(path);
  snprintf(path, sizeof path, "%s/etc", dir);
  rmdir(path);
  rmdir(dir);
#endif
}

static void test_selections_refused_before_sending(void) {
  /* Nothing reaches the supervisor: a handle that names none still refuses. */
  zx_client* client = NULL;
  char* out = NULL;
  static const char* const refused[][2] = {
      {"{}", "name job ids or a filter"},
      {"{\"ids\": [\"abc\"]}", "'abc' is not a job id"},
      {"{\"ids\": [0]}", "'0' is not a job id"},
      {"{\"ids\": [true]}", "a job id is a text"},
      {"{\"nmae\": \"x\"}", "unknown key 'nmae'"},
      {"{\"running\": 1}", "expected a boolean"},
      {"{\"user\": [1]}", "expected a text or an integer"},
      {"{\"ids\": [1]", "not a JSON object"},
  };
  size_t i;
  CHECK_STATUS(zx_client_new("{\"supervisor\": \"127.0.0.1:1\", \"timeout\": 2}", &client), ZX_OK);
  for (i = 0; i < sizeof refused / sizeof refused[0]; ++i) {
    CHECK_STATUS(zx_command(client, "kill", refused[i][0], &out), ZX_E_INPUT);
    if (!contains(zx_client_message(client), refused[i][1]))
      fprintf(stderr, "selection %s: message '%s'\n", refused[i][0], zx_client_message(client)), ++failures;
  }
  // An unknown command and "jobs", which is a query rather than a job command, are both refused as
  // input.
  CHECK_STATUS(zx_command(client, "explode", "{\"ids\": [1]}", &out), ZX_E_INPUT);
  CHECK(contains(zx_client_message(client), "'explode' is not a job command"));
  CHECK_STATUS(zx_command(client, "jobs", "{\"ids\": [1]}", &out), ZX_E_INPUT);
  CHECK_STATUS(zx_jobs(client, "{\"ids\": [1], \"wrok\": true}", &out), ZX_E_INPUT);
  CHECK(contains(zx_client_message(client), "unknown key 'wrok'"));
  CHECK_STATUS(zx_modify(client, "{\"ids\": [1]}", "{\"color\": \"red\"}", &out), ZX_E_INPUT);
  CHECK_STATUS(zx_submit(client, "{\"name\": \"a\"", &out), ZX_E_INPUT);
  CHECK(out == NULL);
  zx_client_free(client);
}

static void test_a_jobs_life(void) {
  // The handle addresses the fixture's supervisor with a 30 s limit; the test is skipped when
  // there is none.
  zx_client* client = handle_on("ZX_CONF_DIR", 30);
  char id[16], selection[64], *out = NULL;
  NEED(client);
  // The job must first show as pending under its own name; "user": "all" lists it whoever
  // submitted it.
  CHECK_STATUS(submit_one(client, "c-api-life", id, sizeof id), ZX_OK);
  snprintf(selection, sizeof selection, "{\"ids\": [\"%s\"], \"user\": \"all\"}", id);
  CHECK_STATUS(zx_jobs(client, selection, &out), ZX_OK);
  CHECK(contains(out, "\"name\":\"c-api-life\"") && contains(out, "\"status\":\"pending\""));
  CHECK(contains(out, "\"submittime\":\"20"));
  zx_free(out);

  snprintf(selection, sizeof selection, "{\"ids\": [\"%s\"], \"user\": \"all\", \"work\": true}", id);
  CHECK_STATUS(zx_jobs(client, selection, &out), ZX_OK);
  CHECK(contains(out, "\"agenda\":[{"));
  zx_free(out);

  // Ids may be given as numbers too; suspend answers the ids it acted on, here exactly the one
  // job.
  snprintf(selection, sizeof selection, "{\"ids\": [%s]}", id);
  CHECK_STATUS(zx_command(client, "suspend", selection, &out), ZX_OK);
  {
    char want[32];
    snprintf(want, sizeof want, "[\"%s\"]", id);
    CHECK(out && strcmp(out, want) == 0);
  }
  zx_free(out);
  // The change of priority to 80 and the suspension must both show in the next listing.
  CHECK_STATUS(zx_modify(client, selection, "{\"priority\": 80}", &out), ZX_OK);
  zx_free(out);
  snprintf(selection, sizeof selection, "{\"ids\": [\"%s\"], \"user\": \"all\"}", id);
  CHECK_STATUS(zx_jobs(client, selection, &out), ZX_OK);
  CHECK(contains(out, "\"priority\":80") && contains(out, "\"status\":\"suspended\""));
  zx_free(out);

  /* A job nobody has: its id is named. */
  CHECK_STATUS(zx_command(client, "kill", "{\"ids\": [\"999999999\"]}", &out), ZX_E_NOT_FOUND);
  CHECK(contains(zx_client_message(client), "999999999"));
  CHECK_STATUS(zx_client_error_code(client), 3063);
  zx_free(out);

  /* A job the supervisor will not act on, with its reason, is a refusal,
   * not a success that names fewer jobs. */
  snprintf(selection, sizeof selection, "{\"ids\": [\"%s.1\"]}", id);
  // An id with ".1" names a part of a job, which remove does not act on: the call is refused with
  // a reason naming the id, and its output is the empty list of ids acted on.
  CHECK_STATUS(zx_command(client, "remove", selection, &out), ZX_E_REFUSED);
  CHECK(contains(zx_client_message(client), "whole jobs"));
  CHECK(contains(zx_client_message(client), id));
  CHECK(out && strcmp(out, "[]") == 0);
  zx_free(out);

  /* Filters alone act on the jobs they match. */
  snprintf(selection, sizeof selection, "{\"name\": \"c-api-life\", \"priority\": 80}");
  // With no ids, the name and priority filters select the job submitted above, and remove answers
  // its id.
  CHECK_STATUS(zx_command(client, "remove", selection, &out), ZX_OK);
  CHECK(contains(out, id));
  zx_free(out);

  CHECK_STATUS(zx_ping(client, &out), ZX_OK);
  // The route is reported as explicit because the handle's options named the supervisor.
  CHECK(contains(out, "\"route\":\"explicit\""));
  zx_free(out);
  zx_client_free(client);
}

static void test_a_refusal_and_an_unreachable_supervisor(void) {
  zx_client* client = NULL;
  char* out = NULL;
  int stalled = -1;
  int port = stalled_port(&stalled);
  char options[128];
  /* A port nobody listens on: refused at once, the message names where. */
  CHECK(port > 0);
  // Closing the listening socket leaves a port that nothing listens on, so the connect is refused
  // at once instead of waiting for the time limit.
  close_socket(stalled);
  snprintf(options, sizeof options, "{\"supervisor\": \"127.0.0.1:%d\", \"timeout\": 5}", port);
  CHECK_STATUS(zx_client_new(options, &client), ZX_OK);
  CHECK_STATUS(zx_jobs(client, "{\"user\": \"all\"}", &out), ZX_E_TRANSPORT);
  CHECK(out == NULL);
  {
    char where[32];
    snprintf(where, sizeof where, "127.0.0.1:%d", port);
    CHECK(contains(zx_client_message(client), where));
  }
  CHECK(contains(zx_client_message(client), "unable to contact supervisor"));
  // The transport failure names the address tried and carries the library's error code for an
  // unreachable supervisor.
  CHECK_STATUS(zx_client_error_code(client), 35);
  zx_client_free(client);

  client = handle_on("ZX_CONF_DIR", 30);
  NEED(client);
  /* A job beyond the supervisor's limits (more than 1024 cpus) is refused. */
  CHECK_STATUS(zx_submit(client, "{\"name\": \"c-api-big\", \"cpus\": 5000}", &out), ZX_E_REFUSED);
  // The second half needs the fixture's supervisor; when there is none, NEED ends the test after
  // the first half has already run.
  CHECK(contains(zx_client_message(client), "refused"));
  zx_client_free(client);
}

struct log_seen {
  int lines;
  int errors;
};
// The log callback: counts every line, and separately error lines that have text, so the test can
// tell that errors were routed here.
static void count_lines(void* user, int level, const char* line) {
  struct log_seen* seen = (struct log_seen*)user;
  ++seen->lines;
  if (level == ZX_LOG_ERROR && line && *line) ++seen->errors;
}

static void test_a_failure_writes_nothing_to_the_console(void) {
  zx_client* client = NULL;
  char* out = NULL;
  struct log_seen seen = {0, 0};
  int stalled = -1, port = stalled_port(&stalled);
  char options[128], line[256];
  int saved_out, saved_err, fd;
  long size;
  FILE* capture = tmpfile();
  CHECK(capture != NULL && port > 0);
  if (!capture) return;
  close_socket(stalled);
  snprintf(options, sizeof options, "{\"supervisor\": \"127.0.0.1:%d\", \"timeout\": 5}", port);
  CHECK_STATUS(zx_client_new(options, &client), ZX_OK);

  // Flushing before the redirection keeps earlier buffered output out of the capture; flushing
  // again before restoring pushes anything the calls buffered into it.
  fflush(stdout);
  fflush(stderr);
  fd = fileno(capture);
  // The original stdout and stderr descriptors are kept so they can be restored; dup2 then points
  // both at the temporary file.
  saved_out = dup(1);
  saved_err = dup(2);
  dup2(fd, 1);
  dup2(fd, 2);
  // The first call fails with no log callback set, the second after one is set, so neither way may
  // write to the console.
  CHECK_STATUS(zx_jobs(client, NULL, &out), ZX_E_TRANSPORT);
  zx_set_log(client, count_lines, &seen);
  CHECK_STATUS(zx_ping(client, &out), ZX_E_TRANSPORT);
  fflush(stdout);
  fflush(stderr);
  dup2(saved_out, 1);
  dup2(saved_err, 2);
  close(saved_out);
  close(saved_err);

  // Any byte in the capture means one of the calls wrote to the console; its first line is shown
  // to help find it.
  fseek(capture, 0, SEEK_END);
  size = ftell(capture);
  rewind(capture);
  if (size != 0 && fgets(line, sizeof line, capture)) fprintf(stderr, "the console got: %s\n", line);
  CHECK(size == 0);
  fclose(capture);
  /* The lines went to the callback and into the message instead. */
  CHECK(seen.errors >= 1);
  // The error line the library would have logged must also appear in the handle's message.
  CHECK(contains(zx_client_message(client), "ERROR: unable to contact supervisor."));
  zx_client_free(client);
}

struct canceller {
  zx_client* client;
  int after_ms;
  double at;
};
// Runs on its own thread: waits, notes when the cancel was issued, then cancels the handle the
// main thread is blocked on.
static void* cancel_later(void* p) {
  struct canceller* c = (struct canceller*)p;
  sleep_ms(c->after_ms);
  c->at = now_ms();
  zx_cancel(c->client);
  return NULL;
}

static void test_cancel_ends_a_waiting_call_within_100_ms(void) {
  int stalled = -1, port = stalled_port(&stalled);
  char options[128];
  zx_client* client = NULL;
  char* out = NULL;
  struct canceller c;
  thread_t t;
  double ended;
  CHECK(port > 0);
  // A 60 s limit on a port that accepts but never answers, so only the cancel can end the call
  // within the test.
  snprintf(options, sizeof options, "{\"supervisor\": \"127.0.0.1:%d\", \"timeout\": 60}", port);
  CHECK_STATUS(zx_client_new(options, &client), ZX_OK);
  c.client = client;
  c.after_ms = 300;
  c.at = 0;
  CHECK(thread_create(&t, cancel_later, &c) == 0);
  CHECK_STATUS(zx_jobs(client, NULL, &out), ZX_E_CANCELLED);
  ended = now_ms();
  thread_join(t);
  // Measures from the moment the cancel was issued to the moment zx_jobs returned; more than 100
  // ms fails.
  if (ended - c.at > 100)
    fprintf(stderr, "the cancelled call ended %.0f ms after the cancel\n", ended - c.at);
  CHECK(ended - c.at <= 100);
  CHECK(contains(zx_client_message(client), "cancelled"));
  /* A cancelled handle stays cancelled until reset; then it waits again and
   * its own time limit ends the call. */
  CHECK_STATUS(zx_ping(client, &out), ZX_E_CANCELLED);
  // The ping above shows the handle stays cancelled; zx_cancel_reset clears that before the handle
  // is freed.
  zx_cancel_reset(client);
  zx_client_free(client);
  // A fresh handle on the same stalled port with a 0.3 s limit must end in a time-out, well within
  // 2 s.
  snprintf(options, sizeof options, "{\"supervisor\": \"127.0.0.1:%d\", \"timeout\": 0.3}", port);
  CHECK_STATUS(zx_client_new(options, &client), ZX_OK);
  {
    double start = now_ms();
    CHECK_STATUS(zx_ping(client, &out), ZX_E_TIMEOUT);
    CHECK(now_ms() - start < 2000);
  }
  zx_client_free(client);
  // The listening socket stays open until here so both handles reach a server that accepts and
  // never answers.
  close_socket(stalled);
}

/* A time limit that runs out while the supervisor holds its answer is a
 * time-out every time, whichever clock tick the last wait ends on. */
static void test_a_limit_that_runs_out_is_a_timeout(void) {
  // A 0.1 s limit against a supervisor that holds each answer 200 ms; all twelve pings must answer
  // ZX_E_TIMEOUT, none a transport error or success.
  zx_client* client = handle_on("ZX_SLOW_SUPERVISOR", 0.1);
  char* out = NULL;
  int i, timeouts = 0;
  NEED(client);
  for (i = 0; i < 12; ++i) {
    const int status = zx_ping(client, &out);
    zx_free(out);
    if (status == ZX_E_TIMEOUT)
      ++timeouts;
    else
      fprintf(stderr, "call %d: status %d: %s\n", i, status, zx_client_message(client));
  }
  CHECK(timeouts == 12);
  zx_client_free(client);
}

/* Many handles on many threads: every call answers in full. */
struct worker {
  const char* variable;
  int calls;
  int ok;
};
// Each thread makes its own handle; a call counts only when it succeeds with a JSON array, which a
// selection of id 1 gives whether or not that job exists.
static void* run_calls(void* p) {
  struct worker* w = (struct worker*)p;
  zx_client* client = handle_on(w->variable, 60);
  int i;
  if (!client) return NULL;
  for (i = 0; i < w->calls; ++i) {
    char* out = NULL;
    if (zx_jobs(client, "{\"ids\": [1], \"user\": \"all\"}", &out) == ZX_OK && out && out[0] == '[') ++w->ok;
    zx_free(out);
  }
  zx_client_free(client);
  return NULL;
}

static void test_sixteen_threads_two_hundred_calls_each(void) {
  enum { kThreads = 16, kCalls = 200 };
  struct worker workers[kThreads];
  thread_t threads[kThreads];
  int i, total = 0;
  // A probe handle checks that the supervisor is there, so the test skips rather than failing all
  // 3200 calls.
  zx_client* probe = handle_on("ZX_CONF_DIR", 30);
  NEED(probe);
  zx_client_free(probe);
  for (i = 0; i < kThreads; ++i) {
    workers[i].variable = "ZX_CONF_DIR";
    workers[i].calls = kCalls;
    workers[i].ok = 0;
    CHECK(thread_create(&threads[i], run_calls, &workers[i]) == 0);
  }
  for (i = 0; i < kThreads; ++i) {
    thread_join(threads[i]);
    total += workers[i].ok;
  }
  // Every one of the 16 × 200 calls must have answered in full.
  CHECK(total == kThreads * kCalls);
}

static void test_calls_on_threads_overlap(void) {
  /* Eight calls on eight threads to a supervisor that holds each answer
   * 200 ms: one after another they would take 1600 ms. */
  enum { kThreads = 8 };
  struct worker workers[kThreads];
  thread_t threads[kThreads];
  int i, total = 0;
  double start, took;
  zx_client* probe = handle_on("ZX_SLOW_SUPERVISOR", 30);
  NEED(probe);
  zx_client_free(probe);
  start = now_ms();
  for (i = 0; i < kThreads; ++i) {
    workers[i].variable = "ZX_SLOW_SUPERVISOR";
    workers[i].calls = 1;
    workers[i].ok = 0;
    CHECK(thread_create(&threads[i], run_calls, &workers[i]) == 0);
  }
  for (i = 0; i < kThreads; ++i) {
    thread_join(threads[i]);
    total += workers[i].ok;
  }
  took = now_ms() - start;
  CHECK(total == kThreads);
  if (took >= 1000) fprintf(stderr, "eight held calls took %.0f ms\n", took);
  // Eight calls held 200 ms each would take 1600 ms one after another; under 1000 ms shows they
  // ran at the same time.
  CHECK(took < 1000);
}

#if !defined(_WIN32)
static void test_a_child_forked_during_calls_can_call(void) {
  /* Threads inside calls to a slow supervisor while the main thread forks:
   * whatever they held, the child's own calls go through. */
  enum { kThreads = 4 };
  struct worker workers[kThreads];
  thread_t threads[kThreads];
  int i, status = 0;
  pid_t child;
  zx_client* probe = handle_on("ZX_SLOW_SUPERVISOR", 30);
  NEED(probe);
  zx_client_free(probe);
  for (i = 0; i < kThreads; ++i) {
    workers[i].variable = "ZX_SLOW_SUPERVISOR";
    workers[i].calls = 3;
    workers[i].ok = 0;
    CHECK(thread_create(&threads[i], run_calls, &workers[i]) == 0);
  }
  // Four threads each make three calls held 200 ms, so after 100 ms they are in the middle of
  // calls when the fork happens.
  sleep_ms(100);
  child = fork();
  if (child == 0) {
    // The child makes a new handle on the fixture's supervisor and must complete a call although
    // the threads inside calls in the parent do not exist in the child.
    zx_client* client = handle_on("ZX_CONF_DIR", 10);
    char* out = NULL;
    int ok = client && zx_jobs(client, "{\"user\": \"all\", \"ids\": [1]}", &out) == ZX_OK;
    zx_free(out);
    zx_client_free(client);
    // _exit leaves without running exit handlers or flushing the stdio buffers copied from the
    // parent; the status 0 or 3 tells the parent whether the call went through.
    _exit(ok ? 0 : 3);
  }
  CHECK(child > 0);
  CHECK(waitpid(child, &status, 0) == child);
  CHECK(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The worker threads are joined only after the child is checked; their results are not counted.
  for (i = 0; i < kThreads; ++i) thread_join(threads[i]);
}
#endif

/* ---- Main ----------------------------------------------------------------- */

struct test {
  const char* name;
  void (*run)(void);
};

// The names are what CTest passes on the command line, one test per process.
static const struct test tests[] = {
    {"version_and_handles", test_version_and_handles},
    {"null_handles_and_outputs", test_null_handles_and_outputs},
    {"offline_rules", test_offline_rules},
    {"preflight_reports_planted_problems", test_preflight_reports_planted_problems},
    {"selections_refused_before_sending", test_selections_refused_before_sending},
    {"a_jobs_life", test_a_jobs_life},
    {"a_refusal_and_an_unreachable_supervisor", test_a_refusal_and_an_unreachable_supervisor},
    {"a_failure_writes_nothing_to_the_console", test_a_failure_writes_nothing_to_the_console},
    {"cancel_ends_a_waiting_call_within_100_ms", test_cancel_ends_a_waiting_call_within_100_ms},
    {"a_limit_that_runs_out_is_a_timeout", test_a_limit_that_runs_out_is_a_timeout},
    {"sixteen_threads_two_hundred_calls_each", test_sixteen_threads_two_hundred_calls_each},
    {"calls_on_threads_overlap", test_calls_on_threads_overlap},
#if !defined(_WIN32)
    {"a_child_forked_during_calls_can_call", test_a_child_forked_during_calls_can_call},
#endif
};

int main(int argc, char** argv) {
  size_t i;
  int ran = 0;
  for (i = 0; i < sizeof tests / sizeof tests[0]; ++i) {
    // With an argument, only the test of that name runs; without one, every test runs in table
    // order.
    if (argc > 1 && strcmp(argv[1], tests[i].name) != 0) continue;
    tests[i].run();
    ++ran;
  }
  // "--list" matches no test name, so nothing has run when the names are printed.
  if (argc > 1 && strcmp(argv[1], "--list") == 0) {
    for (i = 0; i < sizeof tests / sizeof tests[0]; ++i) printf("%s\n", tests[i].name);
    return 0;
  }
  // No test ran: the argument named none, which answers 2 to tell it apart from a failed check.
  if (ran == 0) {
    fprintf(stderr, "no test named %s\n", argc > 1 ? argv[1] : "");
    return 2;
  }
  if (failures) fprintf(stderr, "%d check(s) failed\n", failures);
  return failures ? 1 : 0;
}
