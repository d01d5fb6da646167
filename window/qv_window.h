// The main window: the hub of the GUI. It builds the menus, the two editors
// with their media views, the search and difficult-item panels, the column of
// learning buttons and the status bar; it owns the window mode, the item on
// screen and the deferred saving; and it is the one object that the managers,
// dialogs and network windows reach (through main_window) to show items, set
// the status text and mark data changed.
//
// The class is large, so its definition is split by concern. Each source file
// says at its top what it holds:
//   qv_window.cpp            message map, construction, create, layout, destructor
//   qv_window_status.cpp     status bar, category label, counters, title
//   qv_window_menus.cpp      menu bar, menu panes and the editors' popups
//   qv_window_review.cpp     modes, idle screen, Review, New, Force, Stop, OK,
//                            Hint and grading, Cancel Last Grade
//   qv_window_show.cpp       showing an item's texts, pictures and sounds
//   qv_window_looks.cpp      fonts, colours and layout options of the fields
//   qv_window_lifecycle.cpp  opening the database, closing, deferred saving, chores
//   qv_window_files.cpp      open, merge, import and export commands
//   qv_window_entry.cpp      input, edit and save, item operations, find mode
//   qv_window_keys.cpp       keys, hot keys and the learning-button column sizes
//   qv_window_edit.cpp       edit toolbar, text commands, undo records
//   qv_window_sticks.cpp     stick links between items
//   qv_window_autograb.cpp   auto-grab clipboard mode, clipboard hand-over
//   qv_window_media.cpp      attaching pictures and sounds
//   qv_window_managers.cpp   manager and help commands, setting toggles
//   net/qv_window_net.cpp    network sync, import, export and query commands
//   net/qv_window_pump.cpp   event pump of network waits, progress box, version check
#pragma once

#include <fx.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "engine/store.h"
#include "window/main_window_ids.h"

class myText;
class myPacker;
class buttonNoFocus;
class buttonVariableVisualPush;
class clickableLabel;
class catImgViewer;
class imageViewer;
class difPanel;
class searchPanel;
class item_stats;
class myProgressDialog;
struct main_window_icons;
// Windows of other subsystems that the main window opens and keeps.
class knowledge_manager;
class search_results;
class online_manager;

// What Cancel Last Grade restores: the last grading, a copy of the item as it
// was before it, and what the grading created.
//
// The record owns its copies and names records by id: editing, deleting or
// downloading may free the records it was filled from, so every pointer here
// is only compared, never followed; the cancel looks the items up by id and
// checks them against the copied texts before it touches them.
struct last_grade_record {
  FX::FXuchar valid = 0;
  ::element copy{};               // the graded element before the grading (modes 1 and 4); q and a null
  ::queue_item queueCopy{};       // the introduced queue item (modes 2 and 9); q and a null
  std::string question, answer;   // the recorded item's texts (of the new element in modes 2 and 9)
  std::string reversedQuestion, reversedAnswer;  // the reversed typed item's texts (mode 3)
  ::element* element = nullptr;   // the graded element, or the one made from a typed item
  ::element* reversedElement = nullptr;  // the reversed typed item ("and vice versa")
  ::queue_item* queueItem = nullptr;     // the queue item a typed item became
  ::queue_item* reversedQueueItem = nullptr;  // its reversed twin ("and vice versa")
  uint32_t elementId = 0;         // of element; in modes 2 and 9 the new element's id
  uint32_t reversedId = 0;
  uint32_t queueItemId = 0, reversedQueueItemId = 0;
  bool addedCase = false;         // the grading gave the network a training case
  int32_t caseTotal = 0;          // the case count right after the grading
  int mode = 0;                   // the window mode of the grading: 1, 2, 3, 4 or 9
  uint32_t sticks[4] = {};        // the pending sticks stored with a typed queue item
};
void lastGradeRecord_clear(last_grade_record* record);
// A review grading (modes 1 and 4), taken before grade_element; then
// lastGradeRecord_graded right after it.
void lastGradeRecord_fromElement(last_grade_record* record, ::element* e, int mode);
void lastGradeRecord_graded(last_grade_record* record);
// An introduction (modes 2 and 9), taken before introduce_queue_item; then
// lastGradeRecord_introduced with the element it made.
void lastGradeRecord_fromQueueItem(last_grade_record* record, ::queue_item* item, int mode);
void lastGradeRecord_introduced(last_grade_record* record, const ::element* made);
// A typed item (mode 3) graded into one element, or two with "and vice
// versa" (reversed may be null).
void lastGradeRecord_fromTypedElements(last_grade_record* record, ::element* e, ::element* reversed);
// A typed item that OK stored into the queue, with its reversed twin (either
// may be null, not both) and the four pending stick words.
void lastGradeRecord_fromTypedQueueItems(last_grade_record* record, ::queue_item* item,
                                         ::queue_item* reversed, const uint32_t sticks[4]);
// True when the record names the element: graded, made from a typed item, or
// made by the recorded introduction.
bool lastGradeRecord_refersTo(const last_grade_record* record, const ::element* e);
bool lastGradeRecord_refersToQueueItem(const last_grade_record* record, const ::queue_item* item);
const char* lastGradeRecord_question(const last_grade_record* record);
uint32_t lastGradeRecord_id(const last_grade_record* record);

// Reviewing helpers: an element counts as difficult by the settings
// dif_interval and dif_repetitions; follow_stick_chain walks from chosen to
// the element that must be shown before it (previous, and every id in
// skip, are never chosen; the walk ends on a cycle).
bool is_difficult(const ::element* e);
::element* follow_stick_chain(::element* chosen, const ::element* previous,
                              const std::vector<uint32_t>* skip = nullptr);

