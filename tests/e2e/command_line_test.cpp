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

// Where the program's standard output goes.
enum class Output { kPipe, kFull, kClosed };

// Runs a program with the given standard input, no terminal, a 20 s limit;
// `environment` entries replace those of the same name.
Finished run(const std::string& program, const std::vector<std::string>& arguments,
             const std::string& input = "", Output output = Output::kPipe,
             const std::vector<std::string>& environment = {}) {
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
  if (output == Output::kPipe)
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  else if (output == Output::kFull)
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
  else
    posix_spawn_file_actions_addclose(&actions, 1);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> env_text;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const std::string& mine : environment) replaced |= mine.starts_with(name + "=");
    if (!replaced) env_text.push_back(entry);
  }
  for (const std::string& mine : environment) env_text.push_back(mine);
  std::vector<char*> envp;
  for (std::string& entry : env_text) envp.push_back(entry.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  const int spawned =
      ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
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
      {{"--plain", "14.2", "1", "100", "11"},
       2,
       kErr,
       1,
       "ravudivu: KERN „11“ wählt keinen Ringkern"},
      {{"--plain", "--", "14.2", "1", "100", "1"}, 0, kOut, 6, kFirstExample},
      {{"--plain", "14.2", "1", "100", "1", "--details"},
       0,
       kOut,
       0,
       std::string(kFirstExample) + "\nSchätzungen für den Bau"},
      {{"--plain", "14.2", "1", "100", "1", "--details", "--power=0"},
       2,
       kErr,
       1,
       "ravudivu: --power „0“ liegt außerhalb des Bereichs 0.1 bis 2000 W\n"},
      {{"--info"}, 0, kOut, 19, "- Die Ravudivuenne besteht in der verbreitetsten Form"},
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
            "{\"core\": {\"al_value\": 218, \"display_name\": \"T 200-2a\", \"number\": 5}, "
            "\"format\": 1, \"inductance_uh\": 9.77, "
            "\"inputs\": {\"capacitance_pf\": {\"entered\": \"200\", \"read\": 200}, "
            "\"core_answer\": {\"entered\": \"\\\"5\\\"\", \"read\": 5}, "
            "\"frequency_mhz\": {\"entered\": \"\\t3.6\", \"read\": 3.6}, "
            "\"half_waves\": {\"entered\": \"1\", \"read\": 1}}, "
            "\"radiator_length_m\": 39.58, \"turns\": 21}\n");
  // The same values as the six lines show.
  EXPECT_NE(plain.out.find("Strahlerlänge = 39.58 m"), std::string::npos);
  EXPECT_NE(plain.out.find("gewickelt, 21 Windungen und eine Induktivität von 9.77 uH."),
            std::string::npos);
}

// Python's reader: the object back, with a check written in Python.
Finished python(const std::string& script, const std::string& input) {
  return run("/usr/bin/env",
             {"python3", "-c", "import json, sys; d = json.load(sys.stdin); " + script}, input);
}

TEST(CommandLine, JsonRefusalIsAnErrorObjectBesideTheLine) {
  const Finished r = run(kBinary, {"--plain", "70", "1", "100", "1", "--json"});
  EXPECT_EQ(exit_code(r), 2);
  EXPECT_EQ(r.err, "ravudivu: FREQUENZ „70“ liegt außerhalb des Bereichs 1.5 bis 60\n");
  const Finished parsed = python("print(json.dumps(d, sort_keys=True, ensure_ascii=False))", r.out);
  ASSERT_EQ(exit_code(parsed), 0) << "python3 is needed (Debian: python3)\n" << parsed.err;
  EXPECT_EQ(parsed.out,
            "{\"error\": {\"entered\": \"70\", \"reason\": \"liegt außerhalb des Bereichs 1.5 bis "
            "60\", \"value\": \"frequency_mhz\"}, \"format\": 1}\n");
}

