// The open dialog.
#include "app/TLOpenDialog.h"

#include <sys/stat.h>

#include <string>

#include "app/adjust_button.h"
#include "app/lang.h"
#include "app/stored_size.h"
#include "engine/media.h"
#include "engine/store.h"

namespace FX {

// Runs the directory selector as a modal dialog and decides whether its path may be taken. The
// accept button and a double click in the tree both lead to onCmdAccept(), which insists on a
// database directory other than the open one. Create New leads to onCmdCreateNew(), which may
// first make a subdirectory and has no use for that test. Both routes end in acceptDirectory(),
// which closes the dialog; the caller can then read the result with getDirectory().
FXDEFMAP(TLOpenDialog) TLOpenDialogMap[] = {
    FXMAPFUNC(SEL_COMMAND, FXDialogBox::ID_ACCEPT, TLOpenDialog::onCmdAccept),
    FXMAPFUNC(SEL_COMMAND, TLOpenDialog::ID_ACCEPT_LIST, TLOpenDialog::onCmdAccept),
    FXMAPFUNC(SEL_COMMAND, TLOpenDialog::ID_CREATE_NEW, TLOpenDialog::onCmdCreateNew),
};

FXIMPLEMENT(TLOpenDialog, FXDialogBox, TLOpenDialogMap, ARRAYNUMBER(TLOpenDialogMap))

const char TLOpenDialog::kSizeSection[] = "Directory Dialog";

// The size is read through the owner's application because the dialog's own base is not built yet,
// so owner must not be null. Without a stored size, w and h apply.
TLOpenDialog::TLOpenDialog(FXWindow* owner, FXuchar m, const FXString& title, FXuint opts, FXint x, FXint y,
                           FXint w, FXint h)
    : FXDialogBox(owner, title, opts | DECOR_TITLE | DECOR_BORDER | DECOR_RESIZE, x, y,
                  owner->getApp()->reg().readIntEntry(kSizeSection, "width", w),
                  owner->getApp()->reg().readIntEntry(kSizeSection, "height", h), 4, 4, 4, 4, 0, 0),
      mode(m) {
  // The selector's flag runs opposite to the mode numbers: MODE_OPEN is 0 but passes 1, which
  // brings in Create New and the "New directory..." entry.
  dirbox = new TLDirSelector(this, mode == MODE_OPEN ? 1 : 0, this, ID_ACCEPT_LIST, ID_CREATE_NEW,
                             LAYOUT_FILL_X | LAYOUT_FILL_Y);
}

TLOpenDialog::~TLOpenDialog() {
  // Deleted while the dialog is whole: the selector takes its hot key out of
  // the dialog's accelerator table.
  delete dirbox;
}

void TLOpenDialog::create() {
  FXDialogBox::create();
  // Comes after the base create(), since the size the contents need depends on fonts that exist
  // from then on.
  raise_to_default_size(this);
}

// Accepting and cancelling both hide the dialog, so the size is stored whichever way it ends.
void TLOpenDialog::hide() {
  FXDialogBox::hide();
  getApp()->reg().writeIntEntry(kSizeSection, "width", getWidth());
  getApp()->reg().writeIntEntry(kSizeSection, "height", getHeight());
}

FXuint TLOpenDialog::execute(FXuint placement) {
  // Neither the selector's constructor nor setDirectory() sets the button states, so they are
  // brought in line with the field before the dialog appears.
  dirbox->updateButtons();
  create();
  show(placement);
  getApp()->refresh();
  return getApp()->runModalFor(this);
}

void TLOpenDialog::setDirectory(const FXString& path) { dirbox->setDirectory(path); }
FXString TLOpenDialog::getDirectory() const { return dirbox->getDirectory(); }
void TLOpenDialog::showHiddenFiles(FXbool flag) { dirbox->showHiddenFiles(flag); }
FXbool TLOpenDialog::showHiddenFiles() const { return dirbox->showHiddenFiles(); }
void TLOpenDialog::showFiles(FXbool flag) { dirbox->showFiles(flag); }
FXbool TLOpenDialog::showFiles() const { return dirbox->showFiles(); }

long TLOpenDialog::onCmdAccept(FXObject* sender, FXSelector sel, void* ptr) {
  // The path may have been typed after the buttons were last updated: Open
  // and Select take only what they would have been enabled for, a database
  // directory other than the open one.
  const FXString path = getDirectory();
  const bool openDatabase = ldb.data_dir_len > 0 && same_directory(path.text(), ldb.data_dir);
  if (openDatabase || !is_database_dir(path.text())) {
    // The dialog stays open, and the buttons now match the typed path, which shows the user why
    // nothing happened.
    dirbox->updateButtons();
    return 1;
  }
  return acceptDirectory(sender, sel, ptr);
}

long TLOpenDialog::acceptDirectory(FXObject* sender, FXSelector sel, void* ptr) {
  // The path goes on record before the base handler ends the modal loop. A database selected to
  // merge from is not recorded.
  if (mode == MODE_OPEN) dirbox->recordRecent(getDirectory());
  return FXDialogBox::onCmdAccept(sender, sel, ptr);
}

namespace {

// The box that proposes a new subdirectory for a database in a directory that
// is not empty; true with the typed name when the user chose Create.
bool ask_subdirectory_name(FXWindow* owner, const FXString& dir, FXString& name) {
  FXDialogBox box(owner, lang_text("Creating New Database", "Tworzenie Nowej Bazy Nauki"),
                  DECOR_TITLE | DECOR_BORDER);
  FXString text;
  text.format(lang_text("Selected directory is not empty. You probably want to create a new directory inside it "
                        "for the new database files.\nType a name of new directory that will be created in the %s",
                        "Wybrany katalog nie jest pusty. Prawdopodobnie chcesz stworzyć w nim katalog dla plików "
                        "nowej bazy nauki.\nWpisz nazwę katalogu, który zostanie stworzony w %s"),
              dir.text());
  new FXLabel(&box, text, nullptr, JUSTIFY_LEFT | LAYOUT_LEFT);
  FXHorizontalFrame* row = new FXHorizontalFrame(&box, LAYOUT_FILL_X, 0, 0, 0, 0, 0, 0);
  new FXLabel(row, lang_text("and it will be used as the new database directory:",
                             "i będzie użyty jako katalog nowej bazy nauki:"),
              nullptr, LAYOUT_CENTER_Y);
  // Enter in this field acts like Create, although Cancel is the default button and has the focus
  // at first. Enter pressed without going into the field therefore cancels.
  FXTextField* field = new FXTextField(row, 30, &box, FXDialogBox::ID_ACCEPT,
                                       TEXTFIELD_ENTER_ONLY | FRAME_SUNKEN | FRAME_THICK | LAYOUT_FILL_X);
  std::string proposal = lang_text("tellumo_database", "baza_nauki_tellumo");
  unique_dir_name(dir.text(), proposal, 9999);
  field->setText(proposal.c_str());
  new FXHorizontalSeparator(&box, SEPARATOR_GROOVE | LAYOUT_FILL_X);
  // A fixed order: the question is not one of the usual dialog rows.
  FXHorizontalFrame* buttons = new FXHorizontalFrame(&box, LAYOUT_CENTER_X | PACK_UNIFORM_WIDTH);
  FXButton* cancel = new tlButton(buttons, box.tr("&Cancel"), nullptr, &box, FXDialogBox::ID_CANCEL,
                                  BUTTON_NORMAL | BUTTON_INITIAL | BUTTON_DEFAULT);
  new tlButton(buttons, lang_text("Crea&te", "&Stwórz"), nullptr, &box, FXDialogBox::ID_ACCEPT, BUTTON_NORMAL);
  cancel->setFocus();
  if (!box.execute(PLACEMENT_OWNER)) return false;
  // Copied out before box and its child widgets are destroyed on return. On Cancel, name is left
  // untouched.
  name = field->getText();
  return true;
}

}  // namespace

long TLOpenDialog::onCmdCreateNew(FXObject* sender, FXSelector, void* ptr) {
  const FXString dir = getDirectory();
  // A directory with nothing but hidden entries counts as empty and is used as it is. The call
  // goes straight to acceptDirectory() because onCmdAccept() would refuse a directory that has no
  // database files yet. A directory that cannot be read counts as not empty and leads to the
  // question below.
  if (is_empty_dir(dir.text())) return acceptDirectory(sender, FXSEL(SEL_COMMAND, FXDialogBox::ID_ACCEPT), ptr);
  FXString name;
  if (!ask_subdirectory_name(this, dir, name)) return 1;
  const FXString path = join_dir_name(dir, name);
  // An empty name is caught before mkdir(), as it would stand for the selected directory itself.
  // mkdir() makes one level and fails if the name is taken; the dialog then stays open for another
  // try.
  if (name.empty() || mkdir(path.text(), 0777) != 0) {
    FXString text;
    text.format(lang_text("Failed to create %s", "Nie udało się stworzyć %s"), path.text());
    FXMessageBox::warning(this, MBOX_OK, lang_text("Failed Creating Dir", "Nieudane stworzenie katalogu"), "%s",
                          text.text());
    return 1;
  }
  // Must precede acceptDirectory(), which records the field's text, and the caller reads the same
  // field once the dialog has closed.
  setDirectory(path);
  return acceptDirectory(sender, FXSEL(SEL_COMMAND, FXDialogBox::ID_ACCEPT), ptr);
}

}  // namespace FX