// Stored media names: a path inside the database directory loses that
// prefix; append_img_tag / append_snd_tag add "<img>name</img>" or
// "<snd>name</snd>" after the text (nothing for an empty name), stripping the
// prefix from the member itself first.
void strip_db_dir_prefix(FX::FXString& path);
void append_img_tag(FX::FXString& text, FX::FXString& name);
void append_snd_tag(FX::FXString& text, FX::FXString& name);

class qv_window : public FX::FXMainWindow, public main_window_ids {
  FXDECLARE(qv_window)
 protected:
  qv_window() {}

 public:
  static constexpr int kGradeCount = 6;
  static constexpr int kCounterSlots = 4;
  static constexpr int kMediaTextBytes = 8192;   // a stored text and its NUL

  explicit qv_window(FX::FXApp* app);
  ~qv_window() override;
  void create() override;
  void layout() override;
  FX::FXbool close(FX::FXbool notify = FALSE) override;

  // ===== Widgets (qv_window.cpp builds them) =====
  FX::FXHorizontalFrame* topBar = nullptr;
  FX::FXMenuBar* menuBar = nullptr;
  buttonNoFocus* andViceVersaButton = nullptr;
  buttonNoFocus* boldButton = nullptr;
  buttonNoFocus* underlineButton = nullptr;
  buttonNoFocus* strikeOutButton = nullptr;
  buttonNoFocus* colorButton = nullptr;
  buttonNoFocus* imageButton = nullptr;
  buttonNoFocus* soundButton = nullptr;
  buttonNoFocus* linkButton = nullptr;
  FX::FXIcon* colorButtonIcon = nullptr;
  FX::FXVerticalFrame* mainFrame = nullptr;
  FX::FXHorizontalSeparator* topSeparator = nullptr;
  FX::FXSplitter* splitter = nullptr;
  FX::FXHorizontalFrame* statusFrame = nullptr;
  FX::FXHorizontalSeparator* statusSeparator = nullptr;  // only while the status bar is at the top
  searchPanel* searchBar = nullptr;
  difPanel* difficultPanel = nullptr;
  FX::FXVerticalFrame* fieldsFrame = nullptr;
  FX::FXHorizontalFrame* questionRow = nullptr;
  FX::FXHorizontalFrame* answerRow = nullptr;
  myText* questionEditor = nullptr;
  myText* answerEditor = nullptr;
  buttonNoFocus* questionSoundButton = nullptr;
  buttonNoFocus* answerSoundButton = nullptr;
  catImgViewer* questionCategoryView = nullptr;
  catImgViewer* answerCategoryView = nullptr;
  imageViewer* questionImageView = nullptr;
  imageViewer* answerImageView = nullptr;
  myPacker* buttonColumn = nullptr;
  FX::FXButton* stopButton = nullptr;
  buttonVariableVisualPush* hintButton = nullptr;
  FX::FXButton* okButton = nullptr;
  FX::FXButton* gradeButtons[kGradeCount] = {};  // by grade: Null, Fail, Poor, Pass, Good, Ideal
  buttonVariableVisualPush* reviewButton = nullptr;
  buttonVariableVisualPush* inputButton = nullptr;
  buttonVariableVisualPush* newButton = nullptr;
  buttonVariableVisualPush* forceButton = nullptr;
  FX::FXIcon* programIcon = nullptr;   // the 16x16 picture of the About entry
  FX::FXIcon* windowIcon = nullptr;    // the window's large icon
  FX::FXDragType qaWithTagsDragType = 0;
  FX::FXDragType uriListDragType = 0;

  // Status bar (qv_window_status.cpp)
  FX::FXStatusLine* statusLine = nullptr;
  FX::FXVerticalSeparator* statusLineSeparator = nullptr;  // after the status line
  FX::FXHorizontalFrame* countersFrame = nullptr;
  FX::FXLabel* counterLabels[kCounterSlots] = {};          // null: no counter at that position
  FX::FXHorizontalFrame* categoryFrame = nullptr;
  FX::FXVerticalSeparator* categorySeparator = nullptr;    // beside the category frame
  clickableLabel* categoryLabel = nullptr;

