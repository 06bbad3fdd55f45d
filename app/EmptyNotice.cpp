/*
 * Polls the watched objects on update and switches the notice only when its state has to change.
 */
#include "app/EmptyNotice.h"

#include <algorithm>

namespace app {

void EmptyNotice::update() {
  auto* shown = notice.get();
  if (!shown) return;
  const bool any =
      std::any_of(watched.begin(), watched.end(), [](const auto& o) { return o && o->activeInHierarchy(); });
  if (shown->activeSelf() == any) shown->setActive(!any);
}

}  // namespace app
