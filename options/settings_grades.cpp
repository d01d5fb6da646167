// The Grades page of the options dialog: the captions of the grade buttons,
// how their height is set and each one's padding, and the weight of each
// grade in the scheduler's training feedback. Captions and height mode act
// on the main window at once, paddings reach the buttons when the dialog
// closes, and weights reach the scheduler at once.
#include <algorithm>

#include "app/help_window.h"
#include "app/lang.h"
#include "app/myApp.h"
#include "options/settings.h"
#include "options/settings_values.h"
#include "window/qv_window.h"

namespace {

// Used with LAYOUT_FIX_WIDTH, so every weight slider has this width whatever its own default would
// be.
constexpr int kWeightSliderWidth = 250;

}  // namespace

// Builds the page from top to bottom and ties its number fields to variables through data targets.
// A target holds the address of its variable, so the paddings in myApp and the dialog's weights
// array must stay where they are while the dialog lives.
void settings::buildGradesPage(FXComposite* page) {
  myApp* s = application;
  const bool polish = ui_language == kLanguagePolish;
  FXHorizontalFrame* top = keep(new FXHorizontalFrame(page, LAYOUT_FILL_X, 0, 0, 0, 0, 0, 0, 0, 0, 8, 0));

  FXComposite* labels = newGroup(top, lang_text("Labels on grade-buttons", "Etykiety przycisków ocen"),
                                LAYOUT_FILL_Y);
  // The target is the main window, so a choice here goes straight there and no handler of this
  // dialog sees it.
  gradeLabels = newList(labels, qv_window::ID_GRADE_LABELS, polish ? 2 : 3, main_window);
  // The Polish word captions are the digits, so the Polish list has no
  // separate numbers entry.
  if (polish) {
    gradeLabels->appendItem("Liczby (5-0)");
    gradeLabels->appendItem("Litery (A-F)");
    // Row and mode differ in Polish: mode 2 (letters) is row 1, while modes 0 and 1 both show row
    // 0.
    gradeLabels->setCurrentItem(s->grades_buttons_mode == 2 ? 1 : 0);
  } else {
    gradeLabels->appendItem("Words (Ideal, Good, Pass, etc.)");
    gradeLabels->appendItem("Numbers (5-0)");
    gradeLabels->appendItem("Letters (A-F)");
    // Here the row number is the mode itself, so the order of the three entries must match the
    // mode values.
    gradeLabels->setCurrentItem(clamp_index(s->grades_buttons_mode, gradeLabels->getNumItems()));
  }

  FXComposite* height = newGroup(top, lang_text("Grades' buttons height", "Wysokość przycisków ocen"), LAYOUT_FILL_Y);
  gradesHeight = newList(height, ID_GRADES_HEIGHT, 2);
  gradesHeight->appendItem(lang_text("Fixed height (by padding)", "Stała wysokość (przez wypełnienie)"));
  gradesHeight->appendItem(lang_text("Auto-scalled height", "Wysokość automatycznie skalowana"));
  gradesHeight->setCurrentItem(s->auto_scalling_grades_height ? 1 : 0);
  // One column for the row captions and one for each grade.
  FXMatrix* paddings = newGrid(height, kGradeCount + 1);
  rightLabel(paddings, lang_text("Grade:", "Ocena:"));
  // Runs from the highest grade down. The loop that adds the fields must use the same order, or a
  // field would stand under another grade's caption.
  for (int g = kGradeCount - 1; g >= 0; --g)
    keep(new FXLabel(paddings, gradeCaption(g, false), nullptr, JUSTIFY_CENTER_X | LAYOUT_FILL_X));
  rightLabel(paddings, lang_text("Height:", "Wysokość:"));
  for (int g = kGradeCount - 1; g >= 0; --g) {
    // The target writes a typed number into myApp first and only then sends ID_GRADE_PADDING, so
    // the handler finds the raw value already stored.
    paddingTargets[g].connect(s->gradePadding(g), this, ID_GRADE_PADDING);
    // Made without keep(), so the interface colour is not applied to the field; the captions above
    // do take it.
    paddingFields[g] = new FXTextField(paddings, 4, &paddingTargets[g], FXDataTarget::ID_VALUE,
                                       TEXTFIELD_INTEGER | JUSTIFY_CENTER_X | TEXTFIELD_NORMAL);
  }

  FXComposite* weightGroup = newGroup(page, lang_text("Grades' weights", "Wagi ocen"));
  FXMatrix* grid = newGrid(weightGroup, 4);
  for (int g = kGradeCount - 1; g >= 0; --g) {
    // Edits the dialog's own copy of the weight; the scheduler gets it from onCmdGradeWeight.
    weightTargets[g].connect(weights[g], this, ID_GRADE_WEIGHT);
    rightLabel(grid, gradeCaption(g, true));
    // Slider and text field share one target, so a change in either shows in the other at its next
    // update.
    weightSliders[g] = keep(new FXSlider(grid, &weightTargets[g], FXDataTarget::ID_VALUE,
                                         SLIDER_HORIZONTAL | SLIDER_INSIDE_BAR | LAYOUT_FIX_WIDTH | LAYOUT_CENTER_Y,
                                         0, 0, kWeightSliderWidth, 0));
    // This bounds the slider only. A number typed in the field beside it can lie outside the
    // range, which is why the handler clamps.
    weightSliders[g]->setRange(kWeightSliderMin, kWeightSliderMax);
    weightFields[g] = new FXTextField(grid, 4, &weightTargets[g], FXDataTarget::ID_VALUE,
                                      TEXTFIELD_INTEGER | JUSTIFY_RIGHT | TEXTFIELD_NORMAL | LAYOUT_CENTER_Y);
    plainLabel(grid, lang_text("% of the last interval", "% ostatniego interwału"), LAYOUT_CENTER_Y);
  }

  FXHorizontalFrame* row = keep(new FXHorizontalFrame(page, LAYOUT_FILL_X, 0, 0, 0, 0, 0, 0, 0, 0, 8, 0));
  // The part after the first tab is the button's tip.
  newButton(row, lang_text("Set To Defaults\tSet default grade weights\t@",
                           "Przywróć domyślne\tPrzywróć domyślne wagi ocen\t@"),
            ID_DEFAULT_GRADE_WEIGHTS);
  newButton(row, lang_text("Instruction", "Instrukcja"), ID_INSTRUCTION);
}

