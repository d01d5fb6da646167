// Attaching pictures and sounds to the item on screen and pictures to its
// category: the toolbar's image and sound buttons, the image views' popup and
// middle click, dropped pictures and sounds, the media dialogs' reports,
// downloads of pictures given by address, copying files into the database's
// picture and sound directories, and proposing a sound player at start-up.
// Showing an item's media is qv_window_review.cpp's; storing the names into
// the item happens when the item is stored (qv_window_entry.cpp).
//
// Design notes
// - Names from outside stay in their directory: a picture's web address
//   gives a file name (picture_name_from_address) that is refused when it
//   could leave the picture directory, and a copy is always made under a
//   free name (find_media_copy_name) without overwriting anything.
// - The downloader speaks plain HTTP only, so an "https://" address is
//   refused with a message rather than fetched unencrypted.
// - A file is offered for deletion only when it really lies inside the
//   database's media directories (is_database_media_file); a link to a
//   file of the user's elsewhere is never offered.
// - Paths are compared as files (relative names resolved against the
//   database directory), so a dialog that hands back the path it was given
//   changes nothing.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app/adjust.h"
#include "app/lang.h"
#include "app/myApp.h"
#include "engine/lifecycle.h"
#include "engine/media.h"
#include "engine/queue_file.h"
#include "engine/store.h"
#include "engine/text_utils.h"
#include "net/net_api.h"
#include "options/settings.h"
#include "widgets/catImgViewer.h"
#include "widgets/image_loading.h"
#include "widgets/imageViewer.h"
#include "widgets/imgDeleteDialog.h"
#include "widgets/imgDialog.h"
#include "widgets/mediaFilesDialog.h"
#include "widgets/myText.h"
#include "widgets/sndDialog.h"
#include "window/qv_window.h"

