#pragma once

#include <chrono>
#include <cstdint>

namespace engine {

// The world's notion of time. Game time is kept in whole nanoseconds, so adding 1/60 s per frame
// never drifts: 15 frames of 1/60 s reach 0.25 s on the 15th frame.
class Time {
 public:
  double deltaTime() const { return deltaNs_ / 1e9; }
  double time() const { return timeNs_ / 1e9; }
  int64_t timeNanoseconds() const { return timeNs_; }
  int64_t frameCount() const { return frame_; }
  double realtimeSinceStartup() const;
  int targetFrameRate() const { return targetFrameRate_; }
  void setTargetFrameRate(int fps) { targetFrameRate_ = fps; }

  // Starts a frame of the given length.
  void advance(double seconds);

 private:
  int64_t deltaNs_ = 0;
  int64_t timeNs_ = 0;
  int64_t frame_ = 0;
  int targetFrameRate_ = -1;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// Steps a world by fixed frames; tests and the headless runner use it.
class SimulatedClock {
 public:
  explicit SimulatedClock(double frameSeconds = 1.0 / 60.0) : frame_(frameSeconds) {}
  double frameSeconds() const { return frame_; }

 private:
  double frame_;
};

// Measures the wall-clock time between frames for the windowed app.
class RealClock {
 public:
  // Seconds since the previous call (0 on the first).
  double tick();
  // Sleeps so that frames start no faster than the target rate (no limit when fps <= 0).
  void pace(int fps);

 private:
  bool started_ = false;
  std::chrono::steady_clock::time_point last_{};
  std::chrono::steady_clock::time_point frameStart_{};
};

}  // namespace engine
