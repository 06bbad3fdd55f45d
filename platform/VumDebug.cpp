/*
 * Writes text lines into an on-screen scroll area and keeps only the newest. A line goes from the
 * static Log to the instance's addLine, which has GetNewText copy the template, hangs the copy
 * under content and then trims from the top. Showing and hiding touches only the scroll view, so
 * lines are gathered while it is hidden too.
 */
#include "platform/VumDebug.h"

#include "engine/canvas/Text.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"

namespace Qerto::Framework::Managers {

void VumDebug::Log(const std::string& logString) {
  if (auto* console = Instance()) console->addLine(logString);
}

engine::Transform* VumDebug::GetNewText(const std::string& text) {
  engine::SceneObject& line = world().instantiate(deugTextPrefab);
  auto* label = line.getComponentInChildren<engine::canvas::Text>(true);
  if (!label) {
    engine::Log::error("VumDebug on '" + object().path() + "': the line template holds no text");
    // The copy already exists in the world here, so it is removed again; otherwise each failed
    // call would leave an object behind.
    world().destroyImmediate(line);
    return nullptr;
  }
  label->text = text;
  return &line.transform();
}

void VumDebug::addLine(const std::string& text) {
  if (!deugTextPrefab) return;
  auto* box = content.get();
  if (!box) {
    engine::Log::error("VumDebug on '" + object().path() + "' has no content to hold its lines");
    return;
  }
  engine::Transform* line = GetNewText(text);
  if (!line) return;
  engine::SceneObject& lineObject = line->object();
  lineObject.setParent(&box->object());
  line->setLocalScale(engine::Vec3::one());
  lineObject.setAsLastSibling();
  // The oldest lines go at once rather than at the end of the frame, so many lines written in
  // one frame still leave at most maxLines.
  engine::SceneObject& holder = box->object();
  // Child 0 is the oldest because new lines are put last: with maxLines 25, a 26th line removes
  // child 0 once. The second test ends the loop at an empty holder when maxLines is negative.
  while (static_cast<int>(holder.childCount()) > maxLines && holder.childCount() > 0)
    world().destroyImmediate(*holder.child(0));
}

void VumDebug::onFirstActivation() {
  if (auto* view = scrollView.get()) view->setActive(false);
}

void VumDebug::update() {
  if (!engine::Input::getKeyUp(engine::Key::UpArrow)) return;
  visible = !visible;
  if (auto* view = scrollView.get()) view->setActive(visible);
}

}  // namespace Qerto::Framework::Managers
