// The appearance keys on the program's own application object: the loaded
// store decides the toolkit's appearance at start-up, and a save keeps what
// the appearance setters wrote. (One application object per process, so
// these tests have their own executable.)
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/adjust.h"
#include "app/myApp.h"
#include "engine/command_line.h"
#include "support/gui_harness.h"

namespace {

TEST(AppearanceSettings, StartUpReadsTheStoreAndSavingKeepsTheSetters) {
  REQUIRE_DISPLAY();
  const std::string dir = harness::make_temp_dir("settings");
  setenv("HOME", dir.c_str(), 1);
  const std::string path = dir + "/tellumo.rc";
  FILE* f = fopen(path.c_str(), "w");
  ASSERT_TRUE(f);
  fputs("[SETTINGS]\nbackcolor=#102030\nbasecolor=#405060\ntiptime=1234\n", f);
  fclose(f);
  settings_file = strdup(path.c_str());

  // The start-up path of the program: settings, toolkit, then appearance.
  myApp* app = new myApp;
  app->loadSettings();
  harness::guiSession session(app);
  apply_appearance_settings(app);
  EXPECT_EQ(app->getBackColor(), FXRGB(0x10, 0x20, 0x30));
  EXPECT_EQ(app->getBaseColor(), FXRGB(0x40, 0x50, 0x60));
  EXPECT_EQ(app->getTooltipTime(), 1234u);
  // No stored font: the program's default, not the toolkit's.
  EXPECT_STREQ(app->getNormalFont()->getFont().text(), kDefaultNormalFont);

  app_set_back_color(app, FXRGB(1, 2, 3));
  app_set_base_color(app, FXRGB(4, 5, 6));
  ASSERT_TRUE(app->saveSettings());
  FXSettings written;
  ASSERT_TRUE(written.parseFile(path.c_str(), true));
  EXPECT_EQ(written.readColorEntry("SETTINGS", "backcolor", 0), FXRGB(1, 2, 3));
  EXPECT_EQ(written.readColorEntry("SETTINGS", "basecolor", 0), FXRGB(4, 5, 6));
  EXPECT_EQ(written.readUnsignedEntry("SETTINGS", "tiptime", 0), 1234u);
}

}  // namespace
