// The "Web Link" dialog: asks for a link's visible name and its target
// address and completes a bare address with "http://". Turning the result
// into a link is the editor's: the markup writer encodes whatever in the
// address could break its tag, so any address typed here is safe to store.
#pragma once

#include <fx.h>

// The target as it is stored: kept when it already names its scheme
// ("http://", "https://", "file://") or is a drive path (C:\docs\a.pdf), else with
// "http://" in front of it.
FXString complete_link_target(const FXString& target);

// The Cut / Copy / Paste / Select All menu of a text field, aimed at the
// field's own editing commands. The caller pops it up and deletes it.
FXMenuPane* build_field_menu(FXWindow* owner, FXTextField* field, FXIcon* cut, FXIcon* copy,
                             FXIcon* paste);
// Shows that menu at the pointer's root position, with the keyboard grabbed,
// until it closes.
void run_field_menu(FXWindow* owner, FXTextField* field, FXint rootX, FXint rootY, FXIcon* cut,
                    FXIcon* copy, FXIcon* paste);

class linkDialog : public FXDialogBox {
  FXDECLARE(linkDialog)
protected:
  linkDialog() {}

public:
  enum {
    ID_CLEAR_NAME = FXDialogBox::ID_LAST,
    ID_CLEAR_TARGET,
    ID_NAME,
    ID_TARGET,
    ID_OK,
  };

  linkDialog(FXWindow* owner, const FXString& name, const FXString& target);
  virtual ~linkDialog();
  virtual void create();

  // After execute returned 1: the name as typed and the completed target.
  void getLink(FXString& name, FXString& target) const;

  FXTextField* nameEntry() const { return nameField; }
  FXTextField* targetEntry() const { return targetField; }

  long onCmdClearName(FXObject*, FXSelector, void*);
  long onCmdClearTarget(FXObject*, FXSelector, void*);
  long onCmdNameEnter(FXObject*, FXSelector, void*);
  long onCmdTargetEnter(FXObject*, FXSelector, void*);
  long onUpdClearName(FXObject*, FXSelector, void*);
  long onUpdClearTarget(FXObject*, FXSelector, void*);
  long onUpdOK(FXObject*, FXSelector, void*);
  long onFieldMenu(FXObject*, FXSelector, void*);

private:
  FXTextField* nameField;
  FXTextField* targetField;
  FXIcon* cutIcon;
  FXIcon* copyIcon;
  FXIcon* pasteIcon;
  bool focusTarget;
  linkDialog(const linkDialog&);
  linkDialog& operator=(const linkDialog&);
};
