/*
 * Gathers the SoundObject components of its object's hierarchy and forwards each panel switch to
 * them, skipping references that no longer resolve. Figures added after the gathering are not
 * picked up.
 */
#include "scenes/soundobjects/SoundObjectsManager.h"

#include "engine/core/SceneObject.h"
#include "scenes/soundobjects/SoundObject.h"

void SoundObjectsManager::onFirstActivation() {
  soundObjects.clear();
  for (auto* s : object().getComponentsInChildren<SoundObject>()) soundObjects.emplace_back(s);
}

void SoundObjectsManager::EnableRecording() {
  for (auto& s : soundObjects)
    if (SoundObject* o = s.get()) o->EnableRecording();
}

void SoundObjectsManager::DisableRecording() {
  for (auto& s : soundObjects)
    if (SoundObject* o = s.get()) o->DisableRecording();
}
