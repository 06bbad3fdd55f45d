#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/TempFolder.h"

namespace e2e {

namespace fs = std::filesystem;

inline std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void writeAll(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

inline size_t countOf(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// What a child process may be given beyond its arguments.
struct Limits {
  std::optional<rlim_t> fileSizeBytes;  // RLIMIT_FSIZE; SIGXFSZ ignored, so a write past it fails with EFBIG
  std::string stdinText;
};

// One child process with its standard output and error in a file.
class Process {
 public:
  Process(std::vector<std::string> args, const fs::path& output, const Limits& limits = {}) : output_(output) {
    // Everything the child needs is made before the fork: the test program has threads (its
    // scripted servers), and a child of a threaded program may only make async-signal-safe calls
    // until it executes the app (an allocation there could wait forever on a lock that a thread
    // of the parent held at the fork).
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string outputFile = output.string();
    static constexpr char kExecFailed[] = "execv failed\n";
    int in[2];
    if (::pipe(in) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    if (pid_ == 0) {
      int fd = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(in[0], 0);
      ::dup2(fd, 1);
      ::dup2(fd, 2);
      ::close(in[1]);
      if (limits.fileSizeBytes) {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit r{*limits.fileSizeBytes, *limits.fileSizeBytes};
        ::setrlimit(RLIMIT_FSIZE, &r);
      }
      ::execv(argv[0], argv.data());
      auto n = ::write(2, kExecFailed, sizeof kExecFailed - 1);
      (void)n;
      ::_exit(127);
    }
    ::close(in[0]);
    if (!limits.stdinText.empty()) {
      auto n = ::write(in[1], limits.stdinText.data(), limits.stdinText.size());
      (void)n;
    }
    ::close(in[1]);
  }
  ~Process() {
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // The exit code (128 + signal when killed by one), or none when it is still running after the
  // timeout.
  std::optional<int> wait(double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!exited_) {
      int status = 0;
      pid_t r = ::waitpid(pid_, &status, WNOHANG);
      if (r == pid_) {
        exited_ = true;
        code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        break;
      }
      if (std::chrono::steady_clock::now() > end) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return code_;
  }
  void signal(int sig) {
    if (!exited_) ::kill(pid_, sig);
  }
  std::string output() const { return readAll(output_); }
  // The stacks of every thread of a process still running, for a report of why it did not end
  // (empty where gdb is not installed).
  std::string stacks() const {
    if (exited_ || pid_ <= 0) return "";
    std::string command = "gdb -p " + std::to_string(pid_) + " -batch -nx -ex 'thread apply all bt' 2>/dev/null";
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
      char buffer[4096];
      for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
      ::pclose(pipe);
    }
    return text;
  }

 private:
  fs::path output_;
  pid_t pid_ = -1;
  bool exited_ = false;
  int code_ = -1;
};

inline const char* kAppToken = "67c6ad332e8457c6ba880ddc60915d40bfd92bfc";

// The real local platform server in a data folder of its own, on ports the system chose.
class LocalServer {
 public:
  LocalServer() {
    admin({"init", "--data", data().string(), "--token", kAppToken, "--https-port", "0", "--probe-port", "0"});
    start();
  }
  ~LocalServer() { stop(); }

  void start() {
    fs::remove(data() / "listening.json");
    process_ = std::make_unique<Process>(std::vector<std::string>{VUM_E2E_SERVER, "serve", "--data", data().string()},
                                         folder_ / ("serve" + std::to_string(++starts_) + ".log"));
    for (int i = 0; i < 500 && !fs::exists(data() / "listening.json"); ++i) {
      if (process_->wait(0.01)) throw std::runtime_error("vumserver did not start: " + process_->output());
    }
    auto ports = nlohmann::json::parse(readAll(data() / "listening.json"));
    httpsPort_ = ports.at("https_port");
    probePort_ = ports.at("probe_port");
  }
  // SIGTERM, and waits for the server to end.
  void stop() {
    if (!process_) return;
    process_->signal(SIGTERM);
    process_->wait(10);
    process_.reset();
  }

  // Runs an admin command on the data folder; its output.
  std::string admin(std::vector<std::string> args, const std::string& stdinText = "") {
    args.insert(args.begin(), VUM_E2E_SERVER);
    if (args[1] != "init") args.insert(args.end(), {"--data", data().string()});
    Process p(args, folder_ / "admin.log", Limits{std::nullopt, stdinText});
    auto code = p.wait(30);
    std::string out = p.output();
    if (code != 0) throw std::runtime_error("vumserver " + args[1] + " failed: " + out);
    return out;
  }
  // The sessions the server stored for a user, one JSON object each.
  std::vector<nlohmann::json> sessionsOf(const std::string& user) {
    std::vector<nlohmann::json> out;
    std::istringstream lines(admin({"list-sessions", "--user", user}));
    for (std::string line; std::getline(lines, line);)
      if (!line.empty() && line[0] == '{') out.push_back(nlohmann::json::parse(line));
    return out;
  }

  fs::path data() const { return folder_ / "server"; }
  // What the server wrote on its standard error since it was started last: one line per request.
  std::string log() const { return process_ ? process_->output() : std::string(); }
  std::vector<std::string> appOptions() const {
    std::string api = "https://localhost:" + std::to_string(httpsPort_) + "/wsmobile/v1";
    return {"--development-url", api,
            "--production-url",  api,
            "--site-url",        "http://127.0.0.1:" + std::to_string(probePort_),
            "--ca-file",         (data() / "server.crt").string()};
  }

 private:
  testing_support::TempFolder folder_;
  std::unique_ptr<Process> process_;
  int starts_ = 0;
  int httpsPort_ = 0;
  int probePort_ = 0;
};

// The result of one app run.
struct Run {
  std::optional<int> code;
  std::string out;
  bool has(const std::string& text) const { return out.find(text) != std::string::npos; }
};

// One installation of the app: its own persistent data folder and active-session file.
class Installation {
 public:
  fs::path data() const { return folder_ / "data"; }
  fs::path activeSession() const { return folder_ / "active-session"; }
  fs::path file(const std::string& name) const { return data() / name; }

  std::vector<std::string> args(const std::string& script, const std::vector<std::string>& extra, bool fast) {
    auto file = folder_ / ("script" + std::to_string(++runs_) + ".txt");
    writeAll(file, script);
    std::vector<std::string> a{VUM_E2E_APP,   "--headless",     "--script",         file.string(),
                               "--data",      data().string(),  "--active-session", activeSession().string(),
                               "--resources", VUM_E2E_RESOURCES};
    if (fast) a.push_back("--fast");
    a.insert(a.end(), extra.begin(), extra.end());
    return a;
  }
  Process start(const std::string& script, const std::vector<std::string>& extra, bool fast = false,
                const Limits& limits = {}) {
    auto a = args(script, extra, fast);  // numbers this run
    return Process(std::move(a), folder_ / ("run" + std::to_string(runs_) + ".log"), limits);
  }
  // Runs the script to its end (paced unless fast).
  Run run(const std::string& script, const std::vector<std::string>& extra, bool fast = false,
          const Limits& limits = {}) {
    Process p = start(script, extra, fast, limits);
    Run r;
    // Far beyond any script's length: on a loaded two-core machine with the sanitizers, the
    // app's synced writes can stall for long while other tests sync theirs.
    r.code = p.wait(180);
    r.out = p.output();
    if (!r.code) r.out += "\n-- still running after 180 s; its threads:\n" + p.stacks();
    return r;
  }
  // Options that make the start-up offline: nothing listens on the public site's address.
  static std::vector<std::string> offline() {
    return {"--site-url",        "http://127.0.0.1:1",
            "--development-url", "https://127.0.0.1:1/wsmobile/v1",
            "--production-url",  "https://127.0.0.1:1/wsmobile/v1"};
  }

 private:
  testing_support::TempFolder folder_;
  int runs_ = 0;
};

// Control paths of the account panels, each ending in a slash.
inline const std::string kLogInPanel = "Platform/Canvas/LoginPanel/PanelLoginPanel/";
inline const std::string kRegisterPanel = "Platform/Canvas/RegisterPanel/PanelRegisterPanel/";
inline const std::string kRecoveryPanel = "Platform/Canvas/PasswordResetPanel/PanelPasswordResetPanel/";
inline const std::string kOneQuestionPanel =
    "Platform/Canvas/PasswordResetMethod1Panel/PanelPasswordResetMethod1Panel/";
inline const std::string kThreeAnswersPanel =
    "Platform/Canvas/PasswordResetMethod2Panel/PanelPasswordResetMethod2Panel/";
inline const std::string kNewPasswordPanel =
    "Platform/Canvas/PasswordResetNewPasswordPanel/PanelPasswordResetNewPasswordPanel/";

// Script steps for the log-in panel on screen: the name and password typed, the log-in button, and
// time for the reply and the start of play.
inline std::string logInSteps(const std::string& user, const std::string& password) {
  return "type " + kLogInPanel + "UserName " + user + "\n" + "type " + kLogInPanel + "Password " + password + "\n" +
         "click " + kLogInPanel + "LoginButton\n" + "wait 7\n";
}

// The start-up up to the log-in panel (online), then logInSteps.
inline std::string logIn(const std::string& user, const std::string& password) {
  return "wait 7\n" + logInSteps(user, password);
}

// An account made in the registration panel, from the log-in panel on screen and back to it: the
// question by its place in the dropdown, gender "boy", age 7, the privacy policy accepted. Each
// text ends its edit with Return, as the warnings expect.
inline std::string registerSteps(const std::string& user, const std::string& password, int question,
                                 const std::string& answer) {
  std::string s = "click " + kLogInPanel + "RegisterButton\nwait 1.2\n";
  for (const auto& [field, text] : {std::pair<std::string, std::string>{"UserName", user},
                                    {"Password", password},
                                    {"ConfirmPassword", password},
                                    {"Age", "7"},
                                    {"Answer", answer}})
    s += "type " + kRegisterPanel + field + " " + text + "\nkey Return\n";
  s += "select " + kRegisterPanel + "Question " + std::to_string(question) + "\n";
  s += "select " + kRegisterPanel + "Gender 0\n";
  s += "toggle " + kRegisterPanel + "Privacy on\n";
  // The reply (a password hash on the server, slow on a busy machine), its alert's reading time and
  // the log-in panel coming back.
  s += "click " + kRegisterPanel + "RegisterButton\nwait 8\n";
  return s;
}

// The lines the runner printed for the first "dump" of one path.
inline std::string dumpOf(const std::string& out, const std::string& path) {
  auto at = out.find("path=" + path + "\n");
  if (at == std::string::npos) return "";
  auto next = out.find("\npath=", at + 5);
  auto step = out.find("script  line", at);
  return out.substr(at, std::min(next, step) - at);
}

// One field of a dump ("Dropdown.options"); a dropdown's options come split at "|".
inline std::string dumpField(const std::string& dump, const std::string& name) {
  auto at = dump.find(name + "=");
  if (at == std::string::npos) return "";
  at += name.size() + 1;
  return dump.substr(at, dump.find('\n', at) - at);
}
inline std::vector<std::string> optionsOf(const std::string& dump) {
  std::vector<std::string> out;
  std::istringstream all(dumpField(dump, "Dropdown.options"));
  for (std::string o; std::getline(all, o, '|');) out.push_back(o);
  return out;
}

// What the runs of this executable tried, printed at its end for the CI log.
struct Tally {
  static Tally& get() {
    static Tally t;
    return t;
  }
  int faultsInjected = 0;
  int killsSurvived = 0;
  // Printed, and added as a line to the build's tally file, which the CI run sums up.
  ~Tally() {
    std::cout << "e2e tally: faults injected " << faultsInjected << ", kills survived " << killsSurvived << std::endl;
    if (faultsInjected || killsSurvived)
      std::ofstream(VUM_E2E_TALLY, std::ios::app) << "faults " << faultsInjected << " kills " << killsSurvived << "\n";
  }
};

}  // namespace e2e