  // Menus (qv_window_menus.cpp)
  FX::FXMenuTitle* menuTitles[5] = {};
  FX::FXMenuPane* fileMenu = nullptr;
  FX::FXMenuPane* sharedKnowledgeMenu = nullptr;
  FX::FXMenuPane* importExportMenu = nullptr;
  FX::FXMenuPane* networkMenu = nullptr;
  FX::FXMenuPane* editMenu = nullptr;
  FX::FXMenuPane* stickingMenu = nullptr;
  FX::FXMenuPane* softStickToMenu = nullptr;
  FX::FXMenuPane* hardStickToMenu = nullptr;
  FX::FXMenuPane* softStickFromMenu = nullptr;
  FX::FXMenuPane* hardStickFromMenu = nullptr;
  FX::FXMenuPane* currentCategoryMenu = nullptr;
  FX::FXMenuPane* statisticsMenu = nullptr;
  FX::FXMenuPane* optionsMenu = nullptr;
  FX::FXMenuPane* fontsMenu = nullptr;
  FX::FXMenuPane* helpMenu = nullptr;
  FX::FXMenuPane* questionPopup = nullptr;
  FX::FXMenuPane* answerPopup = nullptr;
  // Entries that carry a key slot, by their command.
  FX::FXMenuCommand* knowledgeManagerEntry = nullptr;   // slot 31
  FX::FXMenuCommand* onlineManagerEntry = nullptr;      // 33
  FX::FXMenuCommand* findEntry = nullptr;               // 34
  FX::FXMenuCommand* editModeEntry = nullptr;           // 35
  FX::FXMenuCommand* deleteItemEntry = nullptr;         // 36
  FX::FXMenuCommand* moveToQueueEntry = nullptr;        // 37
  FX::FXMenuCommand* changeCategoryEntry = nullptr;     // 38; starts disabled
  FX::FXMenuCommand* switchQAEntry = nullptr;           // 39
  FX::FXMenuCommand* cancelGradeEntry = nullptr;        // 40
  FX::FXMenuCommand* generalStatsEntry = nullptr;       // 41
  FX::FXMenuCommand* itemStatsEntry = nullptr;          // 42
  FX::FXMenuCommand* scheduleEntry = nullptr;           // 43
  FX::FXMenuCommand* backgroundColorEntry = nullptr;    // 51
  FX::FXMenuCommand* historyEntry = nullptr;            // 52
  FX::FXMenuCommand* characterPickerEntry = nullptr;    // 53
  FX::FXMenuCommand* netSyncEntry = nullptr;            // 54
  FX::FXMenuCommand* netImportEntry = nullptr;          // 55
  FX::FXMenuCommand* netExportEntry = nullptr;          // 56
  FX::FXMenuCommand* netQueryEntry = nullptr;           // 57
  FX::FXMenuCascade* stickingCascade = nullptr;
  FX::FXMenuCascade* currentCategoryCascade = nullptr;
  FX::FXMenuCheck* softStickToCheck = nullptr;
  FX::FXMenuCheck* hardStickToCheck = nullptr;
  FX::FXMenuCheck* softStickFromCheck = nullptr;
  FX::FXMenuCheck* hardStickFromCheck = nullptr;
  FX::FXMenuCheck* alwaysOnTopCheck = nullptr;
  // Popup entries; the question popup's Make It Answer is slot 50.
  FX::FXMenuCommand* makeItAnswerEntry = nullptr;
  FX::FXMenuCommand* questionUndoEntry = nullptr;
  FX::FXMenuCommand* questionRedoEntry = nullptr;
  FX::FXMenuCommand* answerUndoEntry = nullptr;
  FX::FXMenuCommand* answerRedoEntry = nullptr;

  // ===== State =====
  // Reviewing (qv_window_review.cpp)
  FX::FXuchar answerShown = 0;           // the answer side of the item on screen is shown
  uint16_t revealedLength = 0;           // bytes of the plain answer revealed by Hint or typing
  category_filter* reviewFilter = nullptr;  // categories of Review, New and Force; null: all
  int windowCategory = 0;                // the category of the item on screen, or of typed items
  last_grade_record* lastGradeRecord = nullptr;
  FX::FXImage* preloadedAnswerImage = nullptr;
  FX::FXFont* questionCategoryFont = nullptr;   // made from a category's font; owned
  FX::FXFont* answerCategoryFont = nullptr;
  // The media files attached to the item on screen; empty: none.
  FX::FXString questionImage, answerImage, questionSound, answerSound;
  FX::FXString preloadedAnswerPath;      // the file preloadedAnswerImage was read from
  // Ids graded since the run of Review, New or Force began: stick links
  // never lead back to one of them, so a cycle of sticks cannot hold the
  // review on the same few elements.
  std::vector<uint32_t> gradedThisRun;
  // Entry (qv_window_entry.cpp)
  char questionBuffer[kMediaTextBytes] = {};  // collected markup and media tags, NUL-terminated
  char answerBuffer[kMediaTextBytes] = {};
  FX::FXuchar inputToQueue = 0;          // in input mode OK stores the typed item into the queue
  uint32_t pendingSticks[4] = {};        // soft target, hard target, soft source, hard source
  // Find mode
  FX::FXString questionPattern, answerPattern;  // the last patterns searched for
  category_filter* findFilter = nullptr;        // null: all categories
  // Keys (qv_window_keys.cpp)
  int lastFocusedField = 0;              // 0 none, 1 question editor, 2 answer editor
  FX::FXWindow* focusBeforeHint = nullptr;
  // Auto-grab (qv_window_autograb.cpp)
  int autoGrabState = 0;                 // 0 off, 1 on and nothing read yet, 2 running
  // Lifecycle (qv_window_lifecycle.cpp)
  int modifiedMask = 0;                  // 1 elements, 2 queue, 4 reviews changed since the last save
  FX::FXString* quotesText = nullptr;    // quotes.txt once loaded; owned
  // Satellite windows: open, or null.
  knowledge_manager* knowledgeManagerWindow = nullptr;
  search_results* searchResultsWindow = nullptr;
  online_manager* onlineManagerWindow = nullptr;
  item_stats* itemStatsWindow = nullptr;  // made on first use and kept
  // Network waits (net/qv_window_pump.cpp)
  myProgressDialog* progressBox = nullptr;
  int networkWaitDepth = 0;              // non-zero exactly while a network wait pumps events

  // ===== Operations =====
  // Status bar and title (qv_window_status.cpp)
  void setStatusText(const FX::FXString& text);
  void createStatusCounters(bool firstTime);
  void rebuildStatusBar();
  void statusBarModeOn();
  void statusBarModeOff();
  void showCategoryLabel();
  void refreshCategoryLabel();
  void hideCategoryLabel();
  FX::FXString expandTitle(const FX::FXString& pattern);
  void updateTitle();
  // Counter kinds of status_bar_order ('1'..'5'); -1 for no counter.
  int counterValue(char kind);
  int selectedForReviewCount();

