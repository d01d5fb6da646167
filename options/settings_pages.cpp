// Three small pages of the options dialog: Difficult Items (the two
// thresholds, read by the commit), Duplicates (removal of exact duplicates on
// loading, and the duplicate check when an item is added) and Colors (the
// grade buttons, the interface and the question/answer background, all
// applied by the main window at once).
#include "app/adjust.h"
#include "app/lang.h"
#include "app/myApp.h"
#include "options/settings.h"
#include "options/settings_values.h"
#include "window/qv_window.h"

namespace {

// Indexed by grade number, 0 to 5, so the order of the entries is the order of the grades.
// onCmdDefaultColors looks the colors up here after well_grade has turned a well index into a
// grade.
const FXColor kDefaultGradeColors[kGradeCount] = {
    FXRGB(0xfe, 0xc3, 0x8b), FXRGB(0xf2, 0xdb, 0xb5), FXRGB(0xe2, 0xdf, 0xab),
    FXRGB(0xd1, 0xe5, 0xb9), FXRGB(0xb2, 0xdf, 0xca), FXRGB(0xc0, 0xe0, 0xe2),
};
// Used twice: as the fallback when the registry holds no "basecolor" entry, and as the color that
// the defaults button puts back.
const FXColor kDefaultInterfaceColor = FXRGB(0xd4, 0xd0, 0xc8);
const FXColor kDefaultBackgroundColor = FXRGB(0xff, 0xff, 0xff);
constexpr int kWellWidth = 105, kWellHeight = 45, kSpacerWidth = 30;

// The grade of a grade well, -1 for the other two.
int well_grade(int well) {
  // The table follows the order of the wells, in which a non-grade well closes each block of four.
  // Index 2 gives grade 2, index 3 gives -1, and index 4 gives grade 3, so from the second block
  // on a grade is one less than its well index. The index must lie below WELL_COUNT, as nothing
  // checks it.
  static const int kGrades[settings::WELL_COUNT] = {0, 1, 2, -1, 3, 4, 5, -1};
  return kGrades[well];
}

}  // namespace

void settings::buildDifficultItemsPage(FXComposite* page) {
  FXComposite* group = newGroup(page, lang_text("Threshold for the warning about difficult item",
                                               "Próg ostrzeżenia o trudnym elemencie"));
  FXMatrix* grid = newGrid(group, 3);
  // Adds one full grid row of three cells: label, field, trailing text. The grid has three
  // columns, so each call must add exactly three children or the later rows shift sideways.
  auto row = [&](const char* label, FXint value, const char* after) {
    rightLabel(grid, label);
    // The field has no target and no selector, so typing sends nothing and application keeps its
    // old value until the field is read. The limit of four characters makes 9999 the largest
    // number that can be typed.
    FXTextField* field = new FXTextField(grid, 4, nullptr, 0,
                                         TEXTFIELD_INTEGER | TEXTFIELD_LIMITED | TEXTFIELD_NORMAL | LAYOUT_CENTER_Y);
    field->setText(FXStringVal(value));
    plainLabel(grid, after, LAYOUT_CENTER_Y);
    return field;
  };
  difIntervalEntry = row(lang_text("Interval smaller than:", "Interwał mniejszy niż:"), application->dif_interval,
                         lang_text("days", "dni"));
  difRepetitionsEntry = row(lang_text("Number of repetitions higher than:", "Liczba powtórek większa niż:"),
                            application->dif_repetitions,
                            lang_text("(not counting forced reviews)", "(nie licząc wymuszonych powtórek)"));
}