TEST(CommandLine, JsonDetailsHaveExactlyTheirKeys) {
  const Finished r = run(kBinary, {"--plain", "14.2", "1", "100", "1", "--details", "--json"});
  ASSERT_EQ(exit_code(r), 0) << r.err;
  EXPECT_EQ(lines(r.out), 1);
  const Finished parsed = python(
      "x = d['details']; "
      "print(sorted(d)); print(sorted(x)); print(sorted(x['link_turns'])); "
      "print(sorted(x['core'])); print(sorted(x['wire'])); print(sorted(x['power'])); "
      "print([sorted(h) for h in x['harmonics']]); "
      "print(x['capacitor_range_pf'], x['link_turns']['load_ohm'], x['wire']['fits_one_layer'], "
      "round(x['turns_exact'], 3), [h['frequency_mhz'] for h in x['harmonics']])",
      r.out);
  ASSERT_EQ(exit_code(parsed), 0) << parsed.err;
  EXPECT_EQ(parsed.out,
            "['core', 'details', 'format', 'inductance_uh', 'inputs', 'radiator_length_m', "
            "'turns']\n"
            "['capacitance_retune_pf', 'capacitor_range_pf', 'core', 'harmonics', "
            "'inductance_wound_uh', 'link_turns', 'power', 'tuning_range_mhz', 'turns_exact', "
            "'wire']\n"
            "['load_ohm', 'turns']\n"
            "['ae_cm2', 'height_mm', 'id_mm', 'le_cm', 'od_mm']\n"
            "['diameter_mm', 'fits_one_layer', 'largest_diameter_mm', 'length_m', "
            "'one_layer_max_turns', 'per_turn_mm']\n"
            "['bandwidth_khz', 'flux_gauss', 'load_ohm', 'loaded_q', 'reactance_ohm', "
            "'tank_current_a', 'v_peak', 'v_rms', 'watts']\n"
            "[['frequency_mhz', 'half_waves'], ['frequency_mhz', 'half_waves'], "
            "['frequency_mhz', 'half_waves'], ['frequency_mhz', 'half_waves']]\n"
            "[25, 200] [2000, 5000] True 16.177 [14.2, 29.1474, 44.0947, 59.0421]\n");
  // No whole turn: what has no value is null.
  const Finished none = run(kBinary, {"--plain", "60", "1", "3.4E38", "1", "--details", "--json"});
  ASSERT_EQ(exit_code(none), 0) << none.err;
  const Finished nulls = python(
      "x = d['details']; print(x['capacitance_retune_pf'], x['tuning_range_mhz'], "
      "x['power']['flux_gauss'], x['wire']['largest_diameter_mm'])",
      none.out);
  EXPECT_EQ(nulls.out, "None [None, None] None None\n");
}

// Both manual pages name every key the JSON can hold.
TEST(CommandLine, ManualPagesNameEveryJsonKey) {
  const Finished details =
      run(kBinary, {"--plain", "14.2", "1", "100", "1", "--details", "--json"});
  const Finished error = run(kBinary, {"--plain", "70", "1", "100", "1", "--json"});
  const std::string walk =
      "keys = set()\n"
      "def walk(x):\n"
      "    if isinstance(x, dict):\n"
      "        for k, v in x.items(): keys.add(k); walk(v)\n"
      "    elif isinstance(x, list):\n"
      "        for v in x: walk(v)\n"
      "for line in sys.stdin: walk(json.loads(line))\n"
      "print(' '.join(sorted(keys)))\n";
  const Finished keys =
      run("/usr/bin/env", {"python3", "-c", "import json, sys\n" + walk}, details.out + error.out);
  ASSERT_EQ(exit_code(keys), 0) << keys.err;
  std::vector<std::string> names;
  std::size_t start = 0;
  for (std::size_t end; (end = keys.out.find_first_of(" \n", start)) != std::string::npos;
       start = end + 1)
    names.push_back(keys.out.substr(start, end - start));
  EXPECT_GT(names.size(), 40u);
  for (const char* page : {"/ravudivu.1.in", "/ravudivu.en.1.in"}) {
    const Finished text = run("/bin/cat", {std::string(RAVUDIVU_MAN_PAGES) + page});
    ASSERT_EQ(exit_code(text), 0) << page;
    for (const std::string& name : names)
      EXPECT_NE(text.out.find(name), std::string::npos) << page << ": " << name;
  }
}

