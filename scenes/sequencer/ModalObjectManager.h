#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/SpriteWidget.h"
#include "engine/widgets/Table.h"
#include "engine/widgets/TextureWidget.h"
#include "scenes/sequencer/ModalObject.h"

// The sequencer's conductor: the play list of shapes on the timeline, the drop target, the
// instruction pictures, the scene's buttons and the playhead that sweeps the timeline.
class ModalObjectManager : public engine::Component {
 public:
  static constexpr float kFadeSeconds = 0.5f;
  static constexpr float kPlaySeconds = 10.0f;

  ModalObjectManager();

  engine::Ref<engine::SceneObject> target;
  engine::Ref<engine::Table> table;
  engine::Ref<engine::TextureWidget> instructions;
  engine::Ref<engine::TextureWidget> instructionsVolume;
  engine::Ref<engine::TextureWidget> targetIinstructions;
  engine::Ref<engine::SpriteWidget> crossSprite;
  engine::Ref<engine::SpriteWidget> playheadSprite;
  engine::Ref<engine::ScrollView> scrollView;
  bool instructionsShown = true;
  bool volumeInstructionsShown = false;
  int targetInstructionsShown = 0;
  std::vector<engine::Ref<ModalObject>> playList;
  bool playing = false;
  // Told when a shape lands on the timeline (or is dropped again somewhere on it), takes another
  // form, or leaves the play list for the sidebar.
  engine::Event<ModalObject&> compositionChanged;

  static ModalObjectManager* Instance();
  bool IsPlaying() const { return playing; }

  void SetLow();
  void SetHigh();
  void SetLong();
  void SetShort();
  void SetNormal();
  void ScrollUp();
  void ScrollDown();
  void Reset();
  void Play();
  void Home();

  void Stop();
  void HideInstructions();
  void ShowVolumeInstructions();
  void ShowTarget(ModalObject::EAduioClips mode, engine::Vec3 position);
  void HideTarget();
  void AddToPlayList(ModalObject* mo);
  void RemoveFromPlayList(ModalObject* mo);

 protected:
  void onCreate() override;
  void onFirstActivation() override;

 private:
  engine::Task PlayCoroutine(float duration);
};
