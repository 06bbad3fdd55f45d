/*
 * Drives the terms-and-privacy panel against a scripted server whose two catalogue replies carry
 * each text in three languages. Building the panel already sets off one pair of fetches, so the
 * request counts in the tests start from 2. Each showing fetches both texts again and picks the
 * one for the device's language, while switching tabs only swaps pages. The tests wait for replies
 * with runUntil, and let the hiding animation pass with runFor before they show the panel again.
 */
#include <gtest/gtest.h>

#include "tests/accounts/AccountsFixture.h"

namespace accounts_testing {
namespace {

using engine::device::SystemLanguage;

// The key without a suffix holds the Spanish text. The "s":400 comes with "m":"OK" and is a good
// reply here, not an HTTP error.
constexpr const char* kTerms = R"({"s":400,"m":"OK","terms":"Terminos","terms_en":"Terms","terms_fr":"Conditions"})";
constexpr const char* kPrivacy =
    R"({"s":400,"m":"OK","privacy":"Privacidad","privacy_en":"Privacy","privacy_fr":"Confidentialite"})";

class TermsAndPrivacyPanelTest : public AccountsWorld {
 protected:
  TermsAndPrivacyPanelTest() {
    server.reply(API + "/catalog/terms", {200, kTerms});
    server.reply(API + "/catalog/privacy", {200, kPrivacy});
    buildTerms(*canvasRoot);
    frame();  // the panel asks for both texts when it starts
  }
  // Sums both endpoints, so one showing adds 2. The sum alone cannot tell one text fetched twice
  // from both fetched once.
  size_t fetches() {
    return server.requestsTo(API + "/catalog/terms").size() + server.requestsTo(API + "/catalog/privacy").size();
  }
  // Takes the scrollbar's parent object as the page. activeSelf reads that object's own switch,
  // whatever the state of the objects above it.
  bool page(const engine::Ref<engine::canvas::Scrollbar>& bar) { return bar->object().parent()->activeSelf(); }
};

// The first fetch comes with the component itself, not with its first frame: a panel whose
// component is switched off at once still has both texts.
class TermsPanelCreation : public AccountsWorld {};

TEST_F(TermsPanelCreation, TheFirstFetchIsMadeWhenTheComponentIsCreated) {
  server.reply(API + "/catalog/terms", {200, kTerms});
  server.reply(API + "/catalog/privacy", {200, kPrivacy});
  auto& panel = world().create("Terms", canvasRoot).addComponent<TermsAndPrivacyPanel>();
  panel.setEnabled(false);
  EXPECT_TRUE(runUntil([&] {
    return server.requestsTo(API + "/catalog/terms").size() == 1 &&
           server.requestsTo(API + "/catalog/privacy").size() == 1;
  }));
}

TEST_F(TermsAndPrivacyPanelTest, TheTextsFollowTheDevicesLanguageOnEveryShowing) {
  // Waiting here keeps the two start-up fetches out of the counts taken in the loop.
  ASSERT_TRUE(runUntil([&] { return terms->termsText->text == "Terms" && terms->privacyText->text == "Privacy"; }))
      << "fetched at start, in English";
  struct Case {
    SystemLanguage language;
    const char* terms;
    const char* privacy;
  };
  // Each row expects texts that differ from the ones before it (English, Spanish, French,
  // English), so a text left over from the last round cannot pass. Portuguese has no key in the
  // replies and falls back to English.
  const Case cases[] = {{SystemLanguage::Spanish, "Terminos", "Privacidad"},
                        {SystemLanguage::French, "Conditions", "Confidentialite"},
                        {SystemLanguage::Portuguese, "Terms", "Privacy"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.terms);
    Device::setSystemLanguage(c.language);
    // Read before the panel opens, so it is 2, 4 and 6 over the three rounds.
    const size_t before = fetches();
    // Moves the bar away from 1, so the check below proves that showing the panel resets it. The
    // privacy bar is not moved, only checked.
    terms->termsVerticalScrollbar->setValue(0.2f);
    open(*terms);
    ASSERT_TRUE(runUntil([&] { return terms->termsText->text == c.terms && terms->privacyText->text == c.privacy; }));
    EXPECT_EQ(fetches(), before + 2) << "each showing fetches both anew";
    EXPECT_EQ(terms->termsVerticalScrollbar->value(), 1.0f);
    EXPECT_EQ(terms->privacyVerticalScrollbar->value(), 1.0f);
    terms->Hide();
    world().runFor(0.6);
  }
}

TEST_F(TermsAndPrivacyPanelTest, TabsSwitchPagesWithoutFetchingAndLinksOpenTheDocuments) {
  ASSERT_TRUE(runUntil([&] { return fetches() == 2 && terms->termsText->text == "Terms"; }));
  open(*terms);
  // Two fetches at the start and two for this showing; the tabs must leave this 4 as it is.
  ASSERT_TRUE(runUntil([&] { return fetches() == 4; }));
  world().runFor(0.2);
  EXPECT_TRUE(page(terms->termsVerticalScrollbar));
  EXPECT_FALSE(page(terms->privacyVerticalScrollbar));
  tap(*privacyTab);
  EXPECT_TRUE(page(terms->privacyVerticalScrollbar));
  EXPECT_FALSE(page(terms->termsVerticalScrollbar));
  tap(*termsTab);
  EXPECT_TRUE(page(terms->termsVerticalScrollbar));
  EXPECT_FALSE(page(terms->privacyVerticalScrollbar));
  // Gives a fetch set off by a tab the time to reach the server before the count is read.
  world().runFor(0.5);
  EXPECT_EQ(fetches(), 4u);

  tap(*termsLink);
  tap(*privacyLink);
  EXPECT_EQ(Device::openedAddresses(),
            (std::vector<std::string>{"https://site.example/terms", "https://site.example/privacy"}));
}

TEST_F(TermsAndPrivacyPanelTest, OfflineTheCachedTextsShowAndAFetchWithoutRecordChangesNothing) {
  // Both replies must be in before the connection goes, since they fill the cache that the offline
  // part reads. French was never shown online, so the cache has to keep every language of a reply,
  // not just the text on screen.
  ASSERT_TRUE(runUntil([&] { return terms->termsText->text == "Terms" && terms->privacyText->text == "Privacy"; }));
  configure(false, false);
  Device::setSystemLanguage(SystemLanguage::French);
  open(*terms);
  ASSERT_TRUE(runUntil(
      [&] { return terms->termsText->text == "Conditions" && terms->privacyText->text == "Confidentialite"; }));
  EXPECT_TRUE(log().contains("Entra en error != null"));

  configure(true, true);
  // Both replies have status 200 but no usable record: one body is empty, the other is not JSON.
  server.reply(API + "/catalog/terms", {200, ""});
  server.reply(API + "/catalog/privacy", {200, "<html>"});
  const size_t before = fetches();
  terms->Hide();
  world().runFor(0.6);
  open(*terms);
  ASSERT_TRUE(runUntil([&] { return fetches() == before + 2; }));
  // The wait above ends when the requests arrive, not when their replies are handled. This pause
  // lets the replies do their work before the texts are checked as unchanged.
  world().runFor(0.5);
  EXPECT_EQ(terms->termsText->text, "Conditions");
  EXPECT_EQ(terms->privacyText->text, "Confidentialite");
}

TEST_F(TermsAndPrivacyPanelTest, ClosingReturnsToTheRegistrationPanelAfterHalfASecond) {
  auto& registration = bare<RegisterPanel>("RegisterPanel");
  // Closing goes back to whatever panel is set here, so it has to be in place before the tap.
  ui->registerPanel = &registration;
  frame();
  open(*terms);
  tap(*termsClose);
  EXPECT_FALSE(terms->panelTP->activeSelf());
  // 0.45 s falls just short of the half second, so the panel may not have begun to grow. The next
  // 0.7 s, 1.15 s in all, covers the rest of the wait and the pop-in.
  world().runFor(0.45);
  EXPECT_FALSE(registration.object().transform().localScale().x > 0);
  world().runFor(0.7);
  EXPECT_TRUE(shown(&registration));
  EXPECT_TRUE(hidden(terms));
}

// Goes offline before the panel is built, so its very first fetch already fails.
class TermsOfflineFirstStartTest : public AccountsWorld {
 protected:
  TermsOfflineFirstStartTest() {
    configure(false, false);
    buildTerms(*canvasRoot);
    // A known text that is not empty, set before the first frame, so the wait for an empty one
    // cannot be met by a field that was blank from the beginning.
    terms->termsText->text = "placeholder";
    frame();
  }
};

TEST_F(TermsOfflineFirstStartTest, NothingCachedShowsEmptyTexts) {
  ASSERT_TRUE(runUntil([&] { return terms->termsText->text.empty(); }));
  EXPECT_EQ(terms->privacyText->text, "");
  EXPECT_TRUE(log().contains("Using a clear version for Terms."));
  EXPECT_TRUE(log().contains("Using a clear version for Privacy Policy."));
}

}  // namespace
}  // namespace accounts_testing
