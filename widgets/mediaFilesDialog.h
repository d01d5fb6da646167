// What the three media dialogs (imgDialog, catImgDialog, sndDialog) share:
// two rows of a path field with its Pick and Clear buttons, one OK, and no
// way to back out: Escape, the close box and Enter in a field all apply the
// two fields as OK does. The fields have their edit menu, and text copied in
// them stays on the clipboard after the dialog has gone. Each dialog says
// whom it tells about a pick, a clear and the final fields; none copies a
// file (the main window does).
#pragma once

#include <fx.h>

class myApp;

// A text of the dialog in both interface languages.
struct media_text {
  const char* english;
  const char* polish;
};

struct media_dialog_texts {
  media_text title, questionLabel, answerLabel, questionChooser, answerChooser;
  const char* patterns;             // the file chooser's filter list
  FXString myApp::*startDirectory;  // the setting the chooser starts in and keeps
  FXint okPadding;                  // the OK button's side padding
};

class mediaFilesDialog : public FXDialogBox {
  FXDECLARE_ABSTRACT(mediaFilesDialog)
public:
  // 60 and 61 are the dialog's own cancel and accept; the fields report
  // Enter as accept.
  enum {
    ID_PICK_ANSWER = FXDialogBox::ID_LAST,
    ID_PICK_QUESTION,
    ID_CLEAR_QUESTION,
    ID_CLEAR_ANSWER,
  };

  // The final texts after execute, until the dialog is destroyed.
  FXTextField* questionField = nullptr;
  FXTextField* answerField = nullptr;
  FXIcon* cutIcon = nullptr;
  FXIcon* copyIcon = nullptr;
  FXIcon* pasteIcon = nullptr;

  virtual ~mediaFilesDialog();
  virtual void create();

  long onCmdCancel(FXObject*, FXSelector, void*);
  long onCmdAccept(FXObject*, FXSelector, void*);
  long onCmdPickFile(FXObject*, FXSelector, void*);
  long onCmdClear(FXObject*, FXSelector, void*);
  long onUpdClear(FXObject*, FXSelector, void*);
  long onFieldMenu(FXObject*, FXSelector, void*);

protected:
  mediaFilesDialog() {}
  // Non-empty paths go into the fields as given; a locked answer row is
  // disabled whole.
  mediaFilesDialog(FXWindow* owner, const media_dialog_texts& texts, const FXString& question,
                   const FXString& answer, bool answerLocked);

  // A file was chosen for a row; the dialog tells whom it tells and fills the
  // row's field.
  virtual void picked(bool answerRow, const FXString& file) = 0;
  // A row's field was emptied.
  virtual void cleared(bool answerRow) = 0;
  // Every way of closing: apply both fields.
  virtual void applyFields() = 0;

private:
  const media_dialog_texts* texts = nullptr;
  bool answerLocked = false;
  mediaFilesDialog(const mediaFilesDialog&);
  mediaFilesDialog& operator=(const mediaFilesDialog&);
};

// The picture chooser's filter list of the media dialogs.
extern const char kPictureFilePatterns[];
