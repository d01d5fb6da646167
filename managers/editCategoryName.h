// The small modal dialog that asks for a category name: either a rename of
// an existing category or the name of a new one, optionally with the choice
// between a subcategory of a given parent and a main category.
#pragma once

#include <fx.h>

enum class catNameForm { rename, newCategory };

class editCategoryName : public FXDialogBox {
  FXDECLARE(editCategoryName)
 protected:
  editCategoryName() {}

 public:
  // rename: name is the current name (title "Category Name Edit").
  // newCategory: name is the parent's name, or null for no drop-down
  // (title "New Category Name").
  editCategoryName(FXWindow* owner, catNameForm form, const char* name);

  void create() override;

  FXString getText() const { return field->getText(); }
  // 0 subcategory, 1 main category; 0 without the drop-down.
  int getMode() const { return modeBox ? modeBox->getCurrentItem() : 0; }
  FXTextField* textField() const { return field; }
  FXListBox* modeList() const { return modeBox; }

  long onCmdAccept(FXObject*, FXSelector, void*);
  long onCmdMode(FXObject*, FXSelector, void*);

  enum { ID_MODE = FXDialogBox::ID_LAST, ID_LAST };

 private:
  void buildControls();
  FXTextField* field = nullptr;
  FXListBox* modeBox = nullptr;
  editCategoryName(const editCategoryName&) = delete;
  editCategoryName& operator=(const editCategoryName&) = delete;
};