void settings::buildDuplicatesPage(FXComposite* page) {
  myApp* s = application;
  FXComposite* items = newGroup(page, lang_text("Normal Items", "Zwykłe elementy"));
  // The row index itself is what gets stored in removeexactduplicates, so the order of the three
  // entries below is part of the meaning of the setting. Row 0 must remain the "do not remove"
  // choice, because other code here tests the value as a boolean.
  itemDuplicates = newList(items, ID_ITEM_DUPLICATES, 3);
  itemDuplicates->appendItem(lang_text("Do not remove duplicates", "Nie usuwaj duplikatów"));
  itemDuplicates->appendItem(
      lang_text("Remove duplicates on loading database", "Usuwaj duplikaty przy wczytywaniu bazy"));
  itemDuplicates->appendItem(lang_text("Remove duplicates, even if a duplicate is in another category",
                                       "Usuwaj duplikaty, nawet jeśli duplikat jest w innej kategorii"));
  // Comes after the entries are appended, since the upper limit is taken from getNumItems. With
  // three rows a stored 7 selects row 2 and a stored -1 selects row 0.
  itemDuplicates->setCurrentItem(clamp_index(s->removeexactduplicates, itemDuplicates->getNumItems()));
  duplicatesNote =
      plainLabel(items, lang_text("If a duplicate is to be removed, the item having fewer reviews is deleted",
                                  "Jeśli duplikat ma być usunięty, usuwany jest element z mniejszą "
                                  "liczbą powtórek"));
  // The note explains which copy is deleted, so it starts hidden when nothing is removed.
  // onCmdItemDuplicates keeps it in step afterwards.
  if (!s->removeexactduplicates) duplicatesNote->hide();

  FXComposite* queue = newGroup(page, lang_text("Queue", "Kolejka"));
  queueDuplicates = newList(queue, ID_QUEUE_DUPLICATES, 3);
  queueDuplicates->appendItem(lang_text("Do not remove duplicates in queue", "Nie usuwaj duplikatów w kolejce"));
  queueDuplicates->appendItem(lang_text("Remove duplicates in queue on loading database",
                                        "Usuwaj duplikaty w kolejce przy wczytywaniu bazy"));
  queueDuplicates->appendItem(lang_text("Remove duplicates, even if a duplicate is in another category",
                                        "Usuwaj duplikaty, nawet jeśli duplikat jest w innej kategorii"));
  queueDuplicates->setCurrentItem(clamp_index(s->removeexactqueueduplicates, queueDuplicates->getNumItems()));

  FXComposite* adding = newGroup(page, lang_text("Adding new items", "Dodawanie nowych elementów"));
  // Unlike the two lists above, this one sends its command to the main window, so the dialog has
  // no handler for it and only shows the stored duplicate_all as the starting row.
  duplicateCheck = newList(adding, qv_window::ID_DUPLICATE_SCOPE, 5, main_window);
  duplicateCheck->appendItem(lang_text("Don't check for a duplicate during adding item",
                                       "Nie sprawdzaj duplikatów przy dodawaniu elementu"));
  duplicateCheck->appendItem(lang_text("Check for a question duplicate in the same category",
                                       "Sprawdzaj duplikat pytania w tej samej kategorii"));
  duplicateCheck->appendItem(lang_text("Check for a question-and-answer duplicate in the same category",
                                       "Sprawdzaj duplikat pytania i odpowiedzi w tej samej kategorii"));
  duplicateCheck->appendItem(lang_text("Check for a question duplicate in all categories",
                                       "Sprawdzaj duplikat pytania we wszystkich kategoriach"));
  duplicateCheck->appendItem(lang_text("Check for a question-and-answer duplicate in all categories",
                                       "Sprawdzaj duplikat pytania i odpowiedzi we wszystkich kategoriach"));
  duplicateCheck->setCurrentItem(clamp_index(s->duplicate_all, duplicateCheck->getNumItems()));
}