namespace {

// unique_name_before_ext gives up after this many candidates.
constexpr int kDownloadNameTries = 9000;
// The player proposal reads this much of the first line of its output.
constexpr size_t kPlayerLineBytes = 125;
// A fixed command line: nothing of the user's or of the items' reaches it.
const char kPlayerProposal[] = "whereis -b mplayer|cut -d' ' -f2";
constexpr FXint kChooserWidth = 500;
constexpr FXint kChooserHeight = 300;

const char* image_problem_title() {
  return lang_text("Problem With Copying Image", "Problem ze skopiowaniem obrazka");
}

const char* sound_problem_title() {
  return lang_text("Problem With Copying Sound", "Problem ze skopiowaniem dźwięku");
}

// The image views' picture chooser: the media dialogs' list, whose first
// entry has always read "*ico" there.
FXString view_picture_patterns() {
  FXString patterns = kPictureFilePatterns;
  const FXint at = patterns.find("*.ico,");
  if (at >= 0) patterns.replace(at, 6, "*ico,");
  return patterns;
}

bool begins_with(const FXString& text, const char* prefix) {
  return strncmp(text.text(), prefix, strlen(prefix)) == 0;
}

// A media directory setting as a directory: the database directory in front
// of a relative one, ending in '/'.
FXString media_directory(const FXString& setting) {
  std::string dir = setting.text();
  path_to_dir_form(dir);
  FXString path = dir.c_str();
  resolve_db_path(path);
  return path;
}

bool is_directory(const FXString& path) {
  struct stat st;
  return stat(path.text(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ensure_directory(const FXString& path) {
  return is_directory(path) || (make_dirs(path.text()) == 0 && is_directory(path));
}

// The picture or sound directory of a setting, created when missing; false,
// and the user told, when it cannot be.
bool ready_media_directory(FXWindow* owner, const FXString& setting, bool sounds, FXString& directory) {
  directory = media_directory(setting);
  if (ensure_directory(directory)) return true;
  const char* text =
      sounds ? lang_text("Seems that directory for saving sounds, that is set in settings, doesn't exist and "
                         "cannot be created.\nDirectory path: %s",
                         "Wygląda na to, że katalog do zapisu dźwięków, który jest ustawiony w opcjach, nie "
                         "istnieje i nie może być stworzony.\nUstawiony katalog: %s")
             : lang_text("Seems that directory for saving images, that is set in settings, doesn't exist and "
                         "cannot be created.\nDirectory path: %s",
                         "Wygląda na to, że katalog do zapisu obrazków, który jest ustawiony w opcjach, nie "
                         "istnieje i nie może być stworzony.\nUstawiony katalog: %s");
  FXMessageBox::error(owner, MBOX_OK, sounds ? sound_problem_title() : image_problem_title(), text,
                      directory.text());
  return false;
}

// The file a stored name stands for; empty for none.
FXString file_of(const FXString& name) {
  FXString file = name;
  if (!file.empty()) resolve_db_path(file);
  return file;
}

bool same_file_name(const FXString& a, const FXString& b) { return file_of(a) == file_of(b); }

bool inside_database(const FXString& file) { return begins_with(file, ldb.data_dir); }

// The answer side may be seen: always while typing, finding, editing or
// showing an item from a manager; in the reviewing modes once it is shown.
bool answer_side_visible(int mode, bool answerShown) {
  switch (mode) {
    case kModeInput: case kModeFind: case kModeEdit: case kModeManager:
      return true;
    case kModeReview: case kModeNew: case kModeForce:
      return answerShown;
    default:
      return false;
  }
}

// The media dialogs lock the answer row while a review hides the answer.
bool answer_locked(int mode, bool answerShown) {
  return (mode == kModeReview || mode == kModeNew || mode == kModeForce) && !answerShown;
}

const char* download_failure_reason(int code, const char* target, FXString& text) {
  switch (code) {
    case 1: case 2: case 4: return lang_text("Bad URL.", "Zły adres (URL).");
    case 3: return lang_text("Too long URL.", "Za długi adres (URL).");
    case 5: return lang_text("Cannot resolve domain name.", "Zły adres domeny.");
    case 6: return lang_text("Cannot connect to the server.", "Nie można połączyć się z serwerem.");
    case 7: case 8: case 9: case 11: case 12: case 13:
      return lang_text("Connection terminated.", "Przerwane połączenie z serwerem.");
    case 14:
      text.format(lang_text("Cannot save the file (%s).", "Nie można zapisać pliku (%s)."), target);
      return text.text();
    case 15: return lang_text("File already exists.", "Plik już istnieje.");
    default:
      text.format(lang_text("N/A (code: %d)", "nieznany (kod: %d."), code);
      return text.text();
  }
}

// The copy of a file from outside in a media directory; true when the path
// now names it (a new copy, or an identical file that was there already).
bool copy_into(const FXString& directory, const FXString& source, FXString& copy) {
  std::string target;
  bool same = false;
  find_media_copy_name(target, directory.text(), source.text(), same);
  copy = target.c_str();
  return same || copy_file(target.c_str(), source.text()) == 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Downloading a picture given by its web address

int download_image(FXWindow* owner, const FXString& address, const FXString& directory, FXString& result) {
  if (begins_with(address, "https://")) {
    FXMessageBox::error(owner, MBOX_OK, image_problem_title(), "%s",
                        FXStringFormat(lang_text("This image cannot be downloaded: Tellumo downloads images only "
                                                 "from \"http://\" addresses, not \"https://\" ones.\nAddress: %s",
                                                 "Nie można pobrać tego obrazka: Tellumo pobiera obrazki tylko z "
                                                 "adresów \"http://\", nie \"https://\".\nAdres: %s"),
                                       address.text())
                            .text());
    return -1;
  }
  if (!begins_with(address, "http://")) return 0;
  std::string name;
  if (!picture_name_from_address(address.text(), name)) {
    FXMessageBox::error(owner, MBOX_OK, image_problem_title(), "%s",
                        FXStringFormat(lang_text("This address does not end in a file name that an image can be "
                                                 "saved under.\nAddress: %s",
                                                 "Ten adres nie kończy się nazwą pliku, pod którą można zapisać "
                                                 "obrazek.\nAdres: %s"),
                                       address.text())
                            .text());
    return -1;
  }
  const std::string first = std::string(directory.text()) + name;
  std::string target = first;
  if (unique_name_before_ext(target, kDownloadNameTries)) {
    FXMessageBox::error(owner, MBOX_OK, image_problem_title(), "%s",
                        lang_text("Filename is already used.", "Nazwa pliku jest już używana."));
    return -1;
  }
  const int code = http_get_file(address.text(), target.c_str());
  if (code != 0) {
    FXString reason;
    FXMessageBox::error(owner, MBOX_OK, image_problem_title(),
                        lang_text("There is a problem with downloading the image.\nReason: %s",
                                  "Wystąpił problem z pobraniem obrazka z Internetu.\nPowód: %s"),
                        download_failure_reason(code, target.c_str(), reason));
    return -1;
  }
  // The same picture fetched again: keep the file that was there.
  if (target != first && same_file_contents(first.c_str(), target.c_str())) {
    remove(target.c_str());
    target = first;
  }
  result = target.c_str();
  return 1;
}

// ---------------------------------------------------------------------------
// Item pictures

namespace {

// The member downloaded, copied into the picture directory, or kept as a
// link; path ends as the member.
void attach_picture(qv_window* window, FXString& member, FXString& path, const FXString& directory,
                    bool answerSide) {
  if (member.empty()) return;
  FXString downloaded;
  const int got = download_image(window, member, directory, downloaded);
  if (got < 0) {
    member = path = FXString::null;
    return;
  }
  if (got > 0) {
    member = path = downloaded;
    return;
  }
  const FXString source = file_of(member);
  if (application->images_handling != 0 || inside_database(source) || begins_with(source, directory.text())) return;
  FXString copy;
  if (copy_into(directory, source, copy)) {
    member = path = copy;
    return;
  }
  FXMessageBox::error(
      window, MBOX_OK, image_problem_title(),
      lang_text("There is a problem with copying image to Tellumo images' directory: file cannot be copied.\n"
                "Path to directory for images: %s\nSource file: %s\nDestination file: %s",
                answerSide ? "Wystąpił problem ze skopiowaniem obrazka do katalogu obrazków Tellumo: plik nie może "
                             "być skopiowany.\nŚcieżka do katalogu do zapisu obrazków: %s\nPlik źródłowy: %s\n"
                             "Plik docelowy: %s"
                           : "Wystąpił problem ze skopiowaniem pliku do katalogu obrazków Tellumo: plik nie może "
                             "być skopiowany.\nŚcieżka do katalogu do zapisu obrazków: %s\nPlik źródłowy: %s\n"
                             "Plik docelowy: %s"),
      application->imgs_from_internet_path.text(), source.text(), copy.text());
}

void show_attached_picture(qv_window* w, bool answerSide) {
  FXString& member = answerSide ? w->answerImage : w->questionImage;
  if (!member.empty() && w->showMediaImage(member, answerSide, nullptr)) return;
  (answerSide ? w->answerImageView : w->questionImageView)->hide();
  (answerSide ? w->answerEditor : w->questionEditor)->recalc();
  (answerSide ? w->answerRow : w->questionRow)->recalc();
}

}  // namespace

long qv_window::onCmdItemImage(FXObject* sender, FXSelector sel, void* ptr) {
  if (window_mode == kModeIdle || !ptr) return 1;
  FXString& path = *static_cast<FXString*>(ptr);
  FXString directory;
  if (!ready_media_directory(this, application->imgs_from_internet_path, false, directory)) return 1;
  bool answerSide;
  switch (FXSELID(sel)) {
    case ID_QUESTION_IMAGE: answerSide = false; break;
    case ID_ANSWER_IMAGE: answerSide = true; break;
    default:
      if (sender == questionEditor || sender == questionImageView)
        answerSide = false;
      else if (sender == answerEditor || sender == answerImageView)
        answerSide = true;
      else
        return 1;
  }
  FXString& member = answerSide ? answerImage : questionImage;
  if (same_file_name(path, member)) return 1;
  const FXString old = member;
  member = path;
  attach_picture(this, member, path, directory, answerSide);
  if (!answerSide || answerImageView->shown() || answer_side_visible(window_mode, answerShown != 0))
    show_attached_picture(this, answerSide);
  if (!old.empty() && !same_file_name(old, member) && !same_file_name(old, questionImage) &&
      !same_file_name(old, answerImage) && !media_file_in_use(file_of(old).text()))
    offerDeleteStaleImage(old);
  return 1;
}

void qv_window::offerDeleteStaleImage(const FXString& name) {
  const FXString file = file_of(name);
  if (file.empty() || !FXStat::isFile(file)) return;
  if (!is_database_media_file(file.text(), application->imgs_from_internet_path.text(),
                              application->snds_from_internet_path.text()))
    return;
  imgDeleteDialog dialog(this, name);
  if (dialog.execute(PLACEMENT_OWNER) != 1) return;
  if (remove(file.text()) != 0) log_error("WARNING: cannot delete the unused image \"%s\"\n", file.text());
}

long qv_window::onCmdSetQAImage(FXObject* sender, FXSelector sel, void*) {
  bool answerSide = FXSELID(sel) == ID_ANSWER_IMAGE_VIEW;
  if (FXSELTYPE(sel) == SEL_COMMAND) {
    // The popup's entry: its menu belongs to the view.
    FXWindow* entry = dynamic_cast<FXWindow*>(sender);
    answerSide = entry && entry->getParent() && entry->getParent()->getOwner() == answerImageView;
  }
  FXString& member = answerSide ? answerImage : questionImage;
  FXString chosen;
  {
    FXFileDialog chooser(this,
                         answerSide ? lang_text("Select an image for answer area",
                                                "Wybierz plik obrazka dla pola odpowiedzi")
                                    : lang_text("Select an image for question area",
                                                "Wybierz plik obrazka dla pola pytania"),
                         0, 0, 0, kChooserWidth, kChooserHeight);
    chooser.setPatternList(view_picture_patterns());
    FXString start = member;
    resolve_db_path(start);
    chooser.setFilename(start);
    order_selector_buttons(&chooser);
    if (!chooser.execute(PLACEMENT_CURSOR)) return 1;
    chosen = chooser.getFilename();
  }
  if (chosen.empty()) return 1;
  member = chosen;
  showMediaImage(member, answerSide, nullptr);
  return 1;
}

long qv_window::onCmdImages(FXObject*, FXSelector, void*) {
  imgDialog dialog(this, file_of(questionImage), file_of(answerImage),
                   answer_locked(window_mode, answerShown != 0));
  dialog.execute(PLACEMENT_CURSOR);
  return 1;
}

// ---------------------------------------------------------------------------
// Category pictures

namespace {

void hide_category_picture(qv_window* w, bool answerSide) {
  (answerSide ? w->answerCategoryView : w->questionCategoryView)->hide();
  (answerSide ? w->answerEditor : w->questionEditor)->recalc();
  (answerSide ? w->answerRow : w->questionRow)->recalc();
}

}  // namespace

long qv_window::onCmdCategoryPicture(FXObject*, FXSelector sel, void* ptr) {
  if (window_mode == kModeIdle || !ptr) return 1;
  FXString& path = *static_cast<FXString*>(ptr);
  const bool answerSide = FXSELID(sel) == ID_CATEGORY_ANSWER_PICTURE;
  catImgViewer* view = answerSide ? answerCategoryView : questionCategoryView;
  if (answerSide && view->shown()) {
    if (path.empty())
      hide_category_picture(this, true);
    else
      showCategoryPictureFile(path, true);
    return 1;
  }
  if (answerSide && !answer_side_visible(window_mode, answerShown != 0)) return 1;
  if (path.empty()) {
    hide_category_picture(this, answerSide);
    return 1;
  }
  FXString downloaded;
  const int got = download_image(this, path, media_directory(application->imgs_from_internet_path), downloaded);
  if (got < 0) return 1;
  // The dialog stores what the string holds: the downloaded file.
  if (got > 0) path = downloaded;
  showCategoryPictureFile(path, answerSide);
  return 1;
}

bool qv_window::showCategoryPictureFile(const FXString& path, bool answerSide) {
  FXImage* picture = loadImage(path);
  if (!picture) return false;
  catImgViewer* view = answerSide ? answerCategoryView : questionCategoryView;
  FXHorizontalFrame* row = answerSide ? answerRow : questionRow;
  int width = picture->getWidth(), height = picture->getHeight();
  int boxHeight = row->getHeight();
  if (!answerSide && application->qaautoscaling) boxHeight = static_cast<int>(0.8 * fieldsFrame->getHeight());
  if (fit_into_box(width, height, row->getWidth(), boxHeight)) scale_image_for_power(picture, width, height);
  picture->create();
  FXImage* previous = view->getImage();
  view->setImage(picture);
  delete previous;
  view->setWidth(width);
  view->setHeight(height);
  view->setBackColor((answerSide ? answerEditor : questionEditor)->getBackColor());
  view->show();
  row->recalc();
  return true;
}

// ---------------------------------------------------------------------------
// Sounds

namespace {

// The options dialog opens this far right of and below the window.
constexpr FXint kSettingsOffset = 60;

// The options dialog on its Multimedia page, with the focus in the sound
// player's field; destroying it commits and saves the settings.
void open_multimedia_settings(qv_window* w) {
  {
    settings dialog(w);
    dialog.move(w->getX() + kSettingsOffset, w->getY() + kSettingsOffset);
    dialog.showPage(settings::PAGE_MULTIMEDIA);
    // A text field takes the focus only once it exists on the display.
    dialog.create();
    dialog.soundApplicationField()->setFocus();
    dialog.execute(PLACEMENT_OWNER);
  }
  for (int g = 0; g < qv_window::kGradeCount; ++g) {
    w->gradeButtons[g]->setPadTop(application->gradePadding(g));
    w->gradeButtons[g]->setPadBottom(application->gradePadding(g));
  }
  w->questionEditor->setFocus();
}

}  // namespace

long qv_window::onCmdSounds(FXObject*, FXSelector, void*) {
  if (application->sound_app_path.empty()) {
    FXMessageBox::information(this, MBOX_OK,
                              lang_text("Set Sounds Handling Application", "Ustaw aplikację obsługującą dźwięki"),
                              "%s",
                              lang_text("Before you can use sounds, you need to set up an application that will "
                                        "handle sound files.",
                                        "Aby używać dźwięków, należy wpierw ustawić aplikację, która będzie "
                                        "obsługiwała pliki dźwiękowe."));
    open_multimedia_settings(this);
  }
  sndDialog dialog(this, questionSound, answerSound, answer_locked(window_mode, answerShown != 0));
  dialog.execute(PLACEMENT_CURSOR);
  return 1;
}

long qv_window::onCmdDroppedSound(FXObject* sender, FXSelector, void* ptr) {
  if (!ptr) return 1;
  const FXString& path = *static_cast<FXString*>(ptr);
  if (sender == questionEditor)
    setQuestionSound(path);
  else if (sender == answerEditor)
    setAnswerSound(path);
  return 1;
}

void qv_window::setQuestionSound(const FXString& path) {
  FXString sound = path;
  if (!sound.empty()) copySoundIntoSoundsDir(sound);
  questionSound = sound;
}

void qv_window::setAnswerSound(const FXString& path) {
  FXString sound = path;
  if (!sound.empty()) copySoundIntoSoundsDir(sound);
  answerSound = sound;
}

void qv_window::copySoundIntoSoundsDir(FXString& path) {
  if (application->sounds_handling != 0) return;
  const FXString source = file_of(path);
  if (inside_database(source)) return;
  FXString directory;
  if (!ready_media_directory(this, application->snds_from_internet_path, true, directory)) return;
  FXString copy;
  if (copy_into(directory, source, copy)) {
    path = copy;
    return;
  }
  // The item keeps naming the file where it is, and the user hears why.
  FXMessageBox::error(this, MBOX_OK, sound_problem_title(),
                      lang_text("There is a problem with copying sound to Tellumo sounds' directory: file cannot be "
                                "copied.\nPath to directory for sounds: %s\nSource file: %s\nDestination file: %s",
                                "Wystąpił problem ze skopiowaniem dźwięku do katalogu dźwięków Tellumo: plik nie "
                                "może być skopiowany.\nŚcieżka do katalogu do zapisu dźwięków: %s\nPlik źródłowy: "
                                "%s\nPlik docelowy: %s"),
                      application->snds_from_internet_path.text(), source.text(), copy.text());
}

long qv_window::onChoreDetectPlayer(FXObject*, FXSelector, void*) {
  FILE* output = popen(kPlayerProposal, "r");
  if (!output) return 1;
  char line[kPlayerLineBytes + 1] = {};
  if (!fgets(line, sizeof line, output)) line[0] = '\0';
  pclose(output);
  line[strcspn(line, "\n")] = '\0';
  struct stat st;
  if (line[0] && stat(line, &st) == 0) application->sound_app_path = line;
  return 1;
}
