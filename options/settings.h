// The options dialog: the one window in which the user edits the settings
// that myApp holds, on eleven pages chosen by a column of page buttons.
//
// Every change stands (there is no Cancel). A control reaches the settings in
// one of four ways:
//   1. its target is the main window, which flips or sets the myApp member
//      and shows it in its own update handler;
//   2. a dialog handler sets the myApp member at once (and tells the main
//      window where it must follow);
//   3. a dialog handler also writes the settings store at once: buttonsorder
//      and visual_confirmation, which the toolkit adjustments read from the
//      store, and the two media limits of section "Network", which only the
//      store holds;
//   4. nothing reads it until the commit in the destructor: the quotes text,
//      the brief-stats lists, the network mode, the new day, the sound
//      application, the difficult-item thresholds, the soft limit, the cloze
//      string, the backup path and the media directories.
// Closing checks three fields (backup path, soft limit, new day) and keeps
// the dialog open on the first that is wrong; the destructor commits the
// rest and saves the settings.
//
// The class is split by page:
//   settings.cpp         frame, page switching, field menus, recolouring,
//                        closing checks and the commit
//   settings_main.cpp    Main page
//   settings_status.cpp  Status bar and Title pages
//   settings_keys.cpp    Keyboard page
//   settings_grades.cpp  Grades page
//   settings_pages.cpp   Difficult Items, Duplicates and Colors pages
//   settings_media.cpp   Multimedia page
//   settings_quotes.cpp  Quotes and Saving DB pages
#pragma once

#include <fx.h>

#include <functional>
#include <vector>

#include "engine/scheduler.h"

// The path with a '/' at its end.
FXString with_final_slash(const FXString& path);

class settings : public FXDialogBox {
  FXDECLARE(settings)
protected:
  settings() {}

public:
  enum {
    ID_GRADE_FOCUS = 62,
    ID_ALLOW_UPLOADED_CASES = 66,
    ID_DEFAULT_COLORS = 67,
    ID_DEFAULT_GRADE_WEIGHTS = 68,
    ID_GRADE_WEIGHT = 69,       // from the weight data targets
    ID_GRADE_PADDING = 70,      // from the padding data targets
    ID_VISUAL_CONFIRMATION = 71,
    ID_BACKUP_DIR = 72,         // the backup-path field and its menu's "Set Directory"
    ID_IMAGES_DIR = 73,
    ID_SOUNDS_DIR = 74,
    ID_CLOZE_FIELD = 75,        // only its menu
    ID_SOUND_APP = 76,
    ID_TITLE_EDIT = 77,
    ID_BUTTONS_ORDER = 78,
    ID_QUEUE_DUPLICATES = 79,
    ID_ITEM_DUPLICATES = 80,
    ID_KEY_FIRST = 81,          // the field of shortcut slot s is ID_KEY_FIRST + s
    ID_KEY_LAST = 142,
    ID_SAVE_REVIEWS_MAINS = 144,
    ID_SAVE_REVIEWS_BATTERY = 145,
    ID_SAVE_ITEMS_MAINS = 146,
    ID_SAVE_ITEMS_BATTERY = 147,
    ID_IMAGES_HANDLING = 148,
    ID_SOUNDS_HANDLING = 149,
    ID_INSTRUCTION = 151,
    ID_GRADES_HEIGHT = 152,
    ID_RESTORE_QUOTES = 153,
    ID_CUSTOM_QUOTES = 154,
    ID_QUOTES_TEXT = 155,
    ID_LANGUAGE = 156,
    ID_AUTOHIDE_ANSWER = 157,
    ID_INTERFACE_COLOR = 158,
    ID_BACKGROUND_COLOR = 159,
    ID_SIZE_LIMIT = 160,
    ID_SHRINK_LIMIT = 161,
    ID_SHRINK_INFO = 162,
    ID_CATEGORY_DISPLAY = 163,
    ID_CATEGORY_POSITION = 164,
    ID_STATUS_BAR_POSITION = 165,
    ID_BACKUP_BUTTON = 166,
    ID_VERBOSITY = 167,
  };

