// The item picker: a list of items from which the user picks the source or
// the target of a stick between two items. It only shows the entries it is
// given and reports the chosen row; building the entries and making the
// stick are the main window's.
#pragma once

#include <fx.h>

#include <vector>

struct pickEntry {
  FXString text;
  bool isQueueItem;
};

class pickItem : public FXDialogBox {
  FXDECLARE(pickItem)
protected:
  pickItem() {}

public:
  // Message ids: 60 and 61 are the dialog's own cancel and accept.
  enum { ID_LIST = FXDialogBox::ID_LAST };

  pickItem(FXWindow* owner, const FXString& title, const std::vector<pickEntry>& entries);
  virtual ~pickItem();
  // Never smaller than its contents need, whatever size was stored.
  virtual void create();

  FXList* itemList() const { return list; }
  // The chosen row, or -1; meaningful after execute returned 1.
  FXint chosenIndex() const { return list->getCurrentItem(); }

  long onUpdOK(FXObject*, FXSelector, void*);

private:
  FXList* list;
  FXIcon* queueIcon;
  FXIcon* elementIcon;
  pickItem(const pickItem&);
  pickItem& operator=(const pickItem&);
};
