// The application object's settings: defaults, the save rules, the special
// decodes, the store's file and its permissions, and the sound player.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/lang.h"
#include "app/myApp.h"
#include "engine/command_line.h"
#include "engine/exec_tags.h"
#include "engine/scheduler.h"
#include "engine/selection.h"
#include "net/net_api.h"

namespace {

// Runs the application object's settings through load, change and save, mostly against a store
// file in a temporary directory. A test writes the store as text, lets loadSettings spread it over
// the object's fields and the engine's and network client's globals, and after saveSettings parses
// the file afresh, so that it sees what reached the disk and not what the object remembers. The
// globals outlive the object, which is why the fixture resets them before each test. The last
// tests use the same fixture for the quotations and the sound player.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The permission bits alone, with the file type masked off so that the result compares directly
// with 0600; -1 when the file cannot be examined, which the tests also use as proof that it does
// not exist.
int file_mode(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return -1;
  return st.st_mode & 07777;
}

// The keys of one section of a settings file, sorted.
std::vector<std::string> keys_of(const std::string& path, const char* section) {
  FX::FXSettings s;
  s.parseFile(path.c_str(), true);
  std::vector<std::string> keys;
  if (FX::FXStringDict* d = s.find(section))
    for (FX::FXint i = d->first(); i < d->size(); i = d->next(i)) keys.push_back(d->key(i));
  // The dictionary walks its keys in hash order, so they are sorted before being compared with a
  // written-out list.
  std::sort(keys.begin(), keys.end());
  return keys;
}

// Gives each test its own root directory with a home inside it, a store path that has no file yet,
// and a new application object that has not loaded anything.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array.
    char pattern[] = "/tmp/tellumo-settings-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    home = root + "/home";
    mkdir(home.c_str(), 0700);
    // HOME must point into the temporary directory before settings are loaded: the default image
    // and database directories and the registry file are derived from it.
    setenv("HOME", home.c_str(), 1);
    file = root + "/settings.ini";
    // Both globals own malloc'd strings, hence free and strdup rather than plain assignment. The
    // old value is the one left by the previous test.
    free(settings_file);
    settings_file = strdup(file.c_str());
    free(requested_data_dir);
    requested_data_dir = nullptr;
    ui_language = kLanguageUnset;
    net_clear_credentials();
    reset_grade_multipliers();
    app = new myApp;
  }
  void TearDown() override {
    // A test that has already deleted the object sets app to null, which makes this delete do
    // nothing.
    delete app;
    std::string command = "rm -rf '" + root + "'";
    if (system(command.c_str()) != 0) ADD_FAILURE() << "cannot remove " << root;
  }

  void write_settings(const std::string& text) { std::ofstream(file) << text; }

  // Loads the current file into a fresh application object.
  void reload() {
    // The toolkit allows one application object per process at a time, so the old one has to go
    // before the new one is made.
    delete app;
    // The first load filled this in, and a directory that is already set wins over the stored one.
    // Left alone, it would hide the path in the file.
    free(requested_data_dir);
    requested_data_dir = nullptr;
    app = new myApp;
    app->loadSettings();
  }

  std::string entry(const char* section, const char* key) {
    FX::FXSettings s;
    s.parseFile(file.c_str(), true);
    // A null default tells a missing key from one stored with an empty value.
    const char* value = s.readStringEntry(section, key, nullptr);
    return value ? value : "<absent>";
  }

  std::string root, home, file;
  myApp* app = nullptr;
};

