/*
 * Exposes its handler by name, which is how the broadcast of QertoLanguage reaches it; enabling,
 * first activation and a language change all end in Localize, which looks the text up afresh.
 */
#include "localization/QertoLocalize.h"

#include <any>

#include "engine/canvas/Text.h"
#include "engine/core/SceneObject.h"
#include "localization/QertoLanguage.h"

namespace Qerto::Framework::Localization {

QertoLocalize::QertoLocalize() {
  exposeWithArgument("QertoChangedLanguage", [this](const std::any& argument) {
    // The pointer form of any_cast gives null for another type instead of throwing.
    const LanguageCode* code = std::any_cast<LanguageCode>(&argument);
    QertoChangedLanguage(code ? *code : LanguageCode::N);
  });
  expose("Localize", [this] { Localize(); });
}

void QertoLocalize::Localize() {
  std::string text;
  if (!key.empty()) text = sheet.empty() ? QertoLanguage::Get(key) : QertoLanguage::Get(key, sheet);
  if (auto* label = object().getComponent<engine::canvas::Text>()) label->text = std::move(text);
}

void QertoLocalize::QertoChangedLanguage(LanguageCode) { Localize(); }

void QertoLocalize::onEnable() { Localize(); }

void QertoLocalize::onFirstActivation() { Localize(); }

}  // namespace Qerto::Framework::Localization
