// The item sounds' dialog: what it gives the main window.
#include "widgets/sndDialog.h"

#include "app/myApp.h"
#include "window/qv_window.h"

namespace {

// Fits the two-row media dialog out for sounds and carries its results to the main window. This
// table supplies the wording and the file patterns, and the overridden hooks decide when a change
// leaves the dialog: a pick at once, both fields together in applyFields.
const media_dialog_texts kTexts = {
    {"Sounds", "Dźwięki"},
    {"Question sound:", "Dźwięk pytania:"},
    {"Answer sound:", "Dźwięk odpowiedzi:"},
    {"Select a sound file for the question", "Wybierz plik dźwiękowy dla pytania"},
    {"Select a sound file for the answer", "Wybierz plik dźwiękowy dla odpowiedzi"},
    "*.wav,*.mp*,*.wma,*.ogg,*.aac,*.vqf,*.snd,*.au,*.aif*,*.mid,*.midi,*.m1v,*.asf\n*.*",
    &myApp::default_sound_directory,
    50,
};

}  // namespace

// There is no message map here, so every message goes to mediaFilesDialog.
FXIMPLEMENT(sndDialog, mediaFilesDialog, nullptr, 0)

sndDialog::sndDialog(FXWindow* owner, const FXString& question, const FXString& answer, bool answerLocked)
    : mediaFilesDialog(owner, kTexts, question, answer, answerLocked) {}

void sndDialog::picked(bool answerRow, const FXString& file) {
  (answerRow ? answerField : questionField)->setText(file);
  // Not copied yet: that happens when the dialog closes.
  if (main_window) (answerRow ? main_window->answerSound : main_window->questionSound) = file;
}

void sndDialog::cleared(bool) {}

void sndDialog::applyFields() {
  // Without a main window the fields have no receiver and are dropped.
  if (!main_window) return;
  main_window->setQuestionSound(questionField->getText());
  main_window->setAnswerSound(answerField->getText());
}
