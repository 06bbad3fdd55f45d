#pragma once

namespace engine {
class World;
}

// The scene layouts, one builder each, registered on the world by index:
//   0  the platform's start scene (kept objects under "Platform", then NextSceneLoader)
//   1  the play menu
//   2  the sound-object scene
//   3  the note-shape sequencer
namespace app::scenes {

inline constexpr int kStart = 0;
inline constexpr int kMenu = 1;
inline constexpr int kSoundObjects = 2;
inline constexpr int kSequencer = 3;

void buildStart(engine::World& w);
void buildMenu(engine::World& w);
void buildSoundObjects(engine::World& w);
void buildSequencer(engine::World& w);

void registerAll(engine::World& w);

// Every play scene has a small back button and takes Escape (Back on Android) to the menu; the
// menu itself ignores them.
void addBackToMenu(engine::World& w);

}  // namespace app::scenes