  // Modes and the idle screen (qv_window_review.cpp)
  void setMode(int mode);
  void arrangeQuestionPhase();
  void arrangeAnswerPhase();
  void showGradeButtons();
  void showOKButton();
  void goIdle(const char* question, const char* answer, const char* status);
  void goIdleWelcome(const char* status = nullptr);
  // The category picker of a right-click on Review, New or Force; false when
  // cancelled, else its choice is the review filter.
  bool askCategories(FX::FXuint flags, const FX::FXString& title);
  void noMoreReviews();
  const char* idleStatusText();
  int currentCategory();
  // Showing items
  void showQuestion(const char* question, int prefixMode);
  void showAnswer(const char* answer);
  void takeQuestionImage(FX::FXString& text);
  void takeAnswerImage(FX::FXString& text);
  void takeSound(FX::FXString& text, FX::FXString& sound);
  bool showMediaImage(FX::FXString& image, bool answerSide, FX::FXImage* picture);
  FX::FXImage* loadImage(const FX::FXString& path);
  FX::FXImage* loadImageByExtension(const FX::FXString& path);
  FX::FXImage* loadImageByContent(const FX::FXString& path);
  // OK, Hint and grading
  void grade(int g);
  bool checkTypedKey(const FX::FXString& text);
  void setGradeButtonCaptions();
  void setGradeHelpFirst();
  void setGradeHelpPlain();
  void setGradeHelpReview();
  void setForcedStatusQuestion();
  void setForcedStatusAnswer();
  // Fonts and colours
  void applyCategoryColors(int category);
  void applyCategoryTextColors(int category);
  void applyCategoryBackground(int category);
  void applyCategoryFonts(int category);
  void applyQuestionFont(const char* description);
  void applyAnswerFont(const char* description);
  void applyInterfaceFont(FX::FXFont* font);
  void applyBaseColor(FX::FXColor color);
  bool hasFontDescription(FX::FXFont* font, const char* description);
  // Cancel Last Grade's record: emptied when another database is opened, the
  // database is merged into or replaced by a download; forgotten when the
  // item it names is deleted, reset to the queue or edited.
  void clearLastGrade();
  void forgetLastGradeOf(const element* e, const queue_item* item);
  // The category's name by kind (1 root, 2 own, 3 full path), null for other kinds.
  const char* categoryName(int kind, int category);
  // "[name] " by kind, or an empty text.
  void categoryPrefix(int kind, FX::FXString& prefix, int category);

  // Entry, editing and item operations (qv_window_entry.cpp)
  void editItem(element* e);
  void editQueueItem(queue_item* item);
  void enterEditMode();
  void storeEditsToItem(element* e, bool makeReadOnly);
  void storeEditsToQueueItem(queue_item* item, bool makeReadOnly);
  bool inputHasUnsavedText();
  bool askSaveInput();             // true: the caller abandons its command
  void askSaveUnsavedInput();
  void collectInput();
  void saveInputToQueue();
  bool checkInputComplete();       // true: not ready, the user was told
  bool checkForbiddenQuestion();
  bool checkForbiddenAnswer();
  void placeQuestionTextRight();
  void placeQuestionImageRight();
  void placeAnswerTextRight();
  void placeAnswerImageRight();
  void deleteItemWithMedia(element* e);
  void deleteQueueItemWithMedia(queue_item* item);
  queue_item* resetItemToQueue(element* e);
  int checkDuplicateInput(const char* question, const char* answer, int category);
  // The input-mode steps that OK and the grade commands dispatch to: OK
  // stores the typed item into the queue, a grade adds it to the learning
  // process; OK in find mode runs the search.
  void queueTypedItem();
  void gradeTypedItem(int g);
  void runFind();
  void qv_replace_category_prefix(const char* name);
  bool searchResultsShown();

  // Keys and the button column (qv_window_keys.cpp)
  void setMenuHotkey(FX::FXMenuCommand* entry, int action, FX::FXSelector command);
  void addHotkey(FX::FXuint code, int action, const FX::FXString& text);
  void removeHotkey(FX::FXuint code, int action);
  int buttonColumnShortfall();
  bool gradeButtonsFit();
  void distributeGradeButtonHeights();
  int questionRowNeed();
  int answerRowNeed();
  void setButtonColors(FX::FXButton* button, FX::FXColor color);
  // The clock of the grade buttons' repeat guard, in nanoseconds since the
  // epoch (null: the system's); also forgets the keys already timed.
  static void setGradeKeyClock(FX::FXlong (*clock)());

  // Edit toolbar and undo (qv_window_edit.cpp)
  void showEditToolbar();
  void hideEditToolbar();
  void clearQuestionUndo();
  void clearAnswerUndo();
  void clearFieldsUndo();

  // Sticks (qv_window_sticks.cpp)
  uint32_t currentItemId();
  void apply_pending_sticks(uint32_t id);

  // Auto-grab and clipboard (qv_window_autograb.cpp)
  void addClipboardItem(const FX::FXString& text);
  void keepClipboardText(const FX::FXString& text);
  // Where the first forbidden element of a typed queue item ("</q>", else
  // "</a>", each 4 bytes long) stands in a field's plain text; -1 for none.
  static FX::FXint forbiddenElementAt(const FX::FXString& text);

  // Media (qv_window_media.cpp)
  void setQuestionSound(const FX::FXString& path);
  void setAnswerSound(const FX::FXString& path);
  void copySoundIntoSoundsDir(FX::FXString& path);
  bool showCategoryPictureFile(const FX::FXString& path, bool answerSide);
  void offerDeleteStaleImage(const FX::FXString& name);