TEST(CommandLine, AFailedWriteToStandardOutputIsReported) {
  const std::vector<std::vector<std::string>> command_lines = {
      {"--help"},
      {"--version"},
      {"--info"},
      {"--plain", "14.2", "1", "100", "1"},
      {"--plain", "14.2", "1", "100", "1", "--json"},
      {"--plain", "14.2", "1", "100", "1", "--details"},
  };
  for (const auto& arguments : command_lines) {
    for (const Output output : {Output::kFull, Output::kClosed}) {
      SCOPED_TRACE(arguments.back() + (output == Output::kFull ? " > /dev/full" : " >&-"));
      const Finished r = run(kBinary, arguments, "", output);
      EXPECT_EQ(exit_code(r), 1);
      EXPECT_EQ(lines(r.err), 1) << r.err;
      EXPECT_TRUE(r.err.starts_with(output == Output::kFull
                                        ? "ravudivu: Schreibfehler: auf dem Gerät der "
                                          "Standardausgabe ist kein Platz mehr"
                                        : "ravudivu: Schreibfehler: die Standardausgabe ist "
                                          "geschlossen"))
          << r.err;
    }
  }
}

// Bytes of a Latin-1 text: none that is a C1 control, none of UTF-8's lead bytes.
bool plain_latin1(const std::string& text) {
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if ((b >= 0x80 && b <= 0x9F) || b == 0xC3 || b == 0xE2) return false;
  }
  return true;
}

TEST(CommandLine, TextsAreInTheLocalesCharacterSetAndResultsInUtf8) {
  const Finished locales = run("/usr/bin/locale", {"-a"});
  ASSERT_NE(locales.out.find("de_DE.iso88591"), std::string::npos)
      << "the locale de_DE.ISO-8859-1 is missing: scripts/deps.sh generates it "
         "(localedef -i de_DE -f ISO-8859-1 de_DE.ISO-8859-1)";
  const std::vector<std::string> latin1 = {"LC_ALL=de_DE.ISO-8859-1"};

  const Finished help = run(kBinary, {"--help"}, "", Output::kPipe, latin1);
  EXPECT_EQ(exit_code(help), 0);
  EXPECT_TRUE(plain_latin1(help.out));
  EXPECT_NE(help.out.find("L\xE4nge des\n"), std::string::npos);  // ä as one byte
  EXPECT_NE(help.out.find("SIGINT, ...)"), std::string::npos);    // … has a stand-in

  const Finished refused =
      run(kBinary, {"--plain", "14.2", "1", "100", "11"}, "", Output::kPipe, latin1);
  EXPECT_EQ(exit_code(refused), 2);
  EXPECT_TRUE(plain_latin1(refused.err)) << refused.err;
  EXPECT_NE(refused.err.find("11"), std::string::npos);
  EXPECT_NE(refused.err.find(" w\xE4hlt keinen Ringkern"), std::string::npos) << refused.err;

  const Finished usage = run(kBinary, {"--bogus"}, "", Output::kPipe, latin1);
  EXPECT_EQ(exit_code(usage), 2);
  EXPECT_TRUE(plain_latin1(usage.err)) << usage.err;
  EXPECT_NE(usage.err.find("KAPAZIT\xC4T"), std::string::npos) << usage.err;

  // The six lines and JSON stay UTF-8; the estimates follow the locale.
  const Finished details =
      run(kBinary, {"--plain", "14.2", "1", "100", "1", "--details"}, "", Output::kPipe, latin1);
  EXPECT_EQ(exit_code(details), 0);
  EXPECT_TRUE(details.out.starts_with(kFirstExample)) << details.out;
  const std::string estimates = details.out.substr(std::string(kFirstExample).size());
  EXPECT_TRUE(plain_latin1(estimates)) << estimates;
  EXPECT_NE(estimates.find("Sch\xE4tzungen"), std::string::npos);
  EXPECT_NE(estimates.find("1.229 \xB5H"), std::string::npos);
  const Finished json =
      run(kBinary, {"--plain", "14.2", "1", "100", "11", "--json"}, "", Output::kPipe, latin1);
  EXPECT_NE(json.out.find("w\xC3\xA4hlt"), std::string::npos) << json.out;
  // In a UTF-8 locale everything is UTF-8.
  const Finished utf8 = run(kBinary, {"--help"}, "", Output::kPipe, {"LC_ALL=C.UTF-8"});
  EXPECT_NE(utf8.out.find("L\xC3\xA4nge des\n"), std::string::npos);
}

