#pragma once

#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"
#include "scenes/sequencer/ModalObjectManager.h"

// Keeps the child's composition as the game's save text: which shapes are on the timeline, where
// (relative to the timeline, in whole units) and in which form. Placed beside the sequencer's
// ModalObjectManager (or anywhere in the scene: it then uses the scene's manager).
//
// When the scene starts it waits for the platform to be initialized, asks it for the save and
// lays the saved shapes out on the timeline. From then on every change the manager reports (a
// shape dropped on the timeline, moved back to the sidebar, reshaped, a reset) leads to one save
// of the whole composition at the next frame, and only when the text differs from the last one
// saved. Nothing is saved before the saved composition has been laid out, so the empty timeline
// of a starting scene never overwrites the child's work.
//
// The save text:
//   {"composition":1,"shapes":[{"name":"Star","x":-240.0,"y":-60.0,"form":"Short"}, ...]}
// shapes in play order (by x), form one of "Normal", "High", "Low", "Short", "Long".
class CompositionSave : public engine::Component {
 public:
  static constexpr int kVersion = 1;
  // Saved positions beyond this many units from the timeline's origin are not a composition.
  static constexpr double kMaxDistance = 100000;

  // The save text of the shapes on the timeline now.
  std::string current() const;
  // Lays a saved composition out on the timeline. None (nothing saved yet) leaves the scene as it
  // is; a text that is not a composition of this scene's sidebar shapes, or that arrives after the
  // child has already put shapes on the timeline, is left aside with a warning and changes
  // nothing. True when the shapes were laid out. Only the first call after start-up counts.
  bool restore(const std::optional<std::string>& saved);

  // The saved composition has been asked for and dealt with; changes are saved from now on.
  bool loaded() const { return loaded_; }
  bool restoring() const { return restoring_; }
  // The text last saved or laid out.
  const std::string& lastSaved() const { return lastSaved_; }

 protected:
  void onFirstActivation() override;
  void update() override;
  void onAppPause(bool paused) override;

 private:
  engine::Task LoadTask();
  ModalObjectManager* manager() const;
  bool layOut(const std::string& text);
  void saveIfChanged();

  engine::Ref<ModalObjectManager> manager_;
  bool loaded_ = false;
  bool restoring_ = false;
  bool dirty_ = false;
  std::string lastSaved_;
};