TEST_F(SettingsTest, EmptyStoreGivesTheDefaults) {
  app->loadSettings();
  EXPECT_EQ(app->x, 140);
  EXPECT_EQ(app->y, 140);
  EXPECT_EQ(app->width, 620);
  // Zero stands for a height not known yet; saving leaves the window geometry out as long as it
  // holds.
  EXPECT_EQ(app->height, 0);
  EXPECT_EQ(app->grade0color, FXRGB(0xfe, 0xc3, 0x8b));
  EXPECT_EQ(app->grade5color, FXRGB(0xc0, 0xe0, 0xe2));
  EXPECT_STREQ(app->clozestring.text(), "{?}");
  EXPECT_STREQ(app->title.text(), "%p - Tellumo");
  EXPECT_STREQ(app->status_bar_order.text(), "1230");
  EXPECT_STREQ(app->imgs_from_internet_path.text(), "imgs/");
  EXPECT_EQ(app->grade_focus, 1);
  EXPECT_TRUE(app->ignore_filenames);
  EXPECT_FALSE(app->custom_quotes);
  EXPECT_EQ(app->aimg_pos, 1);
  EXPECT_EQ(app->gr4_pad, 10);
  EXPECT_STREQ(app->default_image_directory.text(), home.c_str());
  EXPECT_EQ(std::string(default_database_dir()), home + "/tellumodb");
  // The working directory ends in a slash, while default_database_dir returns the same path
  // without one.
  EXPECT_EQ(std::string(requested_data_dir), home + "/tellumodb/");
  int weights[kGradeCount];
  get_grade_multipliers(weights);
  EXPECT_EQ(weights[0], 40);
  EXPECT_EQ(weights[5], 125);
  // 262215 is 4 * 65536 + 71, that is Control in the upper half and the letter G in the lower.
  EXPECT_EQ(app->keyshortcuts->slots[31], 262215u);
  EXPECT_EQ(app->qfont, nullptr);
}

// Most keys are left out while they hold their default, so the file stays small; the keys listed
// here are written whatever their value. A setting that gains or loses this treatment changes the
// list.
TEST_F(SettingsTest, SavingDefaultsWritesOnlyTheAlwaysKeys) {
  app->loadSettings();
  ASSERT_TRUE(app->saveSettings());
  EXPECT_EQ(keys_of(file, "SETTINGS"),
            (std::vector<std::string>{"auto_scalling_grades_height", "exectags", "grades_buttons_mode",
                                      "grades_factors", "images_handling", "img_stands_itself",
                                      "keyshortcuts", "normalfont", "pathtodatadir",
                                      "qprependcatname", "sounds_handling"}));
  EXPECT_TRUE(keys_of(file, "DATA").empty());
  EXPECT_TRUE(keys_of(file, "Network").empty());
  EXPECT_TRUE(keys_of(file, "Grades Padding").empty());
  EXPECT_EQ(entry("SETTINGS", "grades_factors"), "40,60,80,90,100,125");
  EXPECT_EQ(entry("SETTINGS", "pathtodatadir"), std::string(default_database_dir()) + "/");
  // A text lookup settles the language, which is then stored.
  lang_text("a", "b");
  ASSERT_TRUE(app->saveSettings());
  // The key was missing from the first save because the language was still unset then.
  EXPECT_EQ(entry("SETTINGS", "language"), "1");
}

TEST_F(SettingsTest, WindowGeometryOnlyOnceAHeightIsKnown) {
  app->loadSettings();
  app->x = 5;
  app->saveSettings();
  EXPECT_EQ(entry("SETTINGS", "x"), "<absent>");
  app->height = 300;
  // The height alone decides: x was already 5 at the first save but is written only now, together
  // with the height.
  app->saveSettings();
  EXPECT_EQ(entry("SETTINGS", "x"), "5");
  EXPECT_EQ(entry("SETTINGS", "height"), "300");
  // Maximised: the last normal geometry stays as it was.
  app->maximized = 1;
  // This x belongs to the maximised window. Saving must keep the 5 in the store, so that the
  // window can return to its normal place.
  app->x = 0;
  app->saveSettings();
  EXPECT_EQ(entry("SETTINGS", "x"), "5");
  EXPECT_EQ(entry("SETTINGS", "maximized"), "1");
}