// The memory limit at which the program no longer loads at all, to a few KB.
long loading_limit_kb() {
  long fails = 1000, loads = 1 << 17;
  const auto loaded = [](long kb) {
    const Finished r =
        run("/bin/sh", {"-c", "ulimit -v " + std::to_string(kb) + " && exec \"$0\" -V", kBinary});
    return WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0;
  };
  if (!loaded(loads)) return -1;
  while (loads - fails > 4) {
    const long mid = (fails + loads) / 2;
    (loaded(mid) ? loads : fails) = mid;
  }
  return fails;
}

TEST(CommandLine, TooLittleMemoryEndsWithTheLineNeverAnAbort) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer reserves far more address space than these limits allow";
#endif
  const long floor_kb = loading_limit_kb();
  ASSERT_GT(floor_kb, 0) << "the program does not start even with 128 MB";
  const std::vector<std::vector<std::string>> command_lines = {
      {"--plain", "14.2", "1", "100", "1"},
      {"--plain", "14.2", "1", "100", "1", "--details", "--json"},
      {"--help"},
      {"-q"},  // no terminal here: the start-up's own report, once memory allows it
  };
  int answered_by_the_line = 0;
  // The narrow window lies just above the limit at which the program loads.
  for (long kb = floor_kb - 16; kb <= floor_kb + 600; kb += 8) {
    for (const auto& arguments : command_lines) {
      SCOPED_TRACE("ulimit -v " + std::to_string(kb) + " " + arguments.front());
      std::vector<std::string> shell = {
          "-c", "ulimit -v " + std::to_string(kb) + " && exec \"$0\" \"$@\"", kBinary};
      shell.insert(shell.end(), arguments.begin(), arguments.end());
      const Finished r = run("/bin/sh", shell);
      ASSERT_FALSE(r.timed_out);
      ASSERT_TRUE(WIFEXITED(r.status)) << "ended by signal " << WTERMSIG(r.status) << "\n" << r.err;
      EXPECT_EQ(r.err.find("terminate called"), std::string::npos) << r.err;
      const int code = WEXITSTATUS(r.status);
      if (code == 127) continue;  // the loader's own failure: the program never ran
      const bool memory = r.err.starts_with("ravudivu: Speicherkapazität reicht nicht aus");
      answered_by_the_line += memory;
      if (arguments.front() == "-q") {
        EXPECT_EQ(code, 1) << r.err;
      } else {
        EXPECT_TRUE(code == 0 || (code == 1 && memory)) << code << "\n" << r.err;
        if (code == 0) {
          EXPECT_FALSE(r.out.empty());
        }
      }
    }
  }
  // The window was met: some limit let the program run but not allocate.
  EXPECT_GT(answered_by_the_line, 0);
}

}  // namespace
