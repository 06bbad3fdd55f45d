/*
 * Builds the scene that sound-object tests share and offers helpers to click in it and to ask what
 * is playing. The constructor sets up the camera, a root object and its manager; a test then adds
 * figures under that root and, if it needs one, a picking manager wired to the same manager.
 * Objects are assembled while inactive and switched on last, so their components start with their
 * fields filled in. Clicks go through the global input queue, and the camera's scale is what lets
 * a world position be turned into a screen point by simple addition.
 */
#pragma once

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationPlayer.h"
#include "engine/audio/SoundClip.h"
#include "engine/audio/SoundEmitter.h"
#include "engine/core/Camera.h"
#include "engine/core/Input.h"
#include "engine/core/SceneObject.h"
#include "engine/device/Device.h"
#include "engine/physics/BoxCollider.h"
#include "engine/widgets/Slider.h"
#include "engine/widgets/SpriteWidget.h"
#include "scenes/soundobjects/AnimatedSprite.h"
#include "scenes/soundobjects/PickingManager.h"
#include "scenes/soundobjects/RecPanel.h"
#include "scenes/soundobjects/SoundObject.h"
#include "scenes/soundobjects/SoundObjectsManager.h"
#include "tests/support/WorldFixture.h"

namespace soundscene {

// A sound-object scene on a phone: a main camera with one world unit per screen pixel (screen
// 800 x 600, world origin at its centre), sound objects with collider, emitter, sprite, record
// panel and time slider, a manager and the picking manager.
class SoundSceneTest : public testing_support::WorldTest {
 protected:
  SoundSceneTest() {
    // Input state is global, so it is reset here and again in the destructor to keep queued events
    // from reaching the next test.
    engine::Input::reset();
    engine::device::Device::setPlatform(engine::device::PlatformKind::Android);
    engine::Camera::setScreenSize({800, 600});
    auto& cam = world().create("Main Camera");
    cam.transform().setLocalPosition({0, 0, -100});
    auto& c = cam.addComponent<engine::Camera>();
    c.isMain = true;
    // This is half the visible height: 300 units up and 300 down cover the 600 pixels of the
    // screen. screenOf relies on this ratio and on the camera staying at x 0, y 0.
    c.orthographicSize = 300;
    root = &world().create("SoundObjects");
    manager = &root->addComponent<SoundObjectsManager>();
  }
  ~SoundSceneTest() override { engine::Input::reset(); }

  // Each sample has the same value whatever its time or channel, so the loudness of a clip is
  // known exactly and its length is the only thing that varies between the default clips.
  static engine::SoundClipPtr clip(const char* name, double seconds, float level = 0.5f) {
    return engine::SoundClip::generate(name, 1, 44100, seconds, [level](double, int) { return level; });
  }

  // A sound object at a world position; its fields are set before it becomes active.
  SoundObject& soundObject(const char* name, engine::Vec3 at, double normal = 1.0, double orchestral = 2.0,
                           double sample = 3.0) {
    // The three durations are in seconds and belong to the clips for index 0 (orchestral), 1
    // (normal) and 2 (sample). Give them different values where a test must tell from timing which
    // clip is playing.
    auto& o = world().create(name, root);
    o.setActive(false);
    o.setTag("SoundObject");
    o.transform().setLocalPosition(at);
    o.addComponent<engine::BoxCollider>().size = {100, 100, 10};
    o.addComponent<engine::SoundEmitter>();
    auto& sprite = o.addComponent<engine::SpriteWidget>();
    auto atlas = std::make_shared<engine::Atlas>("figures", 256, 256);
    for (const char* f : {"f0", "f1", "f2"}) atlas->addSprite(f, 10, 10);
    sprite.setAtlas(atlas);
    auto& anim = o.addComponent<AnimatedSprite>();
    anim.SpriteNames = {"f0", "f1", "f2"};
    anim.Frames = {0, 1, 2};
    auto& so = o.addComponent<SoundObject>();
    so.normalSound = clip("normal", normal);
    so.orchestralSound = clip("orchestral", orchestral);
    so.sampleRecordingSound = clip("sample", sample);
    // The holder puts the panel two levels below the figure, the depth at which RecPanel looks for
    // its sound object.
    auto& holder = world().create("PanelHolder", &o);
    auto& panelObject = world().create("RecPanel", &holder);
    auto& panel = panelObject.addComponent<RecPanel>();
    auto& slider = world().create("TimeSlider", &panelObject);
    panel.timeSlider = engine::Ref<engine::Slider>(&slider.addComponent<engine::Slider>());
    so.recPanel = engine::Ref<RecPanel>(&panel);
    o.setActive(true);
    return so;
  }

  PickingManager& picking(bool touch = false) {
    auto& o = world().create("PickingManager");
    // Stays inactive until the manager, the input mode and the four cursors are in place.
    o.setActive(false);
    auto& p = o.addComponent<PickingManager>();
    p.soundObjectsManager = engine::Ref<SoundObjectsManager>(manager);
    p.UseTouch = touch;
    for (int i = 0; i < 4; ++i)
      p.cursors[static_cast<size_t>(i)] =
          std::make_shared<engine::Texture>(engine::Texture{"cursor" + std::to_string(i), 32, 32, ""});
    o.setActive(true);
    return p;
  }

  // Screen point of a world position under the main camera.
  static engine::Vec2 screenOf(engine::Vec3 at) { return {400 + at.x, 300 + at.y}; }

  void click(engine::Vec2 at) {
    // Press and release are queued one frame apart so that each is seen as its own change. A click
    // therefore also advances the world by two frames.
    engine::Input::queueMouseMove(at);
    engine::Input::queueMouseButton(0, true);
    frame();
    engine::Input::queueMouseButton(0, false);
    frame();
  }

  // Gives null both for a missing emitter and for one that is not playing. The pointer is not
  // owned and is meant for comparing with a clip the object holds.
  static const engine::SoundClip* playing(SoundObject& so) {
    auto* e = so.object().getComponent<engine::SoundEmitter>();
    return e && e->isPlaying() ? e->clip().get() : nullptr;
  }

  // Both point to things the world owns, and are set once in the constructor.
  engine::SceneObject* root = nullptr;
  SoundObjectsManager* manager = nullptr;
};

// Records the sound indices an object is activated with.
class ActivateRecorder : public engine::Component {
 public:
  ActivateRecorder() {
    // The message must carry an int; std::any_cast throws std::bad_any_cast for another type.
    exposeWithArgument("Activate", [this](const std::any& a) { indices.push_back(std::any_cast<int>(a)); });
  }
  std::vector<int> indices;
};

}  // namespace soundscene