// One representative key per save rule: the value stored for "off"/"other"
// and what becomes of the key when the default is restored.
TEST_F(SettingsTest, EachSaveRuleRoundTrips) {
  app->loadSettings();
  app->help_on_difficult_items = 0;   // deleted or 0
  app->randomqueue = 1;               // 1 or deleted
  app->clozestring = "[...]";         // if not default
  app->soft_limit = 50;               // if set
  app->ignore_filenames = false;      // bool: deleted or false
  app->custom_quotes = true;          // bool: true or deleted
  app->grade2color = FXRGB(1, 2, 3);  // colour, if not default
  app->gr0_pad = 3;                   // another section
  app->sync_multimedia_during_netsync = false;
  app->lastchosencategory = 4;
  app->always_on_top = 2;             // on but not 1: written as 0
  ASSERT_TRUE(app->saveSettings());
  EXPECT_EQ(entry("SETTINGS", "help_on_difficult_items"), "0");
  EXPECT_EQ(entry("SETTINGS", "randomqueue"), "1");
  EXPECT_EQ(entry("SETTINGS", "clozestring"), "[...]");
  EXPECT_EQ(entry("SETTINGS", "soft_limit"), "50");
  EXPECT_EQ(entry("SETTINGS", "ignore_filenames"), "false");
  EXPECT_EQ(entry("SETTINGS", "custom_quotes"), "true");
  EXPECT_EQ(entry("Grades Padding", "gr0_pad"), "3");
  EXPECT_EQ(entry("Network", "sync_multimedia_during_netsync"), "false");
  EXPECT_EQ(entry("DATA", "lastchosencategory"), "4");
  EXPECT_EQ(entry("SETTINGS", "always_on_top"), "0");

  // A new object reads the file back, so the checks below cannot pass on values still held in
  // memory.
  reload();
  EXPECT_EQ(app->help_on_difficult_items, 0);
  EXPECT_EQ(app->randomqueue, 1);
  EXPECT_STREQ(app->clozestring.text(), "[...]");
  EXPECT_EQ(app->soft_limit, 50);
  EXPECT_FALSE(app->ignore_filenames);
  EXPECT_TRUE(app->custom_quotes);
  EXPECT_EQ(app->grade2color, FXRGB(1, 2, 3));
  EXPECT_EQ(app->gr0_pad, 3);
  EXPECT_FALSE(app->sync_multimedia_during_netsync);

  // Each setting now returns to its default, and saving has to delete the key written above, not
  // merely skip it; otherwise the old value would come back at the next load.
  app->help_on_difficult_items = 1;
  app->randomqueue = 0;
  app->clozestring = "{?}";
  app->soft_limit = 0;
  app->ignore_filenames = true;
  app->custom_quotes = false;
  app->grade2color = FXRGB(0xe2, 0xdf, 0xab);
  app->gr0_pad = 7;
  app->sync_multimedia_during_netsync = true;
  app->always_on_top = 0;
  ASSERT_TRUE(app->saveSettings());
  for (const char* key : {"help_on_difficult_items", "randomqueue", "clozestring", "soft_limit",
                          "ignore_filenames", "custom_quotes", "grade2color", "always_on_top"})
    EXPECT_EQ(entry("SETTINGS", key), "<absent>") << key;
  EXPECT_EQ(entry("Grades Padding", "gr0_pad"), "<absent>");
  EXPECT_EQ(entry("Network", "sync_multimedia_during_netsync"), "<absent>");
  reload();
  EXPECT_EQ(app->help_on_difficult_items, 1);
}

TEST_F(SettingsTest, OutOfRangeValuesAreRepairedOnLoading) {
  write_settings("[SETTINGS]\nlanguage=7\naimg_pos=9\nqimg_pos=-1\nstatus_bar_verbosity=0\n");
  app->loadSettings();
  EXPECT_EQ(ui_language, kLanguageUnset);
  // Values on either side of the range end up as 2: 9 is too high for aimg_pos and -1 too low for
  // qimg_pos.
  EXPECT_EQ(app->aimg_pos, 2);
  EXPECT_EQ(app->qimg_pos, 2);
  EXPECT_EQ(app->status_bar_verbosity, 1);
  // The stored 7 was dropped and the language left unset, so this lookup settles it as English and
  // the save writes 1.
  EXPECT_STREQ(lang_text("English", "Polski"), "English");
  app->saveSettings();
  EXPECT_EQ(entry("SETTINGS", "language"), "1");
  EXPECT_EQ(entry("SETTINGS", "aimg_pos"), "2");
  // The repaired 2 is not stored for qimg_pos, while aimg_pos, whose default is 1, does keep its 2
  // in the file.
  EXPECT_EQ(entry("SETTINGS", "qimg_pos"), "<absent>");
}

