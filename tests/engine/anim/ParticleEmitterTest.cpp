/*
 * Runs a particle emitter inside a test world and checks its particle count, motion and cap after
 * a known number of 1/60 s frames. The fixture sets 60 particles per second and a 0.5 s lifetime,
 * so one particle is due per frame and lives about 30 frames. Tests that need exact particles
 * switch emission off and call emit themselves.
 */
#include <gtest/gtest.h>

#include "engine/anim/ParticleEmitter.h"
#include "engine/core/SceneObject.h"
#include "tests/support/WorldFixture.h"

namespace {

using engine::ParticleEmitter;
using engine::Quat;
using engine::Vec3;

class ParticleEmitterTest : public testing_support::WorldTest {
 protected:
  // The emitter belongs to the world's object; the fixture holds only a reference to it.
  ParticleEmitterTest() : ps(world().create("Sparks").addComponent<ParticleEmitter>()) {
    ps.setRate(60);
    ps.setLifetime(0.5f);
  }
  ParticleEmitter& ps;
};

TEST_F(ParticleEmitterTest, EmitsAtItsRateAndParticlesLiveTheirLifetime) {
  frames(30);
  EXPECT_EQ(ps.particleCount(), 30u);
  frames(60);
  // Steady state: rate x lifetime.
  EXPECT_NEAR(double(ps.particleCount()), 30.0, 1.0);
  for (const auto& p : ps.particles()) EXPECT_LT(p.age, 0.5f);

  // A fractional rate carries over: 10 per second gives 5 in half a second.
  ps.setEmissionEnabled(false);
  // Forty frames outlast the 30-frame lifetime, so the next count starts from zero. The lifetime
  // of 5 s set below then keeps any of the new particles from expiring during the count.
  frames(40);
  EXPECT_EQ(ps.particleCount(), 0u);
  ps.setRate(10);
  ps.setLifetime(5);
  ps.setEmissionEnabled(true);
  frames(30);
  EXPECT_EQ(ps.particleCount(), 5u);
}

TEST_F(ParticleEmitterTest, SwitchingEmissionOffLetsLivingParticlesFinish) {
  frames(10);
  ps.setEmissionEnabled(false);
  EXPECT_FALSE(ps.emissionEnabled());
  size_t alive = ps.particleCount();
  // The oldest particle is only about 11 frames old here, so none may vanish yet.
  frame();
  EXPECT_EQ(ps.particleCount(), alive);
  frames(30);
  EXPECT_EQ(ps.particleCount(), 0u);
}

TEST_F(ParticleEmitterTest, ParticlesMoveFromTheEmitterAlongItsUpAxis) {
  ps.object().transform().setLocalPosition({1, 2, 3});
  ps.object().transform().setLocalRotation(Quat::euler(0, 0, 90));  // up now points along -x
  ps.setSpread(0);
  ps.setStartSpeed(2);
  ps.setEmissionEnabled(false);
  // A direct emit works although continuous emission is off, which leaves exactly one particle to
  // follow.
  ps.emit(1);
  ASSERT_EQ(ps.particleCount(), 1u);
  EXPECT_EQ(ps.particles()[0].position, Vec3(1, 2, 3));
  frames(15);  // 0.25 s
  Vec3 p = ps.particles()[0].position;
  EXPECT_NEAR(p.x, 1 - 0.5f, 1e-4f);
  EXPECT_NEAR(p.y, 2, 1e-4f);
  EXPECT_NEAR(p.z, 3, 1e-4f);

  ps.setGravity({0, -4, 0});
  frames(15);
  EXPECT_LT(ps.particles()[0].position.y, 2.0f);
  // Gravity has no x part, so x keeps its speed: 1 - 2 * 0.5 s = 0.
  EXPECT_NEAR(ps.particles()[0].position.x, 0, 1e-4f);
}

TEST_F(ParticleEmitterTest, SpreadOneGoesEverywhereAndTheCapHolds) {
  ps.setEmissionEnabled(false);
  ps.setSpread(1);
  ps.setMaxParticles(200);
  ps.emit(500);
  ASSERT_EQ(ps.particleCount(), 200u);
  int down = 0;
  for (const auto& p : ps.particles()) {
    EXPECT_NEAR(p.velocity.length(), 1.0f, 1e-4f);
    if (p.velocity.y < 0) ++down;
  }
  // An even spread would send about 100 of the 200 downwards; 50 leaves room for chance.
  EXPECT_GT(down, 50);
}

TEST_F(ParticleEmitterTest, AnInactiveEmitterNeitherEmitsNorMoves) {
  frames(5);
  size_t alive = ps.particleCount();
  ps.object().setActive(false);
  // A full second is twice the lifetime, so an unchanged count also shows that ages stand still.
  frames(60);
  EXPECT_EQ(ps.particleCount(), alive);
}

}  // namespace