  enum page {
    PAGE_MAIN, PAGE_STATUS_BAR, PAGE_TITLE, PAGE_KEYBOARD, PAGE_GRADES, PAGE_DIFFICULT_ITEMS,
    PAGE_DUPLICATES, PAGE_COLORS, PAGE_MULTIMEDIA, PAGE_QUOTES, PAGE_SAVING_DB, PAGE_COUNT
  };
  // The colour wells, in the order "Set To Defaults" walks them.
  enum well {
    WELL_GRADE0, WELL_GRADE1, WELL_GRADE2, WELL_INTERFACE, WELL_GRADE3, WELL_GRADE4, WELL_GRADE5,
    WELL_BACKGROUND, WELL_COUNT
  };

  explicit settings(FXWindow* owner);
  // Commits every page into myApp and saves the settings.
  ~settings() override;

  // The page shown when the dialog runs (page 0 unless set).
  void showPage(int page);
  FXint currentPage() const;

  long onClose(FXObject*, FXSelector, void*);
  long onFieldMenu(FXObject*, FXSelector, void*);
  long onCmdInterfaceColor(FXObject*, FXSelector, void*);
  long onCmdBackgroundColor(FXObject*, FXSelector, void*);
  long onCmdDefaultColors(FXObject*, FXSelector, void*);
  // Main page
  long onCmdGradeFocus(FXObject*, FXSelector, void*);
  long onUpdGradeFocus(FXObject*, FXSelector, void*);
  long onCmdAllowUploadedCases(FXObject*, FXSelector, void*);
  long onUpdAllowUploadedCases(FXObject*, FXSelector, void*);
  long onCmdVisualConfirmation(FXObject*, FXSelector, void*);
  long onUpdVisualConfirmation(FXObject*, FXSelector, void*);
  long onCmdAutohideAnswer(FXObject*, FXSelector, void*);
  long onUpdAutohideAnswer(FXObject*, FXSelector, void*);
  long onCmdLanguage(FXObject*, FXSelector, void*);
  long onUpdLanguage(FXObject*, FXSelector, void*);
  long onCmdButtonsOrder(FXObject*, FXSelector, void*);
  long onCmdBackupDir(FXObject*, FXSelector, void*);
  // Status bar and Title pages
  long onCmdStatusBarPosition(FXObject*, FXSelector, void*);
  long onCmdVerbosity(FXObject*, FXSelector, void*);
  long onCmdCategoryPosition(FXObject*, FXSelector, void*);
  long onCmdCategoryDisplay(FXObject*, FXSelector, void*);
  long onUpdCategoryDisplay(FXObject*, FXSelector, void*);
  long onCmdTitleEdit(FXObject*, FXSelector, void*);
  // Keyboard page
  long onCmdKeyCapture(FXObject*, FXSelector, void*);
  long onCmdKeyField(FXObject*, FXSelector, void*);
  long onUpdKeyField(FXObject*, FXSelector, void*);
  // Grades page
  long onCmdGradesHeight(FXObject*, FXSelector, void*);
  long onUpdGradesHeight(FXObject*, FXSelector, void*);
  long onCmdGradePadding(FXObject*, FXSelector, void*);
  long onCmdGradeWeight(FXObject*, FXSelector, void*);
  long onCmdDefaultGradeWeights(FXObject*, FXSelector, void*);
  long onCmdInstruction(FXObject*, FXSelector, void*);
  // Duplicates page
  long onCmdItemDuplicates(FXObject*, FXSelector, void*);
  long onUpdItemDuplicates(FXObject*, FXSelector, void*);
  long onCmdQueueDuplicates(FXObject*, FXSelector, void*);
  long onUpdQueueDuplicates(FXObject*, FXSelector, void*);
  // Multimedia page
  long onCmdSoundApp(FXObject*, FXSelector, void*);
  long onCmdImagesDir(FXObject*, FXSelector, void*);
  long onCmdSoundsDir(FXObject*, FXSelector, void*);
  long onCmdImagesHandling(FXObject*, FXSelector, void*);
  long onUpdImagesHandling(FXObject*, FXSelector, void*);
  long onCmdSoundsHandling(FXObject*, FXSelector, void*);
  long onUpdSoundsHandling(FXObject*, FXSelector, void*);
  long onCmdSizeLimit(FXObject*, FXSelector, void*);
  long onUpdSizeLimit(FXObject*, FXSelector, void*);
  long onCmdShrinkLimit(FXObject*, FXSelector, void*);
  long onUpdShrinkLimit(FXObject*, FXSelector, void*);
  long onCmdShrinkInfo(FXObject*, FXSelector, void*);
  // Quotes and Saving DB pages
  long onCmdCustomQuotes(FXObject*, FXSelector, void*);
  long onUpdCustomQuotes(FXObject*, FXSelector, void*);
  long onCmdRestoreQuotes(FXObject*, FXSelector, void*);
  long onUpdRestoreQuotes(FXObject*, FXSelector, void*);
  long onUpdQuotesText(FXObject*, FXSelector, void*);
  // The four save-frequency lists (ids 144 to 147).
  long onCmdSaveFrequency(FXObject*, FXSelector, void*);
  long onUpdSaveFrequency(FXObject*, FXSelector, void*);