  // Lifecycle (qv_window_lifecycle.cpp)
  void openDatabase();
  void setModified(int mask);
  void activateWindow(unsigned long window);
  // Writes the edits of the item on screen back into it, so that closing or
  // switching the database keeps them.
  void storeScreenEdits();
  // Withdraws the chores that work on the open database (training, saving,
  // rescheduling, counting, media, quotations); called once it has closed.
  void removeDatabaseChores();
  // The chores of a database just opened: the network's initialisation and
  // test, the counters, and by the settings rescheduling and the duplicate
  // removals.
  void postDatabaseChores();
  // While a modal dialog or a satellite window's loop runs inside a handler
  // of this window, closing would delete the window under that handler: this
  // asks the innermost loop to end and returns true, and the close is tried
  // again from chore 161. False when nothing runs.
  bool endInnerLoops();
  bool closeInProgress = false;          // the close path runs (its boxes pump events)
  int closeRetries = 0;                  // chore 161 retries waiting for inner loops

  // Files (qv_window_files.cpp)
  // Opens the chosen directory (ending in '/') after the open database was
  // closed; when it is refused, the previous directory is opened again.
  void switchToDatabase(const FX::FXString& directory, const FX::FXString& previous);

  // Managers (qv_window_managers.cpp)
  bool onlineManagerShown();
  // The knowledge manager's current category index; -1 while it is closed or
  // has no current node.
  int knowledgeManagerCategory();
  // Sends the toolkit's cancel command (each closes itself) to the open
  // knowledge manager, search results and online manager, in that order, or
  // with the search results first (Stop).
  void closeSatelliteWindows(bool searchResultsFirst);

  // Network waits (net/qv_window_pump.cpp)
  void openProgress(FX::FXWindow* owner, const FX::FXString& title, const FX::FXString& message);
  void closeProgress();
  void pumpEvents();

  // Answers an update query: the toolkit's enable/disable or check/uncheck
  // message back to the sender.
  void enableSender(FX::FXObject* sender, bool on);
  void checkSender(FX::FXObject* sender, bool on);

