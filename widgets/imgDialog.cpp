// The item pictures' dialog: what it tells the main window.
#include "widgets/imgDialog.h"

#include "app/myApp.h"
#include "window/qv_window.h"

namespace {

// The entries fill the struct by position, so their order must follow its members. Each text pair
// is English first, then Polish.
const media_dialog_texts kTexts = {
    {"Images", "Obrazki"},
    {"Question area image:", "Obrazek w polu pytania:"},
    {"Answer area image:", "Obrazek w polu odpowiedzi:"},
    {"Select an image for the question area", "Wybierz plik obrazka dla pola pytania"},
    {"Select an image for the answer area", "Wybierz plik obrazka dla pola odpowiedzi"},
    kPictureFilePatterns,
    &myApp::default_image_directory,
    45,
};

// The main window may put the path it keeps into the string.
void tell_main_window(FXObject* sender, FXSelector id, FXString& path) {
  // Without a main window nothing is sent and path keeps its value.
  if (main_window) main_window->handle(sender, FXSEL(SEL_COMMAND, id), &path);
}

FXSelector image_id(bool answerRow) {
  return answerRow ? main_window_ids::ID_ANSWER_IMAGE : main_window_ids::ID_QUESTION_IMAGE;
}

}  // namespace

FXIMPLEMENT(imgDialog, mediaFilesDialog, nullptr, 0)

imgDialog::imgDialog(FXWindow* owner, const FXString& question, const FXString& answer, bool answerLocked)
    : mediaFilesDialog(owner, kTexts, question, answer, answerLocked) {}

// The field is set after the message, because the handler may have replaced the path by then.
void imgDialog::picked(bool answerRow, const FXString& file) {
  FXString path = file;
  tell_main_window(this, image_id(answerRow), path);
  (answerRow ? answerField : questionField)->setText(path);
}

void imgDialog::cleared(bool answerRow) {
  FXString none;
  tell_main_window(this, image_id(answerRow), none);
}

// Sends the answer first, then the question, even when a field is empty. Both strings are local
// copies, so a path that the main window writes back here does not reach the fields.
void imgDialog::applyFields() {
  FXString answer = answerField->getText();
  tell_main_window(this, image_id(true), answer);
  FXString question = questionField->getText();
  tell_main_window(this, image_id(false), question);
}
