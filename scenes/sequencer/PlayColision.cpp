/*
 * Subscribes to the trigger volume of its own object, adding one if needed, then starts a shape's
 * sound on entry and ends its wiggle on exit.
 */
#include "scenes/sequencer/PlayColision.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/TriggerVolume.h"
#include "scenes/sequencer/ModalObject.h"

void PlayColision::onCreate() { listen(); }
void PlayColision::onEnable() { listen(); }

void PlayColision::listen() {
  // onCreate and onEnable both come here, and a second subscription would handle each entry twice.
  if (listening_) return;
  auto* volume = object().getComponent<engine::TriggerVolume>();
  if (!volume) volume = &object().addComponent<engine::TriggerVolume>();
  std::weak_ptr<void> owner = selfPointer();
  volume->entered.subscribe(owner, [this](engine::BoxCollider& c) { OnTriggerEnter(c); });
  volume->left.subscribe(owner, [this](engine::BoxCollider& c) { OnTriggerExit(c); });
  listening_ = true;
}

void PlayColision::OnTriggerEnter(engine::BoxCollider& other) {
  if (other.object().tag() != "sound") return;
  ModalObject* mo = other.object().getComponent<ModalObject>();
  if (!mo || mo->inSidebar) return;
  mo->Play();
  // ModalObject::wiggle clears this when a sound ends, so each entry sets it again.
  mo->isWiggle = true;
}

void PlayColision::OnTriggerExit(engine::BoxCollider& other) {
  if (other.object().tag() != "sound") return;
  if (ModalObject* mo = other.object().getComponent<ModalObject>()) mo->isWiggle = false;
}