// The last number belongs to grade 5 and the others count down from there. Of the seven given
// here, 130 goes to grade 5, 100 to grade 4 and so on to 30 for grade 0, and the surplus 10 at the
// front is ignored.
TEST_F(SettingsTest, GradeFactorsAreTakenFromTheRight) {
  write_settings("[SETTINGS]\ngrades_factors=10,30,50,70,85,100,130\n");
  app->loadSettings();
  int weights[kGradeCount];
  get_grade_multipliers(weights);
  EXPECT_EQ(std::vector<int>(weights, weights + kGradeCount),
            (std::vector<int>{30, 50, 70, 85, 100, 130}));
  app->saveSettings();
  EXPECT_EQ(entry("SETTINGS", "grades_factors"), "30,50,70,85,100,130");

  // Two numbers set grades 4 and 5; the others keep their weights.
  write_settings("[SETTINGS]\ngrades_factors=110,140\n");
  // The weights live in the engine, not in the application object, so a reload alone would start
  // from those of the previous step.
  reset_grade_multipliers();
  reload();
  get_grade_multipliers(weights);
  EXPECT_EQ(std::vector<int>(weights, weights + kGradeCount),
            (std::vector<int>{40, 60, 80, 90, 110, 140}));

  write_settings("[SETTINGS]\ngrades_factors=55\n");
  reset_grade_multipliers();
  reload();
  get_grade_multipliers(weights);
  // A single number is not taken as a list: grade 5 keeps its default 125.
  EXPECT_EQ(weights[5], 125);
}

TEST_F(SettingsTest, CategorySetIsSortedAndDistinct) {
  write_settings("[DATA]\nlastchosencategories=7,3,7\n");
  app->loadSettings();
  EXPECT_EQ(app->lastchosencategories, (std::set<uint32_t>{3, 7}));
  app->saveSettings();
  EXPECT_EQ(entry("DATA", "lastchosencategories"), "3,7");
  // An empty set deletes the key rather than storing an empty list.
  app->lastchosencategories.clear();
  app->saveSettings();
  EXPECT_EQ(entry("DATA", "lastchosencategories"), "<absent>");
}

// Only the lowest bit reaches the field and the engine's setting. The second bit is carried from
// load to save: 3 loads as 1 and is saved as 3, 2 loads as 0 and is saved as 2, and switching the
// field on then gives 3.
TEST_F(SettingsTest, ExectagsKeepsItsSecondBit) {
  write_settings("[SETTINGS]\nexectags=3\n");
  app->loadSettings();
  EXPECT_EQ(app->exectags, 1);
  EXPECT_EQ(exec_tags_setting, 1);
  app->saveSettings();
  EXPECT_EQ(entry("SETTINGS", "exectags"), "3");

  write_settings("[SETTINGS]\nexectags=2\n");
  reload();
  EXPECT_EQ(app->exectags, 0);
  EXPECT_EQ(exec_tags_setting, 0);
  app->saveSettings();
  EXPECT_EQ(entry("SETTINGS", "exectags"), "2");
  app->exectags = 1;
  app->saveSettings();
  EXPECT_EQ(entry("SETTINGS", "exectags"), "3");
}

// One number packs several choices, and where bits compete one of them wins: 1 | 8 | 16 loads as
// mode 2, and 1 | 8 as mode 3. Saving builds the number from the fields, so the losing bits
// vanish: 25 comes back as 16, and 9 as 8.
TEST_F(SettingsTest, SearchPreferencesUnpackAndRepack) {
  struct search_case {
    int bits;
    int mode, scope;
    bool case_sensitive, questions_only;
    // The number expected after a save; 0 means that the key is deleted.
    int saved;
  } cases[] = {
      {0, 0, 0, false, false, 0},
      {1, 1, 0, false, false, 1},
      {1 | 8, 3, 0, false, false, 8},
      {1 | 8 | 16, 2, 0, false, false, 16},
      {2 | 4, 0, 1, true, false, 2 | 4},
      {4 | 32 | 64, 0, 2, false, true, 32 | 64},
  };
  for (const search_case& c : cases) {
    SCOPED_TRACE(c.bits);
    write_settings("[SETTINGS]\nsearchpref=" + std::to_string(c.bits) + "\n");
    reload();
    EXPECT_EQ(app->search_mode, c.mode);
    EXPECT_EQ(app->search_scope, c.scope);
    EXPECT_EQ(app->search_case_sensitive, c.case_sensitive);
    EXPECT_EQ(app->search_questions_only, c.questions_only);
    app->saveSettings();
    EXPECT_EQ(entry("SETTINGS", "searchpref"), c.saved ? std::to_string(c.saved) : "<absent>");
  }
}

