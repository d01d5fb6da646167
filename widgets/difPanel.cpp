// The difficult-item panel.
#include "widgets/difPanel.h"

#include <FXPNGIcon.h>

#include <algorithm>

#include "app/adjust.h"
#include "app/lang.h"
#include "app/myApp.h"
#include "engine/selection.h"
#include "widgets/buttonNoFocus.h"
#include "widgets/buttonVariableVisualPush.h"
#include "widgets/difPanel_icons.h"
#include "window/main_window_ids.h"

namespace {

// Read with a default of 1, so the help button shows until the user has turned it off.
const char kHelpKey[] = "help_on_difficult_items";
constexpr long kSecondsPerDay = 86400;
// Transparent colour of the panel's icons.
const FXColor kIconTransparent = FXRGB(255, 0, 128);

// Blending works on the pixels in memory, so it has to come before the icon is created on the
// display. It is done once, against the application's base colour; a later change of the button's
// background does not repeat it. The caller owns the icon.
FXIcon* load_icon(FXApp* app, const unsigned char* png) {
  FXIcon* icon = new FXPNGIcon(app, png, kIconTransparent, IMAGE_ALPHACOLOR | IMAGE_KEEP);
  icon->blend(app->getBaseColor());
  return icon;
}

// The texts passed in begin with a tab, which leaves the label part empty: the button shows just
// its icon, and what follows the tab becomes the tip.
FXButton* icon_button(FXComposite* row, FXIcon* icon, const char* en, const char* pl, FXObject* tgt,
                      FXSelector sel) {
  return new tlButton(row, lang_text(en, pl), icon, tgt, sel, FRAME_RAISED | LAYOUT_CENTER_Y);
}

// The application object holds the setting while the program runs and
// writes it at the next save; without one (tests, tools) the store does.
bool help_wanted(FXApp* app) {
  if (application) return application->help_on_difficult_items != 0;
  return app->reg().readIntEntry(kSettingsSection, kHelpKey, 1) != 0;
}

// Both places are written. help_wanted() asks the application object first, so the store alone
// would not hide the button while the program runs, and the next save would put the old value
// back.
void stop_help(FXApp* app) {
  if (application) application->help_on_difficult_items = 0;
  app->reg().writeIntEntry(kSettingsSection, kHelpKey, 0);
}

// The translated text is itself the format string, so both languages must hold exactly one %d.
FXString label_text(const char* en, const char* pl, int value) {
  return FXStringFormat(lang_text(en, pl), value);
}

}  // namespace

// Help is the one command handled here; the edit, reset and delete buttons send main window ids
// straight to tgt.
FXDEFMAP(difPanel) difPanelMap[] = {
    FXMAPFUNC(SEL_COMMAND, difPanel::ID_HELP, difPanel::onCmdHelp),
};

FXIMPLEMENT(difPanel, FXHorizontalFrame, difPanelMap, ARRAYNUMBER(difPanelMap))