  // Fills the quotes editor: quotes.txt while custom quotes are on, else the
  // built-in quotations.
  void loadQuotes();

  // Widgets that tests and the main window reach.
  FXButton* closeButton() const { return close; }
  FXButton* pageButton(int page) const { return pageButtons[page]; }
  FXSwitcher* pages() const { return switcher; }
  FXTextField* keyField(int slot) const { return keyFields[slot]; }
  FXTextField* soundApplicationField() const { return soundAppField; }
  FXTextField* backupPathField() const { return backupField; }
  FXTextField* softLimitTextField() const { return softLimitField; }
  FXTextField* newDayTextField() const { return newDayField; }
  FXTextField* clozeTextField() const { return clozeField; }
  FXTextField* titleTextField() const { return titleField; }
  FXTextField* imagesDirField() const { return imagesField; }
  FXTextField* soundsDirField() const { return soundsField; }
  FXTextField* difIntervalField() const { return difIntervalEntry; }
  FXTextField* difRepetitionsField() const { return difRepetitionsEntry; }
  FXLabel* titleSimulationLabel() const { return titleSimulation; }
  FXLabel* imagesPrefixLabel() const { return imagesPrefix; }
  FXLabel* soundsPrefixLabel() const { return soundsPrefix; }
  FXLabel* duplicatesNoteLabel() const { return duplicatesNote; }
  FXColorWell* colorWell(int w) const { return wells[w]; }
  FXListBox* briefStatsList(int k) const { return briefStats[k]; }
  FXListBox* netModeList() const { return netMode; }
  FXListBox* prefixList() const { return prefix; }
  FXListBox* buttonsOrderList() const { return buttonsOrder; }
  FXListBox* statusPositionList() const { return statusPosition; }
  FXListBox* verbosityList() const { return verbosity; }
  FXListBox* categoryPositionList() const { return categoryPosition; }
  FXListBox* categoryDisplayList() const { return categoryDisplay; }
  FXListBox* gradeLabelsList() const { return gradeLabels; }
  FXListBox* languageList() const { return language; }
  FXListBox* gradesHeightList() const { return gradesHeight; }
  FXListBox* sizeLimitList() const { return sizeLimit; }
  FXListBox* shrinkLimitList() const { return shrinkLimit; }
  FXListBox* imagesHandlingList() const { return imagesHandling; }
  FXListBox* soundsHandlingList() const { return soundsHandling; }
  FXListBox* itemDuplicatesList() const { return itemDuplicates; }
  FXListBox* queueDuplicatesList() const { return queueDuplicates; }
  FXListBox* duplicateCheckList() const { return duplicateCheck; }
  FXListBox* saveFrequencyList(int i) const { return saveFrequency[i]; }
  FXButton* shrinkInfoButton() const { return shrinkInfo; }
  FXSlider* weightSlider(int grade) const { return weightSliders[grade]; }
  FXTextField* weightField(int grade) const { return weightFields[grade]; }
  FXTextField* paddingField(int grade) const { return paddingFields[grade]; }
  FXText* quotesEditor() const { return quotesText; }
  FXTabBook* keyboardTabs() const { return keyTabs; }
  FXPopup* fieldMenu(FXObject* field) const;
  int weight(int grade) const { return weights[grade]; }

private:
  // ---- frame (1, 2) ----
  FXHorizontalFrame* outer = nullptr;
  FXButton* close = nullptr;
  FXVerticalFrame* pageColumn = nullptr;
  FXButton* pageButtons[PAGE_COUNT] = {};
  FXIcon* pageIcons[PAGE_COUNT] = {};
  // ---- widgets that handlers reach later (3) ----
  FXColorWell* wells[WELL_COUNT] = {};
  FXLabel* titleSimulation = nullptr;
  FXLabel* imagesPrefix = nullptr;
  FXLabel* soundsPrefix = nullptr;
  FXLabel* imagesCaption = nullptr;
  FXLabel* soundsCaption = nullptr;
  FXLabel* duplicatesNote = nullptr;
  FXLabel* sizeLimitCaption = nullptr;
  FXLabel* shrinkCaption = nullptr;
  FXButton* shrinkInfo = nullptr;
  // ---- the widgets recoloured with the interface colour (4) ----
  std::vector<FXWindow*> widgetSet;
  // ---- text fields (5) ----
  FXTextField* clozeField = nullptr;
  FXTextField* backupField = nullptr;
  FXTextField* softLimitField = nullptr;
  FXTextField* newDayField = nullptr;
  FXTextField* difIntervalEntry = nullptr;
  FXTextField* difRepetitionsEntry = nullptr;
  FXTextField* titleField = nullptr;
  FXTextField* soundsField = nullptr;
  FXTextField* imagesField = nullptr;
  FXTextField* keyFields[62] = {};
  // ---- list boxes (6) ----
  FXListBox* prefix = nullptr;
  FXListBox* gradeLabels = nullptr;
  FXListBox* netMode = nullptr;
  FXListBox* statusPosition = nullptr;
  FXListBox* verbosity = nullptr;
  FXListBox* categoryPosition = nullptr;
  FXListBox* categoryDisplay = nullptr;
  FXListBox* briefStats[4] = {};
  FXListBox* buttonsOrder = nullptr;
  FXListBox* language = nullptr;
  FXListBox* gradesHeight = nullptr;
  FXListBox* sizeLimit = nullptr;
  FXListBox* shrinkLimit = nullptr;
  FXListBox* imagesHandling = nullptr;
  FXListBox* soundsHandling = nullptr;
  FXListBox* itemDuplicates = nullptr;
  FXListBox* queueDuplicates = nullptr;
  FXListBox* duplicateCheck = nullptr;
  FXListBox* saveFrequency[4] = {};   // items mains, reviews mains, items battery, reviews battery
  FXSlider* weightSliders[kGradeCount] = {};
  FXTextField* weightFields[kGradeCount] = {};
  FXTextField* paddingFields[kGradeCount] = {};
  // ---- data targets (7) and the weights they edit (8) ----
  FXDataTarget weightTargets[kGradeCount];
  FXDataTarget paddingTargets[kGradeCount];
  FXint weights[kGradeCount] = {};
  // ---- field menus (9) and their icons (10) ----
  FXPopup* backupMenu = nullptr;
  FXPopup* clozeMenu = nullptr;
  FXPopup* soundsMenu = nullptr;
  FXPopup* imagesMenu = nullptr;
  FXPopup* soundAppMenu = nullptr;
  FXIcon* pasteIcon = nullptr;
  FXIcon* folderIcon = nullptr;
  // ---- (11) to (13) ----
  FXSwitcher* switcher = nullptr;
  FXTextField* soundAppField = nullptr;
  FXText* quotesText = nullptr;
  FXTabBook* keyTabs = nullptr;
  // The settings as they were when the dialog was built, for the commit's
  // "changed?" tests.
  FXint initialSoftLimit = 0;

