#pragma once

#include <optional>
#include <string>

#include "engine/core/Component.h"

namespace app {

// The child's composition as the game's save text: which shapes are on the timeline, where and
// in which form. Saved through the platform when it changes (looked at twice a second), laid out
// again from the platform's save when the sequencer starts. Sits beside the ModalObjectManager.
class SequencerComposition : public engine::Component {
 public:
  static constexpr double kCheckSeconds = 0.5;

  // The save text of the shapes on the timeline now.
  std::string current() const;
  // Lays the saved shapes out on the timeline; an unreadable text is logged and leaves the
  // sidebar as it is.
  void apply(const std::optional<std::string>& saved);
  bool loaded() const { return loaded_; }

 protected:
  void onFirstActivation() override;
  void update() override;

 private:
  bool loaded_ = false;
  std::string lastSaved_;
  double nextCheck_ = 0;
};

}  // namespace app
