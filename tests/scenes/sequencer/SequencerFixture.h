#pragma once

#include <memory>
#include <string>

#include "engine/audio/SoundClip.h"
#include "engine/audio/SoundEmitter.h"
#include "engine/core/Camera.h"
#include "engine/core/Input.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/widgets/DragWidget.h"
#include "engine/widgets/WidgetEventCamera.h"
#include "scenes/sequencer/ModalObject.h"
#include "scenes/sequencer/ModalObjectManager.h"
#include "scenes/sequencer/PlayColision.h"
#include "tests/support/WorldFixture.h"

namespace sequencer {

// The sequencer scene: a widget camera with one unit per pixel on a 1200 x 600 screen (world x
// from -600 to 600, so viewport x 0.8 is world x 360), the timeline at the origin, the sidebar
// table at the right inside a scroll view, the playhead with its trigger and the instruction
// pictures.
class SequencerTest : public testing_support::WorldTest {
 protected:
  SequencerTest() { buildScene(); }
  ~SequencerTest() override { engine::Input::reset(); }

  // Makes the scene's objects; a test that starts the scene again calls it on an empty world.
  void buildScene() {
    engine::Input::reset();
    engine::Camera::setScreenSize({1200, 600});
    auto& cam = world().create("UICamera");
    cam.transform().setLocalPosition({0, 0, -100});
    auto& c = cam.addComponent<engine::Camera>();
    c.orthographicSize = 300;
    eventCamera = &cam.addComponent<engine::WidgetEventCamera>();

    timeline = &world().create("Timeline");
    auto& scroll = world().create("Scroll");
    scroll.transform().setLocalPosition({480, 280, 0});
    scroll.addComponent<engine::ScrollView>().viewHeight = 560;
    sidebar = &world().create("Sidebar", &scroll);
    sidebar->addComponent<engine::Table>().columns = 1;

    auto& m = world().create("Sequencer");
    m.setActive(false);
    manager = &m.addComponent<ModalObjectManager>();
    manager->target = engine::Ref<engine::SceneObject>(&world().create("Target", timeline));
    manager->table = engine::Ref<engine::Table>(sidebar->getComponent<engine::Table>());
    manager->scrollView = engine::Ref<engine::ScrollView>(scroll.getComponent<engine::ScrollView>());
    manager->instructions = texture("Instructions");
    manager->instructionsVolume = texture("InstructionsVolume");
    manager->targetIinstructions = texture("TargetInstructions");
    manager->crossSprite =
        engine::Ref<engine::SpriteWidget>(&world().create("Cross", timeline).addComponent<engine::SpriteWidget>());
    auto& playhead = world().create("Playhead", timeline);
    playhead.addComponent<engine::SpriteWidget>().setSize(4, 600);
    playhead.addComponent<engine::BoxCollider>().size = {4, 600, 1000};
    playhead.addComponent<PlayColision>();
    manager->playheadSprite = engine::Ref<engine::SpriteWidget>(playhead.getComponent<engine::SpriteWidget>());
    m.setActive(true);
  }

  engine::Ref<engine::TextureWidget> texture(const char* name) {
    return engine::Ref<engine::TextureWidget>(&world().create(name, timeline).addComponent<engine::TextureWidget>());
  }

  // A shape in the sidebar whose "_n" sprite is 80 x 80 and "_a" sprite 60 x 120; every clip a
  // constant level for the given seconds.
  ModalObject& shape(const std::string& name, double seconds = 1.0) {
    auto& o = world().create(name, sidebar);
    o.setActive(false);
    o.setTag("sound");
    auto atlas = std::make_shared<engine::Atlas>("shapes", 512, 256);
    atlas->addSprite(name + "_n", 80, 80);
    atlas->addSprite(name + "_a", 60, 120);
    atlas->addSprite(name + "_g", 60, 40);
    atlas->addSprite(name + "_c", 40, 80);
    atlas->addSprite(name + "_l", 160, 80);
    auto& sprite = o.addComponent<engine::SpriteWidget>();
    sprite.setAtlas(atlas);
    sprite.setSpriteName(name + "_n");
    sprite.receivesInput = true;
    o.addComponent<engine::BoxCollider>().size = {80, 80, 1};
    o.addComponent<engine::SoundEmitter>();
    o.addComponent<engine::DragWidget>().dragParent = engine::Ref<engine::SceneObject>(timeline);
    auto& mo = o.addComponent<ModalObject>();
    for (int i = 0; i < 5; ++i)
      mo.audioClips[static_cast<size_t>(i)] =
          engine::SoundClip::generate(name + std::to_string(i), 1, 44100, seconds, [](double, int) { return 0.25f; });
    o.setActive(true);
    return mo;
  }

  static engine::Vec2 screenOf(engine::Vec3 world) { return {600 + world.x, 300 + world.y}; }
  static engine::Vec2 screenOf(const ModalObject& mo) { return screenOf(mo.transform().position()); }

  void mouse(engine::Vec2 at, int button = -1) {
    engine::Input::queueMouseMove(at);
    if (button >= 0) engine::Input::queueMouseButton(0, button == 1);
    frame();
  }
  // Presses the shape, drags it so its centre ends at the world point, releases.
  void dragTo(const ModalObject& mo, engine::Vec3 to) {
    engine::Vec2 from = screenOf(mo);
    engine::Vec2 end = screenOf(to);
    mouse(from, 1);
    for (int i = 1; i <= 4; ++i) mouse(from + (end - from) * (i / 4.0f));
    mouse(end, 0);
  }
  void tap(const ModalObject& mo) {
    mouse(screenOf(mo), 1);
    mouse(screenOf(mo), 0);
  }
  static engine::SoundEmitter& emitter(ModalObject& mo) { return *mo.object().getComponent<engine::SoundEmitter>(); }
  bool inPlayList(const ModalObject& mo) const {
    for (auto& r : manager->playList)
      if (r.get() == &mo) return true;
    return false;
  }

  engine::WidgetEventCamera* eventCamera = nullptr;
  engine::SceneObject* timeline = nullptr;
  engine::SceneObject* sidebar = nullptr;
  ModalObjectManager* manager = nullptr;
};

}  // namespace sequencer
