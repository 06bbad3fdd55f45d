/*
 * Lays out the menu, the sound-object scene and the sequencer, and registers their builders with
 * the start scene's. Loading an index runs its builder, which makes the camera, the background,
 * the content and the buttons, and wires the components together through references. Objects that
 * need several references are made inactive, filled in and then switched on, so their components
 * wake with their fields set. Button handlers keep plain pointers or references to the world and
 * to components of the same scene, so those have to live as long as the buttons.
 */
#include <memory>
#include <string>

#include "app/AssetCatalog.h"
#include "app/AssetLibrary.h"
#include "app/BackToMenu.h"
#include "app/Layout.h"
#include "app/ParentsLayout.h"
#include "app/Scenes.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationPlayer.h"
#include "engine/anim/MeshHolder.h"
#include "engine/anim/ParticleEmitter.h"
#include "engine/audio/SoundEmitter.h"
#include "engine/core/Camera.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/widgets/DragWidget.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Slider.h"
#include "engine/widgets/Table.h"
#include "engine/widgets/TextureWidget.h"
#include "engine/widgets/WidgetEventCamera.h"
#include "platform/VumApp.h"
#include "recommendations/GameRecommendationsPanel.h"
#include "scenes/sequencer/CompositionSave.h"
#include "scenes/sequencer/ModalObject.h"
#include "scenes/sequencer/ModalObjectManager.h"
#include "scenes/sequencer/PlayButtonFace.h"
#include "scenes/sequencer/PlayColision.h"
#include "scenes/sequencer/SoundGlow.h"
#include "scenes/soundobjects/AnimatedSprite.h"
#include "scenes/soundobjects/FigurePoses.h"
#include "scenes/soundobjects/IdleBlink.h"
#include "scenes/soundobjects/PickingManager.h"
#include "scenes/soundobjects/PlanePrimitive.h"
#include "scenes/soundobjects/RecPanel.h"
#include "scenes/soundobjects/RecordingPose.h"
#include "scenes/soundobjects/SoundObject.h"
#include "scenes/soundobjects/SoundObjectsManager.h"
#include "ui/VumAppUI.h"

