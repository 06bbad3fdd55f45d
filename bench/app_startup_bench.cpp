// The app's start-up and peak memory, measured on the real executable in child processes (a
// start is only cold once per process):
//
//   startup/headless   vumplay --headless: from the fork until the app says its first frame is
//                      done (--startup-time); the loader, the configuration, the asset catalog
//                      check, the scenes and the first frame.
//   startup/window     the same for the window: until the first frame is presented. Needs a
//                      display: run under xvfb-run -a (skipped without one).
//   peak/*             the largest resident set (getrusage of the child, ru_maxrss) of a whole
//                      run: the window from the start to the play menu (8 s of game time), and
//                      the headless offline demo through every scene.
//
// Each child starts offline (no server answers) in a fresh data folder. Counters: in_app_ms is
// the time the app itself reports (from the top of main), peak_MB the child's largest resident
// set.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct ChildRun {
  int status = -1;
  double firstFrameMs = -1;  // from the fork until the app's line arrived
  double inAppMs = -1;       // what the app reported
  double peakMB = 0;
  std::string err;
};

fs::path scratch() {
  auto dir = fs::temp_directory_path() / "vumplay-startup-bench";
  fs::create_directories(dir);
  return dir;
}

// Runs vumplay with the arguments; watches its standard error for the first-frame line.
ChildRun runChild(std::vector<std::string> args) {
  const fs::path data = scratch() / "data";
  fs::remove_all(data);
  std::vector<std::string> all{VUM_VUMPLAY,
                               "--data",
                               data.string(),
                               "--active-session",
                               (scratch() / "active-session").string(),
                               "--site-url",
                               "http://127.0.0.1:1"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);

  int errPipe[2];
  ChildRun run;
  if (pipe(errPipe) != 0) return run;
  const auto started = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(errPipe[1], 2);
    close(errPipe[0]);
    close(errPipe[1]);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(errPipe[1]);
  const std::string marker = "first frame presented ";
  char buffer[4096];
  for (ssize_t n; (n = read(errPipe[0], buffer, sizeof buffer)) > 0;) {
    run.err.append(buffer, size_t(n));
    if (run.firstFrameMs < 0) {
      if (auto at = run.err.find(marker); at != std::string::npos && run.err.find('\n', at) != std::string::npos) {
        run.firstFrameMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        run.inAppMs = std::atof(run.err.c_str() + at + marker.size());
      }
    }
  }
  close(errPipe[0]);
  rusage usage{};
  wait4(pid, &run.status, 0, &usage);
  run.peakMB = double(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB on Linux
  return run;
}

bool hasDisplay() { return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"); }

fs::path writeScript(const std::string& name, const std::string& text) {
  auto file = scratch() / name;
  std::ofstream(file) << text;
  return file;
}

void report(benchmark::State& state, const std::vector<ChildRun>& runs) {
  double inApp = 0, peak = 0;
  for (auto& r : runs) {
    inApp += r.inAppMs;
    peak = std::max(peak, r.peakMB);
  }
  if (!runs.empty()) state.counters["in_app_ms"] = inApp / double(runs.size());
  state.counters["peak_MB"] = peak;
}

// Runs the app with these arguments once per iteration, timing each run to its first frame.
void timeFirstFrame(benchmark::State& state, const std::vector<std::string>& args) {
  std::vector<ChildRun> runs;
  for (auto _ : state) {
    auto r = runChild(args);
    if (r.firstFrameMs < 0 || r.status != 0) {
      state.SkipWithError(("the app did not report its first frame: " + r.err).c_str());
      return;
    }
    state.SetIterationTime(r.firstFrameMs / 1000.0);
    runs.push_back(r);
  }
  report(state, runs);
}

void startupHeadless(benchmark::State& state) {
  const auto script = writeScript("first-frame.txt", "frames 1\nquit\n");
  timeFirstFrame(state, {"--headless", "--fast", "--startup-time", "--script", script.string()});
}
BENCHMARK(startupHeadless)->Name("startup/headless")->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void startupWindow(benchmark::State& state) {
  if (!hasDisplay()) {
    state.SkipWithError("no display: run under xvfb-run -a");
    return;
  }
  const auto shot = scratch() / "first.png";
  // Each run ends itself with a screenshot a little after the first frame.
  timeFirstFrame(state, {"--startup-time", "--screenshot", shot.string(), "--after", "0.2"});
}
BENCHMARK(startupWindow)->Name("startup/window")->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void peakWindow(benchmark::State& state) {
  if (!hasDisplay()) {
    state.SkipWithError("no display: run under xvfb-run -a");
    return;
  }
  const auto shot = scratch() / "menu.png";
  std::vector<ChildRun> runs;
  for (auto _ : state) {
    auto r = runChild({"--startup-time", "--screenshot", shot.string(), "--after", "8"});
    if (r.status != 0) {
      state.SkipWithError(("the window run failed: " + r.err).c_str());
      return;
    }
    runs.push_back(r);
  }
  report(state, runs);
}
BENCHMARK(peakWindow)->Name("peak/window_to_menu")->Iterations(1)->Unit(benchmark::kMillisecond);

void peakHeadlessDemo(benchmark::State& state) {
  const fs::path demo = fs::path(VUM_APP_RESOURCES) / "Scripts/demo-offline.txt";
  std::vector<ChildRun> runs;
  for (auto _ : state) {
    auto r = runChild({"--headless", "--fast", "--startup-time", "--script", demo.string()});
    if (r.status != 0) {
      state.SkipWithError(("the demo run failed: " + r.err).c_str());
      return;
    }
    runs.push_back(r);
  }
  report(state, runs);
}
BENCHMARK(peakHeadlessDemo)->Name("peak/headless_offline_demo")->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
