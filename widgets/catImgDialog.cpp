// The category pictures' dialog: what it tells the main window and stores in
// the category.
#include "widgets/catImgDialog.h"

#include <cstdlib>
#include <cstring>

#include "app/myApp.h"
#include "engine/lifecycle.h"
#include "engine/store.h"
#include "widgets/image_loading.h"
#include "window/qv_window.h"

namespace {

const media_dialog_texts kTexts = {
    {"Images For All Items In The Category", "Obrazki dla jednostek w tej kategorii"},
    {"Question area image:", "Obrazek w polu pytania:"},
    {"Answer area image:", "Obrazek w polu odpowiedzi:"},
    {"Select an image for question area", "Wybierz plik obrazka dla pola pytania"},
    {"Select an image for answer area", "Wybierz plik obrazka dla pola odpowiedzi"},
    kPictureFilePatterns,
    &myApp::default_image_directory,
    50,
};

FXString category_picture(int index, bool answer) {
  if (!category_valid(index)) return FXString::null;
  const char* name = answer ? category_at(index)->aimg : category_at(index)->qimg;
  FXString path = name ? name : "";
  if (!path.empty()) resolve_db_path(path);
  return path;
}

FXSelector picture_id(bool answerRow) {
  return answerRow ? main_window_ids::ID_CATEGORY_ANSWER_PICTURE : main_window_ids::ID_CATEGORY_QUESTION_PICTURE;
}

void tell_main_window(FXObject* sender, bool answerRow, FXString& path) {
  if (main_window) main_window->handle(sender, FXSEL(SEL_COMMAND, picture_id(answerRow)), &path);
}

// Replaces the category's name by a new copy; true when it changed.
bool store_name(char*& field, const FXString& name) {
  if (field && name == field) return false;
  free(field);
  field = strdup(name.text());
  return true;
}

}  // namespace

FXIMPLEMENT(catImgDialog, mediaFilesDialog, nullptr, 0)

catImgDialog::catImgDialog(FXWindow* owner, int index)
    : mediaFilesDialog(owner, kTexts, category_picture(index, false), category_picture(index, true), false),
      categoryIndex(index) {}

void catImgDialog::picked(bool answerRow, const FXString& file) {
  (answerRow ? answerField : questionField)->setText(file);
  // Only the main window shows category pictures; another owner (the
  // knowledge manager) hears of the pick when the dialog closes.
  FXString path = file;
  if (getOwner() == main_window) tell_main_window(this, answerRow, path);
}

void catImgDialog::cleared(bool answerRow) {
  FXString none;
  tell_main_window(this, answerRow, none);
}

void catImgDialog::applyFields() {
  bool changed = false;
  for (bool answerRow : {true, false}) {
    FXString path = (answerRow ? answerField : questionField)->getText();
    tell_main_window(this, answerRow, path);
    strip_db_dir_prefix(path);
    if (category_valid(categoryIndex)) {
      category* c = category_at(categoryIndex);
      changed |= store_name(answerRow ? c->aimg : c->qimg, path);
    }
  }
  // The database is saved on closing only when it is marked changed.
  if (changed) touch_db();
}
