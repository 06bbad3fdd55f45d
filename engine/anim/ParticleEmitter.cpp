/*
 * Steps living particles and spawns new ones from a fractional count. Each update ages and moves
 * the particles, removes expired ones, then emits, so newborns stay at the origin with age 0 until
 * the next update. Direct emit calls share the cap and random sequence but leave the fraction
 * alone.
 */
#include "engine/anim/ParticleEmitter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace engine {

void ParticleEmitter::setEmissionEnabled(bool on) {
  // Only a switch from off to on drops the old fraction.
  if (on && !emission_) pending_ = 0;
  emission_ = on;
}

Vec3 ParticleEmitter::randomDirection() {
  // A direction in the cone around +y whose half-angle grows with the spread (a whole sphere at 1).
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  // Spread 0.25 gives 0.5, a 60-degree half-angle; drawing the cosine evenly spreads directions
  // evenly over the cone's cap.
  float cosMax = 1 - 2 * spread_;
  float cosTheta = 1 - unit(random_) * (1 - cosMax);
  float sinTheta = std::sqrt(std::max(0.0f, 1 - cosTheta * cosTheta));
  float phi = unit(random_) * 2 * 3.14159265358979f;
  Vec3 local{sinTheta * std::cos(phi), cosTheta, sinTheta * std::sin(phi)};
  return transform().rotation().rotate(local);
}

void ParticleEmitter::emit(int count) {
  Vec3 origin = transform().position();
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles_; ++i) {
    Particle p;
    p.position = origin;
    p.velocity = randomDirection() * startSpeed_;
    p.lifetime = lifetime_;
    p.size = startSize_;
    p.color = startColor_;
    particles_.push_back(p);
  }
}

void ParticleEmitter::update() {
  const float dt = static_cast<float>(world().time().deltaTime());
  for (auto& p : particles_) {
    p.age += dt;
    p.velocity += gravity_ * dt;
    p.position += p.velocity * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  if (!emission_) return;
  // At rate 10 and 0.25 s, 2.5 yields two births and carries 0.5.
  pending_ += rate_ * dt;
  auto born = static_cast<int>(std::floor(pending_));
  pending_ -= static_cast<float>(born);
  emit(born);
}

}  // namespace engine