namespace app::scenes {

using engine::Ref;
using engine::SceneObject;
using engine::Vec3;
using namespace app::layout;

namespace {

// A camera with one world unit per pixel of the reference frame, world origin at its centre,
// that also delivers the toolkit's pointer notifications.
void camera(engine::World& w) {
  // The camera stands at z -100 and looks towards larger z. Widgets lie around z 0 and the
  // backgrounds at 50 or 60, so a larger z is further back.
  auto& o = w.create("Main Camera");
  o.transform().setLocalPosition({0, 0, -100});
  auto& c = o.addComponent<engine::Camera>();
  c.isMain = true;
  // The orthographic size is measured from the centre to the top edge, so it takes half the
  // height: a frame 700 high would need 350. The pixel positions used by the other builders rest
  // on this scale.
  c.orthographicSize = kReferenceResolution.y / 2;
  o.addComponent<engine::WidgetEventCamera>();
}

// A coloured plane mesh behind everything, as the scene's background.
void background(engine::World& w, const std::string& name, engine::Color colour, float width, float height, Vec3 at) {
  auto& o = w.create(name);
  // The object stays off until the grid, the size and the colour are set, so the plane does not
  // wake with its default values.
  o.setActive(false);
  o.transform().setLocalPosition(at);
  o.addComponent<engine::MeshHolder>();
  auto& plane = o.addComponent<PlanePrimitive>();
  plane.columns = 8;
  plane.rows = 4;
  plane.width = width;
  plane.height = height;
  plane.verticesColor = colour;
  o.setActive(true);
}

}  // namespace

// The button is made with an empty handler because the component it calls sits on the button's own
// object, which exists only once widgetButton has returned. The click is subscribed afterwards.
// The position is 64 in from the left and top edges.
void addBackToMenu(engine::World& w) {
  auto atlas = AssetLibrary::atlas("Controls");
  auto& back = widgetButton(w, "BackButton", nullptr, atlas, "Back",
                            {-kReferenceResolution.x / 2 + 64, kReferenceResolution.y / 2 - 64, 0}, {}, 50);
  auto& nav = back.object().addComponent<BackToMenu>();
  nav.menuScene = kMenu;
  auto* n = &nav;
  back.clicked.subscribe([n] { n->Back(); });
}

// Two large buttons lead to the play scenes, and smaller ones open the parents' corner and the
// recommendations.
void buildMenu(engine::World& w) {
  camera(w);
  addParentsCornerButton(w);
  background(w, "Background", {1.0f, 0.92f, 0.70f, 1}, kReferenceResolution.x, kReferenceResolution.y, {0, 0, 50});
  auto atlas = AssetLibrary::atlas("Controls");
  auto& menu = w.create("Menu");
  // The handler holds the world by reference, so the world must outlive the button. The index must
  // be one that registerAll has registered.
  widgetButton(w, "SoundObjectsButton", &menu, atlas, "MenuSounds", {-280, 0, 0}, [&w] { w.loadScene(kSoundObjects); });
  widgetButton(w, "SequencerButton", &menu, atlas, "MenuSequencer", {280, 0, 0}, [&w] { w.loadScene(kSequencer); });
  // The maker's other apps, in the platform's recommendations panel (top right, away from play).
  widgetButton(
      w, "MoreAppsButton", &menu, atlas, "MoreApps",
      {kReferenceResolution.x / 2 - 64, kReferenceResolution.y / 2 - 64, 0},
      [] {
        // As VumApp::ShowRecommendations, but with nothing to offer the panel still opens, to say so.
        Qerto::Framework::Managers::VumApp::RecommendationsAvailable();
        // The UI root is made by the start scene, so it is looked up at the tap and not at build
        // time. Without it or its panel the tap does nothing. The result of the call above is not
        // used, so the panel opens whatever the answer.
        if (auto* ui = Qerto::Framework::UI::VumAppUI::Instance(); ui && ui->gameRecommendationsPanel)
          ui->gameRecommendationsPanel->Show(0);
      },
      50);
}

// --- the sound-object scene ------------------------------------------------------------------

namespace {

// A bounce of the figure's scale: the state "Default" every sound stretches to its own length.
engine::AnimationClipPtr bounceClip() {
  // One clip serves all the figures. Its key times are fractions of the sound: stretched over 2
  // seconds, the squash at 0.07 comes after 0.14 s and the settling at 0.2 after 0.4 s. Both
  // curves start and end at 1, so the loop closes without a jump.
  auto clip = std::make_shared<engine::AnimationClip>("Bounce", engine::WrapMode::Loop);
  // A tap squashes the figure wide and low, stretches it tall and thin and lets it settle within
  // the first fifth of the sound (under half a second for the longest one), then it sways
  // gently while the sound lasts. Each key eases into the next.
  clip->setCurve("", engine::AnimatedProperty::ScaleX,
                 engine::AnimationCurve::fromPoints(
                     {{0, 1}, {0.07f, 1.22f}, {0.14f, 0.86f}, {0.2f, 1}, {0.45f, 1.04f}, {0.7f, 0.97f}, {1, 1}}));
  // The height moves against the width at the same key times, which keeps the figure's area nearly
  // constant: 1.22 x 0.8 is about 0.98 and 0.86 x 1.16 about 1.0. Change the two curves together.
  clip->setCurve("", engine::AnimatedProperty::ScaleY,
                 engine::AnimationCurve::fromPoints(
                     {{0, 1}, {0.07f, 0.8f}, {0.14f, 1.16f}, {0.2f, 1}, {0.45f, 0.96f}, {0.7f, 1.03f}, {1, 1}}));
  clip->setLength(1);
  return clip;
}

// Builds one figure with its picture, sounds, poses, particles and record panel. The object is
// inactive from here to the end because its components refer to one another and to the panel made
// last.
SoundObject& figure(engine::World& w, SceneObject& root, const assets::Figure& f, size_t index, Vec3 at,
                    const engine::AtlasPtr& figures, const engine::AtlasPtr& controls,
                    const engine::AnimationClipPtr& bounce) {
  const std::string name(f.name);
  auto& o = w.create(name, &root);
  o.setActive(false);
  o.setTag("SoundObject");
  o.transform().setLocalPosition(at);
  o.addComponent<engine::BoxCollider>().size = {assets::kFigureSize, assets::kFigureSize, 10};
  o.addComponent<engine::SoundEmitter>();
  auto& sprite = o.addComponent<engine::SpriteWidget>();
  sprite.setAtlas(figures);
  sprite.setSpriteName(assets::figureSprite(f.name, 0));
  sprite.color = {1, 1, 1, 1};
  sprite.setSize(assets::kFigureSize, assets::kFigureSize);
  auto& anim = o.addComponent<AnimatedSprite>();
  // A name's place in the list is its frame number, so names must go in by rising index. The frame
  // lists below use number 3, so kFigureFrames has to be at least 4.
  for (int i = 0; i < assets::kFigureFrames; ++i) anim.SpriteNames.push_back(assets::figureSprite(f.name, i));
  // Frames: idle, blink, singing, the figure's own pose (FigurePoses picks them per sound); the
  // idle frame comes first so that a figure that has sounded rests with its mouth closed.
  anim.Frames = {0, 2, 3, 2};
  // At six frames a second the four entries above take two thirds of a second per round.
  anim.FPS = 6;
  anim.Loop = true;
  auto& blink = o.addComponent<IdleBlink>();
  blink.animation = Ref<AnimatedSprite>(&anim);
  // The offset keeps the figures from blinking together: the first gets 0, the second 0.6 and the
  // fourth 1.8.
  blink.phase = 0.6f * static_cast<float>(index);
  o.addComponent<engine::AnimationPlayer>().addClip(bounce, "Default");

  auto& so = o.addComponent<SoundObject>();
  so.normalSound = AssetLibrary::clip(assets::figureSound(f.name, "normal"));
  so.orchestralSound = AssetLibrary::clip(assets::figureSound(f.name, "orchestral"));
  so.sampleRecordingSound = AssetLibrary::clip(assets::figureSound(f.name, "sample"));
  auto& poses = o.addComponent<FigurePoses>();
  poses.animation = Ref<AnimatedSprite>(&anim);
  poses.soundObject = Ref<SoundObject>(&so);
  // A normal sound alternates the idle frame with the singing one, an orchestral sound alternates
  // it with the figure's own pose. A recording uses the mixed list, which is read from the
  // animation and so must be set there first.
  poses.normalFrames = {0, 2, 0, 2};
  poses.orchestralFrames = {0, 3, 0, 3};
  poses.recordedFrames = anim.Frames;
  auto& recordingPose = o.addComponent<RecordingPose>();
  recordingPose.animation = Ref<AnimatedSprite>(&anim);
  recordingPose.soundObject = Ref<SoundObject>(&so);
  recordingPose.spriteName = assets::figureRecordingSprite(f.name);

  auto& particles = w.create("Particles", &o);
  auto& ps = particles.addComponent<engine::ParticleEmitter>();
  ps.setRate(45);
  ps.setLifetime(0.8f);
  ps.setStartSpeed(220);
  ps.setStartSize(16);
  // The catalogue's channels run from 0 to 255 and the emitter's from 0 to 1, so 51 becomes 0.2.
  // The float divisor keeps the fraction.
  ps.setStartColor({f.color.r / 255.0f, f.color.g / 255.0f, f.color.b / 255.0f, 1});
  ps.setGravity({0, -200, 0});
  ps.setSpread(0.6f);

  // The record panel sits two levels below its figure: its button right of the figure, clear of
  // its neighbours, the time slider under it.
  auto& holder = w.create("PanelHolder", &o);
  auto& panelObject = w.create("RecPanel", &holder);
  auto& panel = panelObject.addComponent<RecPanel>();
  auto& record = widgetButton(w, "RecordButton", &panelObject, controls, "RecordButton", {124, 0, 0}, {}, 30);
  auto* p = &panel;
  record.clicked.subscribe([p] { p->Record(); });
  auto& sliderBack = layout::sprite(w, "TimeSlider", &panelObject, controls, "SliderBack", {0, -84, 0}, 30);
  auto& slider = sliderBack.object().addComponent<engine::Slider>();
  // The bar is a child of its background, one unit nearer and one depth higher, so it is drawn
  // over it.
  auto& front = layout::sprite(w, "Foreground", &sliderBack.object(), controls, "SliderFront", {0, 0, -1}, 31);
  slider.foreground = Ref<engine::Widget>(&front);
  // The width is read from the freshly made bar, before the slider has had a chance to change it,
  // and serves as the measure of a full slider.
  slider.fullWidth = front.width();
  panel.timeSlider = Ref<engine::Slider>(&slider);
  so.recPanel = Ref<RecPanel>(&panel);
  o.setActive(true);
  return so;
}

}  // namespace

// The figures' root and the picking manager are both built inactive. They are switched on at the
// end, the root first, so that the sound objects' manager is up before the picking manager that
// refers to it.
void buildSoundObjects(engine::World& w) {
  camera(w);
  background(w, "Background", {0.55f, 0.85f, 1.0f, 1}, kReferenceResolution.x, kReferenceResolution.y, {0, 0, 50});
  auto figures = AssetLibrary::atlas("Figures");
  auto controls = AssetLibrary::atlas("Controls");
  auto bounce = bounceClip();

  auto& root = w.create("SoundObjects");
  root.setActive(false);
  auto& manager = root.addComponent<SoundObjectsManager>();
  for (size_t i = 0; i < assets::kFigures.size(); ++i) {
    // Three columns 400 apart and two rows: index 1 lands at (0, 150) and index 4 at (0, -104).
    // There is no third row, so a seventh figure would lie exactly on the fourth.
    Vec3 at{-400.0f + 400.0f * static_cast<float>(i % 3), i < 3 ? 150.0f : -104.0f, 0};
    figure(w, root, assets::kFigures[i], i, at, figures, controls, bounce);
  }

  auto& pickingObject = w.create("PickingManager");
  pickingObject.setActive(false);
  auto& picking = pickingObject.addComponent<PickingManager>();
  picking.soundObjectsManager = Ref<SoundObjectsManager>(&manager);
  const char* cursors[] = {"CursorOrchestra", "CursorNormal", "CursorRecord", "CursorPlayback"};
  // The pictures are stored by position, and the orchestra's comes first here, unlike in the row
  // of buttons below. Reordering this list would give the modes the wrong cursors.
  for (size_t i = 0; i < 4; ++i) picking.cursors[i] = AssetLibrary::texture(cursors[i]);

  // The four play modes along the bottom edge.
  auto& modes = w.create("Modes");
  auto* pm = &picking;
  const float y = -kReferenceResolution.y / 2 + 72;
  widgetButton(w, "01 Normal", &modes, controls, "ModeNormal", {-240, y, 0}, [pm] { pm->SetNormalMode(); });
  widgetButton(w, "02 Orchestra", &modes, controls, "ModeOrchestra", {-80, y, 0}, [pm] { pm->SetOrquestraMode(); });
  widgetButton(w, "03 Record", &modes, controls, "ModeRecord", {80, y, 0}, [pm] { pm->SetRecordMode(); });
  widgetButton(w, "04 Playback", &modes, controls, "ModePlayback", {240, y, 0}, [pm] { pm->SetPlayBackMode(); });

  root.setActive(true);
  pickingObject.setActive(true);
  addBackToMenu(w);
}

// --- the sequencer -------------------------------------------------------------------------

namespace {

// The timeline's centre above the frame's centre, leaving room for a row of buttons under it.
constexpr float kTimelineY = 48;
// A shape's size in the sidebar.
constexpr float kSidebarShape = 96;

// The name is used twice, for the object and for the texture to look up, so the two must stay
// equal. The texture is set before makePixelPerfect, which takes the size from it. Depth 40 puts
// the picture above the target, the cross and the playhead.
engine::TextureWidget& picture(engine::World& w, const char* name, SceneObject& parent, Vec3 at) {
  auto& o = w.create(name, &parent);
  o.transform().setLocalPosition(at);
  auto& t = o.addComponent<engine::TextureWidget>();
  t.setTexture(AssetLibrary::texture(name));
  t.makePixelPerfect();
  t.depth = 40;
  t.color = {1, 1, 1, 1};
  return t;
}

// Builds one draggable shape in the sidebar. Its object's name matters beyond this function: saved
// compositions store that name and look the shape up by it, so a renamed shape is no longer found
// in older saves.
ModalObject& noteShape(engine::World& w, SceneObject& sidebar, SceneObject& timeline, const assets::NoteShape& s,
                       const engine::AtlasPtr& atlas, const engine::AtlasPtr& controls) {
  const std::string name(s.name);
  auto& o = w.create(name, &sidebar);
  o.setActive(false);
  o.setTag("sound");
  auto& sprite = o.addComponent<engine::SpriteWidget>();
  sprite.setAtlas(atlas);
  sprite.setSpriteName(name + "_n");
  sprite.receivesInput = true;
  sprite.depth = 20;
  sprite.color = {1, 1, 1, 1};
  o.addComponent<engine::BoxCollider>().size = {kSidebarShape, kSidebarShape, 1};
  o.addComponent<engine::SoundEmitter>();
  o.addComponent<engine::DragWidget>().dragParent = Ref<SceneObject>(&timeline);
  auto& glowObject = w.create("Glow", &o);
  glowObject.transform().setLocalPosition({0, 0, 1});
  auto& glow = glowObject.addComponent<engine::SpriteWidget>();
  glow.setAtlas(controls);
  glow.setSpriteName("Glow");
  // The glow is 144 pixels wide against the shape's 96, so it shows 24 pixels on each side. It
  // lies one depth and one unit behind the shape and starts with alpha 0, out of sight.
  glow.setSize(static_cast<int>(kSidebarShape * 1.5f), static_cast<int>(kSidebarShape * 1.5f));
  glow.depth = 19;
  glow.color = {1, 1, 1, 0};
  o.addComponent<SoundGlow>().glow = Ref<engine::SpriteWidget>(&glow);
  auto& mo = o.addComponent<ModalObject>();
  // The scale that brings the first form's picture to the sidebar size: a picture 192 wide would
  // get 0.5.
  mo.scaleOrig = kSidebarShape / static_cast<float>(assets::kForms[0].width);
  // On the timeline every form shows at its own pixel size.
  mo.timelineScale = mo.ajusteScale / kSidebarShape;
  // Clip i belongs to form i of the catalogue, and its name is the shape's name followed by that
  // form's suffix. The array needs a place for each form.
  for (size_t i = 0; i < assets::kForms.size(); ++i)
    mo.audioClips[i] = AssetLibrary::clip(name + std::string(assets::kForms[i].suffix));
  o.setActive(true);
  return mo;
}

}  // namespace

// The manager is wired and switched on first, the sidebar's shapes follow, and the table is laid
// out once they exist.
void buildSequencer(engine::World& w) {
  camera(w);
  background(w, "Background", {0.80f, 0.93f, 0.78f, 1}, kReferenceResolution.x, kReferenceResolution.y, {0, 0, 60});
  // The band ends where a drop returns a shape to the sidebar (80 % of the width), and sits high
  // enough for the buttons below it.
  background(w, "TimelineBand", {1.0f, 1.0f, 0.95f, 1}, 864, 560, {-48, kTimelineY, 50});
  auto shapes = AssetLibrary::atlas("Shapes");
  auto controls = AssetLibrary::atlas("Controls");

  auto& timeline = w.create("Timeline");
  timeline.transform().setLocalPosition({0, kTimelineY, 0});
  // Two columns of four: every shape in view between the scroll buttons, none under them.
  auto& scroll = w.create("Scroll");
  // The numbers fit together: a 96 wide shape with 8 of padding on both sides takes 112, so four
  // rows fill the view height of 448, from y 224 down to -224. Two columns take 224, from x 400 to
  // 624, centred on the scroll buttons at 512.
  scroll.transform().setLocalPosition({512, 224, 0});
  scroll.addComponent<engine::ScrollView>().viewHeight = 448;
  auto& sidebar = w.create("Sidebar", &scroll);
  sidebar.transform().setLocalPosition({-112, 0, 0});
  auto& table = sidebar.addComponent<engine::Table>();
  table.columns = 2;
  table.padding = {8, 8};

  auto& m = w.create("Sequencer");
  m.setActive(false);
  auto& manager = m.addComponent<ModalObjectManager>();
  // The target must stay a direct child of the timeline, because the saved composition finds the
  // timeline as the target's parent.
  auto& target = layout::sprite(w, "Target", &timeline, controls, "Target", {0, 0, 0}, 15);
  target.color = {0.35f, 0.35f, 0.35f, 1};
  manager.target = Ref<SceneObject>(&target.object());
  manager.table = Ref<engine::Table>(&table);
  manager.scrollView = Ref<engine::ScrollView>(scroll.getComponent<engine::ScrollView>());
  manager.instructions = Ref<engine::TextureWidget>(&picture(w, "Instructions", timeline, {0, 0, 0}));
  manager.instructionsVolume = Ref<engine::TextureWidget>(&picture(w, "InstructionsVolume", timeline, {-380, 20, 0}));
  manager.targetIinstructions = Ref<engine::TextureWidget>(&picture(w, "TargetInstructions", timeline, {0, 0, 0}));
  auto& cross = layout::sprite(w, "Cross", &timeline, controls, "Cross", {0, 0, 0}, 16);
  // The manager still places it at every drop; a child reads no meaning into a cross there, so it
  // is not shown.
  cross.object().setActive(false);
  manager.crossSprite = Ref<engine::SpriteWidget>(&cross);
  auto& playhead = layout::sprite(w, "Playhead", &timeline, controls, "Playhead", {-480, 0, -10}, 25);
  // The playhead starts at -480, the left edge of the band (-48 - 432). Its collider is as tall as
  // the band and 1000 deep, so it meets shapes whatever small difference in z they have.
  playhead.object().addComponent<engine::BoxCollider>().size = {8, 560, 1000};
  playhead.object().addComponent<PlayColision>();
  manager.playheadSprite = Ref<engine::SpriteWidget>(&playhead);
  m.addComponent<CompositionSave>();
  m.setActive(true);

  for (const auto& s : assets::kShapes) noteShape(w, sidebar, timeline, s, shapes, controls);
  // Places the shapes in their columns, which needs the whole set to be there, so it follows the
  // loop.
  table.reposition();

  auto& buttons = w.create("Buttons");
  auto* mm = &manager;
  // The form buttons stand 112 apart, from -432 to 16. Play and Reset are set off to the right of
  // them.
  const float y = -kReferenceResolution.y / 2 + 64;
  widgetButton(w, "FormNormal", &buttons, controls, "FormNormal", {-432, y, 0}, [mm] { mm->SetNormal(); });
  widgetButton(w, "FormHigh", &buttons, controls, "FormHigh", {-320, y, 0}, [mm] { mm->SetHigh(); });
  widgetButton(w, "FormLow", &buttons, controls, "FormLow", {-208, y, 0}, [mm] { mm->SetLow(); });
  widgetButton(w, "FormShort", &buttons, controls, "FormShort", {-96, y, 0}, [mm] { mm->SetShort(); });
  widgetButton(w, "FormLong", &buttons, controls, "FormLong", {16, y, 0}, [mm] { mm->SetLong(); });
  auto& play = widgetButton(w, "Play", &buttons, controls, "Play", {200, y, 0}, [mm] { mm->Play(); });
  play.object().addComponent<PlayButtonFace>().manager = Ref<ModalObjectManager>(&manager);
  widgetButton(w, "Reset", &buttons, controls, "Reset", {330, y, 0}, [mm] { mm->Reset(); });
  widgetButton(w, "ScrollUp", &buttons, controls, "ScrollUp", {512, 296, 0}, [mm] { mm->ScrollUp(); });
  widgetButton(w, "ScrollDown", &buttons, controls, "ScrollDown", {512, -296, 0}, [mm] { mm->ScrollDown(); });
  addBackToMenu(w);
}

void registerAll(engine::World& w) {
  // Wraps a builder so that the log line is written only after it has returned, for example "Scene
  // 1 laid out: play menu". The name is kept as a bare pointer, so pass a string literal or
  // something else that outlives the world.
  auto logged = [](int index, const char* name, void (*build)(engine::World&)) {
    return [index, name, build](engine::World& world) {
      build(world);
      engine::Log::info("Scene " + std::to_string(index) + " laid out: " + name);
    };
  };
  w.registerScene(kStart, logged(kStart, "start", buildStart));
  w.registerScene(kMenu, logged(kMenu, "play menu", buildMenu));
  w.registerScene(kSoundObjects, logged(kSoundObjects, "sound objects", buildSoundObjects));
  w.registerScene(kSequencer, logged(kSequencer, "sequencer", buildSequencer));
}

}  // namespace app::scenes
