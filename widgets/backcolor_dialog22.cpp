// The text/background colour dialog.
#include "widgets/backcolor_dialog22.h"

#include "app/adjust.h"
#include "app/lang.h"
#include "widgets/backcolor_dialog11.h"

namespace {
const char kModeSection[] = "BackColorDialog";
const char kModeKey[] = "backcolor_mode";
// Each mode keeps its last colour under its own key, so choosing a background does not overwrite
// the font colour.
const char kBackKey[] = "lastchosenbackcolor";
const char kFontKey[] = "lastchosenfontcolor";
}  // namespace

FXDEFMAP(backcolor_dialog22) backcolor_dialog22Map[] = {
    FXMAPFUNC(SEL_COMMAND, backcolor_dialog22::ID_TARGET, backcolor_dialog22::onCmdTarget),
};

FXIMPLEMENT(backcolor_dialog22, FXColorDialog, backcolor_dialog22Map, ARRAYNUMBER(backcolor_dialog22Map))

backcolor_dialog22::backcolor_dialog22(FXWindow* owner)
    : FXColorDialog(owner, lang_text("Text/Background Color", "Kolor tekstu/tła")) {
  static const char* const kEntries[][2] = {{"font", "czcionki"}, {"background", "tła"}};
  // List positions double as mode values: font is MODE_TEXT (0), background is MODE_BACKGROUND
  // (1).
  target = add_color_target_list(this, this, ID_TARGET, kEntries, 2);
  setMode(getApp()->reg().readIntEntry(kModeSection, kModeKey, MODE_TEXT));
}

backcolor_dialog22::~backcolor_dialog22() {
  FXRegistry& reg = getApp()->reg();
  // The child widgets live until the base destructor runs, so the list and colour can still be
  // read here.
  const FXint mode = getMode();
  reg.writeIntEntry(kModeSection, kModeKey, mode);
  reg.writeColorEntry(kSettingsSection, mode == MODE_BACKGROUND ? kBackKey : kFontKey, getRGBA());
}

void backcolor_dialog22::setMode(FXint mode) {
  FXRegistry& reg = getApp()->reg();
  // A stored mode out of range falls back to the text colour.
  mode = mode == MODE_BACKGROUND ? MODE_BACKGROUND : MODE_TEXT;
  target->setCurrentItem(mode);
  if (mode == MODE_BACKGROUND) {
    // The background falls back in steps: the last chosen one, then the "backcolor" entry, then
    // white.
    const FXColor field = reg.readColorEntry(kSettingsSection, "backcolor", FXRGB(255, 255, 255));
    setRGBA(reg.readColorEntry(kSettingsSection, kBackKey, field));
    setTitle(lang_text("Background Color", "Kolor tła"));
  } else {
    setRGBA(reg.readColorEntry(kSettingsSection, kFontKey, FXRGB(0, 0, 0)));
    setTitle(lang_text("Font Color", "Kolor czcionki"));
  }
}

long backcolor_dialog22::onCmdTarget(FXObject*, FXSelector, void*) {
  // The list has already moved; setMode loads the new mode's stored colour, so a colour picked in
  // the old mode is lost.
  setMode(getMode());
  return 1;
}
