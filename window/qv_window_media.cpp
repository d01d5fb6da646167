// Attaching pictures and sounds to the item on screen and pictures to its
// category: the toolbar's image and sound buttons, the image views' popup and
// middle click, dropped pictures and sounds, the media dialogs' reports,
// downloads of pictures given by address, copying files into the database's
// picture and sound directories, and proposing a sound player at start-up.
#include "window/qv_window.h"

// Filled by the work on attaching pictures and sounds.
long qv_window::onCmdImages(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onCmdSounds(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onCmdSetQAImage(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onCmdItemImage(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onCmdCategoryPicture(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onCmdDroppedSound(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onChoreDetectPlayer(FXObject*, FXSelector, void*) { return 1; }
void qv_window::setQuestionSound(const FXString& path) { questionSound = path; }
void qv_window::setAnswerSound(const FXString& path) { answerSound = path; }
void qv_window::copySoundIntoSoundsDir(FXString&) {}
bool qv_window::showCategoryPictureFile(const FXString&, bool) { return false; }
void qv_window::offerDeleteStaleImage(const FXString&) {}
