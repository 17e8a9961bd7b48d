// The options through the real binary, with no terminal at all: standard input
// from /dev/null, standard output and error into pipes, and a new session, so
// there is no controlling terminal either.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace {

const std::string kBinary = RAVUDIVU_BINARY;

struct Finished {
  int status = -1;
  std::string out;
  std::string err;
  bool timed_out = false;
};

// Runs a program with the given standard input, no terminal, a 20 s limit.
Finished run(const std::string& program, const std::vector<std::string>& arguments,
             const std::string& input = "") {
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (::pipe2(in_pipe, O_CLOEXEC) != 0 || ::pipe2(out_pipe, O_CLOEXEC) != 0 ||
      ::pipe2(err_pipe, O_CLOEXEC) != 0)
    return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (input.empty())
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  else
    posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int spawned =
      ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(in_pipe[0]);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  Finished r;
  if (spawned != 0) {
    ::close(in_pipe[1]);
    ::close(out_pipe[0]);
    ::close(err_pipe[0]);
    return r;
  }
  if (!input.empty() && ::write(in_pipe[1], input.data(), input.size()) < 0) r.status = -2;
  ::close(in_pipe[1]);

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&r.out, &r.err};
  int open_pipes = 2;
  while (open_pipes > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      r.timed_out = true;
      ::kill(pid, SIGKILL);
      break;
    }
    if (::poll(fds, 2, static_cast<int>(left.count())) < 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open_pipes;
      }
    }
  }
  for (const pollfd& f : fds)
    if (f.fd >= 0) ::close(f.fd);
  ::waitpid(pid, &r.status, 0);
  return r;
}

int exit_code(const Finished& r) {
  EXPECT_FALSE(r.timed_out);
  EXPECT_TRUE(WIFEXITED(r.status)) << r.status;
  return WIFEXITED(r.status) ? WEXITSTATUS(r.status) : -1;
}

int lines(const std::string& text) {
  int count = 0;
  for (char c : text) count += c == '\n';
  return count;
}

const char kFirstExample[] =
    "Strahlerlänge = 10.03 m\n"
    "  - Die Schwingkreisspule 'Ls' hat bei 14.2 MHz auf einem T 50-2 Ringkern\n"
    "    gewickelt, 16 Windungen und eine Induktivität von 1.25 uH.\n"
    "  - Ein T 50-2 HF-Ringkern hat einen AL-Wert von 48\n"
    "  - Der Schwingkreiskondensators 'C' hat eine Kapazität von 100 pF.\n"
    "  - Die Koppelspule 'Lk' wird durch testen ermittelt und hat 1-4 Windungen.\n";

