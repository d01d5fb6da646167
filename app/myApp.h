// The application object: the one toolkit application of the program and the
// record of every setting. Each setting is a public member named after its
// settings key; loadSettings fills them from the settings store (the toolkit
// registry, or the file named with -s) and saveSettings writes them back by
// each key's save rule. Other windows keep their own keys in the same store
// (store()).
#pragma once

#include <fx.h>

#include <cstdint>
#include <set>

#include "app/key_shortcuts.h"

class myApp : public FX::FXApp {
  FXDECLARE(myApp)
 public:
  myApp();
  ~myApp() override;

  // The toolkit re-reads its registry while it initialises and writes it on
  // exit; both are left to loadSettings and saveSettings here.
  void init(int& argc, char** argv, bool connect = true) override;
  void exit(FX::FXint code = 0) override;

  void loadSettings();
  // Returns false when the store could not be written (nobody is told: the
  // settings simply stay as they were on disk).
  bool saveSettings();
  FX::FXSettings& store() { return reg(); }
  // The file saveSettings writes: the -s file, else the user's registry file.
  FX::FXString storePath() const;
  // Hands the settings that engine modules keep in their own variables over
  // to them; loadSettings does it, and so should whoever changes them later.
  void applyEngineSettings();

  FX::FXColor& gradeColor(int grade);
  FX::FXint& gradePadding(int grade);

  // ---- section "SETTINGS" ----
  FX::FXColor grade0color, grade1color, grade2color, grade3color, grade4color, grade5color;
  // searchpref, unpacked: match kind 0 substring, 1 regular expression,
  // 2 similar, 3 exact; scope 0 all items, 1 elements, 2 queue items.
  FX::FXint search_mode = 0;
  bool search_case_sensitive = false;
  FX::FXint search_scope = 0;
  bool search_questions_only = false;
  FX::FXString clozestring;
  FX::FXint x = 140, y = 140, width = 620, height = 0;
  FX::FXuchar maximized = 0;
  FX::FXint width_catdialog = 480, height_catdialog = 460;
  FX::FXint grades_buttons_mode = 0;
  FX::FXuchar always_on_top = 0;
  FX::FXString backup_path;
  FX::FXString imgs_from_internet_path, snds_from_internet_path;
  FX::FXint duplicate_all = 0;
  FX::FXuchar grade_focus = 1;
  FX::FXint soft_limit = 0;
  FX::FXuchar allow_use_of_uploaded_ann_data = 0;
  FX::FXuchar splash = 1;
  FX::FXuchar quotes = 1;
  FX::FXint exectags = 0;            // the enable flag (bit 0 of the stored value)
  bool exectags_kept_bit = false;    // bit 1, carried unchanged from load to save
  FX::FXint lastnetworkexport = 0;
  FX::FXuchar randomqueue = 0, randomforce = 0, alwaysdefaultcat = 0;
  FX::FXint qprependcatname = 0;
  FX::FXuchar qaautoscaling = 1;
  FX::FXint status_bar_verbosity = 1;
  FX::FXint save_items_ac = 2, save_items_bat = 8, save_reviews_ac = 4, save_reviews_bat = 16;
  FX::FXint netmode = 0;
  FX::FXFont* qfont = nullptr;       // owned; made from the stored description
  FX::FXFont* afont = nullptr;
  FX::FXuchar and_vice_versa = 0;
  FX::FXString default_image_directory, default_sound_directory;
  FX::FXint new_day_hour = 3, new_day_minute = 30;
  FX::FXString sound_app_path;
  FX::FXString status_bar_order;
  FX::FXint status_bar_mode = 0;
  FX::FXint ctgr_name_pos = 1;
  FX::FXint ctgr_name_display_type = 0;
  FX::FXint qimg_pos = 2, aimg_pos = 1;
  FX::FXint find_sort_by = 0;
  FX::FXuchar visual_confirmation = 1;
  FX::FXint grades_width = 90;
  FX::FXuchar help_on_difficult_items = 1;
  FX::FXint dif_interval = 16, dif_repetitions = 16;
  FX::FXuchar mixreviewsfromdifferentcategories = 1;
  FX::FXint qatxtmargin = 3;
  FX::FXString title;
  FX::FXint buttonsorder = 0;
  FX::FXint images_handling = 0, sounds_handling = 0;
  FX::FXuchar img_stands_itself = 0;
  FX::FXuchar auto_scalling_grades_height = 0;
  shortcut_table* keyshortcuts;      // owned, all 62 slots
  FX::FXint removeexactqueueduplicates = 0, removeexactduplicates = 0;
  bool custom_quotes = false;
  bool ignore_filenames = true;
  bool autohide_answer_pane = true;
  bool autograb_replace_questionpart = true;

  // ---- section "DATA" ----
  FX::FXint lastchosencategory = 0;
  std::set<uint32_t> lastchosencategories;
  FX::FXint check_version = 0;
  FX::FXint last_check_version_data = 0;

  // ---- section "Grades Padding" ----
  FX::FXint gr0_pad = 7, gr1_pad = 7, gr2_pad = 8, gr3_pad = 9, gr4_pad = 10, gr5_pad = 9;

  // ---- section "Network" ----
  bool sync_multimedia_during_netsync = true;

  // Not settings.
  FX::FXDragType myDragTypeTreeList = 0;
  FX::FXDragType myDragTypeList = 0;
  FX::FXuchar sound_notice_shown = 0;   // the missing-player notice was shown in this run

 private:
  myApp(const myApp&) = delete;
  myApp& operator=(const myApp&) = delete;
  void loadSpecialKeys();
  void saveSpecialKeys();
  bool writeStore();
};

extern myApp* application;

// The learning-database directory used when none is set: the home directory
// and "tellumodb"; computed once.
const char* default_database_dir();

// Built-in quotations of the idle screen, in the interface language.
const char* random_quote();
const char* quote_text(int index);   // null beyond the list

// Plays a sound file with the player of sound_app_path (split at blanks; the
// path is passed as one last argument, no shell) and does not wait for it.
void playSound(myApp* app, const char* path);