void settings::buildColorsPage(FXComposite* page) {
  // With MATRIX_BY_ROWS the 4 is a fixed number of rows, and children fill a column from top to
  // bottom before the next one starts. The order in which children are created below therefore
  // decides the layout.
  FXMatrix* grid = keep(new FXMatrix(page, 4, MATRIX_BY_ROWS, 0, 0, 0, 0, 0, 0, 0, 0, 6, 6));
  const FXColor interfaceColor =
      getApp()->reg().readColorEntry(kSettingsSection, "basecolor", kDefaultInterfaceColor);
  const FXColor backgroundColor =
      getApp()->reg().readColorEntry(kSettingsSection, "backcolor", kDefaultBackgroundColor);
  const char* help = lang_text("Double click to edit the color.", "Kliknij dwukrotnie, aby zmienić kolor.");
  // Stores the well under its index in wells, where onCmdDefaultColors finds it again.
  // COLORWELL_OPAQUEONLY keeps the alpha channel out of the choice.
  auto wellAt = [&](int w, FXColor color, FXObject* target, FXSelector id) {
    wells[w] = new FXColorWell(grid, color, target, id,
                               COLORWELL_OPAQUEONLY | LAYOUT_FIX_WIDTH | LAYOUT_FIX_HEIGHT | LAYOUT_CENTER_Y, 0, 0,
                               kWellWidth, kWellHeight);
    wells[w]->setTipText(help);
    wells[w]->setHelpText(help);
  };
  // Grade wells report straight to the main window. The selector is the base ID plus the grade, so
  // the ID_GRADE_COLOR_ selectors must be consecutive: the well for grade 4 sends ID_GRADE_COLOR_0
  // + 4. It must not be called for a well whose grade is -1.
  auto gradeWell = [&](int w) {
    const int g = well_grade(w);
    wellAt(w, application->gradeColor(g), main_window, qv_window::ID_GRADE_COLOR_0 + g);
  };
  // Filled column by column: two blocks side by side.
  for (int g = 0; g < 3; ++g) rightLabel(grid, gradeCaption(g, true));
  rightLabel(grid, lang_text("Interface:", "Interfejs:"));
  gradeWell(WELL_GRADE0);
  gradeWell(WELL_GRADE1);
  gradeWell(WELL_GRADE2);
  wellAt(WELL_INTERFACE, interfaceColor, this, ID_INTERFACE_COLOR);
  // Four empty frames make up one whole column, the gap between the two blocks. With fewer of them
  // the captions that follow would start inside the gap column.
  for (int r = 0; r < 4; ++r) keep(new FXFrame(grid, LAYOUT_FIX_WIDTH, 0, 0, kSpacerWidth, 0, 0, 0, 0, 0));
  for (int g = 3; g < kGradeCount; ++g) rightLabel(grid, gradeCaption(g, true));
  rightLabel(grid, lang_text("Background:", "Tło:"));
  gradeWell(WELL_GRADE3);
  gradeWell(WELL_GRADE4);
  gradeWell(WELL_GRADE5);
  wellAt(WELL_BACKGROUND, backgroundColor, this, ID_BACKGROUND_COLOR);

  newButton(page, lang_text("Set To Defaults\tSet default colors\t@", "Przywróć domyślne\tPrzywróć domyślne kolory\t@"),
            ID_DEFAULT_COLORS);
}

// ---------------------------------------------------------------------------
// Handlers

long settings::onCmdItemDuplicates(FXObject*, FXSelector, void*) {
  // The flag has to be stored before the note is shown or hidden, as the test below reads it back.
  application->removeexactduplicates = itemDuplicates->getCurrentItem();
  if (application->removeexactduplicates) duplicatesNote->show();
  else duplicatesNote->hide();
  // Showing or hiding a child changes the space its group needs, so the parent is told to compute
  // its layout again.
  duplicatesNote->getParent()->recalc();
  return 1;
}

// Copies the stored setting back into the list, so the list follows the application's value even
// if that was changed outside this handler.
long settings::onUpdItemDuplicates(FXObject*, FXSelector, void*) {
  itemDuplicates->setCurrentItem(clamp_index(application->removeexactduplicates, itemDuplicates->getNumItems()));
  return 1;
}

long settings::onCmdQueueDuplicates(FXObject*, FXSelector, void*) {
  application->removeexactqueueduplicates = queueDuplicates->getCurrentItem();
  return 1;
}

long settings::onUpdQueueDuplicates(FXObject*, FXSelector, void*) {
  queueDuplicates->setCurrentItem(clamp_index(application->removeexactqueueduplicates, queueDuplicates->getNumItems()));
  return 1;
}

long settings::onCmdDefaultColors(FXObject*, FXSelector, void*) {
  for (int w = 0; w < WELL_COUNT; ++w) {
    const int g = well_grade(w);
    // The two non-grade wells are sorted out first, so kDefaultGradeColors is never indexed with
    // the -1 that well_grade returns for them.
    const FXColor color = w == WELL_INTERFACE    ? kDefaultInterfaceColor
                          : w == WELL_BACKGROUND ? kDefaultBackgroundColor
                                                 : kDefaultGradeColors[g];
    // FOX color messages carry the color in the data pointer itself, not the address of one, hence
    // the casts through an integer of pointer size.
    void* data = reinterpret_cast<void*>(static_cast<FXuval>(color));
    // Passing false changes the well without sending its command. The matching handler is called
    // explicitly below, once for each well, so the new color also takes effect outside the well.
    wells[w]->setRGBA(color, false);
    if (w == WELL_INTERFACE) handle(wells[w], FXSEL(SEL_COMMAND, ID_INTERFACE_COLOR), data);
    else if (w == WELL_BACKGROUND) main_window->handle(wells[w], FXSEL(SEL_COMMAND, qv_window::ID_BACK_COLOR), data);
    else main_window->handle(wells[w], FXSEL(SEL_COMMAND, qv_window::ID_GRADE_COLOR_0 + g), data);
  }
  return 1;
}
