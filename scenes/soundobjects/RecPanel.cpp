/*
 * Passes a press of the record button on to the SoundObject two parents up. The reference is
 * looked up on first activation and, if still empty, again at the press.
 */
#include "scenes/soundobjects/RecPanel.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "scenes/soundobjects/SoundObject.h"

RecPanel::RecPanel() {
  expose("Record", [this] { Record(); });
}

SoundObject* RecPanel::findSoundObject() const {
  engine::SceneObject* parent = object().parent();
  // Either level may be missing near the scene's root, and the result is then null.
  engine::SceneObject* grandparent = parent ? parent->parent() : nullptr;
  return grandparent ? grandparent->getComponent<SoundObject>() : nullptr;
}

void RecPanel::onFirstActivation() { soundObject = engine::Ref<SoundObject>(findSoundObject()); }

void RecPanel::Record() {
  engine::Log::info("RecPanel.Record");
  // The button can be pressed in the frame the panel appears, before its first step.
  if (!soundObject) soundObject = engine::Ref<SoundObject>(findSoundObject());
  if (SoundObject* s = soundObject.get())
    s->Record();
  else
    engine::Log::error("RecPanel '" + object().name() + "' has no sound object two levels above it");
}
