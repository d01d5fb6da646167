/*
 * Shows a picture on the application's background colour without ever taking the focus; setImage
 * passes its size fields and the new picture to get_size_pair before the base view gets it.
 */
#include "widgets/catImgViewer.h"

#include "widgets/image_loading.h"

FXIMPLEMENT(catImgViewer, FXImageView, nullptr, 0)

catImgViewer::catImgViewer(FXComposite* parent, FXObject* target, FXSelector id, FXuint options,
                           FXint x, FXint y, FXint width, FXint height)
    : FXImageView(parent, nullptr, target, id, options, x, y, width, height) {
  setBackColor(getApp()->getBackColor());
}

bool catImgViewer::canFocus() const { return false; }

void catImgViewer::setImage(FXImage* picture) {
  get_size_pair(imageWidth, imageHeight, picture);
  FXImageView::setImage(picture);
}
