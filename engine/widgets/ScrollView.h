#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

// A vertical list window: the object moves up and down under a fixed view of viewHeight units,
// never further than its widgets reach. The content's top edge rests at the top of the view at
// scroll offset 0; offsets grow as the content moves up to show what lies below.
class ScrollView : public Component {
 public:
  ScrollView();

  float viewHeight = 400;
  // Units moved by one step of the scroll wheel.
  float wheelStep = 40;

  // Scrolls by wheel steps: positive shows what lies above (the content moves down), negative
  // what lies below. Also the "OnScroll" notification of the wheel.
  void scroll(float delta);
  float offset() const { return offset_; }
  // How far the content reaches below the view.
  float maxOffset() const;

 protected:
  void onCreate() override;

 private:
  void apply();

  bool originKnown_ = false;
  Vec3 origin_{};
  float offset_ = 0;
};

}  // namespace engine
