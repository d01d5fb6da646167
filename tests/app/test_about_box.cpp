// The About box.
#include <gtest/gtest.h>

#include <string>

#include "app/about_box.h"
#include "app/lang.h"
#include "support/gui_harness.h"
#include "widgets/FXLinkLabel.h"
#include "widgets/buttonVariableVisualPush.h"

namespace {

using harness::guiSession;
using harness::modalResponder;

// Builds the About box in both languages and checks its fixed size, links, credits, icon and
// closing button. The modal tests queue a step that looks at the running box and then a press that
// closes it; the text and title are read afterwards from what the responder recorded. The language
// is set before the session and the box are created.
TEST(AboutBox, FixedSizeBoxWithIconLinksDescriptionCreditsAndCloseThatAccepts) {
  REQUIRE_DISPLAY();
  ui_language = kLanguageEnglish;
  guiSession s;
  s.show();
  about_box box(s.window());
  EXPECT_EQ(box.getTitle(), "About Tellumo");
  EXPECT_FALSE(box.getDecorations() & DECOR_RESIZE);
  EXPECT_EQ(harness::find_all(&box, FXMETACLASS(FXLinkLabel)).size(), 2u);
  FXButton* close = box.closeButton();
  EXPECT_TRUE(close->isMemberOf(FXMETACLASS(buttonVariableVisualPush)));
  EXPECT_TRUE(close->getButtonStyle() & BUTTON_INITIAL);

  modalResponder responder;
  // Filled in while the box is running, because the focus can no longer be asked for once it has
  // closed.
  FXWindow* focus = nullptr;
  responder.act(
      [&focus](FXTopWindow* top) {
        focus = harness::focused_widget(top);
        EXPECT_TRUE(harness::check_window(top, "about_box"));
      },
      "look");
  responder.press("Close");
  // Close gives 1, the result of accepting, and not the 0 of a cancelled dialog.
  EXPECT_EQ(box.execute(PLACEMENT_OWNER), 1u);
  EXPECT_EQ(focus, close);
  const std::string text = responder.text(0);
  EXPECT_NE(text.find("Tellumo is a program that helps to memorize information in question-answer format.\n"),
            std::string::npos);
  const size_t uses = text.find("\nThis software uses:");
  ASSERT_NE(uses, std::string::npos);
  // Searched from the heading onwards, so a name that occurs earlier in the text does not count as
  // a credit.
  for (const char* credit : {"FOX", "zlib", "minizip", "libpng", "icons"})
    EXPECT_NE(text.find(credit, uses), std::string::npos) << credit;
}

TEST(AboutBox, IconIsBlendedOntoTheBaseColour) {
  REQUIRE_DISPLAY();
  guiSession s;
  FXIcon* raw = make_program_icon(s.app());
  // Without a transparent corner the check further down would say nothing about blending.
  EXPECT_EQ(FXALPHAVAL(raw->getPixel(0, 0)), 0u);  // a transparent corner
  delete raw;
  // Set before the box is built. The three channels differ, so a swapped pair would be noticed; at
  // alpha 0 the corner must come out as exactly 10, 200, 30.
  s.app()->setBaseColor(FXRGB(10, 200, 30));
  about_box box(s.window());
  FXLabel* iconLabel = nullptr;
  for (FXWindow* w : harness::find_all(&box, FXMETACLASS(FXLabel)))
    if (static_cast<FXLabel*>(w)->getIcon()) iconLabel = static_cast<FXLabel*>(w);
  ASSERT_NE(iconLabel, nullptr);
  FXColor corner = iconLabel->getIcon()->getPixel(0, 0);
  EXPECT_EQ(FXREDVAL(corner), 10u);
  EXPECT_EQ(FXGREENVAL(corner), 200u);
  EXPECT_EQ(FXBLUEVAL(corner), 30u);
}

TEST(AboutBox, PolishInterface) {
  REQUIRE_DISPLAY();
  ui_language = kLanguagePolish;
  guiSession s;
  s.show();
  modalResponder responder;
  responder.act([](FXTopWindow* top) { EXPECT_TRUE(harness::check_window(top, "about_box-pl")); }, "look");
  responder.press("Zamknij");
  // Returns only after the queued press has closed the box, so the counts below are final.
  show_about_box(s.window());
  ASSERT_EQ(responder.seen().size(), 2u);  // looked at, then answered
  EXPECT_EQ(responder.seen()[0].title, "O Tellumo");
  EXPECT_EQ(responder.pending(), 0u);
  const std::string text = responder.text(0);
  EXPECT_NE(text.find("Tellumo jest programem, który pomaga efektywnie zapamiętywać informacje"), std::string::npos);
  EXPECT_NE(text.find("To oprogramowanie używa:"), std::string::npos);
  ui_language = kLanguageEnglish;
}

}  // namespace