// The day start is handed to the scheduler on loading, so it is read back from there. A font that
// is not in the store stays a null pointer and is not written either.
TEST_F(SettingsTest, DayStartAndFontsReachTheirUsers) {
  write_settings("[SETTINGS]\nnew_day_hour=5\nnew_day_minute=15\nqfont=Sans,120\n");
  app->loadSettings();
  int hour, minute;
  get_day_start(&hour, &minute);
  EXPECT_EQ(hour, 5);
  EXPECT_EQ(minute, 15);
  ASSERT_NE(app->qfont, nullptr);
  EXPECT_EQ(app->afont, nullptr);
  app->saveSettings();
  EXPECT_NE(entry("SETTINGS", "qfont"), "<absent>");
  EXPECT_EQ(entry("SETTINGS", "afont"), "<absent>");
  EXPECT_EQ(entry("SETTINGS", "new_day_hour"), "5");
}

// Saving removes keys the program no longer uses, but sections and keys it does not handle here,
// such as the other window's width, pass through untouched.
TEST_F(SettingsTest, ObsoleteKeysAreRemovedAndForeignKeysKept) {
  write_settings("[SETTINGS]\nspacebarasok=1\nwidth_listm=3\nbeep=0\n[Knowledge Manager]\nwidth=700\n");
  app->loadSettings();
  app->saveSettings();
  EXPECT_EQ(entry("SETTINGS", "spacebarasok"), "<absent>");
  EXPECT_EQ(entry("SETTINGS", "width_listm"), "<absent>");
  EXPECT_EQ(entry("SETTINGS", "beep"), "0");
  EXPECT_EQ(entry("Knowledge Manager", "width"), "700");
}

TEST_F(SettingsTest, CredentialsGoToTheNetworkClientAndBack) {
  write_settings("[SETTINGS]\nname=alice\nkey=s3cret\n[Network]\nlast_tlsrv_ip=10.1.2.3\n");
  app->loadSettings();
  EXPECT_STREQ(net_login_name(), "alice");
  EXPECT_STREQ(net_password(), "s3cret");
  EXPECT_STREQ(server_address(), "10.1.2.3");
  app->saveSettings();
  EXPECT_EQ(entry("SETTINGS", "key"), "s3cret");
  EXPECT_EQ(entry("Network", "last_tlsrv_ip"), "10.1.2.3");
  // An empty password makes the login incomplete, so the name goes from the file along with the
  // key.
  net_set_login("alice", "");
  app->saveSettings();
  EXPECT_EQ(entry("SETTINGS", "name"), "<absent>");
  EXPECT_EQ(entry("SETTINGS", "key"), "<absent>");
  // The server address is never deleted.
  set_server_address("");
  app->saveSettings();
  EXPECT_EQ(entry("Network", "last_tlsrv_ip"), "10.1.2.3");
}

// A stored name without a key is not passed on: the network client ends up with no name either.
TEST_F(SettingsTest, OnlyOneCredentialIsNotALogin) {
  write_settings("[SETTINGS]\nname=alice\n");
  app->loadSettings();
  EXPECT_TRUE(net_no_credentials());
  EXPECT_STREQ(net_login_name(), "");
}

