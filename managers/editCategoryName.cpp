// The category-name dialog. The chosen drop-down entry is remembered in the
// settings store at once, so the next new category starts from it.
#include "managers/editCategoryName.h"

#include "app/adjust.h"
#include "app/adjust_button.h"
#include "app/adjust_row.h"
#include "app/lang.h"

namespace {
constexpr int kFieldColumns = 43;
// Holds the index of the chosen entry in modeBox: 0 for a subcategory, 1 for a main category.
// Reordering the entries would change what stored values mean.
const char kModeKey[] = "edit_cat_name_dialog_mode";
}  // namespace

// Accept is routed here, ahead of FXDialogBox's own handler, so the button and Enter in the field
// both pass the empty-name check. ID_CANCEL has no entry and goes straight to the base class.
FXDEFMAP(editCategoryName) editCategoryNameMap[] = {
    FXMAPFUNC(SEL_COMMAND, FXDialogBox::ID_ACCEPT, editCategoryName::onCmdAccept),
    FXMAPFUNC(SEL_COMMAND, editCategoryName::ID_MODE, editCategoryName::onCmdMode),
};

FXIMPLEMENT(editCategoryName, FXDialogBox, editCategoryNameMap, ARRAYNUMBER(editCategoryNameMap))

editCategoryName::editCategoryName(FXWindow* owner, catNameForm form, const char* name)
    : FXDialogBox(owner,
                  form == catNameForm::rename ? lang_text("Category Name Edit", "Edycja nazwy kategorii")
                                              : lang_text("New Category Name", "Nazwa nowej kategorii"),
                  DECOR_TITLE | DECOR_BORDER) {
  // The choice needs a category to nest under, so renaming, or a null name, builds no list.
  if (form == catNameForm::newCategory && name) {
    modeBox = new FXListBox(this, this, ID_MODE, FRAME_SUNKEN | FRAME_THICK | LAYOUT_FILL_X);
    FXString sub;
    sub.format(lang_text("Create subcategory of \"%s\"", "Utwórz podkategorię \"%s\""), name);
    modeBox->appendItem(sub);
    modeBox->appendItem(lang_text("Create main category", "Utwórz kategorię główną"));
    modeBox->setNumVisible(2);
    // Only a stored 1 moves the selection; a missing entry or another number leaves the first item
    // current.
    if (getApp()->reg().readIntEntry(kSettingsSection, kModeKey, 0) == 1) modeBox->setCurrentItem(1);
  }
  // Called after the list is made, so the list is packed above the field, and before setText,
  // which needs the field to exist.
  buildControls();
  if (form == catNameForm::rename && name) field->setText(name);
}

void editCategoryName::buildControls() {
  // TEXTFIELD_ENTER_ONLY limits the command to the Enter key. Without it, losing the focus, say to
  // the Cancel button, would also send ID_ACCEPT.
  field = new FXTextField(this, kFieldColumns, this, FXDialogBox::ID_ACCEPT,
                          TEXTFIELD_ENTER_ONLY | FRAME_SUNKEN | FRAME_THICK | LAYOUT_FILL_X);
  tlRow* row = new tlRow(this, LAYOUT_FILL_X | LAYOUT_RIGHT | PACK_UNIFORM_WIDTH | buttons_row_options(getApp()));
  new tlButton(row, lang_text("&Accept", "&Akceptuj"), nullptr, this, FXDialogBox::ID_ACCEPT,
               BUTTON_NORMAL | BUTTON_DEFAULT | BUTTON_INITIAL | LAYOUT_RIGHT);
  new tlButton(row, lang_text("&Cancel", "&Anuluj"), nullptr, this, FXDialogBox::ID_CANCEL,
               BUTTON_NORMAL | LAYOUT_RIGHT);
}

void editCategoryName::create() {
  FXDialogBox::create();
  field->setFocus();
}

long editCategoryName::onCmdAccept(FXObject* sender, FXSelector sel, void* ptr) {
  // Blanks are a name the user typed on purpose; only nothing at all is refused.
  if (field->getText().empty()) {
    FXMessageBox::warning(this, MBOX_OK, lang_text("Empty Category Name", "Pusta nazwa kategorii"), "%s",
                          lang_text("Category name cannot be empty.", "Nazwa kategorii nie może być pusta."));
    field->setFocus();
    // Returning before the base handler runs keeps the dialog open for another try.
    return 1;
  }
  return FXDialogBox::onCmdAccept(sender, sel, ptr);
}

long editCategoryName::onCmdMode(FXObject*, FXSelector, void*) {
  // Cancelling the dialog later does not undo this write.
  getApp()->reg().writeIntEntry(kSettingsSection, kModeKey, modeBox->getCurrentItem());
  field->setFocus();
  return 1;
}