  // ===== Message handlers, in the order of the id table =====
  long onKeyPress(FX::FXObject*, FX::FXSelector, void*);                 // keys
  long onKeyRelease(FX::FXObject*, FX::FXSelector, void*);               // keys
  long onCmdFindKind(FX::FXObject*, FX::FXSelector, void*);              // entry (find)
  long onUpdFindKind(FX::FXObject*, FX::FXSelector, void*);
  long onCmdIgnoreCase(FX::FXObject*, FX::FXSelector, void*);
  long onUpdIgnoreCase(FX::FXObject*, FX::FXSelector, void*);
  long onCmdQuestionsOnly(FX::FXObject*, FX::FXSelector, void*);
  long onUpdQuestionsOnly(FX::FXObject*, FX::FXSelector, void*);
  long onCmdFindScope(FX::FXObject*, FX::FXSelector, void*);
  long onUpdFindScope(FX::FXObject*, FX::FXSelector, void*);
  long onCmdFindCategories(FX::FXObject*, FX::FXSelector, void*);
  long onUpdFindCategories(FX::FXObject*, FX::FXSelector, void*);
  long onCmdIgnoreFilenames(FX::FXObject*, FX::FXSelector, void*);
  long onUpdIgnoreFilenames(FX::FXObject*, FX::FXSelector, void*);
  long onChoreDeleteKnowledgeManager(FX::FXObject*, FX::FXSelector, void*);  // lifecycle
  long onChoreDeleteSearchResults(FX::FXObject*, FX::FXSelector, void*);
  long onChoreDeleteOnlineManager(FX::FXObject*, FX::FXSelector, void*);
  long onCmdFullScreen(FX::FXObject*, FX::FXSelector, void*);            // managers
  long onChangedFindField(FX::FXObject*, FX::FXSelector, void*);         // entry (find)
  long onInsertedQuestion(FX::FXObject*, FX::FXSelector, void*);         // edit
  long onDeletedQuestion(FX::FXObject*, FX::FXSelector, void*);
  long onReplacedQuestion(FX::FXObject*, FX::FXSelector, void*);
  long onInsertedAnswer(FX::FXObject*, FX::FXSelector, void*);
  long onDeletedAnswer(FX::FXObject*, FX::FXSelector, void*);
  long onReplacedAnswer(FX::FXObject*, FX::FXSelector, void*);
  long onKeyPressWidget(FX::FXObject*, FX::FXSelector, void*);           // keys
  long onKeyReleaseWidget(FX::FXObject*, FX::FXSelector, void*);
  long onRightBtnRelease(FX::FXObject*, FX::FXSelector, void*);          // edit
  long onCmdOpenDatabase(FX::FXObject*, FX::FXSelector, void*);          // files
  long onCmdKnowledgeManager(FX::FXObject*, FX::FXSelector, void*);      // managers
  long onCmdOnlineManager(FX::FXObject*, FX::FXSelector, void*);
  long onCmdReadyMadeDbs(FX::FXObject*, FX::FXSelector, void*);
  long onCmdImportQA(FX::FXObject*, FX::FXSelector, void*);              // files
  long onCmdNetImport(FX::FXObject*, FX::FXSelector, void*);             // net
  long onCmdExportQA(FX::FXObject*, FX::FXSelector, void*);              // files
  long onUpdExportQA(FX::FXObject*, FX::FXSelector, void*);
  long onCmdNetExport(FX::FXObject*, FX::FXSelector, void*);             // net
  long onUpdNetExport(FX::FXObject*, FX::FXSelector, void*);
  long onCmdNetSync(FX::FXObject*, FX::FXSelector, void*);
  long onCmdMergeDatabase(FX::FXObject*, FX::FXSelector, void*);         // files
  long onCmdFind(FX::FXObject*, FX::FXSelector, void*);                  // entry (find)
  long onUpdFind(FX::FXObject*, FX::FXSelector, void*);
  long onCmdEditMode(FX::FXObject*, FX::FXSelector, void*);              // entry
  long onUpdEditMode(FX::FXObject*, FX::FXSelector, void*);
  long onCmdSave(FX::FXObject*, FX::FXSelector, void*);
  long onCmdDeleteItem(FX::FXObject*, FX::FXSelector, void*);
  long onUpdDeleteItem(FX::FXObject*, FX::FXSelector, void*);
  long onCmdResetItem(FX::FXObject*, FX::FXSelector, void*);
  long onUpdResetItem(FX::FXObject*, FX::FXSelector, void*);
  long onCmdReview(FX::FXObject*, FX::FXSelector, void*);                // review
  long onCmdInput(FX::FXObject*, FX::FXSelector, void*);                 // entry
  long onCmdNew(FX::FXObject*, FX::FXSelector, void*);                   // review
  long onCmdForce(FX::FXObject*, FX::FXSelector, void*);
  long onCmdAbout(FX::FXObject*, FX::FXSelector, void*);                 // managers (help)
  long onCmdLicenseText(FX::FXObject*, FX::FXSelector, void*);
  long onCmdStop(FX::FXObject*, FX::FXSelector, void*);                  // review
  long onCmdHint(FX::FXObject*, FX::FXSelector, void*);
  long onCmdGeneralStats(FX::FXObject*, FX::FXSelector, void*);          // managers
  long onUpdStatistics(FX::FXObject*, FX::FXSelector, void*);
  long onCmdItemStats(FX::FXObject*, FX::FXSelector, void*);
  long onUpdItemStats(FX::FXObject*, FX::FXSelector, void*);
  long onCmdHintsTips(FX::FXObject*, FX::FXSelector, void*);
  long onCmdSchedule(FX::FXObject*, FX::FXSelector, void*);
  long onCmdHistory(FX::FXObject*, FX::FXSelector, void*);
  long onCmdOK(FX::FXObject*, FX::FXSelector, void*);                    // review
  long onUpdOK(FX::FXObject*, FX::FXSelector, void*);
  long onCmdGrade(FX::FXObject*, FX::FXSelector, void*);
  long onKeyPressGrade(FX::FXObject*, FX::FXSelector, void*);            // keys
  long onChoreAnnTrain(FX::FXObject*, FX::FXSelector, void*);            // lifecycle
  long onChoreStatusCounters(FX::FXObject*, FX::FXSelector, void*);      // status
  long onChoreTitle(FX::FXObject*, FX::FXSelector, void*);
  long onChoreNewButton(FX::FXObject*, FX::FXSelector, void*);           // lifecycle
  long onChoreSplash(FX::FXObject*, FX::FXSelector, void*);
  long onChoreWindowPid(FX::FXObject*, FX::FXSelector, void*);
  long onCmdHelp(FX::FXObject*, FX::FXSelector, void*);                  // managers (help)
  long onCmdHelpAutoGrab(FX::FXObject*, FX::FXSelector, void*);
  long onCmdDefaultQuestionFont(FX::FXObject*, FX::FXSelector, void*);   // review (fonts)
  long onCmdDefaultAnswerFont(FX::FXObject*, FX::FXSelector, void*);
  long onCmdCategoryQuestionFont(FX::FXObject*, FX::FXSelector, void*);
  long onCmdCategoryAnswerFont(FX::FXObject*, FX::FXSelector, void*);
  long onCmdCategoryImages(FX::FXObject*, FX::FXSelector, void*);
  long onUpdCategoryFonts(FX::FXObject*, FX::FXSelector, void*);
  long onCmdInterfaceFont(FX::FXObject*, FX::FXSelector, void*);
  long onCmdSettings(FX::FXObject*, FX::FXSelector, void*);              // managers
  long onCmdAppColors(FX::FXObject*, FX::FXSelector, void*);             // review (colours)
  long onCmdToggleExecTags(FX::FXObject*, FX::FXSelector, void*);        // managers (toggles)
  long onUpdExecTags(FX::FXObject*, FX::FXSelector, void*);
  long onCmdToggleRandomQueue(FX::FXObject*, FX::FXSelector, void*);
  long onUpdRandomQueue(FX::FXObject*, FX::FXSelector, void*);
  long onCmdToggleQuotes(FX::FXObject*, FX::FXSelector, void*);
  long onUpdQuotes(FX::FXObject*, FX::FXSelector, void*);
  long onCmdToggleSplash(FX::FXObject*, FX::FXSelector, void*);
  long onUpdSplash(FX::FXObject*, FX::FXSelector, void*);
  long onCmdToggleBeep(FX::FXObject*, FX::FXSelector, void*);
  long onUpdBeep(FX::FXObject*, FX::FXSelector, void*);
  long onCmdBoldState(FX::FXObject*, FX::FXSelector, void*);             // edit
  long onCmdUnderlineState(FX::FXObject*, FX::FXSelector, void*);
  long onCmdStrikeOutState(FX::FXObject*, FX::FXSelector, void*);
  long onCmdColorState(FX::FXObject*, FX::FXSelector, void*);
  long showTypingColor(FX::FXObject*, FX::FXSelector, void*);
  long onCmdUndo(FX::FXObject*, FX::FXSelector, void*);
  long onCmdRedo(FX::FXObject*, FX::FXSelector, void*);
  long onCmdCategoryBackground(FX::FXObject*, FX::FXSelector, void*);    // review (colours)
  long onUpdCurrentCategory(FX::FXObject*, FX::FXSelector, void*);
  long onCmdChangeCategory(FX::FXObject*, FX::FXSelector, void*);        // entry
  long onUpdChangeCategory(FX::FXObject*, FX::FXSelector, void*);
  long onCmdCategoryFontColor(FX::FXObject*, FX::FXSelector, void*);     // review (colours)
  long onCmdUseCategories(FX::FXObject*, FX::FXSelector, void*);         // managers (toggles)
  long onUpdUseCategories(FX::FXObject*, FX::FXSelector, void*);
  long onChoreSave(FX::FXObject*, FX::FXSelector, void*);                // lifecycle
  long onChoreSaveCountdown(FX::FXObject*, FX::FXSelector, void*);
  long onCmdCategoryPrefixMode(FX::FXObject*, FX::FXSelector, void*);    // review (layout options)
  long onCmdWebsite(FX::FXObject*, FX::FXSelector, void*);               // managers
  long onCmdQuit(FX::FXObject*, FX::FXSelector, void*);                  // lifecycle
  long onChoreAnnInit(FX::FXObject*, FX::FXSelector, void*);
  long onTimeoutClipboard(FX::FXObject*, FX::FXSelector, void*);         // autograb
  long onCmdQAAutoscaling(FX::FXObject*, FX::FXSelector, void*);         // review (layout options)
  long onUpdQAAutoscaling(FX::FXObject*, FX::FXSelector, void*);
  long onCmdSwitchQA(FX::FXObject*, FX::FXSelector, void*);              // entry
  long onUpdSwitchQA(FX::FXObject*, FX::FXSelector, void*);
  long onCmdGradeLabels(FX::FXObject*, FX::FXSelector, void*);           // keys
  long onCmdAlwaysOnTop(FX::FXObject*, FX::FXSelector, void*);           // managers
  long onUpdAlwaysOnTop(FX::FXObject*, FX::FXSelector, void*);
  long onCmdToggleCheckVersion(FX::FXObject*, FX::FXSelector, void*);
  long onUpdCheckVersion(FX::FXObject*, FX::FXSelector, void*);
  long onChoreCheckVersion(FX::FXObject*, FX::FXSelector, void*);        // net (pump)
  long onChoreAnnCheck(FX::FXObject*, FX::FXSelector, void*);            // lifecycle
  long onCmdDuplicateScope(FX::FXObject*, FX::FXSelector, void*);        // managers (toggles)
  long onUpdDuplicateScope(FX::FXObject*, FX::FXSelector, void*);
  long onChoreReschedule(FX::FXObject*, FX::FXSelector, void*);          // lifecycle
  long onCmdImages(FX::FXObject*, FX::FXSelector, void*);                // media
  long onCmdSounds(FX::FXObject*, FX::FXSelector, void*);
  long onCmdLink(FX::FXObject*, FX::FXSelector, void*);                  // edit
  long onUpdStyleButtons(FX::FXObject*, FX::FXSelector, void*);
  long onCmdSetQAImage(FX::FXObject*, FX::FXSelector, void*);            // media
  long onCmdRemoveImage(FX::FXObject*, FX::FXSelector, void*);           // edit
  long onCmdBold(FX::FXObject*, FX::FXSelector, void*);
  long onCmdColor(FX::FXObject*, FX::FXSelector, void*);
  long onUpdColorButton(FX::FXObject*, FX::FXSelector, void*);
  long onCmdUnderline(FX::FXObject*, FX::FXSelector, void*);
  long onCmdStrikeOut(FX::FXObject*, FX::FXSelector, void*);
  long onCmdItemImage(FX::FXObject*, FX::FXSelector, void*);             // media
  long onCmdCategoryPicture(FX::FXObject*, FX::FXSelector, void*);
  long onCmdDroppedSound(FX::FXObject*, FX::FXSelector, void*);
  long onCmdAndViceVersa(FX::FXObject*, FX::FXSelector, void*);          // edit
  long onCmdFieldNavigate(FX::FXObject*, FX::FXSelector, void*);         // keys
  long onChoreDetectPlayer(FX::FXObject*, FX::FXSelector, void*);        // media
  long onChoreFindCount(FX::FXObject*, FX::FXSelector, void*);           // entry (find)
  long onCmdQuestionImagePosition(FX::FXObject*, FX::FXSelector, void*); // review (layout options)
  long onCmdAnswerImagePosition(FX::FXObject*, FX::FXSelector, void*);
  long onCmdCancelGrade(FX::FXObject*, FX::FXSelector, void*);           // review
  long onUpdCancelGrade(FX::FXObject*, FX::FXSelector, void*);
  long onCmdSplitter(FX::FXObject*, FX::FXSelector, void*);              // qv_window.cpp
  long onChorePreloadAnswerImage(FX::FXObject*, FX::FXSelector, void*);  // review (showing)
  long onChoreMediaImages(FX::FXObject*, FX::FXSelector, void*);
  long onCmdSwitchFocus(FX::FXObject*, FX::FXSelector, void*);           // managers
  long onCmdViewQuestionImage(FX::FXObject*, FX::FXSelector, void*);     // review (showing)
  long onCmdViewAnswerImage(FX::FXObject*, FX::FXSelector, void*);
  long onCmdToggleMixReviews(FX::FXObject*, FX::FXSelector, void*);      // managers (toggles)
  long onUpdMixReviews(FX::FXObject*, FX::FXSelector, void*);
  long onCategoryLabelMenu(FX::FXObject*, FX::FXSelector, void*);        // status
  long onCmdToggleInputToQueue(FX::FXObject*, FX::FXSelector, void*);    // managers (toggles)
  long onUpdInputToQueue(FX::FXObject*, FX::FXSelector, void*);
  long onCmdTextMargin(FX::FXObject*, FX::FXSelector, void*);            // review (layout options)
  long onUpdTextMargin(FX::FXObject*, FX::FXSelector, void*);
  long onCmdPlayQuestionSound(FX::FXObject*, FX::FXSelector, void*);     // review (showing)
  long onUpdQuestionSoundButton(FX::FXObject*, FX::FXSelector, void*);
  long onCmdPlayAnswerSound(FX::FXObject*, FX::FXSelector, void*);
  long onUpdAnswerSoundButton(FX::FXObject*, FX::FXSelector, void*);
  long onChoreDedupQueue(FX::FXObject*, FX::FXSelector, void*);          // entry
  long onChoreDedup(FX::FXObject*, FX::FXSelector, void*);
  long onChoreQuotes(FX::FXObject*, FX::FXSelector, void*);              // lifecycle
  long onCmdEditorFocus(FX::FXObject*, FX::FXSelector, void*);           // keys
  long onCmdCharacterPicker(FX::FXObject*, FX::FXSelector, void*);       // edit
  long onUpdCharacterPicker(FX::FXObject*, FX::FXSelector, void*);
  long onCmdNetQuery(FX::FXObject*, FX::FXSelector, void*);              // net
  long onCmdDuplicateManager(FX::FXObject*, FX::FXSelector, void*);      // managers
  long onCmdDifficultItemsManager(FX::FXObject*, FX::FXSelector, void*);
  long onTimeoutGradeButtons(FX::FXObject*, FX::FXSelector, void*);      // review
  long onTimeoutOKButton(FX::FXObject*, FX::FXSelector, void*);
  long onCmdToggleSyncMedia(FX::FXObject*, FX::FXSelector, void*);       // managers (toggles)
  long onUpdSyncMedia(FX::FXObject*, FX::FXSelector, void*);
  long onChoreBackupReminder(FX::FXObject*, FX::FXSelector, void*);      // lifecycle
  long onCmdChangeCase(FX::FXObject*, FX::FXSelector, void*);            // edit
  long onCmdSoftStickFrom(FX::FXObject*, FX::FXSelector, void*);         // sticks
  long onUpdSoftStickFrom(FX::FXObject*, FX::FXSelector, void*);
  long onCmdHardStickFrom(FX::FXObject*, FX::FXSelector, void*);
  long onUpdHardStickFrom(FX::FXObject*, FX::FXSelector, void*);
  long onCmdSoftStickTo(FX::FXObject*, FX::FXSelector, void*);
  long onUpdSoftStickTo(FX::FXObject*, FX::FXSelector, void*);
  long onCmdHardStickTo(FX::FXObject*, FX::FXSelector, void*);
  long onUpdHardStickTo(FX::FXObject*, FX::FXSelector, void*);
  long onCmdStickFrom(FX::FXObject*, FX::FXSelector, void*);
  long onCmdStickTo(FX::FXObject*, FX::FXSelector, void*);

