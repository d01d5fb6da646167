/*
 * Turns menu choices and drops on a picture view into messages for the shell window, which does
 * the actual work. The radio entries write into position through a data target, which then
 * triggers onCmdPosition to pass the change on. For drops, create registers the drag types and
 * enables dropping, onDNDMotion decides whether to accept, and onDNDDrop decodes the text and lets
 * dropped_image_name filter it.
 */
#include "widgets/imageViewer.h"

#include <FX88591Codec.h>
#include <FXUTF16Codec.h>

#include <cstring>

#include "app/lang.h"
#include "engine/media.h"
#include "widgets/image_loading.h"
#include "window/main_window_ids.h"

FXDEFMAP(imageViewer) imageViewerMap[] = {
    FXMAPFUNC(SEL_COMMAND, imageViewer::ID_POSITION, imageViewer::onCmdPosition),
    FXMAPFUNC(SEL_DND_ENTER, 0, imageViewer::onDNDIgnore),
    FXMAPFUNC(SEL_DND_LEAVE, 0, imageViewer::onDNDIgnore),
    FXMAPFUNC(SEL_DND_REQUEST, 0, imageViewer::onDNDIgnore),
    FXMAPFUNC(SEL_DND_MOTION, 0, imageViewer::onDNDMotion),
    FXMAPFUNC(SEL_DND_DROP, 0, imageViewer::onDNDDrop),
};

FXIMPLEMENT(imageViewer, FXImageView, imageViewerMap, ARRAYNUMBER(imageViewerMap))

imageViewer::imageViewer(FXComposite* parent, int startPosition, bool question, FXObject* target,
                         FXSelector id, FXuint options, FXint x, FXint y, FXint width,
                         FXint height)
    : FXImageView(parent, nullptr, target, id, options, x, y, width, height),
      isQuestion(question ? 1 : 0),
      positionTarget(position, this, ID_POSITION),
      position(startPosition) {
  changeIcon = make_small_icon(getApp(), FXRGB(90, 170, 90));
  positionIcon = make_small_icon(getApp(), FXRGB(90, 120, 200));
  removeIcon = make_small_icon(getApp(), FXRGB(200, 80, 80));
  FXWindow* shell = getShell();
  menu = new FXMenuPane(this);
  positionMenu = new FXMenuPane(this);
  new FXMenuCommand(menu, lang_text("Change The Image", "Zmień obrazek"), changeIcon, shell,
                    main_window_ids::ID_SET_QA_IMAGE);
  new FXMenuCommand(menu, lang_text("Remove The Image", "Usuń obrazek"), removeIcon, shell,
                    main_window_ids::ID_REMOVE_IMAGE);
  new FXMenuCascade(menu,
                    isQuestion ? lang_text("Questions Image Position", "Pozycja obrazków pytania")
                               : lang_text("Answers Image Position", "Pozycja obrazków odpowiedzi"),
                    positionIcon, positionMenu);
  // The offset from ID_OPTION is the value stored. Choosing Middle sends ID_OPTION + 2, so the
  // data target sets position to 2 and then sends ID_POSITION to this view; it also checks the
  // entry that matches the current value.
  new FXMenuRadio(positionMenu, lang_text("Top", "Góra"), &positionTarget,
                  FXDataTarget::ID_OPTION + POSITION_TOP);
  new FXMenuRadio(positionMenu, lang_text("Middle", "Środek"), &positionTarget,
                  FXDataTarget::ID_OPTION + POSITION_MIDDLE);
  new FXMenuRadio(positionMenu, lang_text("Bottom", "Dół"), &positionTarget,
                  FXDataTarget::ID_OPTION + POSITION_BOTTOM);
  setBackColor(getApp()->getBackColor());
}

imageViewer::~imageViewer() {
  // The menu entries only borrow the icons, and the panes are popups rather than children, so both
  // have to be deleted here.
  delete menu;
  delete positionMenu;
  delete changeIcon;
  delete positionIcon;
  delete removeIcon;
}

