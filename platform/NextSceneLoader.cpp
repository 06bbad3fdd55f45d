/*
 * Waits frame by frame until the platform is initialized, then loads the scene at nextSceneIndex.
 */
#include "platform/NextSceneLoader.h"

#include "engine/core/World.h"
#include "platform/VumApp.h"

using Qerto::Framework::Managers::VumApp;

void NextSceneLoader::onFirstActivation() { startTask(Start()); }

engine::Task NextSceneLoader::Start() {
  while (!VumApp::isInitialized()) co_await engine::NextFrame{};
  world().loadScene(nextSceneIndex);
}