 private:
  // Construction steps (qv_window.cpp)
  void buildToolbar();
  void buildFields(FX::FXComposite* pane);
  void buildButtonColumn();
  void installKeyAccelerators();
  // qv_window_menus.cpp
  void buildMenus();
  void buildPopups();
  // Reviewing steps (qv_window_review.cpp)
  bool startRun(int mode);
  void showReviewElement(element* e);
  void showNewQueueItem(queue_item* item);
  element* nextStuckElement(element* graded);
  bool refuseEmptySides();
  void gradeReviewed(int g, bool forced);
  void gradeQueueItem(int g);
  void setReviewQuestionStatus(bool afterGrade);
  void setQueueQuestionStatus();
  int plainAnswer(char* plain, int size);
  void revealAnswerTo(int length, int plainLength, const char* plain);
  void storeEditsOnScreen();
  bool cancelReviewGrade(int mode, int& grade);
  bool cancelIntroduction(int mode, int& grade);
  void cancelTypedQueueItems();
  bool cancelTypedElements(int& grade);
  // Showing (qv_window_show.cpp)
  void showCategoryPicture(bool answerSide);
  void dropPreloadedAnswerImage();
  // qv_window_status.cpp
  void buildStatusBar();
  void categoryLabelName(FX::FXString& name);
  // Heights that layout compares with the last pass, so that it refits only
  // after a real change.
  FX::FXint layoutColumnHeight = 0;
  FX::FXint layoutGradeColumnHeight = 0;
  FX::FXint layoutQuestionRowHeight = 0;
  FX::FXint layoutAnswerRowHeight = 0;
  FX::FXuchar layoutMaximized = 0;
  void fitLearningButtonPaddings();
  void fitQuestionAnswerSplit();
  void fitGradeButtonHeights();
  main_window_icons* icons = nullptr;