// ---------------------------------------------------------------------------
// Handlers

long settings::onCmdGradesHeight(FXObject*, FXSelector, void*) {
  const bool automatic = gradesHeight->getCurrentItem() == 1;
  application->auto_scalling_grades_height = automatic ? 1 : 0;
  // With LAYOUT_FIX_HEIGHT a button keeps the height it is given; without it the layout uses the
  // button's default height, which includes its padding. The other hints are left as they were.
  for (FXButton* b : main_window->gradeButtons) {
    const FXuint hints = b->getLayoutHints();
    b->setLayoutHints(automatic ? hints | LAYOUT_FIX_HEIGHT : hints & ~LAYOUT_FIX_HEIGHT);
  }
  // Automatic mode shares out the heights each time; fixed mode does so only when the buttons
  // don't fit.
  if (automatic || !main_window->gradeButtonsFit()) main_window->distributeGradeButtonHeights();
  return 1;
}

// Reads the mode back from myApp on each update, so the list follows a change made elsewhere.
long settings::onUpdGradesHeight(FXObject*, FXSelector, void*) {
  gradesHeight->setCurrentItem(application->auto_scalling_grades_height ? 1 : 0);
  return 1;
}

// The sender is the data target, not the text field, so its address tells which grade was edited.
long settings::onCmdGradePadding(FXObject* sender, FXSelector, void*) {
  for (int g = 0; g < kGradeCount; ++g) {
    if (sender != &paddingTargets[g]) continue;
    // A reference, so the clamped value replaces the typed one in myApp: -3 becomes 0, and
    // anything above kMaxGradePadding becomes that maximum.
    FXint& padding = application->gradePadding(g);
    padding = std::max(0, std::min(padding, kMaxGradePadding));
  }
  main_window->distributeGradeButtonHeights();
  return 1;
}

long settings::onCmdGradeWeight(FXObject* sender, FXSelector, void*) {
  for (int g = 0; g < kGradeCount; ++g)
    if (sender == &weightTargets[g]) clamp_grade_weight(weights, g);
  // The scheduler clamps once more and writes the values it took back.
  set_grade_multipliers(weights);
  // Passes the whole array, not just the edited grade.
  return 1;
}

// The reset must come first: reading the multipliers back then fills weights with the defaults,
// and the sliders and fields pick them up through their targets.
long settings::onCmdDefaultGradeWeights(FXObject*, FXSelector, void*) {
  reset_grade_multipliers();
  get_grade_multipliers(weights);
  return 1;
}

long settings::onCmdInstruction(FXObject*, FXSelector, void*) {
  // Line breaks are set by hand in each language, so a reworded sentence may need its breaks
  // moved.
  run_help_window(
      this, lang_text("Instruction for grades calibration", "Instrukcja ustawiania wag ocen"),
      lang_text("These settings don't have direct influence on intervals ANN returns just now\n(after pressing a "
                "grade), but have influence on feedback data for training ANN:\na grade with setting of 100% gives "
                "ANN feedback that last interval was just right,\nabove 100% tells that last interval should have "
                "been longer, below 100%: shorter.",
                "Te ustawienia nie mają bezpośredniego wpływu na interwały, które sztuczna sieć neuronowa\nzwraca "
                "teraz (tj. tuż po wybraniu oceny), ale mają wpływ na dane używane do trenowania SSN:\nocena, która "
                "ma ustawienie 100% da SSN informację zwrotną iż ostatni interwał był w sam raz,\nocena z "
                "ustawieniem ponad 100% da informację zwrotną: interwał powinien był być dłuższy,\na ocena z "
                "ustawieniem poniżej 100%: ostatni interwał powininen był być krótszy."));
  return 1;
}