  // Records a widget for recolouring and returns it.
  template <class W>
  W* keep(W* widget) {
    widgetSet.push_back(widget);
    return widget;
  }
  // Building (one function per page, in page order)
  void buildFrame();
  void buildMainPage(FXComposite* page);
  void buildStatusBarPage(FXComposite* page);
  void buildTitlePage(FXComposite* page);
  void buildKeyboardPage(FXComposite* page);
  void buildGradesPage(FXComposite* page);
  void buildDifficultItemsPage(FXComposite* page);
  void buildDuplicatesPage(FXComposite* page);
  void buildColorsPage(FXComposite* page);
  void buildMultimediaPage(FXComposite* page);
  void buildQuotesPage(FXComposite* page);
  void buildSavingPage(FXComposite* page);
  void buildFieldMenus();
  // Building helpers
  FXVerticalFrame* newPage();
  FXMatrix* newGrid(FXComposite* parent, int columns, FXuint opts = 0);
  FXLabel* rightLabel(FXComposite* parent, const FXString& text);
  FXLabel* plainLabel(FXComposite* parent, const FXString& text, FXuint opts = 0);
  FXListBox* newList(FXComposite* parent, FXSelector id, int visible, FXObject* target = nullptr);
  FXCheckButton* newCheck(FXComposite* parent, const FXString& text, FXObject* target, FXSelector id);
  // A group box; returns the frame its contents go in.
  FXComposite* newGroup(FXComposite* parent, const FXString& title, FXuint opts = 0);
  FXButton* newButton(FXComposite* parent, const FXString& text, FXSelector id, FXuint opts = 0);
  void setFieldHelp(FXTextField* field, const FXString& help);
  FXTextField* newKeyField(FXComposite* parent, int slot);
  void buildKeyRow(FXComposite* grid, const FXString& label, int slot);
  void buildFixedKeyRow(FXComposite* grid, const FXString& label, const char* key);
  FXString gradeCaption(int grade, bool withColon) const;
  // Closing and commit
  bool validate();
  void refuse(FXTextField* field, const FXString& title, const FXString& text);
  void commitQuotes();
  void commitStatusBarOrder();
  void commitNewDay();
  void commitSoftLimit();
  void commitPaths();
  void recolour(FXColor color);
  // Runs a directory chooser starting at start; the chosen directory with a
  // final '/', or an empty text when it was cancelled.
  FXString chooseDirectory(const FXString& title, const FXString& start);
  // Opens a chooser for a field's double click, menu entry or button; the
  // field's own commands and single clicks are not asks.
  long runChooser(FXObject* sender, FXTextField* field, FXSelector sel, void* ptr,
                  const std::function<void()>& open);
  void showMediaHandling(FXListBox* list, int handling, FXLabel* caption, FXLabel* prefixLabel,
                         FXTextField* field);
  void runMediaDirChooser(FXTextField* field, FXLabel* prefixLabel, const FXString& title);
  void updateMediaPrefix(FXTextField* field, FXLabel* prefixLabel);
  FXString shortcutTextFor(FXuint keysym, FXuint state) const;

  settings(const settings&);
  settings& operator=(const settings&);
};
