/*
 * Advances game time and measures and paces real frames with the steady clock.
 */
#include "engine/core/Time.h"

#include <cmath>
#include <thread>

namespace engine {

double Time::realtimeSinceStartup() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void Time::advance(double seconds) {
  // 1/60 s becomes 16,666,667 ns, so 15 frames give 250,000,005 ns.
  deltaNs_ = static_cast<int64_t>(std::llround(seconds * 1e9));
  timeNs_ += deltaNs_;
  ++frame_;
}

double RealClock::tick() {
  auto now = std::chrono::steady_clock::now();
  double dt = started_ ? std::chrono::duration<double>(now - last_).count() : 0.0;
  started_ = true;
  last_ = now;
  return dt;
}

void RealClock::pace(int fps) {
  auto now = std::chrono::steady_clock::now();
  if (fps > 0 && frameStart_.time_since_epoch().count() != 0) {
    auto frame =
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(1.0 / fps));
    auto next = frameStart_ + frame;
    if (next > now) {
      std::this_thread::sleep_until(next);
      // Counting from the planned time rather than the actual wake-up keeps oversleeping from
      // adding up over frames.
      now = next;
    }
  }
  frameStart_ = now;
}

}  // namespace engine
