// Loading and saving the settings, the settings store's file, the built-in
// quotations and the sound player.
//
// Design notes:
// - Most keys follow one of five save rules (see save_rule); they are listed
//   in kSettings and loaded and saved by one loop each way. The keys with
//   their own decoding (language, searchpref, exectags, fonts, window
//   geometry, credentials, grade weights, shortcuts, ...) are handled in
//   loadSpecialKeys and saveSpecialKeys.
// - The store holds the sync password (key), so its file is always written
//   through a new file of mode 0600 that then replaces the old one: the file
//   is never readable by others, not even for a moment, whatever mode an
//   older copy had.
// - The toolkit reads its registry again in FXApp::init and writes it in
//   FXApp::exit. init is wrapped so that the store keeps exactly what
//   loadSettings read (with -s, nothing of the user's own registry file comes
//   in), and exit writes nothing: only saveSettings writes.
#include "app/myApp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/lang.h"
#include "engine/command_line.h"
#include "engine/exec_tags.h"
#include "engine/lifecycle.h"
#include "engine/scheduler.h"
#include "engine/selection.h"
#include "engine/store.h"
#include "net/net_api.h"

// Moves the program's settings between the toolkit's key store and the members of myApp, and
// starts an external sound player on request. loadSettings fills the store, copies the tabled keys
// into members, decodes the special ones and then passes some values on to the engine; init has to
// come later, because it preserves what the store holds at that moment. saveSettings goes the
// opposite way and ends in writeStore, which swaps the finished file into place. A missing key
// usually stands for a default, so the loading and saving sides must agree on it.
FXIMPLEMENT(myApp, FX::FXApp, nullptr, 0)

myApp* application = nullptr;

