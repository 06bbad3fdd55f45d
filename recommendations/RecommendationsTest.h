#pragma once

#include "engine/canvas/Text.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

// A test scene's buttons for the recommendation and trophy operations of VumApp.
class RecommendationsTest : public engine::Component {
 public:
  RecommendationsTest();

  engine::Ref<engine::canvas::Text> estaActivo;
  engine::Ref<engine::canvas::Text> hayRecomendaciones;

  void ShowRecommendatios();
  void ShowTrophies();
  void IsActive();
  void Recommendations();
};
