#pragma once

#include <string>

#include "engine/canvas/RectTransform.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "framework/QertoMonoSingleton.h"

namespace Qerto::Framework::Managers {

// The on-screen log for testers: at most maxLines lines in a scroll area, hidden at start and
// shown or hidden by releasing Up-arrow. Lines may carry colour markup.
class VumDebug : public Utils::QertoMonoSingleton<VumDebug> {
 public:
  int maxLines = 25;
  // One line: a template holding a canvas text.
  engine::Template deugTextPrefab;
  engine::Ref<engine::SceneObject> scrollView;
  // The scroll area's content, parent of the lines in display order.
  engine::Ref<engine::canvas::RectTransform> content;
  bool visible = false;

  // Adds a line; without a line template nothing happens.
  static void Log(const std::string& logString);
  // A new line object from the template with the text; null when the template holds no text.
  engine::Transform* GetNewText(const std::string& text);

 protected:
  void onFirstActivation() override;
  void update() override;

 private:
  void addLine(const std::string& text);
};

}  // namespace Qerto::Framework::Managers
