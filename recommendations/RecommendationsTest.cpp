/*
 * Forwards test buttons to the static operations of VumApp and writes the answers of the two
 * queries into text labels, skipping a label that is not set.
 */
#include "recommendations/RecommendationsTest.h"

#include "platform/VumApp.h"

using Qerto::Framework::Managers::VumApp;

// The strings are the names the methods are called by, so a renamed method must keep its string.
RecommendationsTest::RecommendationsTest() {
  expose("ShowRecommendatios", [this] { ShowRecommendatios(); });
  expose("ShowTrophies", [this] { ShowTrophies(); });
  expose("IsActive", [this] { IsActive(); });
  expose("Recommendations", [this] { Recommendations(); });
}

void RecommendationsTest::ShowRecommendatios() { VumApp::ShowRecommendations(); }

void RecommendationsTest::ShowTrophies() { VumApp::ShowTrophies(); }

// Only looks at the panel's state, unlike Recommendations, whose query changes things.
void RecommendationsTest::IsActive() {
  if (estaActivo)
    estaActivo->text = VumApp::ishowingRecommendations() ? "Esta Activo el panel" : "No esta activo el panel";
}

void RecommendationsTest::Recommendations() {
  // Reading the property has its effects (slots shown, a scan, a request) whatever the label.
  const bool available = VumApp::RecommendationsAvailable();
  if (hayRecomendaciones) hayRecomendaciones->text = available ? "Si hay recomendaciones" : "No hay recomendaciones";
}