TEST_F(SettingsTest, SettingsFileIsPrivateOnEveryWrite) {
  app->loadSettings();
  ASSERT_TRUE(app->saveSettings());
  EXPECT_EQ(file_mode(file), 0600);
  // An older copy readable by others is replaced by a private one.
  chmod(file.c_str(), 0644);
  ASSERT_TRUE(app->saveSettings());
  EXPECT_EQ(file_mode(file), 0600);
  struct stat st;
  // Saving must leave no temporary file next to the settings file.
  EXPECT_NE(stat((file + ".tmp").c_str(), &st), 0);
}

// With no settings file named, the store is the toolkit's per-user file under HOME. It starts out
// readable by others here, and the first save must make it private.
TEST_F(SettingsTest, RegistryModeUsesTheUsersPrivateFile) {
  free(settings_file);
  settings_file = nullptr;
  std::string registry = home + "/.foxrc/Tellumo";
  mkdir((home + "/.foxrc").c_str(), 0755);
  std::ofstream(registry) << "[SETTINGS]\nsoft_limit=12\n";
  chmod(registry.c_str(), 0644);
  app->loadSettings();
  EXPECT_EQ(app->soft_limit, 12);
  EXPECT_EQ(app->storePath(), FX::FXString(registry.c_str()));
  app->soft_limit = 13;
  ASSERT_TRUE(app->saveSettings());
  EXPECT_EQ(file_mode(registry), 0600);
  FX::FXSettings s;
  s.parseFile(registry.c_str(), true);
  EXPECT_EQ(s.readIntEntry("SETTINGS", "soft_limit", 0), 13);
  // Neither the toolkit's own exit nor the destructor writes anything.
  app->store().writeIntEntry("SETTINGS", "soft_limit", 99);
  app->exit(0);
  delete app;
  app = nullptr;
  // parseFile adds to what is already held, so the earlier contents are cleared to make the second
  // reading show the file alone.
  s.clear();
  s.parseFile(registry.c_str(), true);
  EXPECT_EQ(s.readIntEntry("SETTINGS", "soft_limit", 0), 13);
}

TEST_F(SettingsTest, SettingsFileModeIgnoresTheUsersRegistry) {
  std::string registry = home + "/.foxrc/Tellumo";
  mkdir((home + "/.foxrc").c_str(), 0700);
  // The key "leak" occurs in no other store, so finding it after a load or save shows that the
  // registry was mixed in. The whole text is kept to prove that saving did not touch that file.
  const std::string registry_text = "[SETTINGS]\nsoft_limit=77\nleak=1\n";
  std::ofstream(registry) << registry_text;
  write_settings("[SETTINGS]\nsoft_limit=5\n");
  app->loadSettings();
  EXPECT_EQ(app->soft_limit, 5);
  EXPECT_FALSE(app->store().existingEntry("SETTINGS", "leak"));
  app->saveSettings();
  EXPECT_EQ(entry("SETTINGS", "leak"), "<absent>");
  EXPECT_EQ(read_file(registry), registry_text);
}

// FXApp::init reads the registry again; with a display at hand, check that
// nothing of the user's own file comes in with it.
TEST_F(SettingsTest, ToolkitInitBringsNothingIntoTheStore) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "needs a display";
  std::string registry = home + "/.foxrc/Tellumo";
  mkdir((home + "/.foxrc").c_str(), 0700);
  std::ofstream(registry) << "[SETTINGS]\nsoft_limit=77\nleak=1\n";
  write_settings("[SETTINGS]\nsoft_limit=5\nnormalfont=Sans,110\n");
  app->loadSettings();
  // init takes the count by reference and the arguments as writable strings, so both need real
  // variables that outlive the call.
  int argc = 1;
  char name[] = "tellumo";
  char* argv[] = {name, nullptr};
  app->init(argc, argv);
  EXPECT_FALSE(app->store().existingEntry("SETTINGS", "leak"));
  EXPECT_EQ(app->store().readIntEntry("SETTINGS", "soft_limit", 0), 5);
  EXPECT_STREQ(app->store().readStringEntry("SETTINGS", "normalfont", ""), "Sans,110");
  app->saveSettings();
  EXPECT_EQ(entry("SETTINGS", "leak"), "<absent>");
}