void imageViewer::create() {
  FXImageView::create();
  // The type variables are shared by the toolkit's windows, so each is registered only while still
  // zero. Registration needs an open display, which is why it happens here and not in the
  // constructor.
  if (!textType) textType = getApp()->registerDragType("text/plain");
  if (!utf8Type) utf8Type = getApp()->registerDragType("UTF8_STRING");
  if (!utf16Type) utf16Type = getApp()->registerDragType("text/utf16");
  dropEnable();
}

bool imageViewer::canFocus() const { return false; }

void imageViewer::setImage(FXImage* picture) {
  // A null picture sets both sizes to 0.
  get_size_pair(imageWidth, imageHeight, picture);
  FXImageView::setImage(picture);
}

void imageViewer::popupMenu(FXEvent* event) { popup_menu_at_pointer(menu, event); }

long imageViewer::onCmdPosition(FXObject*, FXSelector, void*) {
  FXSelector id = isQuestion ? main_window_ids::ID_QUESTION_IMAGE_POSITION : main_window_ids::ID_ANSWER_IMAGE_POSITION;
  // The change goes out as SEL_UPDATE, not SEL_COMMAND, so the shell's message map must list these
  // ids under that type. The data is a pointer to the member itself, not to a copy.
  getShell()->handle(this, FXSEL(SEL_UPDATE, id), &position);
  return 1;
}

// Returning 1 marks enter, leave and request messages as handled, with nothing else done.
long imageViewer::onDNDIgnore(FXObject*, FXSelector, void*) { return 1; }

long imageViewer::onDNDMotion(FXObject*, FXSelector, void*) {
  if (!offeredDNDType(FROM_DRAGNDROP, textType) && !offeredDNDType(FROM_DRAGNDROP, stringType) &&
      !offeredDNDType(FROM_DRAGNDROP, utf8Type) && !offeredDNDType(FROM_DRAGNDROP, utf16Type))
    return 0;
  FXDragAction action = inquireDNDAction();
  // Other actions, such as a link, are not accepted, though the message still counts as handled.
  if (action == DRAG_COPY || action == DRAG_MOVE) acceptDrop(action);
  return 1;
}

namespace {

bool starts_with(const FXString& text, const char* prefix) {
  return text.left((FXint)strlen(prefix)) == prefix;
}

// The part after the last '.' of the last path component, lower-cased.
bool has_image_extension(const FXString& text) {
  FXint slash = text.rfind('/');
  FXint dot = text.rfind('.');
  // A dot before the last slash belongs to a directory: "/pics.old/photo" has no extension.
  if (dot < 0 || dot < slash) return false;
  FXString ext = text.mid(dot + 1, text.length()).lower();
  return is_image_ext(ext.text());
}

}  // namespace

bool dropped_image_name(const FXString& text, FXString& name) {
  if (starts_with(text, "file://")) {
    if (!has_image_extension(text)) return false;
    name = text.mid(7, text.length());
    return true;
  }
  if (starts_with(text, "http://") && has_image_extension(text)) {
    name = text;
    return true;
  }
  return false;
}

long imageViewer::onDNDDrop(FXObject*, FXSelector, void*) {
  FXString text;
  FXuchar* data = nullptr;
  FXuint size = 0;
  // The formats are tried from the most to the least exact. UTF-8 already fills text, so its
  // branch is empty; the other two deliver raw bytes that are converted to UTF-8, plain text being
  // read as Latin-1. Those buffers belong to the receiver and are freed after the conversion.
  if (getDNDData(FROM_DRAGNDROP, utf8Type, text)) {
  } else if (getDNDData(FROM_DRAGNDROP, utf16Type, data, size)) {
    FXUTF16LECodec codec;
    text = codec.mb2utf(FXString((const FXchar*)data, (FXint)size));
    FXFREE(&data);
  } else if (getDNDData(FROM_DRAGNDROP, textType, data, size)) {
    FX88591Codec codec;
    text = codec.mb2utf(FXString((const FXchar*)data, (FXint)size));
    FXFREE(&data);
  } else {
    return 1;
  }
  FXString name;
  if (!dropped_image_name(text, name)) return 1;
  // The shell gets a pointer to a local string, valid only during this call, so it must copy the
  // name if it keeps it.
  return getShell()->handle(this, FXSEL(SEL_COMMAND, main_window_ids::ID_DROPPED_IMAGE), &name);
}
