// Picture loading shared by the image views, the full-size image window and
// the main window's loader: one place decides how a file becomes a toolkit
// image, so every view shows the same thing for the same name.
#pragma once

#include <fx.h>

// A relative path gets the database directory in front; then every '\'
// becomes '/'.
void resolve_db_path(FXString& path);

// The image kind chosen by the file name's extension (lower-cased, after the
// last '.' of the file name), or by the first two bytes of the file.
// Null when neither names a kind the program reads.
FXImage* load_image_by_extension(FXApp* app, const FXString& file);
FXImage* load_image_by_content(FXApp* app, const FXString& file);

// The one picture loader: empty path -> null; the path is resolved with
// resolve_db_path; a missing or unreadable file -> null. By extension first,
// then by content. Pixels stay on the client side so the image can be scaled
// later; an image with any pixel that is not fully opaque is blended over
// back. The caller owns the (not yet created) image.
FXImage* load_picture(FXApp* app, const FXString& path, FXColor back);

// Copies the image's width and height (0 and 0 for none).
void get_size_pair(int& width, int& height, const FXImage* image);

// Rescales with the high-quality filter on mains power and the fast one on
// battery.
void scale_image_for_power(FXImage* image, int width, int height);

// A plain 16x16 icon for menus and window decorations: a framed square of
// the given colour.
FXIcon* make_small_icon(FXApp* app, FXColor fill);

// The loader the image views and the image window use: the main window's
// loadImage (which blends over the question editor's colour); without a main
// window, load_picture over the application's back colour.
FXImage* load_image(FXApp* app, const FXString& path);

// Pops the menu up at the pointer and runs a modal loop while it is shown;
// nothing when the pointer moved since the press (a drag, not a click).
void popup_menu_at_pointer(FXMenuPane* menu, const FXEvent* event);