  qv_window(const qv_window&);
  qv_window& operator=(const qv_window&);
};

// The error box of a failed save; the changes stay in memory.
void warn_cannot_save(FX::FXWindow* owner);

// A picture given by its "http://" address, downloaded into directory (which
// ends in '/') under the address's file name, made free when taken: 1 with
// result the file, -1 when it failed or was refused (the user was told; an
// "https://" address is never fetched), 0 when the address is no web address
// (a local path).
int download_image(FX::FXWindow* owner, const FX::FXString& address, const FX::FXString& directory,
                   FX::FXString& result);

// The processor clock that times find mode's counting slices; tests install
// their own (null: clock()).
typedef clock_t (*processor_clock)();
void set_find_count_clock(processor_clock source);

// The warning of a database whose start lies ahead of this computer's clock,
// at start-up or after another database was opened.
void warn_started_in_future(FX::FXWindow* owner, bool atStartup);
// Writes the weekday backup when a backup directory is set, and tells the user
// when that failed.
void write_weekday_backup(FX::FXWindow* owner);

// Whether every item of a file in the program's own tagged format lies inside
// a category; false when the file cannot be read.
bool native_qa_well_formed(const char* path);

// Depth-first search of the X window tree below window for the first window
// whose _NET_WM_PID (atom) holds pid; 0 when none. display is the X display.
unsigned long find_window_by_pid(void* display, unsigned long window, unsigned long atom, int pid);
