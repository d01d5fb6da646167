// The view of a category's question or answer picture in the main window;
// it never takes the focus, so clicking it leaves the focus in the editor.
#pragma once

#include <fx.h>

class catImgViewer : public FXImageView {
  FXDECLARE(catImgViewer)
protected:
  catImgViewer() {}

private:
  catImgViewer(const catImgViewer&);
  catImgViewer& operator=(const catImgViewer&);

public:
  int imageHeight = 0;
  int imageWidth = 0;

  catImgViewer(FXComposite* parent, FXObject* target = nullptr, FXSelector id = 0,
               FXuint options = 0, FXint x = 0, FXint y = 0, FXint width = 0, FXint height = 0);

  virtual bool canFocus() const;
  // The view does not own the image.
  void setImage(FXImage* image);
};