TEST(CommandLine, EachOptionAnswersOnItsStreamWithItsStatus) {
  enum Stream { kOut, kErr };
  struct Case {
    std::vector<std::string> arguments;
    int status;
    Stream stream;       // the one stream that has text; the other stays empty
    int line_count;      // of that stream; 0: any
    std::string begins;  // what that stream begins with
  };
  const Case cases[] = {
      {{"--help"}, 0, kOut, 0, "Aufruf: ravudivu [-q]\n"},
      {{"-h"}, 0, kOut, 0, "Aufruf: ravudivu [-q]\n"},
      {{"--version"}, 0, kOut, 2, "ravudivu " RAVUDIVU_VERSION "\n"},
      {{"-V"}, 0, kOut, 2, "ravudivu " RAVUDIVU_VERSION "\n"},
      {{"--plain", "14.2", "1", "100", "1"}, 0, kOut, 6, kFirstExample},
      {{"-q", "--plain", "1.42E1", "1", "&H64", " 1 "}, 0, kOut, 6, kFirstExample},
      {{"--plain", "99", "1", "100", "1"},
       2,
       kErr,
       1,
       "ravudivu: FREQUENZ „99“ liegt außerhalb des Bereichs 1.5 bis 60\n"},
      {{"--plain", "14.2", "1", "100", "11", "--json"},
       2,
       kErr,
       1,
       "ravudivu: KERN „11“ wählt keinen Ringkern"},
      {{"--plain", "\x1b]0;x\x07", "1", "100", "1"},
       2,
       kErr,
       1,
       "ravudivu: FREQUENZ „\\x1B]0;x\\x07“"},
      {{"--bogus"}, 2, kErr, 2, "ravudivu: unbekannte Option „--bogus“\nAufruf: ravudivu "},
      {{"--plain", "14.2"}, 2, kErr, 2, "ravudivu: Option „--plain“ braucht vier Werte"},
      {{"--plain", "14.2", "1", "100", "1", "2"},
       2,
       kErr,
       2,
       "ravudivu: überzähliges Argument „2“"},
      {{"-q", "extra"}, 2, kErr, 2, "ravudivu: überzähliges Argument „extra“"},
      // The screen program itself needs a terminal: the start-up report.
      {{}, 1, kOut, 0, "\r\nFehler während der Laufzeitinitialisierung\r\n"},
      {{"-q"}, 1, kOut, 0, "\r\nFehler während der Laufzeitinitialisierung\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments.front() + " ...");
    const Finished r = run(kBinary, c.arguments);
    EXPECT_EQ(exit_code(r), c.status);
    const std::string& text = c.stream == kOut ? r.out : r.err;
    EXPECT_EQ(text.substr(0, c.begins.size()), c.begins) << text;
    if (c.line_count != 0) {
      EXPECT_EQ(lines(text), c.line_count) << text;
    }
    if (c.status != 1) {
      EXPECT_EQ(c.stream == kOut ? r.err : r.out, "");
    }
    // No terminal control ever: not in help, not in a message that names a value.
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos);
  }
}

TEST(CommandLine, HelpAndVersionAreTheSameForShortAndLongOptions) {
  EXPECT_EQ(run(kBinary, {"-h"}).out, run(kBinary, {"--help"}).out);
  EXPECT_EQ(run(kBinary, {"-V"}).out, run(kBinary, {"--version"}).out);
}

TEST(CommandLine, JsonParsesBackWithTheEntriesAndTheResult) {
  const Finished plain = run(kBinary, {"--plain", "\t3.6", "1", "200", "\"5\""});
  ASSERT_EQ(exit_code(plain), 0);
  const Finished json = run(kBinary, {"--plain", "\t3.6", "1", "200", "\"5\"", "--json"});
  ASSERT_EQ(exit_code(json), 0);
  EXPECT_EQ(lines(json.out), 1);
  // A reader of its own: the object as Python reads it, written back sorted.
  const Finished parsed = run("/usr/bin/env",
                              {"python3", "-c",
                               "import json, sys; d = json.load(sys.stdin); "
                               "print(json.dumps(d, sort_keys=True, ensure_ascii=False))"},
                              json.out);
  ASSERT_EQ(exit_code(parsed), 0) << "python3 is needed (Debian: python3)\n" << parsed.err;
  EXPECT_EQ(parsed.out,
            "{\"core\": {\"al_value\": 218, \"display_name\": \"T 200-2a\"}, "
            "\"inductance_uh\": 9.77, "
            "\"inputs\": {\"capacitance_pf\": {\"entered\": \"200\", \"read\": 200}, "
            "\"core_answer\": {\"entered\": \"\\\"5\\\"\", \"read\": \"5\"}, "
            "\"frequency_mhz\": {\"entered\": \"\\t3.6\", \"read\": 3.6}, "
            "\"half_waves\": {\"entered\": \"1\", \"read\": 1}}, "
            "\"radiator_length_m\": 39.58, \"turns\": 21}\n");
  // The same values as the six lines show.
  EXPECT_NE(plain.out.find("Strahlerlänge = 39.58 m"), std::string::npos);
  EXPECT_NE(plain.out.find("gewickelt, 21 Windungen und eine Induktivität von 9.77 uH."),
            std::string::npos);
}

}  // namespace