TEST_F(SettingsTest, MissingSettingsFileIsCreatedOnSave) {
  free(settings_file);
  std::string nested = root + "/new.ini";
  settings_file = strdup(nested.c_str());
  app->loadSettings();
  // Loading from a path without a file gives defaults and creates nothing; the file appears with
  // the first save.
  EXPECT_EQ(file_mode(nested), -1);
  ASSERT_TRUE(app->saveSettings());
  EXPECT_EQ(file_mode(nested), 0600);
}

TEST_F(SettingsTest, DirectoryFromTheCommandLineWins) {
  write_settings("[SETTINGS]\npathtodatadir=/somewhere/else\n");
  requested_data_dir = strdup("/given/");
  delete app;
  app = new myApp;
  app->loadSettings();
  EXPECT_STREQ(requested_data_dir, "/given/");
  free(requested_data_dir);
  requested_data_dir = nullptr;
  // With no directory requested, the stored path is used and gains its closing slash.
  app->loadSettings();
  EXPECT_STREQ(requested_data_dir, "/somewhere/else/");
}

time_t quote_clock() { return 1000000003; }  // 4 modulo 9

TEST_F(SettingsTest, QuotationsFollowTheLanguage) {
  int english = 0, polish = 0;
  ui_language = kLanguageEnglish;
  while (quote_text(english)) ++english;
  ui_language = kLanguagePolish;
  while (quote_text(polish)) ++polish;
  EXPECT_EQ(english, 31);
  EXPECT_EQ(polish, 9);
  for (int i = 0; i < polish; ++i) EXPECT_EQ(quote_text(i)[0], '"');
  EXPECT_EQ(std::string(quote_text(0)).find(" - "), std::string::npos);
  // A fixed clock makes the random choice predictable: with nine Polish quotations, 1000000003
  // modulo 9 picks number 4.
  set_time_source(quote_clock);
  EXPECT_STREQ(random_quote(), quote_text(4));
  ui_language = kLanguageUnset;
  EXPECT_STREQ(random_quote(), quote_text(4));
  // Choosing a quotation must not settle the language the way lang_text does.
  EXPECT_EQ(ui_language, kLanguageUnset);
  // The time source is global, so the fixed clock would otherwise stay in force for later tests.
  set_time_source(nullptr);
}

TEST_F(SettingsTest, SoundPathReachesThePlayerAsOneArgument) {
  std::string player = root + "/player.sh";
  std::string record = root + "/args.txt";
  std::ofstream(player) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << record
                        << ".part' && mv '" << record << ".part' '" << record << "'\n";
  chmod(player.c_str(), 0700);
  std::string sound = root + "/it's a \"sound\"; $(touch boom) `x`.ogg";
  std::ofstream(sound) << "x";
  // The player setting is split at spaces into program and options, and the double space must not
  // produce an empty argument.
  app->sound_app_path = (player + " -q  -v").c_str();
  playSound(app, sound.c_str());
  std::string recorded;
  // The player runs as a separate process, so the test polls for its record every 10 ms, for about
  // 5 seconds at most.
  for (int i = 0; i < 500 && recorded.empty(); ++i) {
    usleep(10 * 1000);
    recorded = read_file(record);
  }
  EXPECT_EQ(recorded, "-q\n-v\n" + sound + "\n");
  struct stat st;
  // A file named boom, beside the sound or in the current directory, would show that the name had
  // been run as a command.
  EXPECT_NE(stat((root + "/boom").c_str(), &st), 0);
  EXPECT_NE(stat("boom", &st), 0);
}

TEST_F(SettingsTest, SoundProblemsAreReportedNotPlayed) {
  app->sound_app_path = "/nonexistent/player";
  std::string sound = root + "/a.ogg";
  playSound(app, (root + "/missing.ogg").c_str());  // logged only
  std::ofstream(sound) << "x";
  playSound(app, sound.c_str());  // the player cannot start: logged
  // Without a player the notice is shown at most once (there is no display
  // here, so only the flag tells).
  app->sound_app_path = "";
  playSound(app, sound.c_str());
  // The flag is set even though no notice can appear, and it is what keeps the notice from being
  // repeated.
  EXPECT_EQ(app->sound_notice_shown, 1);
}

}  // namespace
