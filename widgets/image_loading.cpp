/*
 * Turns a path into a decoded image ready for a view. load_picture resolves the path, tries the
 * decoder named by the extension, falls back to the one named by the first bytes, and flattens
 * transparency over a background colour. Both attempts go through read_image, which returns either
 * a complete image or null. The remaining functions are small helpers for the windows that show
 * pictures: sizes, scaling, icons and popup menus.
 */
#include "widgets/image_loading.h"

#include <cstdio>
#include <cstring>

#include <FXJPGImage.h>
#include <FXPNGImage.h>

#include "engine/media.h"
#include "engine/store.h"
#include "window/qv_window.h"

void resolve_db_path(FXString& path) {
  // The directory is joined without adding a separator, so data_dir has to end with one: "/db/"
  // and "img\a.png" give "/db/img/a.png".
  if (is_relative_path(path.text())) path.prepend(ldb.data_dir);
  path.substitute('\\', '/');
}

namespace {

enum image_kind { KIND_NONE, KIND_BMP, KIND_ICO, KIND_GIF, KIND_JPEG, KIND_PNG };

// Null for KIND_NONE, and also for JPEG or PNG when the toolkit was built without that decoder.
FXImage* new_image_of_kind(FXApp* app, image_kind kind) {
  const FXuint opts = IMAGE_KEEP;
  switch (kind) {
    case KIND_BMP: return new FXBMPImage(app, nullptr, opts);
    case KIND_ICO: return new FXICOImage(app, nullptr, opts);
    case KIND_GIF: return new FXGIFImage(app, nullptr, opts);
    case KIND_JPEG: return FXJPGImage::supported ? new FXJPGImage(app, nullptr, opts) : nullptr;
    case KIND_PNG: return FXPNGImage::supported ? new FXPNGImage(app, nullptr, opts) : nullptr;
    case KIND_NONE: break;
  }
  return nullptr;
}

FXImage* read_image(FXApp* app, const FXString& file, image_kind kind) {
  FXImage* image = new_image_of_kind(app, kind);
  if (!image) return nullptr;
  FXFileStream stream;
  bool ok = stream.open(file, FXStreamLoad) && image->loadPixels(stream);
  stream.close();
  // A decoder's success is not enough: an image without size or pixels is dropped too, so later
  // code can scale it or read its data.
  if (!ok || image->getWidth() <= 0 || image->getHeight() <= 0 || !image->getData()) {
    delete image;
    return nullptr;
  }
  return image;
}

image_kind kind_of_extension(const FXString& file) {
  FXString name = FXPath::name(file);
  FXint dot = name.rfind('.');
  if (dot < 0) return KIND_NONE;
  FXString ext = name.mid(dot + 1, name.length()).lower();
  // Two letters cover jpg, jpeg and jpe. The other kinds compare the first three letters, so a
  // longer extension that starts with them matches as well.
  if (ext.left(2) == "jp") return KIND_JPEG;
  FXString first = ext.left(3);
  if (first == "bmp") return KIND_BMP;
  if (first == "ico" || first == "cur") return KIND_ICO;
  if (first == "gif") return KIND_GIF;
  if (first == "png") return KIND_PNG;
  return KIND_NONE;
}

// Icon files have no test here, so they are recognised by extension only. A file shorter than two
// bytes gives KIND_NONE.
image_kind kind_of_content(const FXString& file) {
  unsigned char head[2] = {0, 0};
  FILE* f = std::fopen(file.text(), "rb");
  if (!f) return KIND_NONE;
  size_t got = std::fread(head, 1, 2, f);
  std::fclose(f);
  if (got < 2) return KIND_NONE;
  if (head[0] == 'B' && head[1] == 'M') return KIND_BMP;
  if (head[0] == 'G' && head[1] == 'I') return KIND_GIF;
  if (head[0] == 0x89 && head[1] == 'P') return KIND_PNG;
  if (head[0] == 0xFF && head[1] == 0xD8) return KIND_JPEG;
  return KIND_NONE;
}

bool has_transparency(const FXImage* image) {
  const FXColor* data = image->getData();
  FXint count = image->getWidth() * image->getHeight();
  for (FXint i = 0; i < count; i++)
    if (FXALPHAVAL(data[i]) != 255) return true;
  return false;
}

}  // namespace

FXImage* load_image_by_extension(FXApp* app, const FXString& file) {
  return read_image(app, file, kind_of_extension(file));
}

FXImage* load_image_by_content(FXApp* app, const FXString& file) {
  return read_image(app, file, kind_of_content(file));
}

FXImage* load_picture(FXApp* app, const FXString& path, FXColor back) {
  if (path.empty()) return nullptr;
  // Works on a copy, so the caller's path stays as it was given.
  FXString file = path;
  resolve_db_path(file);
  if (!FXStat::isFile(file)) return nullptr;
  FXImage* image = load_image_by_extension(app, file);
  // Helps with misnamed files: a PNG called photo.jpg fails in the JPEG decoder, then its first
  // bytes, 0x89 and 'P', select the PNG one.
  if (!image) image = load_image_by_content(app, file);
  if (image && has_transparency(image)) image->blend(back);
  return image;
}

void get_size_pair(int& width, int& height, const FXImage* image) {
  width = image ? image->getWidth() : 0;
  height = image ? image->getHeight() : 0;
}

void scale_image_for_power(FXImage* image, int width, int height) {
  if (!image || width <= 0 || height <= 0) return;
  image->scale(width, height, ac_adapter_offline() ? 0 : 1);
}

FXIcon* make_small_icon(FXApp* app, FXColor fill) {
  const int side = 16;
  FXColor* pixels = nullptr;
  // IMAGE_OWNED makes the icon free the pixels with the toolkit's own allocator, so they must come
  // from FXMALLOC, not from new.
  FXMALLOC(&pixels, FXColor, side * side);
  for (int y = 0; y < side; y++)
    for (int x = 0; x < side; x++) {
      bool edge = x == 0 || y == 0 || x == side - 1 || y == side - 1;
      pixels[y * side + x] = edge ? FXRGB(64, 64, 64) : fill;
    }
  return new FXIcon(app, pixels, 0, IMAGE_OWNED, side, side);
}

FXImage* load_image(FXApp* app, const FXString& path) {
  if (main_window) return main_window->loadImage(path);
  return load_picture(app, path, app->getBackColor());
}

void popup_menu_at_pointer(FXMenuPane* menu, const FXEvent* event) {
  if (!event || event->moved) return;
  // The pane needs its window on the display before it can be popped up. The call returns only
  // after the menu has closed.
  menu->create();
  menu->popup(nullptr, event->root_x, event->root_y);
  menu->grabKeyboard();
  menu->getApp()->runModalWhileShown(menu);
}