difPanel::difPanel(FXComposite* parent, FXObject* tgt)
    : FXHorizontalFrame(parent, LAYOUT_FILL_X, 0, 0, 0, 0, 0, 0, 0, 0) {
  FXApp* app = getApp();
  // The icons must exist before the buttons that are given their pointers.
  deleteIcon = load_icon(app, dif_delete_png);
  editIcon = load_icon(app, dif_edit_png);
  resetIcon = load_icon(app, dif_reset_png);
  helpIcon = load_icon(app, dif_help_png);

  new FXVerticalSeparator(this, SEPARATOR_GROOVE | LAYOUT_FILL_Y);
  helpButton = icon_button(this, helpIcon, "\tThis item is difficult. Click for help on difficult items.\t@",
                           "\tTen element jest trudny. Przyciśnij aby otrzymać informacje pomocnicze o trudnych "
                           "jednostkach.\t@",
                           this, ID_HELP);
  FXHorizontalFrame* buttons = new FXHorizontalFrame(this, LAYOUT_CENTER_Y, 0, 0, 0, 0, 0, 0, 0, 0);
  editButton = new buttonNoFocus(buttons, lang_text("\tEdit this item\t@", "\tEdytuj ten element.\t@"),
                                 editIcon, tgt, main_window_ids::ID_EDIT_MODE, FRAME_RAISED | LAYOUT_CENTER_Y);
  resetButton = icon_button(buttons, resetIcon, "\tReset item's learning data and move it to the queue\t@",
                            "\tZresetuj naukę elementu i przenieś go do kolejki elementów czekających na "
                            "wejście do procesu nauki.\t@",
                            tgt, main_window_ids::ID_RESET_ITEM);
  deleteButton = icon_button(buttons, deleteIcon, "\tDelete the item from the learning database\t@",
                             "\tSkasuj aktualny element z bazy nauki.\t@", tgt, main_window_ids::ID_DELETE_ITEM);

  FXVerticalFrame* column = new FXVerticalFrame(this, LAYOUT_FILL_X | LAYOUT_CENTER_Y, 0, 0, 0, 0, 0, 0, 0, 0);
  new FXHorizontalSeparator(column, SEPARATOR_GROOVE | LAYOUT_FILL_X);
  new FXHorizontalSeparator(column, SEPARATOR_GROOVE | LAYOUT_FILL_X);
  FXHorizontalFrame* labels = new FXHorizontalFrame(column, LAYOUT_FILL_X, 0, 0, 0, 0, 0, 0, 0, 0);
  // The zeros stand in until update() sets real numbers. Tip and help text are given only here:
  // setText() later replaces just the visible part and leaves them as they are.
  reviewsLabel = new FXLabel(labels, lang_text("Reviews: 00\tNumber of reviews (excluding forced reviews)\t@",
                                               "Powtórek: 00\tLiczba powtórek (wykluczając wymuszone powtórki).\t@"));
  intervalLabel = new FXLabel(labels, lang_text("Interval: 00\tCurrent interval scheduled by ANN, in days\t@",
                                                "Interwał: 00\tInterwał wyznaczony przez sieć neuronową, w dniach.\t@"));
  gradeLabel = new FXLabel(labels, lang_text("Grade: 0\tLast grade\t@", "Ocena: 0\tOstatnia ocena.\t@"));
  lifetimeLabel = new FXLabel(labels, lang_text("Lifetime: 0 days\tLifetime of item in the learning process, in days\t@",
                                                "Istnieje: 0 dni\tCzas istnienia jednostki w procesie nauki, w dniach.\t@"));
  // Comes after the last child is made, since the call is handed nothing but the panel.
  apply_help_markers(this);
}

// Buttons only borrow their icons, so the panel has to free them. The child windows themselves are
// deleted by the base class.
difPanel::~difPanel() {
  delete deleteIcon;
  delete editIcon;
  delete resetIcon;
  delete helpIcon;
}

void difPanel::create() {
  FXHorizontalFrame::create();
  for (FXIcon* icon : {deleteIcon, editIcon, resetIcon, helpIcon}) icon->create();
}

// Index order is reviews, interval, grade, lifetime. The bound 4 must follow the array's length,
// and setBackColor() counts on a non-null result for 0 to 3.
FXLabel* difPanel::getLabel(int i) const {
  FXLabel* const labels[] = {reviewsLabel, intervalLabel, gradeLabel, lifetimeLabel};
  return i >= 0 && i < 4 ? labels[i] : nullptr;
}

// Same order as on screen, left to right: help, edit, reset, delete.
FXButton* difPanel::getButton(int i) const {
  FXButton* const buttons[] = {helpButton, editButton, resetButton, deleteButton};
  return i >= 0 && i < 4 ? buttons[i] : nullptr;
}

