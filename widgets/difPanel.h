// The difficult-item panel of the review screen: the item's reviews,
// interval, last grade and lifetime, with buttons to edit it, move it back
// to the queue or delete it (commands to the main window), and a help
// button that explains difficult items and can hide itself for good.
#pragma once

#include <fx.h>

#include <ctime>

class buttonNoFocus;

class difPanel : public FXHorizontalFrame {
  FXDECLARE(difPanel)
protected:
  FXLabel* reviewsLabel;
  FXLabel* intervalLabel;
  FXLabel* gradeLabel;
  FXLabel* lifetimeLabel;
  FXIcon* deleteIcon;
  FXIcon* editIcon;
  FXIcon* resetIcon;
  FXIcon* helpIcon;
  FXButton* helpButton;
  buttonNoFocus* editButton;
  FXButton* resetButton;
  FXButton* deleteButton;
  difPanel() {}

public:
  enum { ID_HELP = FXHorizontalFrame::ID_LAST, ID_LAST };
  // The buttons send the main window's Edit Mode, Move To The Queue and
  // Delete This Item (window/main_window_ids.h) to the target.

  difPanel(FXComposite* parent, FXObject* tgt);
  virtual ~difPanel();
  virtual void create();

  // Shows the panel for a difficult element; the lifetime is counted in whole
  // days from its creation time to now, and the panel takes the question
  // field's background colour.
  void update(int reviews, int interval, int lastGrade, time_t created, FXColor fieldBack);
  void setBackColor(FXColor color);

  FXButton* getHelpButton() const { return helpButton; }
  FXLabel* getLabel(int i) const;
  FXButton* getButton(int i) const;  // 0 help, 1 edit, 2 reset, 3 delete

  long onCmdHelp(FXObject*, FXSelector, void*);

private:
  difPanel(const difPanel&);
  difPanel& operator=(const difPanel&);
};
