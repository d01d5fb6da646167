// The view of the item's own picture beside the question or the answer
// editor: a right-click menu (change, remove, position) and drops of picture
// files or http addresses. It never takes the focus.
#pragma once

#include <fx.h>

class imageViewer : public FXImageView {
  FXDECLARE(imageViewer)
protected:
  FXMenuPane* menu = nullptr;
  FXMenuPane* positionMenu = nullptr;
  FXuchar isQuestion = 0;
  FXDataTarget positionTarget;
  int position = 1;

  imageViewer() {}

private:
  imageViewer(const imageViewer&);
  imageViewer& operator=(const imageViewer&);

public:
  int imageHeight = 0;
  int imageWidth = 0;

protected:
  FXIcon* changeIcon = nullptr;
  FXIcon* positionIcon = nullptr;
  FXIcon* removeIcon = nullptr;

public:
  enum { ID_POSITION = 56 };
  // The popup's entries, drops and position changes go to the shell window
  // (the main window) with its ids (window/main_window_ids.h).
  // Vertical places of the picture.
  enum { POSITION_TOP = 1, POSITION_MIDDLE = 2, POSITION_BOTTOM = 3 };

  imageViewer(FXComposite* parent, int position, bool isQuestion, FXObject* target = nullptr,
              FXSelector id = 0, FXuint options = 0, FXint x = 0, FXint y = 0, FXint width = 0,
              FXint height = 0);
  virtual ~imageViewer();

  virtual void create();
  virtual bool canFocus() const;
  // The view does not own the image.
  void setImage(FXImage* image);
  int getPosition() const { return position; }
  FXMenuPane* getMenu() const { return menu; }
  FXMenuPane* getPositionMenu() const { return positionMenu; }
  // Called by the main window on a right-button release over the view.
  void popupMenu(FXEvent* event);

  long onCmdPosition(FXObject*, FXSelector, void*);
  long onDNDIgnore(FXObject*, FXSelector, void*);
  long onDNDMotion(FXObject*, FXSelector, void*);
  long onDNDDrop(FXObject*, FXSelector, void*);
};

// What a dropped text hands to the main window: the path after "file://"
// of an image file, or a whole "http://" address of an image. False for
// anything else.
bool dropped_image_name(const FXString& text, FXString& name);
