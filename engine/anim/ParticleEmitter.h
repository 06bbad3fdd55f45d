#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

struct Particle {
  Vec3 position;  // world space
  Vec3 velocity;  // units per second
  float age = 0;
  float lifetime = 0;
  float size = 1;
  Color color;
};

// Emits particles from its object's world position while emission is on. Each frame (in this
// component's step) living particles age and move, those past their lifetime go, then new ones
// are born at the emission rate (fractions carry over to the next frame). Particles already
// alive when emission is switched off live out their lifetime. While the object is inactive the
// particles neither move nor age.
class ParticleEmitter : public Component {
 public:
  ParticleEmitter() = default;

  bool emissionEnabled() const { return emission_; }
  void setEmissionEnabled(bool on);
  // Particles per second.
  float rate() const { return rate_; }
  void setRate(float perSecond) { rate_ = perSecond < 0 ? 0 : perSecond; }
  // Seconds each particle lives.
  float lifetime() const { return lifetime_; }
  void setLifetime(float seconds) { lifetime_ = seconds; }
  float startSpeed() const { return startSpeed_; }
  void setStartSpeed(float speed) { startSpeed_ = speed; }
  float startSize() const { return startSize_; }
  void setStartSize(float size) { startSize_ = size; }
  Color startColor() const { return startColor_; }
  void setStartColor(Color c) { startColor_ = c; }
  // Added to every particle's velocity per second.
  Vec3 gravity() const { return gravity_; }
  void setGravity(Vec3 g) { gravity_ = g; }
  // 0 sends every particle along the object's up axis (local y), 1 in any direction.
  float spread() const { return spread_; }
  void setSpread(float spread) { spread_ = clamp01(spread); }
  // Births beyond this many living particles are skipped.
  int maxParticles() const { return maxParticles_; }
  void setMaxParticles(int n) { maxParticles_ = n < 0 ? 0 : n; }
  // Directions come from this seed, so a run can be repeated.
  void setSeed(uint32_t seed) { random_.seed(seed); }

  // Births count particles at once, whether emission is on or not.
  void emit(int count);
  void clear() { particles_.clear(); }
  const std::vector<Particle>& particles() const { return particles_; }
  size_t particleCount() const { return particles_.size(); }

 protected:
  void update() override;

 private:
  Vec3 randomDirection();

  bool emission_ = true;
  float rate_ = 10;
  float lifetime_ = 1;
  float startSpeed_ = 1;
  float startSize_ = 1;
  Color startColor_;
  Vec3 gravity_;
  float spread_ = 0.25f;
  int maxParticles_ = 1000;
  float pending_ = 0;  // fraction of a particle carried to the next frame
  std::mt19937 random_{12345};
  std::vector<Particle> particles_;
};

}  // namespace engine
