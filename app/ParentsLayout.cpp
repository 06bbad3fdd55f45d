/*
 * Builds the parent gate, the parents' corner and the button that opens the corner. Both panels
 * are made the same way: panel() creates the component and its plate, the controls are hung on the
 * plate, and references to the parts the panel needs later are stored in its fields. The controls'
 * handlers call back into the panel component. Fixed wording comes from the localization sheet,
 * while digits, symbols and language names are written directly.
 */
#include "app/ParentsLayout.h"

#include <string>
#include <string_view>

#include "app/Layout.h"
#include "app/PanelLayout.h"
#include "app/ParentsCornerPanel.h"
#include "app/PressAndHold.h"
#include "engine/canvas/Canvas.h"
#include "engine/canvas/Toggle.h"
#include "localization/QertoLanguage.h"
#include "localization/QertoLocalize.h"
#include "localization/TextKeys.h"
#include "ui/ParentGatePanel.h"

namespace app::scenes {

using engine::Ref;
using engine::SceneObject;
using engine::Vec2;
using namespace app::layout;

namespace parents {

namespace Keys = Qerto::Framework::Localization::TextKeys;

// Offsets from this anchor count from the plate's centre with y growing upwards: the gate's title
// sits at 270 and its bottom row of keys at -250.
constexpr Vec2 kMiddle{0.5f, 0.5f};

// The texts of the gate and the corner have a sheet of their own.
void localize(engine::canvas::Text& t, std::string_view key) {
  // The text gets its wording from this component, which is why callers create it with an empty
  // string.
  auto& l = t.object().addComponent<Qerto::Framework::Localization::QertoLocalize>();
  l.sheet = std::string(Keys::PARENTS);
  l.key = std::string(key);
}

engine::canvas::Text& caption(engine::World& w, const std::string& name, SceneObject& parent, Vec2 position, Vec2 size,
                              std::string_view key, int fontSize) {
  // The box carries the position and size, and the returned text is its child. To move or hide a
  // whole caption, use the text's parent.
  auto& box = element(w, name, parent, kMiddle, position, size);
  auto& t = text(w, "Text", box, "", fontSize);
  localize(t, key);
  return t;
}

// The languages as their speakers write them; a language without an entry shows its code.
std::string nativeName(const std::string& code) {
  // Regional codes share the name of their language, so PT_BR reads the same as PT.
  if (code == "EN" || code == "EN_GB") return "English";
  if (code == "ES") return "Espa\u00f1ol";
  if (code == "FR") return "Fran\u00e7ais";
  if (code == "PT" || code == "PT_BR") return "Portugu\u00eas";
  return code;
}

}  // namespace parents

void buildParentGate(engine::World& w, SceneObject& canvas, Qerto::Framework::UI::VumAppUI& ui) {
  using Qerto::Framework::UI::ParentGatePanel;
  SceneObject* plate = nullptr;
  auto& gate = panel<ParentGatePanel>(w, canvas, "ParentGatePanel", {640, 660}, plate);
  // The plate holds everything the gate shows, so the panel can reach all of it through this one
  // reference.
  gate.panelGate = Ref<SceneObject>(plate);
  // The handlers run long after this function has returned, so they copy this pointer; it stays
  // good for as long as the panel component exists.
  auto* g = &gate;
  parents::caption(w, "Title", *plate, {0, 270}, {480, 48}, parents::Keys::Parents::GATE_TITLE, 26);
  auto& question = element(w, "Question", *plate, parents::kMiddle, {0, 220}, {460, 64});
  // Not localized, unlike the title: the text starts empty and the panel reaches it through this
  // reference.
  gate.questionText = Ref<engine::canvas::Text>(&text(w, "Text", question, "", 44, kInk));
  auto& answer = element(w, "Answer", *plate, parents::kMiddle, {0, 150}, {200, 64});
  image(answer, {1, 1, 1, 1}, "InputBackground");
  gate.answerText = Ref<engine::canvas::Text>(&text(w, "Text", answer, "", 40, kInk));
  auto& wrong = parents::caption(w, "WrongHint", *plate, {0, 98}, {460, 36}, parents::Keys::Parents::GATE_WRONG, 22);
  wrong.color = kRed;
  // Refers to the box around the hint's text, not to the text itself, so the hint is switched as a
  // whole.
  gate.wrongHint = Ref<SceneObject>(wrong.object().parent());
  // 1 2 3 / 4 5 6 / 7 8 9 / erase 0 ok
  const float columns[] = {-130, 0, 130};
  for (int digit = 1; digit <= 9; ++digit) {
    const float x = columns[(digit - 1) % 3];
    // Integer division gives the row and the remainder gives the column: digit 6 lands in row 1,
    // column 2, at x 130 and y -70.
    const int row = (digit - 1) / 3;
    const float y = 20 - 90.0f * static_cast<float>(row);
    // The digit is captured by value, so each key keeps its own number after the loop moves on.
    button(w, "Key" + std::to_string(digit), *plate, parents::kMiddle, {x, y}, {110, 76}, kBlue, std::to_string(digit),
           [g, digit] { g->TypeDigit(digit); });
  }
  // The last row continues the grid by hand: 20 - 90 * 3 is -250.
  button(w, "KeyErase", *plate, parents::kMiddle, {columns[0], -250}, {110, 76}, kOrange, "<", [g] { g->Erase(); });
  button(w, "Key0", *plate, parents::kMiddle, {columns[1], -250}, {110, 76}, kBlue, "0", [g] { g->TypeDigit(0); });
  auto& ok =
      button(w, "KeyOk", *plate, parents::kMiddle, {columns[2], -250}, {110, 76}, kGreen, "", [g] { g->Confirm(); });
  // The button was made without a caption, so this localized label is its one text.
  parents::localize(text(w, "Label", ok.object(), "", 26, readableOn(kGreen)), parents::Keys::Parents::GATE_OK);
  // Anchored to the plate's top right corner, with its centre 40 in from both edges.
  auto& close = button(w, "CloseButton", *plate, {1, 1}, {-40, -40}, {64, 64}, kRed, "X", [g] { g->Close(); });
  // Return presses OK here and Escape presses the close button.
  keys(gate, &ok, &close);
  // Makes the gate reachable through the platform's UI object.
  ui.parentGatePanel = Ref<ParentGatePanel>(&gate);
}

void buildParentsCorner(engine::World& w, SceneObject& canvas) {
  SceneObject* plate = nullptr;
  auto& corner = panel<ParentsCornerPanel>(w, canvas, "ParentsCornerPanel", {900, 600}, plate);
  corner.panelCorner = Ref<SceneObject>(plate);
  auto* c = &corner;
  parents::caption(w, "Title", *plate, {0, 250}, {600, 48}, parents::Keys::Parents::CORNER_TITLE, 32);

  parents::caption(w, "VolumeLabel", *plate, {-250, 160}, {300, 48}, parents::Keys::Parents::CORNER_VOLUME, 26);
  button(w, "VolumeDown", *plate, parents::kMiddle, {-20, 160}, {80, 64}, kBlue, "-", [c] { c->VolumeDown(); });
  auto& volume = element(w, "Volume", *plate, parents::kMiddle, {90, 160}, {120, 64});
  corner.volumeText = Ref<engine::canvas::Text>(&text(w, "Text", volume, "", 28, kInk));
  button(w, "VolumeUp", *plate, parents::kMiddle, {200, 160}, {80, 64}, kBlue, "+", [c] { c->VolumeUp(); });

  parents::caption(w, "MuteLabel", *plate, {-250, 70}, {300, 48}, parents::Keys::Parents::CORNER_MUTE, 26);
  auto& muteBox = element(w, "Mute", *plate, parents::kMiddle, {-20, 70}, {64, 64});
  image(muteBox, {1, 1, 1, 1}, "InputBackground");
  auto& mute = muteBox.addComponent<engine::canvas::Toggle>();
  auto& check = stretch(w, "Checkmark", muteBox, 12);
  mute.checkmark = Ref<engine::canvas::Graphic>(&image(check, kRed));
  // A change of the toggle goes straight to the stored setting through SetMuted.
  mute.onValueChanged.subscribe([c](bool on) { c->SetMuted(on); });
  corner.muteToggle = Ref<engine::canvas::Toggle>(&mute);

  parents::caption(w, "LanguageLabel", *plate, {0, -10}, {600, 44}, parents::Keys::Parents::CORNER_LANGUAGE, 26);
  // ChooseLanguage and Refresh ask for this list again and match it by position, so the buttons
  // must be made in its order.
  const auto shipped = Qerto::Framework::Localization::QertoLanguage::GetLanguages();
  // One more than the shipped languages, for the device's own at index 0.
  const int choices = static_cast<int>(shipped.size()) + 1;
  const float width = 160;
  // Centres the row for however many choices there are: four buttons, 170 apart, start at -255 and
  // stand at -255, -85, 85 and 255.
  const float start = -(static_cast<float>(choices) - 1) * (width + 10) / 2;
  for (int i = 0; i < choices; ++i) {
    const float x = start + static_cast<float>(i) * (width + 10);
    // The index captured here is the choice number ChooseLanguage expects. The device's button
    // gets no caption, as its label is localized below.
    auto& b = button(w, "Language" + std::to_string(i), *plate, parents::kMiddle, {x, -80}, {width, 64}, kBlue,
                     i == 0 ? "" : parents::nativeName(shipped[static_cast<size_t>(i - 1)]),
                     [c, i] { c->ChooseLanguage(i); });
    if (i == 0) {
      // Dark on the blue and on the orange of the chosen one alike.
      parents::localize(text(w, "Label", b.object(), "", 22, readableOn(kBlue)),
                        parents::Keys::Parents::CORNER_DEVICE_LANGUAGE);
    }
    corner.languageButtons.push_back(Ref<engine::canvas::Button>(&b));
  }

  auto& login =
      button(w, "LoginButton", *plate, parents::kMiddle, {-160, -200}, {280, 72}, kGreen, "", [c] { c->LogIn(); });
  parents::localize(text(w, "Label", login.object(), "", 24, readableOn(kGreen)), parents::Keys::Parents::CORNER_LOGIN);
  auto& deletion = button(w, "DeleteAccountButton", *plate, parents::kMiddle, {160, -200}, {280, 72}, kRed, "",
                          [c] { c->DeleteAccount(); });
  parents::localize(text(w, "Label", deletion.object(), "", 24, readableOn(kRed)),
                    parents::Keys::Parents::CORNER_DELETE);
  auto& close = button(w, "CloseButton", *plate, {1, 1}, {-40, -40}, {64, 64}, kRed, "X", [c] { c->Close(); });
  // Nothing in the corner is the one thing Return should do.
  keys(corner, nullptr, &close);
}

void addParentsCornerButton(engine::World& w) {
  auto& canvasObject = w.create("ParentsCornerCanvas");
  auto& canvas = canvasObject.addComponent<engine::canvas::Canvas>();
  // The position and size below are therefore in units of the 1280 by 720 frame.
  canvas.setReferenceResolution(kReferenceResolution);
  // Under the platform's canvas, so the gate and the corner cover it.
  canvas.sortingOrder = 5;
  // Anchored to the bottom left corner: 56 wide and centred at 40, it leaves a margin of 12 to
  // both edges.
  auto& o = element(w, "ParentsCornerButton", canvasObject, {0, 0}, {40, 40}, {56, 56});
  image(o, {0.62f, 0.62f, 0.62f, 0.8f}, "ButtonBackground");
  text(w, "Label", o, "...", 22, engine::Color{1, 1, 1, 1});
  // Needs a hold, so this is a plain element and not a button with a click action. Open looks the
  // corner up when it is called, so this can be built before the corner exists.
  o.addComponent<PressAndHold>().onHeld = [] { ParentsCornerPanel::Open(); };
}

}  // namespace app::scenes