namespace {

// Section names are part of the stored file: with a changed name, the values users already have
// would no longer be found and would read as defaults.
const char* const kSettings = "SETTINGS";
const char* const kData = "DATA";
const char* const kGradesPadding = "Grades Padding";
const char* const kNetwork = "Network";

// ---------------------------------------------------------------------------
// The table of plainly stored keys

enum class save_rule {
  if_not_default,   // deleted when equal to the default, else written
  always,           // written at every save
  one_or_deleted,   // on: written as 1 (a bool as true); off: deleted
  deleted_or_zero,  // on: deleted; off: written as 0 (a bool as false)
};

// Selects both the store's read and write call and which member pointer of setting_def is used. A
// flag is an FXuchar stored as an integer, while a boolean is a C++ bool stored through the
// toolkit's bool entries.
enum class kind { integer, flag, boolean, colour, text };

// One row of kSettingDefs. Exactly one of the five member pointers is non-null, the one that
// matches type; load_def, member_value and write_value dereference it unchecked. Build rows with
// the helpers below, which keep type and pointer in step. They initialise by position, so a new or
// moved field means changing all five.
struct setting_def {
  const char* section;
  const char* key;
  kind type;
  save_rule rule;
  // A colour is kept here as its bit pattern and can come out negative; it has to be cast back to
  // FXColor before use.
  FX::FXint int_default;          // integers, flags, booleans and colours
  const char* text_default;       // texts
  FX::FXint myApp::*int_member;
  FX::FXuchar myApp::*flag_member;
  bool myApp::*bool_member;
  FX::FXColor myApp::*colour_member;
  FX::FXString myApp::*text_member;
};

constexpr setting_def integer(const char* section, const char* key, FX::FXint myApp::*m,
                               FX::FXint def, save_rule rule = save_rule::if_not_default) {
  return {section, key, kind::integer, rule, def, nullptr, m, nullptr, nullptr, nullptr, nullptr};
}
// The caller must pair rule and default: one_or_deleted needs default 0 and deleted_or_zero needs
// default 1, since the deleted key reads back as the default. With default 1 and one_or_deleted,
// switching the flag off would delete the key and the next load would switch it on again.
constexpr setting_def flag(const char* key, FX::FXuchar myApp::*m, FX::FXint def, save_rule rule) {
  return {kSettings, key, kind::flag, rule, def, nullptr, nullptr, m, nullptr, nullptr, nullptr};
}
// Derives the rule from the default, so that the deleted state is the default one: a default of
// true gives deleted_or_zero, false gives one_or_deleted.
constexpr setting_def boolean(const char* section, const char* key, bool myApp::*m, bool def) {
  return {section, key, kind::boolean, def ? save_rule::deleted_or_zero : save_rule::one_or_deleted,
          def, nullptr, nullptr, nullptr, m, nullptr, nullptr};
}
constexpr setting_def colour(const char* key, FX::FXColor myApp::*m, FX::FXColor def) {
  return {kSettings, key, kind::colour, save_rule::if_not_default, static_cast<FX::FXint>(def),
          nullptr, nullptr, nullptr, nullptr, m, nullptr};
}
// Texts are compared with their default by content in save_def. The rules that ask for on or off
// have no meaning for them, as member_value gives 0 for any text.
constexpr setting_def text(const char* key, FX::FXString myApp::*m, const char* def) {
  return {kSettings, key, kind::text, save_rule::if_not_default, 0, def, nullptr, nullptr, nullptr,
          nullptr, m};
}

constexpr save_rule kAlways = save_rule::always;
constexpr save_rule kOneOrDeleted = save_rule::one_or_deleted;
constexpr save_rule kDeletedOrZero = save_rule::deleted_or_zero;

// The default in a row serves loading and saving alike. Changing one also changes the setting for
// every user whose key was deleted because it equalled the old default. For example, dif_interval
// 16 is not in the file at all, so a new default of 20 would turn it into 20 at the next load.
const setting_def kSettingDefs[] = {
    colour("grade0color", &myApp::grade0color, FXRGB(0xfe, 0xc3, 0x8b)),
    colour("grade1color", &myApp::grade1color, FXRGB(0xf2, 0xdb, 0xb5)),
    colour("grade2color", &myApp::grade2color, FXRGB(0xe2, 0xdf, 0xab)),
    colour("grade3color", &myApp::grade3color, FXRGB(0xd1, 0xe5, 0xb9)),
    colour("grade4color", &myApp::grade4color, FXRGB(0xb2, 0xdf, 0xca)),
    colour("grade5color", &myApp::grade5color, FXRGB(0xc0, 0xe0, 0xe2)),
    text("clozestring", &myApp::clozestring, "{?}"),
    flag("maximized", &myApp::maximized, 0, kOneOrDeleted),
    integer(kSettings, "width_catdialog", &myApp::width_catdialog, 480),
    integer(kSettings, "height_catdialog", &myApp::height_catdialog, 460),
    integer(kSettings, "grades_buttons_mode", &myApp::grades_buttons_mode, 0, kAlways),
    text("backup_path", &myApp::backup_path, ""),
    text("imgs_from_internet_path", &myApp::imgs_from_internet_path, "imgs/"),
    text("snds_from_internet_path", &myApp::snds_from_internet_path, "snds/"),
    integer(kSettings, "duplicate_all", &myApp::duplicate_all, 0),
    flag("grade_focus", &myApp::grade_focus, 1, kDeletedOrZero),
    integer(kSettings, "soft_limit", &myApp::soft_limit, 0),
    flag("allow_use_of_uploaded_ann_data", &myApp::allow_use_of_uploaded_ann_data, 0, kOneOrDeleted),
    flag("splash", &myApp::splash, 1, kDeletedOrZero),
    flag("quotes", &myApp::quotes, 1, kDeletedOrZero),
    integer(kSettings, "lastnetworkexport", &myApp::lastnetworkexport, 0),
    flag("randomqueue", &myApp::randomqueue, 0, kOneOrDeleted),
    flag("randomforce", &myApp::randomforce, 0, kOneOrDeleted),
    flag("alwaysdefaultcat", &myApp::alwaysdefaultcat, 0, kOneOrDeleted),
    integer(kSettings, "qprependcatname", &myApp::qprependcatname, 0, kAlways),
    flag("qaautoscaling", &myApp::qaautoscaling, 1, kDeletedOrZero),
    integer(kSettings, "save_items_ac", &myApp::save_items_ac, 2),
    integer(kSettings, "save_items_bat", &myApp::save_items_bat, 8),
    integer(kSettings, "save_reviews_ac", &myApp::save_reviews_ac, 4),
    integer(kSettings, "save_reviews_bat", &myApp::save_reviews_bat, 16),
    integer(kSettings, "netmode", &myApp::netmode, 0),
    flag("and_vice_versa", &myApp::and_vice_versa, 0, kOneOrDeleted),
    integer(kSettings, "new_day_hour", &myApp::new_day_hour, kDefaultDayStartHour),
    integer(kSettings, "new_day_minute", &myApp::new_day_minute, kDefaultDayStartMinute),
    text("sound_app_path", &myApp::sound_app_path, ""),
    text("status_bar_order", &myApp::status_bar_order, "1230"),
    integer(kSettings, "status_bar_mode", &myApp::status_bar_mode, 0),
    integer(kSettings, "ctgr_name_pos", &myApp::ctgr_name_pos, 1),
    integer(kSettings, "ctgr_name_display_type", &myApp::ctgr_name_display_type, 0),
    integer(kSettings, "find_sort_by", &myApp::find_sort_by, 0),
    flag("visual_confirmation", &myApp::visual_confirmation, 1, kDeletedOrZero),
    integer(kSettings, "grades_width", &myApp::grades_width, 90),
    flag("help_on_difficult_items", &myApp::help_on_difficult_items, 1, kDeletedOrZero),
    integer(kSettings, "dif_interval", &myApp::dif_interval, 16),
    integer(kSettings, "dif_repetitions", &myApp::dif_repetitions, 16),
    flag("mixreviewsfromdifferentcategories", &myApp::mixreviewsfromdifferentcategories, 1,
         kDeletedOrZero),
    integer(kSettings, "qatxtmargin", &myApp::qatxtmargin, 3),
    text("title", &myApp::title, "%p - Tellumo"),
    integer(kSettings, "buttonsorder", &myApp::buttonsorder, 0),
    integer(kSettings, "images_handling", &myApp::images_handling, 0, kAlways),
    integer(kSettings, "sounds_handling", &myApp::sounds_handling, 0, kAlways),
    flag("img_stands_itself", &myApp::img_stands_itself, 0, kAlways),
    flag("auto_scalling_grades_height", &myApp::auto_scalling_grades_height, 0, kAlways),
    integer(kSettings, "removeexactqueueduplicates", &myApp::removeexactqueueduplicates, 0),
    integer(kSettings, "removeexactduplicates", &myApp::removeexactduplicates, 0),
    boolean(kSettings, "custom_quotes", &myApp::custom_quotes, false),
    boolean(kSettings, "ignore_filenames", &myApp::ignore_filenames, true),
    boolean(kSettings, "autohide_answer_pane", &myApp::autohide_answer_pane, true),
    boolean(kSettings, "autograb_replace_questionpart", &myApp::autograb_replace_questionpart, true),
    integer(kData, "lastchosencategory", &myApp::lastchosencategory, 0),
    integer(kData, "check_version", &myApp::check_version, 0),
    integer(kData, "last_check_version_data", &myApp::last_check_version_data, 0),
    integer(kGradesPadding, "gr0_pad", &myApp::gr0_pad, 7),
    integer(kGradesPadding, "gr1_pad", &myApp::gr1_pad, 7),
    integer(kGradesPadding, "gr2_pad", &myApp::gr2_pad, 8),
    integer(kGradesPadding, "gr3_pad", &myApp::gr3_pad, 9),
    integer(kGradesPadding, "gr4_pad", &myApp::gr4_pad, 10),
    integer(kGradesPadding, "gr5_pad", &myApp::gr5_pad, 9),
    boolean(kNetwork, "sync_multimedia_during_netsync", &myApp::sync_multimedia_during_netsync, true),
};

// Keys of earlier versions, removed at every save.
const char* const kObsoleteKeys[] = {
    "width_listm",  "height_listm",       "xpos_listm",      "ypos_listm",     "maximized_listm",
    "width_online", "height_online",      "xpos_online",     "ypos_online",    "maximized_online",
    "maximized_searchres", "height_searchres", "width_searchres", "xx_searchres", "yy_searchres",
    "xpos_itemstats", "ypos_itemstats",   "spacebarasok",
};

// Copies one key from the store into its member. An absent key yields the row's default, which is
// what lets save_def delete keys without losing anything.
void load_def(myApp* app, FX::FXSettings& s, const setting_def& d) {
  switch (d.type) {
    case kind::integer:
      app->*d.int_member = s.readIntEntry(d.section, d.key, d.int_default);
      break;
    case kind::flag:
      // The integer is narrowed to eight bits, so only stored values from 0 to 255 arrive
      // unchanged.
      app->*d.flag_member =
          static_cast<FX::FXuchar>(s.readIntEntry(d.section, d.key, d.int_default));
      break;
    case kind::boolean:
      app->*d.bool_member = s.readBoolEntry(d.section, d.key, d.int_default != 0);
      break;
    case kind::colour:
      app->*d.colour_member =
          s.readColorEntry(d.section, d.key, static_cast<FX::FXColor>(d.int_default));
      break;
    case kind::text:
      app->*d.text_member = s.readStringEntry(d.section, d.key, d.text_default);
      break;
  }
}

// The member as an integer, for the rules that only ask "default?" or "on?".
long member_value(const myApp* app, const setting_def& d) {
  switch (d.type) {
    case kind::integer: return app->*d.int_member;
    case kind::flag: return app->*d.flag_member;
    case kind::boolean: return app->*d.bool_member ? 1 : 0;
    // FXColor is unsigned, so where long is wider than int the result is positive even with the
    // top alpha bit set. save_def has to bring the default into the same form before comparing.
    case kind::colour: return static_cast<long>(app->*d.colour_member);
    // Not used for comparing: save_def compares texts directly.
    case kind::text: return 0;
  }
  // Each enumerator returns above; this only gives the function an end for a value outside the
  // enum.
  return 0;
}

// Writes the member as it is, without asking whether it equals the default; that decision belongs
// to save_def.
void write_value(const myApp* app, FX::FXSettings& s, const setting_def& d) {
  switch (d.type) {
    case kind::integer: s.writeIntEntry(d.section, d.key, app->*d.int_member); break;
    case kind::flag: s.writeIntEntry(d.section, d.key, app->*d.flag_member); break;
    case kind::boolean: s.writeBoolEntry(d.section, d.key, app->*d.bool_member); break;
    case kind::colour: s.writeColorEntry(d.section, d.key, app->*d.colour_member); break;
    case kind::text: s.writeStringEntry(d.section, d.key, (app->*d.text_member).text()); break;
  }
}

// Applies the row's save rule. The store still holds what was loaded, so a key that should be
// absent must be deleted explicitly; merely not writing it would leave the old value in the file.
void save_def(const myApp* app, FX::FXSettings& s, const setting_def& d) {
  long value = member_value(app, d);
  // An opaque colour such as 0xfffec38b is negative as FXint. Widened directly to a 64-bit long it
  // would stay negative and never equal the positive member value, so the default colours would be
  // written at every save. The cast through FXColor prevents that.
  long def = d.type == kind::colour ? static_cast<long>(static_cast<FX::FXColor>(d.int_default))
                                    : d.int_default;
  bool is_default = d.type == kind::text ? app->*d.text_member == d.text_default : value == def;
  bool on = value != 0;
  switch (d.rule) {
    case save_rule::always: write_value(app, s, d); break;
    case save_rule::if_not_default:
      if (is_default) s.deleteEntry(d.section, d.key);
      else write_value(app, s, d);
      break;
    // Any non-zero flag is normalised: a member holding 5 is stored as 1 and comes back as 1.
    case save_rule::one_or_deleted:
      if (!on) s.deleteEntry(d.section, d.key);
      else if (d.type == kind::boolean) s.writeBoolEntry(d.section, d.key, true);
      else s.writeIntEntry(d.section, d.key, 1);
      break;
    // Only the off state leaves a trace in the file, as 0 or false; any non-zero value is
    // represented by the missing key.
    case save_rule::deleted_or_zero:
      if (on) s.deleteEntry(d.section, d.key);
      else if (d.type == kind::boolean) s.writeBoolEntry(d.section, d.key, false);
      else s.writeIntEntry(d.section, d.key, 0);
      break;
  }
}

// For keys outside the table. The def passed here must be the one loadSpecialKeys reads with, or a
// deleted key would come back as another value.
void save_if_not_default(FX::FXSettings& s, const char* section, const char* key, FX::FXint value,
                         FX::FXint def) {
  if (value != def) s.writeIntEntry(section, key, value);
  else s.deleteEntry(section, key);
}
// "if set": written when non-zero, deleted otherwise.
void save_if_set(FX::FXSettings& s, const char* section, const char* key, FX::FXint value) {
  save_if_not_default(s, section, key, value, 0);
}
void save_text_if_set(FX::FXSettings& s, const char* section, const char* key, const FX::FXString& value) {
  if (!value.empty()) s.writeStringEntry(section, key, value.text());
  else s.deleteEntry(section, key);
}

// ---------------------------------------------------------------------------
// Special decodes

// searchpref bits: mode 1 regex, 8 exact, 16 similar (a later one wins);
// 2 case-sensitive; scope 4 elements, 32 queue items (queue items win);
// 64 questions only.
constexpr int kSearchRegex = 1, kSearchCase = 2, kSearchElements = 4, kSearchExact = 8,
              kSearchSimilar = 16, kSearchQueue = 32, kSearchQuestionsOnly = 64;

// Unpacks the bits into separate members. The order of the tests decides between conflicting bits,
// as each later match overwrites the earlier one. For example, 42 = 2 + 8 + 32 gives mode 3
// (exact), case-sensitive, scope 2 (queue items).
void decode_searchpref(myApp* app, int bits) {
  app->search_mode = 0;
  if (bits & kSearchRegex) app->search_mode = 1;
  if (bits & kSearchExact) app->search_mode = 3;
  if (bits & kSearchSimilar) app->search_mode = 2;
  app->search_case_sensitive = bits & kSearchCase;
  app->search_scope = 0;
  if (bits & kSearchElements) app->search_scope = 1;
  if (bits & kSearchQueue) app->search_scope = 2;
  app->search_questions_only = bits & kSearchQuestionsOnly;
}

// The inverse of decode_searchpref for the values it produces. Conflicting bits do not survive the
// round trip: a stored 17 (regex and similar) loads as mode 2 and is saved as 16. The mode numbers
// are not in bit order: exact is mode 3 but bit 8, similar is mode 2 but bit 16.
int encode_searchpref(const myApp* app) {
  int bits = 0;
  if (app->search_mode == 1) bits |= kSearchRegex;
  if (app->search_mode == 3) bits |= kSearchExact;
  if (app->search_mode == 2) bits |= kSearchSimilar;
  if (app->search_case_sensitive) bits |= kSearchCase;
  if (app->search_scope == 1) bits |= kSearchElements;
  if (app->search_scope == 2) bits |= kSearchQueue;
  if (app->search_questions_only) bits |= kSearchQuestionsOnly;
  return bits;
}

// The comma-separated numbers of a text, in order; text that is no number
// counts as 0.
std::vector<long> comma_numbers(const char* text) {
  // The result has at least one element: an empty text gives a single 0, so callers that want
  // nothing for it must test first. "3,,5" gives 3, 0, 5.
  std::vector<long> numbers;
  const char* p = text;
  while (true) {
    // strtol stops at the comma by itself, so the text need not be cut into pieces.
    numbers.push_back(strtol(p, nullptr, 10));
    const char* comma = strchr(p, ',');
    if (!comma) break;
    p = comma + 1;
  }
  return numbers;
}

// Grade weights are taken from the right: the last number belongs to grade 5.
// Grades that the text does not reach keep their current weights.
void load_grade_factors(const char* text) {
  // The comma test also covers the empty default for an absent key, which therefore leaves the
  // weights as they are.
  if (!text || !strchr(text, ',')) return;
  std::vector<long> numbers = comma_numbers(text);
  int percentages[kGradeCount];
  // Starting from the current weights is what preserves the grades a short text does not reach.
  // "80,90" sets grade 4 to 80 and grade 5 to 90 and leaves the others; in a text with too many
  // numbers, the leftmost ones are ignored.
  get_grade_multipliers(percentages);
  int grade = kGradeCount - 1;
  for (auto it = numbers.rbegin(); it != numbers.rend() && grade >= 0; ++it, --grade)
    percentages[grade] = static_cast<int>(*it);
  set_grade_multipliers(percentages);
}

// Appends a slash unless there already is one. An empty path becomes "/", so the index of the last
// character is never taken from an empty string.
FX::FXString with_slash(const FX::FXString& path) {
  if (path.empty() || path[path.length() - 1] != '/') return path + "/";
  return path;
}

FX::FXString home_directory() { return FX::FXSystem::getHomeDirectory(); }

// Takes a reference to the pointer, because the old font is owned and freed here. A null or empty
// description leaves nullptr, meaning that no font is set; saveSpecialKeys then writes no font
// key.
void replace_font(FX::FXFont*& font, myApp* app, const char* description) {
  delete font;
  font = description && *description ? new FX::FXFont(app, description) : nullptr;
}

// The registry's application key decides which user file FXRegistry::read
// looks at; it is protected, so it is reached through a member pointer.
struct registry_access : FX::FXRegistry {
  // The member is named through the derived class because protected access forbids naming it
  // through FXRegistry. The result is still a pointer to a member of FXRegistry and so works on
  // the application's own registry; no registry_access object is needed.
  static FX::FXString FX::FXRegistry::*application_key() { return &registry_access::applicationkey; }
};

// The new file must be on the disk before it replaces the old one, or a
// crash could leave an empty settings file (and lose the sync login).
bool sync_file(const FX::FXString& path) {
  int fd = open(path.text(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = fsync(fd) == 0;
  // close stands first so that the descriptor is released even when fsync failed; with the
  // operands swapped, the short circuit would leak it.
  return close(fd) == 0 && ok;
}

// Writes the store into a fresh file of mode 0600 next to path and moves it
// over path.
bool write_private_file(FX::FXSettings& s, const FX::FXString& path) {
  // The temporary name lies in the same directory, hence normally on the same file system, which
  // rename needs in order to replace the old file in one step.
  FX::FXString temp = path + ".tmp";
  // O_EXCL makes this call create the file or fail, so the mode 0600 applies from the first
  // moment; an existing file would keep its old mode and contents.
  int fd = open(temp.text(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0 && errno == EEXIST) {
    // Left behind by a save that did not finish.
    unlink(temp.text());
    // One more try only. If the name exists again by now, the save fails and the old settings file
    // stays.
    fd = open(temp.text(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  }
  if (fd < 0) return false;
  // The umask can take bits away from the mode given to open: 0600 under a umask of 0200 becomes
  // 0400, which the owner could not reopen for writing. fchmod sets the exact mode.
  bool ok = fchmod(fd, 0600) == 0;
  close(fd);
  // The toolkit writes by file name, not by descriptor, which is why the empty file is created and
  // closed first. Each later step runs only if all earlier ones succeeded, so an incomplete file
  // never reaches rename.
  ok = ok && s.unparseFile(temp);
  ok = ok && sync_file(temp);
  ok = ok && rename(temp.text(), path.text()) == 0;
  // After a failure path still holds the previous settings; only the temporary file is removed.
  if (!ok) unlink(temp.text());
  return ok;
}

}  // namespace

// ---------------------------------------------------------------------------

myApp::myApp() : FX::FXApp("Tellumo", "") {
  // Gives the colours a defined value until loadSettings puts the stored or default ones in.
  for (int g = 0; g < kGradeCount; ++g) gradeColor(g) = 0;
  // The table must exist before loadSettings, which fills it through this pointer.
  keyshortcuts = new shortcut_table;
}

// The fonts and the shortcut table belong to this object. The body runs before the FXApp base is
// destroyed, so the fonts still have their application while they are deleted.
myApp::~myApp() {
  delete keyshortcuts;
  delete qfont;
  delete afont;
}

// Returns a reference, so callers can assign through it. Grades outside the range are clamped and
// not rejected: -1 refers to grade 0, and anything too high to the last grade. The list must name
// a member for each of the kGradeCount grades.
FX::FXColor& myApp::gradeColor(int grade) {
  static FX::FXColor myApp::*const kMembers[kGradeCount] = {
      &myApp::grade0color, &myApp::grade1color, &myApp::grade2color,
      &myApp::grade3color, &myApp::grade4color, &myApp::grade5color};
  return this->*kMembers[grade < 0 ? 0 : grade >= kGradeCount ? kGradeCount - 1 : grade];
}

FX::FXint& myApp::gradePadding(int grade) {
  static FX::FXint myApp::*const kMembers[kGradeCount] = {&myApp::gr0_pad, &myApp::gr1_pad,
                                                           &myApp::gr2_pad, &myApp::gr3_pad,
                                                           &myApp::gr4_pad, &myApp::gr5_pad};
  return this->*kMembers[grade < 0 ? 0 : grade >= kGradeCount ? kGradeCount - 1 : grade];
}

// Call loadSettings first: the store is copied before the toolkit's init and put back afterwards,
// so whatever init read into it is dropped. With an empty store at this point, the settings would
// be empty afterwards too.
void myApp::init(int& argc, char** argv, bool connect) {
  FX::FXSettings loaded(store());
  FX::FXString key = reg().*registry_access::application_key();
  // Without an application key the toolkit reads no file of ours.
  reg().*registry_access::application_key() = FX::FXString::null;
  FX::FXApp::init(argc, argv, connect);
  // The key has to be back before anything asks for the application's name, which storePath uses
  // to build the file name.
  reg().*registry_access::application_key() = key;
  // Drop what the toolkit's desktop-wide file added.
  static_cast<FX::FXSettings&>(reg()) = loaded;
}

// Replaces the toolkit's exit, which would write the registry. It only ends the event loop with
// code; changes not yet passed to saveSettings are lost.
void myApp::exit(FX::FXint code) { stop(code); }

// A settings file named by the user wins. Otherwise the path must be the file that reg().read()
// reads in loadSettings, or saved values would not be found at the next start.
FX::FXString myApp::storePath() const {
  if (settings_file) return settings_file;
  return home_directory() + "/.foxrc/" + getAppName();
}

void myApp::loadSettings() {
  FX::FXSettings& s = store();
  if (settings_file) {
    // parseFile adds to what is already there, so the store is emptied first to hold only the keys
    // of this file.
    s.clear();
    s.parseFile(settings_file, true);
  } else {
    reg().read();
  }
  for (const setting_def& d : kSettingDefs) load_def(this, s, d);
  loadSpecialKeys();
  // Has to come last: the day start comes from the table and exectags from loadSpecialKeys.
  applyEngineSettings();
}

void myApp::loadSpecialKeys() {
  FX::FXSettings& s = store();
  int language = s.readIntEntry(kSettings, "language", kLanguageUnset);
  // Anything outside 0 to 2 counts as not chosen, and the first text lookup then settles it on
  // English.
  ui_language = language >= kLanguageUnset && language <= kLanguagePolish ? language : kLanguageUnset;

  decode_searchpref(this, s.readIntEntry(kSettings, "searchpref", 0));
  x = s.readIntEntry(kSettings, "x", 140);
  y = s.readIntEntry(kSettings, "y", 140);
  width = s.readIntEntry(kSettings, "width", 620);
  height = s.readIntEntry(kSettings, "height", 0);
  always_on_top = static_cast<FX::FXuchar>(s.readIntEntry(kSettings, "always_on_top", 0));

  // A directory set before loading takes precedence over the stored one. The text is duplicated
  // because path ends with this block while requested_data_dir lives on.
  if (!requested_data_dir) {
    FX::FXString path = with_slash(s.readStringEntry(kSettings, "pathtodatadir", default_database_dir()));
    requested_data_dir = xstrdup(path.text());
  }

  // Two facts share one number: 2 is added when the kept bit is set. A stored 3 gives the bit and
  // exectags 1, a stored 1 gives no bit and exectags 1; saveSpecialKeys adds the 2 again.
  int stored_exectags = s.readIntEntry(kSettings, "exectags", 0);
  exectags_kept_bit = stored_exectags > 1;
  exectags = stored_exectags > 1 ? stored_exectags - 2 : stored_exectags;

  // netmode is in the table; the credentials go to the network client only.
  const char* key = s.readStringEntry(kSettings, "key", nullptr);
  const char* name = s.readStringEntry(kSettings, "name", nullptr);
  // A login needs both halves. The null defaults tell a missing key from an empty one, so a lone
  // name or key sets nothing.
  if (key && name) net_set_login(name, key);

  replace_font(qfont, this, s.readStringEntry(kSettings, "qfont", ""));
  replace_font(afont, this, s.readStringEntry(kSettings, "afont", ""));

  status_bar_verbosity = s.readIntEntry(kSettings, "status_bar_verbosity", 1);
  if (status_bar_verbosity == 0) status_bar_verbosity = 1;  // 0 lasts one run only
  qimg_pos = s.readIntEntry(kSettings, "qimg_pos", 2);
  if (qimg_pos < 0 || qimg_pos > 3) qimg_pos = 2;
  aimg_pos = s.readIntEntry(kSettings, "aimg_pos", 1);
  if (aimg_pos < 0 || aimg_pos > 3) aimg_pos = 2;

  // The named variable keeps the text alive while home.text() is passed as the default in the two
  // calls below.
  FX::FXString home = home_directory();
  default_image_directory = s.readStringEntry(kSettings, "default_image_directory", home.text());
  default_sound_directory = s.readStringEntry(kSettings, "default_sound_directory", home.text());

  load_grade_factors(s.readStringEntry(kSettings, "grades_factors", ""));
  // The built-in shortcuts apply only when the key is missing. A stored text replaces them
  // completely, so shortcuts the user removed stay removed.
  load_key_shortcuts(keyshortcuts, s.readStringEntry(kSettings, "keyshortcuts", kDefaultKeyShortcuts));

  lastchosencategories.clear();
  // The emptiness test is needed because comma_numbers returns a single 0 for an empty text, which
  // would put a category 0 into the set.
  const char* chosen = s.readStringEntry(kData, "lastchosencategories", "");
  if (*chosen)
    for (long id : comma_numbers(chosen)) lastchosencategories.insert(static_cast<uint32_t>(id));

  const char* address = s.readStringEntry(kNetwork, "last_tlsrv_ip", "");
  if (*address) set_server_address(address);
  const char* host = s.readStringEntry(kNetwork, kServerHostKey, "");
  if (*host) net_set_server_host(host);
}

// Hands the engine its own copies. After exectags or the day start changes, this has to run again
// before the engine sees the new values.
void myApp::applyEngineSettings() {
  exec_tags_setting = exectags;
  set_day_start(new_day_hour, new_day_minute);
}

// Updates the whole store in memory first and writes the file once at the end. False means that
// the file was not replaced; the store has the new values all the same.
bool myApp::saveSettings() {
  FX::FXSettings& s = store();
  for (const char* key : kObsoleteKeys) s.deleteEntry(kSettings, key);
  for (const setting_def& d : kSettingDefs) save_def(this, s, d);
  saveSpecialKeys();
  return writeStore();
}

void myApp::saveSpecialKeys() {
  FX::FXSettings& s = store();
  save_if_set(s, kSettings, "language", ui_language);
  save_if_set(s, kSettings, "searchpref", encode_searchpref(this));
  // The geometry of a maximized window is not stored, so the last normal position and size stay in
  // the store for when the window is restored. The size test also skips a height still at its
  // loading default of 0.
  if (width > 0 && height > 0 && !maximized) {
    s.writeIntEntry(kSettings, "x", x);
    s.writeIntEntry(kSettings, "y", y);
    s.writeIntEntry(kSettings, "width", width);
    s.writeIntEntry(kSettings, "height", height);
  }
  // Three outcomes: 0 deletes the key, 1 is stored as 1, and any other value is stored as 0 and so
  // does not outlast the run.
  if (always_on_top) s.writeIntEntry(kSettings, "always_on_top", always_on_top == 1 ? 1 : 0);
  else s.deleteEntry(kSettings, "always_on_top");

  // The directory of the open database comes first, then the requested one, then the default. An
  // empty ldb.data_dir means that there is none to take.
  FX::FXString data_dir = ldb.data_dir[0] ? FX::FXString(ldb.data_dir)
                          : requested_data_dir ? FX::FXString(requested_data_dir)
                                               : FX::FXString(default_database_dir());
  s.writeStringEntry(kSettings, "pathtodatadir", with_slash(data_dir).text());

  s.writeIntEntry(kSettings, "exectags", (exectags_kept_bit ? 2 : 0) + exectags);

  if (!net_no_credentials()) {
    s.writeStringEntry(kSettings, "name", net_login_name());
    s.writeStringEntry(kSettings, "key", net_password());
  } else {
    // Deleting both keys makes a logout last: otherwise the login read at the start would still be
    // in the store and return to the file.
    s.deleteEntry(kSettings, "name");
    s.deleteEntry(kSettings, "key");
  }

  if (qfont) s.writeStringEntry(kSettings, "qfont", qfont->getFont().text());
  if (afont) s.writeStringEntry(kSettings, "afont", afont->getFont().text());
  FX::FXString normal = getNormalFont() ? getNormalFont()->getFont() : FX::FXString();
  s.writeStringEntry(kSettings, "normalfont", normal.text());

  save_if_not_default(s, kSettings, "status_bar_verbosity", status_bar_verbosity, 1);
  save_if_not_default(s, kSettings, "qimg_pos", qimg_pos, 2);
  save_if_not_default(s, kSettings, "aimg_pos", aimg_pos, 1);

  FX::FXString home = home_directory();
  // The home directory is not spelled out in the file, so the default follows the user if the home
  // directory changes.
  if (default_image_directory == home) s.deleteEntry(kSettings, "default_image_directory");
  else s.writeStringEntry(kSettings, "default_image_directory", default_image_directory.text());
  if (default_sound_directory == home) s.deleteEntry(kSettings, "default_sound_directory");
  else s.writeStringEntry(kSettings, "default_sound_directory", default_sound_directory.text());

  int percentages[kGradeCount];
  get_grade_multipliers(percentages);
  // Written from grade 0 to grade 5, so the last number is grade 5, as load_grade_factors expects
  // when it counts from the right. The format has six fixed places and must change together with
  // kGradeCount.
  s.writeFormatEntry(kSettings, "grades_factors", "%d,%d,%d,%d,%d,%d", percentages[0], percentages[1],
                     percentages[2], percentages[3], percentages[4], percentages[5]);
  s.writeStringEntry(kSettings, "keyshortcuts", save_key_shortcuts(keyshortcuts).text());

  FX::FXString chosen;
  for (uint32_t id : lastchosencategories) {
    if (!chosen.empty()) chosen += ',';
    // Ids above the signed range are written as negative numbers and still survive: 3000000000
    // becomes -1294967296, and the cast to uint32_t while loading turns it back into 3000000000.
    chosen += FX::FXStringVal(static_cast<FX::FXint>(id));
  }
  save_text_if_set(s, kData, "lastchosencategories", chosen);

  if (*server_address()) s.writeStringEntry(kNetwork, "last_tlsrv_ip", server_address());
  // The built-in host is never stored, so an installation that uses it follows a change of the
  // default.
  if (strcmp(net_server_host(), kDefaultServerHost) != 0)
    s.writeStringEntry(kNetwork, kServerHostKey, net_server_host());
  else
    s.deleteEntry(kNetwork, kServerHostKey);
}

bool myApp::writeStore() {
  FX::FXString path = storePath();
  if (!settings_file) {
    FX::FXString dir = home_directory() + "/.foxrc";
    // On a first run the directory may be missing; one that already exists is no error. The
    // directory of a settings file named by the user is not created.
    if (mkdir(dir.text(), 0700) != 0 && errno != EEXIST) return false;
  }
  return write_private_file(store(), path);
}

// ---------------------------------------------------------------------------

const char* default_database_dir() {
  // Built on the first call and unchanged afterwards, so the returned pointer stays valid for the
  // rest of the run. With the home directory /home/u the result is /home/u/tellumodb.
  static std::string dir;
  if (dir.empty()) {
    FX::FXString home = home_directory();
    dir = with_slash(home).text();
    dir += "tellumodb";
  }
  return dir.c_str();
}

// ---------------------------------------------------------------------------
// Quotations

namespace {

const char* const kPolishQuotes[] = {
    "\"Powtarzanie jest matką nauki.\"",
    "\"Czego Jaś się nie nauczy, tego Jan nie będzie umiał.\" - przysłowie",
    "\"Kropla drąży skałę nie siłą, lecz częstym padaniem.\" - Owidiusz",
    "\"Kto pyta, nie błądzi.\" - przysłowie",
    "\"Ćwiczenie czyni mistrza.\" - przysłowie",
    "\"Wiedza to potęga.\" - Francis Bacon",
    "\"Wiem, że nic nie wiem.\" - Sokrates",
    "\"Nie od razu Kraków zbudowano.\" - przysłowie",
    "\"Umysł nie jest naczyniem, które trzeba napełnić, lecz ogniem, który trzeba rozpalić.\" - Plutarch",
};

const char* const kEnglishQuotes[] = {
    "\"Repetition is the mother of learning.\"",
    "\"Live as if you were to die tomorrow. Learn as if you were to live forever.\" - Mahatma Gandhi",
    "\"An investment in knowledge pays the best interest.\" - Benjamin Franklin",
    "\"Knowledge is power.\" - Francis Bacon",
    "\"Learning never exhausts the mind.\" - Leonardo da Vinci",
    "\"The mind is not a vessel to be filled, but a fire to be kindled.\" - Plutarch",
    "\"Practice is the best of all instructors.\" - Publilius Syrus",
    "\"Memory is the treasury and guardian of all things.\" - Cicero",
    "\"The roots of education are bitter, but the fruit is sweet.\" - Aristotle",
    "\"A little learning is a dangerous thing.\" - Alexander Pope",
    "\"Tell me and I forget. Teach me and I remember. Involve me and I learn.\" - Benjamin Franklin",
    "\"Study without desire spoils the memory, and it retains nothing that it takes in.\" - Leonardo da Vinci",
    "\"Anyone who stops learning is old, whether at twenty or eighty.\" - Henry Ford",
    "\"I am always ready to learn although I do not always like being taught.\" - Winston Churchill",
    "\"Learning is not attained by chance, it must be sought for with ardor and attended to with diligence.\" - Abigail Adams",
    "\"By learning you will teach; by teaching you will learn.\" - Latin proverb",
    "\"Drop by drop is the water pot filled.\" - Buddha",
    "\"Genius is one percent inspiration and ninety-nine percent perspiration.\" - Thomas Edison",
    "\"Patience is bitter, but its fruit is sweet.\" - Jean-Jacques Rousseau",
    "\"For the things we have to learn before we can do them, we learn by doing them.\" - Aristotle",
    "\"The only real mistake is the one from which we learn nothing.\" - Henry Ford",
    "\"He who asks is a fool for five minutes, but he who does not ask remains a fool forever.\" - Chinese proverb",
    "\"The expert in anything was once a beginner.\" - Helen Hayes",
    "\"It is not that I'm so smart. But I stay with the questions much longer.\" - Albert Einstein",
    "\"Learn from yesterday, live for today, hope for tomorrow.\" - Albert Einstein",
    "\"Education is the best provision for the journey to old age.\" - Aristotle",
    "\"We learn something every day, and lots of times it's that what we learned the day before was wrong.\" - Bill Vaughan",
    "\"The capacity to learn is a gift; the ability to learn is a skill; the willingness to learn is a choice.\" - Brian Herbert",
    "\"Wisdom is not a product of schooling but of the lifelong attempt to acquire it.\" - Albert Einstein",
    "\"Learning without thought is labor lost; thought without learning is perilous.\" - Confucius",
    "\"It does not matter how slowly you go as long as you do not stop.\" - Confucius",
};

constexpr int kPolishQuoteCount = sizeof kPolishQuotes / sizeof kPolishQuotes[0];
constexpr int kEnglishQuoteCount = sizeof kEnglishQuotes / sizeof kEnglishQuotes[0];
// Guards kQuoteDraw below: if either list had fewer entries than are drawn, random_quote could
// return nullptr.
static_assert(kPolishQuoteCount == 9 && kEnglishQuoteCount == 31, "the quotation lists keep their sizes");
// The idle screen draws from the first nine entries of either list.
constexpr int kQuoteDraw = 9;

}  // namespace

// The index counts within the current language's list, so the same index gives unrelated
// quotations in the two languages, and one valid in English may yield nullptr in Polish.
const char* quote_text(int index) {
  bool polish = ui_language == kLanguagePolish;
  int count = polish ? kPolishQuoteCount : kEnglishQuoteCount;
  if (index < 0 || index >= count) return nullptr;
  return polish ? kPolishQuotes[index] : kEnglishQuotes[index];
}

// The choice depends on the clock alone, so calls at the same current_time give the same
// quotation. A time of 1000 gives 1000 % 9 = 1, the second entry.
const char* random_quote() {
  return quote_text(static_cast<int>(current_time() % kQuoteDraw));
}

// ---------------------------------------------------------------------------
// Sound

namespace {

// Splits at spaces only; tabs and quotation marks stay in the words. Runs of spaces produce no
// empty words: "player  -q" gives "player" and "-q".
std::vector<std::string> split_at_blanks(const char* text) {
  std::vector<std::string> words;
  std::string word;
  for (const char* p = text;; ++p) {
    // The terminator is treated like a space so that the last word is stored before the loop ends.
    if (*p == ' ' || *p == '\0') {
      if (!word.empty()) words.push_back(word);
      word.clear();
      if (!*p) break;
    } else {
      word += *p;
    }
  }
  return words;
}

// Starts the program in a grandchild, so that nobody has to wait for it and
// no zombie stays behind; returns 0, or the errno of the failed start.
int start_detached(const std::vector<std::string>& words) {
  std::vector<char*> argv;
  // The array points into the strings of words, which must stay unchanged until the exec; the cast
  // is acceptable because execvp does not modify its arguments.
  for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
  argv.push_back(nullptr);
  int report[2];
  // The pipe carries the errno of a failed start. Close-on-exec is the success signal: a
  // successful exec closes the player's write end, and the parent then reads end of file.
  if (pipe2(report, O_CLOEXEC) != 0) return errno;
  pid_t child = fork();
  if (child < 0) {
    int e = errno;
    close(report[0]);
    close(report[1]);
    return e;
  }
  if (child == 0) {
    close(report[0]);
    // The second fork lets the middle process exit at once. The player is then adopted by the
    // system, which reaps it, and the parent waits only for the short-lived middle process.
    pid_t player = fork();
    if (player == 0) execvp(argv[0], argv.data());
    // Only a failed exec or a failed fork gets here with something to say.
    if (player <= 0) {
      // Saved before write, which may change errno itself.
      int e = errno;
      if (write(report[1], &e, sizeof e) < 0) {}
    }
    // _exit and not exit, so that the forked copy neither runs the program's exit handlers nor
    // flushes its buffered output a second time.
    _exit(player > 0 ? 0 : 127);
  }
  // The parent has to close its own write end before reading; otherwise end of file would never
  // come and a successful start would block here.
  close(report[1]);
  int status;
  // Collects the middle process so that it leaves no zombie; a signal arriving meanwhile only
  // repeats the wait. The exit status is not used, as the pipe tells more.
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
  int e = 0;
  ssize_t n;
  while ((n = read(report[0], &e, sizeof e)) < 0 && errno == EINTR) {}
  close(report[0]);
  // A complete int is an error report. End of file (n is 0) means that the exec took place, which
  // says nothing about whether the player can play the sound.
  return n == static_cast<ssize_t>(sizeof e) ? e : 0;
}

}  // namespace

// Returns without waiting for the sound to end. Failures are logged and not reported to the
// caller.
void playSound(myApp* app, const char* path) {
  struct stat st;
  if (!path || stat(path, &st) != 0) {
    log_error("playSound(%s): the file doesn't exist\n", path ? path : "");
    return;
  }
  if (!app->sound_app_path.empty()) {
    std::vector<std::string> words = split_at_blanks(app->sound_app_path.text());
    if (words.empty()) return;
    // The path is added after splitting and no shell is involved, so blanks and special characters
    // in the file name reach the player as one argument. "mplayer -quiet" with "/a b.wav" gives
    // three arguments.
    words.push_back(path);
    if (int e = start_detached(words))
      log_error("playSound(%s): cannot start \"%s\": %s\n", path, words[0].c_str(), strerror(e));
    return;
  }
  // Without a configured player the notice appears once at most, not for every sound.
  if (app->sound_notice_shown) return;
  app->sound_notice_shown = 1;
  if (!app->isInitialized()) return;
  // The message box takes a printf-style format, so the text is passed as an argument to "%s" and
  // percent signs in a translation would stay literal.
  FX::FXMessageBox::information(
      app, FX::MBOX_OK, lang_text("Sound application", "Aplikacja obsługjąca dźwięki"), "%s",
      lang_text("Version of Tellumo for this platform doesn't support playing sounds directly,\n"
                "and needs to have access to an application that plays a sound given on command "
                "line (one such application is \"mplayer\").\n"
                "Such application can be set in menu Options/Settings/Multimedia.",
                "Wersja Tellumo dla tej platformy nie wspiera odgrywania dźwięków bezpośrednio, "
                "lecz poprzez zewnętrzną aplikacje (taką jak np. \"mplayer\"), która odgrywa dźwięk "
                "podany w linii komend.\n"
                "Taka aplikacja może być ustawiona w menu Opcje/Ustawienia/Multimedia."));
}