// Fills the panel for one item and makes it visible. The help setting is looked up on each call,
// so turning it off elsewhere takes effect at the next update.
void difPanel::update(int reviews, int interval, int lastGrade, time_t created, FXColor fieldBack) {
  if (!help_wanted(getApp())) helpButton->hide();
  reviewsLabel->setText(label_text("Reviews: %d", "Powtórek: %d", reviews));
  intervalLabel->setText(label_text("Interval: %d", "Interwał: %d", interval));
  gradeLabel->setText(label_text("Grade: %d", "Ocena: %d", lastGrade));
  // A creation time ahead of the clock (a clock set back) counts as today.
  const time_t age = std::max((time_t)0, current_time() - created);
  // Whole periods of 24 hours are counted, not calendar days: an item made 36 hours ago has an age
  // of 129600 seconds and shows 1, one made 23 hours ago shows 0.
  lifetimeLabel->setText(label_text("Lifetime: %d", "Istnieje: %d", (int)(age / kSecondsPerDay)));
  setBackColor(fieldBack);
  show();
  // Hiding the button or showing the panel does not arrange anything by itself; this asks for a
  // new layout.
  recalc();
}

// Colours the four labels and four buttons; the separators and the frames between them are not
// touched.
void difPanel::setBackColor(FXColor color) {
  for (int i = 0; i < 4; ++i) {
    getLabel(i)->setBackColor(color);
    getButton(i)->setBackColor(color);
  }
}

long difPanel::onCmdHelp(FXObject*, FXSelector, void*) {
  FXDialogBox dialog(this, lang_text("Help on difficult items", "Pomoc na temat trudnych jednostek"),
                     DECOR_TITLE | DECOR_BORDER | DECOR_CLOSE);
  // Widgets made with new here belong to the dialog, which deletes them when it goes out of scope.
  new FXLabel(&dialog,
              lang_text("This panel shows up on items that meet criteria of difficult items set in Settings.\n"
                        "It's recommended to make them easier by rewriting, adding a hint, and/or adding an image "
                        "or sound.\nAfter substantial editing, it's good to move item back to the queue (i.e., "
                        "reset it's learning data).",
                        "Ten panel pokazuje się dla elementów spełniających kryteria (ustawionych w opcjach) "
                        "trudnych jednostek.\nJest zalecane ułatwić ich przypomnienie poprzez edycję pytania, "
                        "dodanie wskazówki i/lub obrazka lub dźwięku.\nPo większych zmianach zalecane jest "
                        "przenieść element do kolejki (tj. zresetować dane nauki elementu)."),
              nullptr, JUSTIFY_LEFT | LAYOUT_FILL_X);
  FXCheckButton* dontShow =
      new FXCheckButton(&dialog, lang_text("Don't show me button that displays this help dialog anymore.",
                                           "Nie pokazuj więcej przycisku, który włącza ten dialog o trudnych "
                                           "jednostkach."));
  new FXHorizontalSeparator(&dialog, SEPARATOR_GROOVE | LAYOUT_FILL_X);
  // ID_ACCEPT sent to the dialog ends the modal loop that execute() runs below.
  FXButton* close = new buttonVariableVisualPush(&dialog, lang_text("&Close", "&Zamknij"), nullptr, &dialog,
                                                 FXDialogBox::ID_ACCEPT,
                                                 BUTTON_NORMAL | BUTTON_INITIAL | BUTTON_DEFAULT | LAYOUT_RIGHT);
  close->setFocus();
  dialog.execute(PLACEMENT_OWNER);
  // The dialog is a local object, so the check box can still be read after it has closed. The
  // result of execute() is not looked at: the tick counts whichever way the dialog was closed.
  if (dontShow->getCheck() == TRUE) {
    // Takes the button away at once rather than at the next update(), and lets the rest of the row
    // close the gap.
    helpButton->hide();
    recalc();
    stop_help(getApp());
  }
  return 1;
}
