/*
 * Runs the built server executable as a child process and checks its exit code, its output and
 * what it leaves on disk. runServer() collects these in a ServerRun, and the tests search the
 * texts for option names. They cover help, which must exit with 0, and bad values, which must exit
 * with 2 whether they come from the command line or from the settings file. Each test that needs a
 * data folder uses a temporary one of its own.
 */
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "server/TextFiles.h"
#include "tests/server/ServerFixture.h"

namespace server_tests {

namespace {

struct ServerRun {
  // Stays -1 when the process could not be started, ran out of time or was ended by a signal, so
  // it can't be mistaken for a real exit code.
  int code = -1;
  std::string out;
  std::string err;
};

// Runs the built server executable with `args` and gives its exit code and output. A run still
// going after 20 s (a server that should have refused to start) is killed and counts as -1.
ServerRun runServer(const std::vector<std::string>& args) {
  // Output goes to files rather than pipes, so a child that writes a lot can't block on a full
  // pipe while this function only waits for it. The folder has to live until both files are read.
  testing_support::TempFolder outputs;
  const std::string outFile = (outputs / "out").string(), errFile = (outputs / "err").string();
  std::vector<std::string> all{VUMSERVER_EXECUTABLE};
  all.insert(all.end(), args.begin(), args.end());
  // These pointers refer into the strings of `all`, so `all` must be complete before the loop and
  // unchanged until the spawn. The closing null marks the end of the list.
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  // With /dev/null as standard input, a command that tries to read gets end of file instead of
  // waiting for a terminal.
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&files, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  ServerRun run;
  if (spawned != 0) return run;
  int status = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // With WNOHANG, waitpid gives 0 while the child is still running, which lets the loop check the
  // deadline between 10 ms sleeps.
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      // Overwrites the status of the kill with a marker that the check after the loop recognises.
      status = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (status != -1 && WIFEXITED(status)) run.code = WEXITSTATUS(status);
  run.out = vum::server::readTextFile(outFile);
  run.err = vum::server::readTextFile(errFile);
  return run;
}

}  // namespace

// Help is made from the same definitions the parser uses, for the server and each command, and
// is an answer, not an error.
TEST(ServerCommandLine, HelpForTheServerAndEachCommandExitsWithZero) {
  ServerRun top = runServer({"--help"});
  EXPECT_EQ(top.code, 0) << top.err;
  const char* commands[] = {"serve", "init", "seed", "add-recovery2-account", "set-version", "list-sessions"};
  for (const char* command : commands) {
    EXPECT_NE(top.out.find(command), std::string::npos) << command;
    ServerRun help = runServer({command, "--help"});
    EXPECT_EQ(help.code, 0) << command << ": " << help.err;
    EXPECT_NE(help.out.find("--data"), std::string::npos) << command << ": " << help.out;
    // The range is part of the help text, so changing the option's limits or the way they are
    // printed breaks this check.
    EXPECT_NE(help.out.find("--https-port INT:INT in [0 - 65535]"), std::string::npos) << help.out;
  }
  EXPECT_NE(runServer({"set-version", "--help"}).out.find("{android,ios,windows}"), std::string::npos);
}

// Values out of range, unknown names and malformed command lines are refused with 2 before
// anything is written or listened on.
TEST(ServerCommandLine, OutOfRangeAndUnknownValuesAreRefused) {
  // The temporary root exists but `data` inside it is never made by the test, so finding it after
  // a run means that a refused command wrote something.
  testing_support::TempFolder root;
  const std::string data = (root / "data").string();
  // `says` is a text the error output must contain, mostly the name of the option at fault. Port
  // 65536 is the closest miss, one above the limit of 65535. The last case has no arguments at all
  // and expects the message about a missing command.
  struct Case {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"serve", "--data", data, "--https-port", "70000"}, "--https-port"},
      {{"serve", "--data", data, "--probe-port", "-1"}, "--probe-port"},
      {{"serve", "--data", data, "--site-port", "65536"}, "--site-port"},
      {{"serve", "--data", data, "--https-port", "ten"}, "--https-port"},
      {{"init", "--data", data, "--threads", "0"}, "--threads"},
      {{"init", "--data", data, "--storage", "mysql"}, "--storage"},
      {{"init", "--data", data, "--sqlite-sync", "sometimes"}, "--sqlite-sync"},
      {{"init", "--data", data, "--hash-memory-kib", "4"}, "--hash-memory-kib"},
      {{"init", "--data", data, "--hash-passes", "0"}, "--hash-passes"},
      {{"init", "--data", data, "--hash-iterations", "1000"}, "--hash-iterations"},
      {{"init", "--https-port", "0"}, "--data"},
      {{"set-version", "--data", data, "--game", "0", "--so", "android", "--version", "1", "--link", "x"}, "--game"},
      {{"set-version", "--data", data, "--game", "7", "--so", "linux", "--version", "1", "--link", "x"}, "--so"},
      {{"list-sessions", "--data", data}, "--player"},
      {{"list-sessions", "--data", data, "--player", "1", "--user", "ana"}, "--player"},
      {{"add-recovery2-account", "--data", data, "--user", "ana", "--answers", "101,201"}, "--answers"},
      {{"start", "--data", data}, "start"},
      {{}, "a command is required"},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    ServerRun run = runServer(c.args);
    EXPECT_EQ(run.code, 2) << line << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << line << run.err;
    EXPECT_FALSE(std::filesystem::exists(data)) << line;
  }
}

// The settings file is held to the same ranges: a port out of range there stops the server too.
TEST(ServerCommandLine, SettingsFileValuesOutOfRangeAreRefused) {
  testing_support::TempFolder root;
  const std::string data = (root / "data").string();
  ServerRun init =
      runServer({"init", "--data", data, "--https-port", "0", "--probe-port", "0", "--hash-memory-kib", "64"});
  ASSERT_EQ(init.code, 0) << init.err;
  const auto file = root / "data" / "server.json";
  std::string settings = vum::server::readTextFile(file);
  // Confirms the exact spelling, with one space after the colon, that the replacements below
  // search for.
  EXPECT_NE(settings.find("\"https_port\": 0"), std::string::npos) << settings;
  EXPECT_NE(settings.find("\"hash_memory_kib\": 64"), std::string::npos) << settings;
  const std::pair<const char*, const char*> wrong[] = {
      {"\"https_port\": 0", "\"https_port\": 70000"},
      {"\"threads\": 512", "\"threads\": -4"},
      {"\"storage\": \"sqlite\"", "\"storage\": \"oracle\""},
  };
  for (const auto& [from, to] : wrong) {
    // Starts again from the good settings, so each run has a single wrong value. The searched text
    // must be present, as replace() throws when find() gives npos.
    std::string changed = settings;
    changed.replace(changed.find(from), std::string(from).size(), to);
    vum::server::writeTextFile(file, changed, true);
    ServerRun serve = runServer({"serve", "--data", data});
    EXPECT_EQ(serve.code, 2) << to << ": " << serve.err;
    // Cuts the key out of the replacement: in "https_port": 70000 the second quote is at index 11,
    // so substr(1, 10) gives https_port, which the error must name.
    EXPECT_NE(serve.err.find(std::string(to).substr(1, std::string(to).find('"', 1) - 1)), std::string::npos)
        << serve.err;
    EXPECT_FALSE(std::filesystem::exists(root / "data" / "listening.json"));
  }
}

}  // namespace server_tests
