// The main window's message map, its construction, create and layout, and the
// process-wide state it owns. What each handler does lives in the concern
// files listed in qv_window.h; this file only builds the widget tree, brings
// the window up in its idle state and keeps the learning buttons and the two
// fields fitted to the window's size.
#include "window/qv_window.h"

#include <signal.h>

#include <algorithm>
#include <initializer_list>
#include <ctime>
#include <string>

#include "app/about_box.h"
#include "app/adjust.h"
#include "app/lang.h"
#include "app/myApp.h"
#include "engine/command_line.h"
#include "engine/media.h"
#include "engine/selection.h"
#include "managers/item_stats.h"
#include "managers/searchPanel.h"
#include "net/net_api.h"
#include "net/qv_window_pump.h"
#include "widgets/buttonNoFocus.h"
#include "widgets/buttonVariableVisualPush.h"
#include "widgets/catImgViewer.h"
#include "widgets/clickableLabel.h"
#include "widgets/difPanel.h"
#include "widgets/imageViewer.h"
#include "widgets/myPacker.h"
#include "widgets/myText.h"
#include "window/qv_window_icons.h"

// Idle is the mode the window starts in. fitQuestionAnswerSplit reads this value: in find and
// input mode the two fields get equal halves, in the others the split may follow the text.
unsigned char window_mode = kModeIdle;
// The constructor does not set this pointer. The destructor clears it, but only if it still points
// to the window being destroyed, so the pointer of another window is left alone.
qv_window* main_window = nullptr;
element* current_element = nullptr;
queue_item* current_queue_item = nullptr;

// clang-format off
FXDEFMAP(qv_window) qv_windowMap[] = {
  FXMAPFUNC(SEL_KEYPRESS, 0, qv_window::onKeyPress),
  FXMAPFUNC(SEL_KEYRELEASE, 0, qv_window::onKeyRelease),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_FIND_MODE, qv_window::onCmdFindKind),
  FXMAPFUNC(SEL_UPDATE, qv_window::ID_FIND_MODE, qv_window::onUpdFindKind),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_FIND_IGNORE_CASE, qv_window::onCmdIgnoreCase),
  FXMAPFUNC(SEL_UPDATE, qv_window::ID_FIND_IGNORE_CASE, qv_window::onUpdIgnoreCase),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_FIND_QUESTIONS_ONLY, qv_window::onCmdQuestionsOnly),
  FXMAPFUNC(SEL_UPDATE, qv_window::ID_FIND_QUESTIONS_ONLY, qv_window::onUpdQuestionsOnly),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_FIND_SCOPE, qv_window::onCmdFindScope),
  FXMAPFUNC(SEL_UPDATE, qv_window::ID_FIND_SCOPE, qv_window::onUpdFindScope),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_FIND_CATEGORIES, qv_window::onCmdFindCategories),
  FXMAPFUNC(SEL_UPDATE, qv_window::ID_FIND_CATEGORIES, qv_window::onUpdFindCategories),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_FIND_IGNORE_FILENAMES, qv_window::onCmdIgnoreFilenames),
  FXMAPFUNC(SEL_UPDATE, qv_window::ID_FIND_IGNORE_FILENAMES, qv_window::onUpdIgnoreFilenames),
  FXMAPFUNC(SEL_CHORE, qv_window::ID_DELETE_KNOWLEDGE_MANAGER, qv_window::onChoreDeleteKnowledgeManager),
  FXMAPFUNC(SEL_CHORE, qv_window::ID_DELETE_SEARCH_RESULTS, qv_window::onChoreDeleteSearchResults),
  FXMAPFUNC(SEL_CHORE, qv_window::ID_DELETE_ONLINE_MANAGER, qv_window::onChoreDeleteOnlineManager),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_FULL_SCREEN, qv_window::onCmdFullScreen),
  FXMAPFUNC(SEL_CHANGED, qv_window::ID_QUESTION_EDITOR, qv_window::onChangedFindField),
  FXMAPFUNC(SEL_INSERTED, qv_window::ID_QUESTION_EDITOR, qv_window::onInsertedQuestion),
  FXMAPFUNC(SEL_DELETED, qv_window::ID_QUESTION_EDITOR, qv_window::onDeletedQuestion),
  FXMAPFUNC(SEL_REPLACED, qv_window::ID_QUESTION_EDITOR, qv_window::onReplacedQuestion),
  FXMAPFUNC(SEL_KEYPRESS, qv_window::ID_QUESTION_EDITOR, qv_window::onKeyPressWidget),
  FXMAPFUNC(SEL_KEYRELEASE, qv_window::ID_QUESTION_EDITOR, qv_window::onKeyReleaseWidget),
  FXMAPFUNC(SEL_RIGHTBUTTONRELEASE, qv_window::ID_QUESTION_EDITOR, qv_window::onRightBtnRelease),
  FXMAPFUNC(SEL_CHANGED, qv_window::ID_ANSWER_EDITOR, qv_window::onChangedFindField),
  FXMAPFUNC(SEL_INSERTED, qv_window::ID_ANSWER_EDITOR, qv_window::onInsertedAnswer),
  FXMAPFUNC(SEL_DELETED, qv_window::ID_ANSWER_EDITOR, qv_window::onDeletedAnswer),
  FXMAPFUNC(SEL_REPLACED, qv_window::ID_ANSWER_EDITOR, qv_window::onReplacedAnswer),
  FXMAPFUNC(SEL_KEYPRESS, qv_window::ID_ANSWER_EDITOR, qv_window::onKeyPressWidget),
  FXMAPFUNC(SEL_KEYRELEASE, qv_window::ID_ANSWER_EDITOR, qv_window::onKeyReleaseWidget),
  FXMAPFUNC(SEL_RIGHTBUTTONRELEASE, qv_window::ID_ANSWER_EDITOR, qv_window::onRightBtnRelease),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_OPEN_DATABASE, qv_window::onCmdOpenDatabase),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_KNOWLEDGE_MANAGER, qv_window::onCmdKnowledgeManager),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_ONLINE_MANAGER, qv_window::onCmdOnlineManager),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_READY_MADE_DBS, qv_window::onCmdReadyMadeDbs),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_IMPORT_QA, qv_window::onCmdImportQA),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_NET_IMPORT, qv_window::onCmdNetImport),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_EXPORT_QA, qv_window::onCmdExportQA),
  FXMAPFUNC(SEL_UPDATE, qv_window::ID_EXPORT_QA, qv_window::onUpdExportQA),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_NET_EXPORT, qv_window::onCmdNetExport),
  FXMAPFUNC(SEL_UPDATE, qv_window::ID_NET_EXPORT, qv_window::onUpdNetExport),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_NET_SYNC, qv_window::onCmdNetSync),
  FXMAPFUNC(SEL_CHORE, qv_window::ID_NET_SYNC, qv_window::onCmdNetSync),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_MERGE_DATABASE, qv_window::onCmdMergeDatabase),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_FIND, qv_window::onCmdFind),
  FXMAPFUNC(SEL_UPDATE, qv_window::ID_FIND, qv_window::onUpdFind),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_EDIT_MODE, qv_window::onCmdEditMode),
  FXMAPFUNC(SEL_UPDATE, qv_window::ID_EDIT_MODE, qv_window::onUpdEditMode),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_SAVE, qv_window::onCmdSave),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_DELETE_ITEM, qv_window::onCmdDeleteItem),
  FXMAPFUNC(SEL_UPDATE, qv_window::ID_DELETE_ITEM, qv_window::onUpdDeleteItem),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_RESET_ITEM, qv_window::onCmdResetItem),
  FXMAPFUNC(SEL_UPDATE, qv_window::ID_RESET_ITEM, qv_window::onUpdResetItem),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_REVIEW, qv_window::onCmdReview),
  FXMAPFUNC(SEL_RIGHTBUTTONRELEASE, qv_window::ID_REVIEW, qv_window::onCmdReview),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_INPUT, qv_window::onCmdInput),
  FXMAPFUNC(SEL_RIGHTBUTTONRELEASE, qv_window::ID_INPUT, qv_window::onCmdInput),
  FXMAPFUNC(SEL_KEYPRESS, qv_window::ID_INPUT, qv_window::onKeyPressWidget),
  FXMAPFUNC(SEL_KEYRELEASE, qv_window::ID_INPUT, qv_window::onKeyReleaseWidget),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_NEW, qv_window::onCmdNew),
  FXMAPFUNC(SEL_RIGHTBUTTONRELEASE, qv_window::ID_NEW, qv_window::onCmdNew),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_FORCE, qv_window::onCmdForce),
  FXMAPFUNC(SEL_RIGHTBUTTONRELEASE, qv_window::ID_FORCE, qv_window::onCmdForce),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_ABOUT, qv_window::onCmdAbout),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_LICENSE, qv_window::onCmdLicenseText),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_STOP, qv_window::onCmdStop),
  FXMAPFUNC(SEL_RIGHTBUTTONRELEASE, qv_window::ID_STOP, qv_window::onCmdStop),
  FXMAPFUNC(SEL_KEYPRESS, qv_window::ID_STOP, qv_window::onKeyPressWidget),
  FXMAPFUNC(SEL_KEYRELEASE, qv_window::ID_STOP, qv_window::onKeyReleaseWidget),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_HINT, qv_window::onCmdHint),
  FXMAPFUNC(SEL_RIGHTBUTTONRELEASE, qv_window::ID_HINT, qv_window::onCmdHint),
  FXMAPFUNC(SEL_MIDDLEBUTTONRELEASE, qv_window::ID_HINT, qv_window::onCmdHint),
  FXMAPFUNC(SEL_KEYPRESS, qv_window::ID_HINT, qv_window::onKeyPressWidget),
  FXMAPFUNC(SEL_KEYRELEASE, qv_window::ID_HINT, qv_window::onKeyReleaseWidget),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_GENERAL_STATS, qv_window::onCmdGeneralStats),
  FXMAPFUNC(SEL_UPDATE, qv_window::ID_GENERAL_STATS, qv_window::onUpdStatistics),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_ITEM_STATS, qv_window::onCmdItemStats),
  FXMAPFUNC(SEL_UPDATE, qv_window::ID_ITEM_STATS, qv_window::onUpdItemStats),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_TIPS, qv_window::onCmdHintsTips),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_SCHEDULE, qv_window::onCmdSchedule),
  FXMAPFUNC(SEL_UPDATE, qv_window::ID_SCHEDULE, qv_window::onUpdStatistics),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_HISTORY, qv_window::onCmdHistory),
  FXMAPFUNC(SEL_UPDATE, qv_window::ID_HISTORY, qv_window::onUpdStatistics),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_OK, qv_window::onCmdOK),
  FXMAPFUNC(SEL_UPDATE, qv_window::ID_OK, qv_window::onUpdOK),
  FXMAPFUNC(SEL_KEYPRESS, qv_window::ID_OK, qv_window::onKeyPressWidget),
  FXMAPFUNC(SEL_KEYRELEASE, qv_window::ID_OK, qv_window::onKeyReleaseWidget),
  FXMAPFUNC(SEL_RIGHTBUTTONRELEASE, qv_window::ID_OK, qv_window::onCmdHint),
  FXMAPFUNC(SEL_MIDDLEBUTTONRELEASE, qv_window::ID_OK, qv_window::onCmdHint),
  FXMAPFUNCS(SEL_COMMAND, qv_window::ID_GRADE_0, qv_window::ID_GRADE_5, qv_window::onCmdGrade),
  FXMAPFUNCS(SEL_KEYPRESS, qv_window::ID_GRADE_0, qv_window::ID_GRADE_5, qv_window::onKeyPressGrade),
  FXMAPFUNCS(SEL_KEYRELEASE, qv_window::ID_GRADE_0, qv_window::ID_GRADE_5, qv_window::onKeyReleaseWidget),
  FXMAPFUNC(SEL_CHORE, qv_window::ID_ANN_TRAIN, qv_window::onChoreAnnTrain),
  FXMAPFUNC(SEL_CHORE, qv_window::ID_STATUS_COUNTERS, qv_window::onChoreStatusCounters),
  FXMAPFUNC(SEL_CHORE, qv_window::ID_TITLE, qv_window::onChoreTitle),
  FXMAPFUNC(SEL_CHORE, qv_window::ID_NEW_BUTTON, qv_window::onChoreNewButton),
  FXMAPFUNC(SEL_CHORE, qv_window::ID_SPLASH, qv_window::onChoreSplash),
  FXMAPFUNC(SEL_CHORE, qv_window::ID_WINDOW_PID, qv_window::onChoreWindowPid),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_HELP, qv_window::onCmdHelp),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_HELP_AUTOGRAB, qv_window::onCmdHelpAutoGrab),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_DEFAULT_QUESTION_FONT, qv_window::onCmdDefaultQuestionFont),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_DEFAULT_ANSWER_FONT, qv_window::onCmdDefaultAnswerFont),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_CATEGORY_QUESTION_FONT, qv_window::onCmdCategoryQuestionFont),
  FXMAPFUNC(SEL_UPDATE, qv_window::ID_CATEGORY_QUESTION_FONT, qv_window::onUpdCategoryFonts),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_CATEGORY_ANSWER_FONT, qv_window::onCmdCategoryAnswerFont),
  FXMAPFUNC(SEL_UPDATE, qv_window::ID_CATEGORY_ANSWER_FONT, qv_window::onUpdCategoryFonts),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_CATEGORY_IMAGES, qv_window::onCmdCategoryImages),
  FXMAPFUNC(SEL_UPDATE, qv_window::ID_CATEGORY_IMAGES, qv_window::onUpdCategoryFonts),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_INTERFACE_FONT, qv_window::onCmdInterfaceFont),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_SETTINGS, qv_window::onCmdSettings),
  FXMAPFUNCS(SEL_COMMAND, qv_window::ID_GRADE_COLOR_0, qv_window::ID_BASE_COLOR, qv_window::onCmdAppColors),
  FXMAPFUNCS(SEL_CHANGED, qv_window::ID_GRADE_COLOR_0, qv_window::ID_BASE_COLOR, qv_window::onCmdAppColors),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_TOGGLE_EXEC_TAGS, qv_window::onCmdToggleExecTags),
  FXMAPFUNC(SEL_UPDATE, qv_window::ID_TOGGLE_EXEC_TAGS, qv_window::onUpdExecTags),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_TOGGLE_RANDOM_QUEUE, qv_window::onCmdToggleRandomQueue),
  FXMAPFUNC(SEL_UPDATE, qv_window::ID_TOGGLE_RANDOM_QUEUE, qv_window::onUpdRandomQueue),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_TOGGLE_QUOTES, qv_window::onCmdToggleQuotes),
  FXMAPFUNC(SEL_UPDATE, qv_window::ID_TOGGLE_QUOTES, qv_window::onUpdQuotes),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_TOGGLE_SPLASH, qv_window::onCmdToggleSplash),
  FXMAPFUNC(SEL_UPDATE, qv_window::ID_TOGGLE_SPLASH, qv_window::onUpdSplash),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_TOGGLE_BEEP, qv_window::onCmdToggleBeep),
  FXMAPFUNC(SEL_UPDATE, qv_window::ID_TOGGLE_BEEP, qv_window::onUpdBeep),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_BOLD_STATE, qv_window::onCmdBoldState),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_UNDERLINE_STATE, qv_window::onCmdUnderlineState),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_STRIKE_OUT_STATE, qv_window::onCmdStrikeOutState),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_COLOR_STATE, qv_window::onCmdColorState),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_TYPING_COLOR, qv_window::showTypingColor),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_UNDO, qv_window::onCmdUndo),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_REDO, qv_window::onCmdRedo),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_CATEGORY_BACKGROUND, qv_window::onCmdCategoryBackground),
  FXMAPFUNC(SEL_UPDATE, qv_window::ID_CATEGORY_BACKGROUND, qv_window::onUpdCurrentCategory),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_CHANGE_CATEGORY, qv_window::onCmdChangeCategory),
  FXMAPFUNC(SEL_UPDATE, qv_window::ID_CHANGE_CATEGORY, qv_window::onUpdChangeCategory),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_CATEGORY_FONT_COLOR, qv_window::onCmdCategoryFontColor),
  FXMAPFUNC(SEL_UPDATE, qv_window::ID_CATEGORY_FONT_COLOR, qv_window::onUpdCurrentCategory),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_USE_CATEGORIES, qv_window::onCmdUseCategories),
  FXMAPFUNC(SEL_UPDATE, qv_window::ID_USE_CATEGORIES, qv_window::onUpdUseCategories),
  FXMAPFUNC(SEL_CHORE, qv_window::ID_SAVE_DB, qv_window::onChoreSave),
  FXMAPFUNC(SEL_CHORE, qv_window::ID_SAVE_COUNTDOWN, qv_window::onChoreSaveCountdown),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_CATEGORY_PREFIX_MODE, qv_window::onCmdCategoryPrefixMode),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_WEBSITE, qv_window::onCmdWebsite),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_QUIT, qv_window::onCmdQuit),
  FXMAPFUNC(SEL_CHORE, qv_window::ID_QUIT, qv_window::onCmdQuit),
  FXMAPFUNC(SEL_SIGNAL, qv_window::ID_QUIT, qv_window::onCmdQuit),
  FXMAPFUNC(SEL_CHORE, qv_window::ID_ANN_INIT, qv_window::onChoreAnnInit),
  FXMAPFUNC(SEL_TIMEOUT, qv_window::ID_CLIPBOARD_POLL, qv_window::onTimeoutClipboard),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_QA_AUTOSCALING, qv_window::onCmdQAAutoscaling),
  FXMAPFUNC(SEL_UPDATE, qv_window::ID_QA_AUTOSCALING, qv_window::onUpdQAAutoscaling),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_SWITCH_QA, qv_window::onCmdSwitchQA),
  FXMAPFUNC(SEL_UPDATE, qv_window::ID_SWITCH_QA, qv_window::onUpdSwitchQA),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_GRADE_LABELS, qv_window::onCmdGradeLabels),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_ALWAYS_ON_TOP, qv_window::onCmdAlwaysOnTop),
  FXMAPFUNC(SEL_UPDATE, qv_window::ID_ALWAYS_ON_TOP, qv_window::onUpdAlwaysOnTop),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_CHECK_VERSION, qv_window::onCmdToggleCheckVersion),
  FXMAPFUNC(SEL_UPDATE, qv_window::ID_CHECK_VERSION, qv_window::onUpdCheckVersion),
  FXMAPFUNC(SEL_CHORE, qv_window::ID_CHECK_VERSION, qv_window::onChoreCheckVersion),
  FXMAPFUNC(SEL_CHORE, qv_window::ID_ANN_CHECK, qv_window::onChoreAnnCheck),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_DUPLICATE_SCOPE, qv_window::onCmdDuplicateScope),
  FXMAPFUNC(SEL_UPDATE, qv_window::ID_DUPLICATE_SCOPE, qv_window::onUpdDuplicateScope),
  FXMAPFUNC(SEL_CHORE, qv_window::ID_RESCHEDULE, qv_window::onChoreReschedule),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_IMAGES, qv_window::onCmdImages),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_SOUNDS, qv_window::onCmdSounds),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_LINK, qv_window::onCmdLink),
  FXMAPFUNC(SEL_UPDATE, qv_window::ID_LINK, qv_window::onUpdStyleButtons),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_SET_QA_IMAGE, qv_window::onCmdSetQAImage),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_REMOVE_IMAGE, qv_window::onCmdRemoveImage),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_BOLD, qv_window::onCmdBold),
  FXMAPFUNC(SEL_UPDATE, qv_window::ID_BOLD, qv_window::onUpdStyleButtons),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_COLOR, qv_window::onCmdColor),
  FXMAPFUNC(SEL_UPDATE, qv_window::ID_COLOR, qv_window::onUpdColorButton),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_UNDERLINE, qv_window::onCmdUnderline),
  FXMAPFUNC(SEL_UPDATE, qv_window::ID_UNDERLINE, qv_window::onUpdStyleButtons),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_STRIKE_OUT, qv_window::onCmdStrikeOut),
  FXMAPFUNC(SEL_UPDATE, qv_window::ID_STRIKE_OUT, qv_window::onUpdStyleButtons),
  FXMAPFUNCS(SEL_COMMAND, qv_window::ID_QUESTION_IMAGE, qv_window::ID_DROPPED_IMAGE, qv_window::onCmdItemImage),
  FXMAPFUNCS(SEL_COMMAND, qv_window::ID_CATEGORY_QUESTION_PICTURE, qv_window::ID_CATEGORY_ANSWER_PICTURE,
             qv_window::onCmdCategoryPicture),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_DROPPED_SOUND, qv_window::onCmdDroppedSound),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_AND_VICE_VERSA, qv_window::onCmdAndViceVersa),
  FXMAPFUNCS(SEL_COMMAND, qv_window::ID_TO_QUESTION_EDITOR, qv_window::ID_TO_ANSWER_EDITOR,
             qv_window::onCmdFieldNavigate),
  FXMAPFUNC(SEL_CHORE, qv_window::ID_DETECT_PLAYER, qv_window::onChoreDetectPlayer),
  FXMAPFUNCS(SEL_CHORE, qv_window::ID_FIND_COUNT_START, qv_window::ID_FIND_COUNT_CONTINUE,
             qv_window::onChoreFindCount),
  FXMAPFUNC(SEL_UPDATE, qv_window::ID_QUESTION_IMAGE_POSITION, qv_window::onCmdQuestionImagePosition),
  FXMAPFUNC(SEL_UPDATE, qv_window::ID_ANSWER_IMAGE_POSITION, qv_window::onCmdAnswerImagePosition),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_CANCEL_GRADE, qv_window::onCmdCancelGrade),
  FXMAPFUNC(SEL_UPDATE, qv_window::ID_CANCEL_GRADE, qv_window::onUpdCancelGrade),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_SPLITTER, qv_window::onCmdSplitter),
  FXMAPFUNC(SEL_CHORE, qv_window::ID_PRELOAD_ANSWER_IMAGE, qv_window::onChorePreloadAnswerImage),
  FXMAPFUNC(SEL_CHORE, qv_window::ID_MEDIA_IMAGES, qv_window::onChoreMediaImages),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_SWITCH_FOCUS, qv_window::onCmdSwitchFocus),
  FXMAPFUNC(SEL_LEFTBUTTONPRESS, qv_window::ID_QUESTION_IMAGE_VIEW, qv_window::onCmdViewQuestionImage),
  FXMAPFUNC(SEL_MIDDLEBUTTONRELEASE, qv_window::ID_QUESTION_IMAGE_VIEW, qv_window::onCmdSetQAImage),
  FXMAPFUNC(SEL_RIGHTBUTTONRELEASE, qv_window::ID_QUESTION_IMAGE_VIEW, qv_window::onRightBtnRelease),
  FXMAPFUNC(SEL_LEFTBUTTONPRESS, qv_window::ID_ANSWER_IMAGE_VIEW, qv_window::onCmdViewAnswerImage),
  FXMAPFUNC(SEL_MIDDLEBUTTONRELEASE, qv_window::ID_ANSWER_IMAGE_VIEW, qv_window::onCmdSetQAImage),
  FXMAPFUNC(SEL_RIGHTBUTTONRELEASE, qv_window::ID_ANSWER_IMAGE_VIEW, qv_window::onRightBtnRelease),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_MIX_REVIEWS, qv_window::onCmdToggleMixReviews),
  FXMAPFUNC(SEL_UPDATE, qv_window::ID_MIX_REVIEWS, qv_window::onUpdMixReviews),
  FXMAPFUNC(SEL_CLICKED, qv_window::ID_CATEGORY_LABEL, qv_window::onCmdChangeCategory),
  FXMAPFUNC(SEL_RIGHTBUTTONRELEASE, qv_window::ID_CATEGORY_LABEL, qv_window::onCategoryLabelMenu),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_INPUT_TO_QUEUE, qv_window::onCmdToggleInputToQueue),
  FXMAPFUNC(SEL_UPDATE, qv_window::ID_INPUT_TO_QUEUE, qv_window::onUpdInputToQueue),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_TEXT_MARGIN, qv_window::onCmdTextMargin),
  FXMAPFUNC(SEL_UPDATE, qv_window::ID_TEXT_MARGIN, qv_window::onUpdTextMargin),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_PLAY_QUESTION_SOUND, qv_window::onCmdPlayQuestionSound),
  FXMAPFUNC(SEL_UPDATE, qv_window::ID_PLAY_QUESTION_SOUND, qv_window::onUpdQuestionSoundButton),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_PLAY_ANSWER_SOUND, qv_window::onCmdPlayAnswerSound),
  FXMAPFUNC(SEL_UPDATE, qv_window::ID_PLAY_ANSWER_SOUND, qv_window::onUpdAnswerSoundButton),
  FXMAPFUNC(SEL_CHORE, qv_window::ID_DEDUP_QUEUE, qv_window::onChoreDedupQueue),
  FXMAPFUNC(SEL_CHORE, qv_window::ID_DEDUP, qv_window::onChoreDedup),
  FXMAPFUNC(SEL_CHORE, qv_window::ID_LOAD_QUOTES, qv_window::onChoreQuotes),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_EDITOR_FOCUS, qv_window::onCmdEditorFocus),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_CHARACTER_PICKER, qv_window::onCmdCharacterPicker),
  FXMAPFUNC(SEL_UPDATE, qv_window::ID_CHARACTER_PICKER, qv_window::onUpdCharacterPicker),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_NET_QUERY, qv_window::onCmdNetQuery),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_DUPLICATE_MANAGER, qv_window::onCmdDuplicateManager),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_DIFFICULT_ITEMS_MANAGER, qv_window::onCmdDifficultItemsManager),
  FXMAPFUNC(SEL_TIMEOUT, qv_window::ID_ENABLE_GRADES, qv_window::onTimeoutGradeButtons),
  FXMAPFUNC(SEL_TIMEOUT, qv_window::ID_ENABLE_OK, qv_window::onTimeoutOKButton),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_SYNC_MEDIA, qv_window::onCmdToggleSyncMedia),
  FXMAPFUNC(SEL_UPDATE, qv_window::ID_SYNC_MEDIA, qv_window::onUpdSyncMedia),
  FXMAPFUNC(SEL_CHORE, qv_window::ID_BACKUP_REMINDER, qv_window::onChoreBackupReminder),
  FXMAPFUNCS(SEL_COMMAND, qv_window::ID_CASE_UPPER, qv_window::ID_CASE_LOWER, qv_window::onCmdChangeCase),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_SOFT_STICK_FROM, qv_window::onCmdSoftStickFrom),
  FXMAPFUNC(SEL_UPDATE, qv_window::ID_SOFT_STICK_FROM, qv_window::onUpdSoftStickFrom),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_HARD_STICK_FROM, qv_window::onCmdHardStickFrom),
  FXMAPFUNC(SEL_UPDATE, qv_window::ID_HARD_STICK_FROM, qv_window::onUpdHardStickFrom),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_SOFT_STICK_TO, qv_window::onCmdSoftStickTo),
  FXMAPFUNC(SEL_UPDATE, qv_window::ID_SOFT_STICK_TO, qv_window::onUpdSoftStickTo),
  FXMAPFUNC(SEL_COMMAND, qv_window::ID_HARD_STICK_TO, qv_window::onCmdHardStickTo),
  FXMAPFUNC(SEL_UPDATE, qv_window::ID_HARD_STICK_TO, qv_window::onUpdHardStickTo),
  FXMAPFUNCS(SEL_COMMAND, qv_window::ID_PICK_SOFT_STICK_FROM, qv_window::ID_PICK_HARD_STICK_FROM,
             qv_window::onCmdStickFrom),
  FXMAPFUNCS(SEL_COMMAND, qv_window::ID_PICK_SOFT_STICK_TO, qv_window::ID_PICK_HARD_STICK_TO,
             qv_window::onCmdStickTo),
};
// clang-format on

FXIMPLEMENT(qv_window, FXMainWindow, qv_windowMap, ARRAYNUMBER(qv_windowMap))

namespace {

// The four signals that end the program through the close path.
const int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

// Chores and timers the window posts; all are withdrawn when it goes, so that
// none reaches a deleted window.
const FXSelector kWindowChores[] = {
    main_window_ids::ID_DELETE_KNOWLEDGE_MANAGER, main_window_ids::ID_DELETE_SEARCH_RESULTS,
    main_window_ids::ID_DELETE_ONLINE_MANAGER, main_window_ids::ID_NET_SYNC, main_window_ids::ID_ANN_TRAIN,
    main_window_ids::ID_STATUS_COUNTERS, main_window_ids::ID_TITLE, main_window_ids::ID_NEW_BUTTON,
    main_window_ids::ID_SPLASH, main_window_ids::ID_WINDOW_PID, main_window_ids::ID_SAVE_DB,
    main_window_ids::ID_SAVE_COUNTDOWN, main_window_ids::ID_QUIT, main_window_ids::ID_ANN_INIT,
    main_window_ids::ID_CHECK_VERSION, main_window_ids::ID_ANN_CHECK, main_window_ids::ID_RESCHEDULE,
    main_window_ids::ID_DETECT_PLAYER, main_window_ids::ID_FIND_COUNT_START,
    main_window_ids::ID_FIND_COUNT_CONTINUE, main_window_ids::ID_PRELOAD_ANSWER_IMAGE,
    main_window_ids::ID_MEDIA_IMAGES, main_window_ids::ID_DEDUP_QUEUE, main_window_ids::ID_DEDUP,
    main_window_ids::ID_LOAD_QUOTES, main_window_ids::ID_BACKUP_REMINDER,
};
// Kept apart from the chores because FOX withdraws a timer with removeTimeout and a chore with
// removeChore. A timer newly posted to the window needs its id here, or it could fire at a deleted
// target.
const FXSelector kWindowTimers[] = {main_window_ids::ID_CLIPBOARD_POLL, main_window_ids::ID_ENABLE_GRADES,
                                    main_window_ids::ID_ENABLE_OK};

// The learning buttons all look alike: default-capable, sunken frame, no
// side padding; top and bottom padding per button.
constexpr FXuint kLearningButton = BUTTON_DEFAULT | FRAME_SUNKEN;

// The pane separators take the separator's own shadow colour as their line.
template <class separator>
separator* shadow_line(FXComposite* parent, FXuint options) {
  // SEPARATOR_LINE draws its line in the border colour, which is why that colour is replaced. The
  // parent owns the separator and deletes it, so a caller that has no further use for it may drop
  // the returned pointer.
  separator* s = new separator(parent, SEPARATOR_LINE | options);
  s->setBorderColor(s->getShadowColor());
  return s;
}

// Gives only the vertical part of the alignment; the callers combine it with IMAGEVIEW_RIGHT. A
// position of 1 is top and 3 is bottom, while 2 or any other stored number falls through to 0,
// which sets neither bit and so centres the picture vertically.
FXuint image_alignment(int position) {
  switch (position) {
    case 1: return IMAGEVIEW_TOP;
    case 3: return IMAGEVIEW_BOTTOM;
    default: return 0;  // the middle
  }
}

}  // namespace

// Builds the whole widget tree but shows nothing; create() does that later. The settings in
// application must be loaded beforehand, since even the base class takes its position and size
// from them. The order of the steps matters: icons come before the toolbar that uses them, the
// splitter before its two panes, and the grade buttons before their colours.
qv_window::qv_window(FXApp* app)
    : FXMainWindow(app, "Tellumo", nullptr, nullptr, DECOR_ALL, application->x, application->y,
                   application->width, application->height, 0, 0, 0, 0, 0, 0) {
  myApp* s = application;
  // FOX identifies drag types by name and hands back an id. The ids are kept in application, where
  // other widgets can compare them with what is being dragged. text/uri-list is the standard type
  // under which file managers offer dropped files.
  s->myDragTypeTreeList = app->registerDragType("myDragTypeTreeList");
  s->myDragTypeList = app->registerDragType("myDragTypeList");
  qaWithTagsDragType = app->registerDragType("TLQAWithTags");
  uriListDragType = app->registerDragType("text/uri-list");
  net_set_idle_callback(net_pump_callback);

  // path_to_dir_form changes a std::string in place, while the settings hold toolkit strings. Both
  // paths are therefore copied out, converted and written back; without the writing back the
  // conversion would be lost.
  std::string images = s->imgs_from_internet_path.text(), sounds = s->snds_from_internet_path.text();
  path_to_dir_form(images);
  path_to_dir_form(sounds);
  s->imgs_from_internet_path = images.c_str();
  s->snds_from_internet_path = sounds.c_str();

  lastGradeRecord = new last_grade_record;
  // The window owns the icon set and windowIcon and deletes both in its destructor. programIcon is
  // merely a second pointer into the set, so it must not be deleted separately.
  icons = new main_window_icons(app);
  programIcon = icons->program;
  windowIcon = make_program_icon(app);
  setMiniIcon(programIcon);
  setIcon(windowIcon);

  // The menu bar and the toolbar buttons share this one strip. Children are placed from left to
  // right in the order they are created, so the menu bar has to be made before buildToolbar adds
  // its buttons.
  topBar = new FXHorizontalFrame(this, LAYOUT_FILL_X, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0);
  menuBar = new FXMenuBar(topBar, LAYOUT_CENTER_Y, 0, 0, 0, 0, 0, 0, 0, 0);
  // Keeps the bar at least 18 pixels high even with a small interface font.
  new FXFrame(menuBar, FRAME_NONE | LAYOUT_FIX_HEIGHT, 0, 0, 0, 18, 0, 0, 0, 0);
  buildToolbar();
  buildMenus();

  mainFrame = new FXVerticalFrame(this, LAYOUT_FILL_X | LAYOUT_FILL_Y, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0);
  topSeparator = shadow_line<FXHorizontalSeparator>(mainFrame, LAYOUT_FILL_X);
  // The widgets are created in nearly the same order for both positions of the status bar, and the
  // layout hints do the moving. In mode 1 the splitter is packed against the bottom, which leaves
  // the status bar and its separator under the top line. In the other modes the status bar is
  // packed against the bottom instead.
  const bool statusAtTop = s->status_bar_mode == 1;
  // SPLITTER_REVERSED anchors the split at the far side: when the window is resized, the button
  // column keeps its width and the pane with the fields takes the difference. The window is the
  // splitter's target, so a drag of the bar arrives in onCmdSplitter.
  splitter = new FXSplitter(mainFrame, this, ID_SPLITTER,
                            SPLITTER_REVERSED | SPLITTER_TRACKING | LAYOUT_FILL_X | LAYOUT_FILL_Y |
                                (statusAtTop ? LAYOUT_BOTTOM : 0));
  // A bar one pixel wide in the separators' shadow colour looks like one more separator line,
  // though it can still be dragged.
  splitter->setBarSize(1);
  splitter->setBackColor(topSeparator->getShadowColor());
  statusFrame = new FXHorizontalFrame(mainFrame, LAYOUT_FILL_X | (statusAtTop ? 0 : LAYOUT_BOTTOM), 0, 0, 0,
                                      0, 0, 0, 0, 0, 0, 0);
  // This separator exists only when the status bar is at the top, where a line is needed between
  // it and the fields. In the other modes it is not created.
  if (statusAtTop) statusSeparator = shadow_line<FXHorizontalSeparator>(mainFrame, LAYOUT_FILL_X);
  buildStatusBar();
  createStatusCounters(true);

  // This has to be the splitter's first child, because panes are placed in creation order.
  // buildButtonColumn adds the second one further down and so ends up on the right.
  FXHorizontalFrame* pane =
      new FXHorizontalFrame(splitter, LAYOUT_FILL_X | LAYOUT_FILL_Y, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  shadow_line<FXVerticalSeparator>(pane, LAYOUT_FILL_Y);
  FXVerticalFrame* column =
      new FXVerticalFrame(pane, LAYOUT_FILL_X | LAYOUT_FILL_Y, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  // Created first but packed against the bottom, so it stays below the panels and fields that are
  // added to the column after it.
  shadow_line<FXHorizontalSeparator>(column, LAYOUT_FILL_X | LAYOUT_BOTTOM);
  // The search panel, the difficult items panel and the fields stack from top to bottom in this
  // order. create() hides both panels, and the fields then fill the column.
  searchBar = new searchPanel(column, this);
  difficultPanel = new difPanel(column, this);
  buildFields(column);
  buildButtonColumn();

  buildPopups();
  // Needs both editors, so it cannot come before buildFields. It leaves no undo steps behind from
  // the building of the window.
  clearFieldsUndo();
  installKeyAccelerators();
  for (int g = 0; g < kGradeCount; ++g) setButtonColors(gradeButtons[g], s->gradeColor(g));
  changeCategoryEntry->disable();
  // The last argument, FALSE, makes FOX deliver the signal from the event loop and not from inside
  // the signal handler itself. onCmdQuit can thus run the same code for a signal as for the menu
  // command, including calls that are forbidden in a signal handler.
  for (int sig : kQuitSignals) app->addSignal(sig, this, ID_QUIT, FALSE);
  // Comes last because it works on the tip and help texts that the steps above have set. A widget
  // given its marker after this call would keep the bare marker as its help text.
  apply_help_markers(this);
}

// Creates the buttons from a table that pairs each member pointer with its icon and command, so
// the table's order is the order on screen. A further button needs a row here, a member of the
// same type and an entry for its command in the message map.
void qv_window::buildToolbar() {
  struct tool {
    buttonNoFocus* qv_window::*member;
    FXIcon* icon;
    FXSelector id;
  };
  // The table is not static because it reads the icon pointers of this window. The constructor
  // must therefore have filled icons before calling this method.
  const tool tools[] = {
      {&qv_window::andViceVersaButton, icons->andViceVersa, ID_AND_VICE_VERSA},
      {&qv_window::boldButton, icons->bold, ID_BOLD},
      {&qv_window::underlineButton, icons->underline, ID_UNDERLINE},
      {&qv_window::strikeOutButton, icons->strikeOut, ID_STRIKE_OUT},
      {&qv_window::colorButton, icons->color, ID_COLOR},
      {&qv_window::imageButton, icons->pictures, ID_IMAGES},
      {&qv_window::soundButton, icons->sound, ID_SOUNDS},
      {&qv_window::linkButton, icons->link, ID_LINK},
  };
  // Narrow enough that the eight buttons fit beside the menu titles in a
  // window of the default width.
  constexpr FXint kSidePad = 8;
  // The buttons have no text, so their width is the icon's plus the frame and the padding. With 8
  // pixels on either side, the eight buttons spend 8 * 16 = 128 pixels on padding alone, which is
  // what has to be watched when one is added.
  for (const tool& t : tools)
    this->*t.member = new buttonNoFocus(topBar, FXString::null, t.icon, this, t.id, FRAME_LINE | LAYOUT_FILL_Y,
                                        0, 0, 0, 0, kSidePad, kSidePad, 0, 0);
  // Another borrowed pointer into the icon set, which is deleted together with the set and not
  // through this member.
  colorButtonIcon = icons->color;
  // The help text "@" becomes the tooltip with a full stop (apply_help_markers).
  andViceVersaButton->setTipText(
      lang_text("And vice versa mode: items are also added with reversed question-answer",
                "Tryb \"I vice versa\": dodawane są też elementy z odwróconym pytaniem-odpowiedzią."));
  andViceVersaButton->setHelpText("@");
  // Shows the stored setting from the start, so the button already looks pressed if the mode was
  // left on.
  andViceVersaButton->setState(application->and_vice_versa ? STATE_ENGAGED : STATE_UP);
}

// Builds two rows with the same parts: a sound button, an editor, a category picture and an item
// picture. Everything but the editor is packed against the right edge in creation order, so the
// sound button is outermost, the category picture is next to it and the item picture lies beside
// the text. The editor takes the width that is left.
void qv_window::buildFields(FXComposite* parent) {
  myApp* s = application;
  // The last argument puts 2 pixels between the two rows. fitQuestionAnswerSplit subtracts the
  // same 2 pixels when it works out the question's height, so the two numbers must change
  // together.
  fieldsFrame = new FXVerticalFrame(parent, LAYOUT_FILL_X | LAYOUT_FILL_Y, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2);
  // With autoscaling the question row has a fixed height, which fitQuestionAnswerSplit sets, and
  // the answer row fills the rest. Without it both rows fill and the toolkit divides the height
  // evenly. The hint is chosen here, when the row is built.
  const FXuint rowHeight = s->qaautoscaling ? LAYOUT_FIX_HEIGHT : LAYOUT_FILL_Y;
  questionRow =
      new FXHorizontalFrame(fieldsFrame, LAYOUT_FILL_X | rowHeight, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  answerRow = new FXHorizontalFrame(fieldsFrame, LAYOUT_FILL_X | LAYOUT_FILL_Y, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);

  const FXuint soundOptions = FRAME_LINE | LAYOUT_FILL_Y | LAYOUT_RIGHT;
  // The picture views have a fixed width that starts at 0 and show no scroll bars. They take no
  // room from the text until they are given a width and shown.
  const FXuint viewOptions = LAYOUT_RIGHT | LAYOUT_FIX_WIDTH | LAYOUT_FILL_Y | IMAGEVIEW_RIGHT | HSCROLLER_NEVER |
                             VSCROLLER_NEVER;
  questionSoundButton = new buttonNoFocus(questionRow, FXString::null, icons->sound, this, ID_PLAY_QUESTION_SOUND,
                                          soundOptions, 0, 0, 0, 0, 3, 3, 3, 3);
  questionEditor = new myText(questionRow, this, ID_QUESTION_EDITOR, TEXT_WORDWRAP | LAYOUT_FILL_X | LAYOUT_FILL_Y);
  questionCategoryView =
      new catImgViewer(questionRow, this, ID_QUESTION_CATEGORY_VIEW, viewOptions | IMAGEVIEW_TOP);
  questionImageView = new imageViewer(questionRow, s->qimg_pos, true, this, ID_QUESTION_IMAGE_VIEW,
                                      viewOptions | image_alignment(s->qimg_pos));
  answerSoundButton = new buttonNoFocus(answerRow, FXString::null, icons->sound, this, ID_PLAY_ANSWER_SOUND,
                                        soundOptions, 0, 0, 0, 0, 3, 3, 3, 3);
  answerEditor = new myText(answerRow, this, ID_ANSWER_EDITOR, TEXT_WORDWRAP | LAYOUT_FILL_X | LAYOUT_FILL_Y);
  answerCategoryView = new catImgViewer(answerRow, this, ID_ANSWER_CATEGORY_VIEW, viewOptions | IMAGEVIEW_TOP);
  answerImageView = new imageViewer(answerRow, s->aimg_pos, false, this, ID_ANSWER_IMAGE_VIEW,
                                    viewOptions | image_alignment(s->aimg_pos));
  // Hands the answer editor to the question editor, so it has to wait until both exist.
  questionEditor->setAnswerField(answerEditor);
  // Hidden widgets are left out of the layout, so an item without sounds or pictures gives its
  // editors the full width. The fitting code tests shown() for the same reason and skips pictures
  // that are not on display.
  for (FXWindow* hidden : std::initializer_list<FXWindow*>{questionSoundButton, questionCategoryView,
                                                            questionImageView, answerSoundButton,
                                                            answerCategoryView, answerImageView})
    hidden->hide();
  // A null font means that none has been chosen; the editor then keeps the font it was created
  // with.
  if (s->afont) answerEditor->setFont(s->afont);
  if (s->qfont) questionEditor->setFont(s->qfont);
}

// Each button takes a strip from the top or bottom of the space its predecessors left, so creation
// order decides the arrangement. Stop, Hint, OK and the grades go down from the top, while Force,
// New and Input go up from the bottom. Buttons of all modes live in this one column, and the
// current mode shows the ones it needs.
void qv_window::buildButtonColumn() {
  myApp* s = application;
  // No padding or spacing: the grade buttons share the column's height
  // exactly.
  buttonColumn = new myPacker(splitter, LAYOUT_FILL_Y | LAYOUT_FIX_WIDTH, 0, 0, s->grades_width, 0, 0, 0, 0, 0,
                              0, 0);
  // A first value taken from the stored setting. layout() compares it with the window's real state
  // on each pass and corrects it if they differ.
  buttonColumn->noRightBorder = s->maximized != 0;
  // Bundles a button's layout options with its padding, so that the calls below stay on one line.
  // The vertical value is used both above and below the text: 20 makes a button 40 pixels taller
  // than its text and frame.
  auto pad = [](FXuint options, FXint vertical) {
    return std::pair<FXuint, FXint>(kLearningButton | options, vertical);
  };
  // FOX splits the text at the tabs into label, tooltip and help text. The two tabs in a row leave
  // the tooltip empty and put the description into the help text. An ampersand in the label marks
  // the hot key.
  auto learning = [&](const FXString& text, FXSelector id, std::pair<FXuint, FXint> style) {
    return new buttonVariableVisualPush(buttonColumn, text, nullptr, this, id, style.first, 0, 0, 0, 0, 0, 0,
                                        style.second, style.second);
  };
  auto plain = [&](const FXString& text, FXSelector id, std::pair<FXuint, FXint> style) {
    return new tlButton(buttonColumn, text, nullptr, this, id, style.first, 0, 0, 0, 0, 0, 0, style.second,
                        style.second);
  };
  const FXuint top = LAYOUT_SIDE_TOP | LAYOUT_FILL_X;
  const FXuint bottom = LAYOUT_SIDE_BOTTOM | LAYOUT_FILL_X;
  stopButton = plain("Stop", ID_STOP, pad(top, 7));
  hintButton = learning(lang_text("&Hint\t\tShow next letter in the answer.",
                                  "Pora&da\t\tPodpowiedź (pokazuje następną literę odpowiedzi)."),
                        ID_HINT, pad(top, 9));
  okButton = plain("OK", ID_OK, pad(top | LAYOUT_FILL_Y, 7));
  // The index is the grade itself, so both lists must run from 0 to 5. The same index selects the
  // command, ID_GRADE_0 + g, which needs the grade ids to be consecutive, as the ranges in the
  // message map do too. The second interface language shows digits in place of names.
  static const char* const kGradeNames[kGradeCount] = {"Null", "Fail", "Poor", "Pass", "Good", "Ideal"};
  static const char* const kGradeDigits[kGradeCount] = {"0", "1", "2", "3", "4", "5"};
  // With automatic heights the grade buttons take the height given to them. Otherwise they start
  // at their natural height, and fitGradeButtonHeights fixes it later only if they do not fit.
  const FXuint fixed = s->auto_scalling_grades_height ? LAYOUT_FIX_HEIGHT : 0;
  // Counts down because each button is packed below the one before it: grade 5 ends up at the top
  // and grade 0 at the bottom.
  for (int g = kGradeCount - 1; g >= 0; --g)
    gradeButtons[g] = plain(lang_text(kGradeNames[g], kGradeDigits[g]), ID_GRADE_0 + g,
                            pad(top | fixed, s->gradePadding(g)));

  // When the default category is always used there is nothing to choose, so the descriptions leave
  // out the right click. Only the texts differ; the buttons and their commands are the same in
  // both cases.
  const bool choose = !s->alwaysdefaultcat;
  // The first button packed against the bottom becomes the lowest one. New and Input follow and
  // are stacked above it.
  forceButton = learning(
      choose ? lang_text("Force\t\tForce reviews ahead-of-schedule (right-mouse-click to select categories).",
                         "Wymuś\t\tWymusza powtórki (aby wybrać kategorie wciśnij prawy przycisk myszy).")
             : lang_text("Force\t\tForce executing reviews even before the scheduled review time.",
                         "Wymuś\t\tWymusza powtórki elementów, które nie są wyznaczone do powtórki na dzisiaj."),
      ID_FORCE, pad(bottom, 6));
  // The padding of 20, here and for Input, equals kRoomyPad in fitLearningButtonPaddings. That
  // method goes back to its own constant whenever the column has room, so a change made only here
  // would be undone by a later layout.
  newButton = learning(
      choose ? lang_text("New\t\tLearn new items from queue (right-mouse-click to select categories).",
                         "Nowe\t\tNauka elementów z kolejki (aby wybrać kategorie wciśnij prawy przycisk myszy).")
             : lang_text("New\t\tLearn new items from queue.", "Nowe\t\tNauka elementów z kolejki."),
      ID_NEW, pad(bottom, 20));
  inputButton = learning(
      lang_text("Input\t\tAdd new items (right-mouse-click to enable auto-grab-clipboard mode).",
                "Dodaj\t\tDodaje jednostki (aby włączyć tryb przechwytywania schowka wciśnij prawy przycisk "
                "myszy)."),
      ID_INPUT, pad(bottom, 20));
  // Created last so that it gets whatever height the other visible buttons leave over. With
  // LAYOUT_FILL_Y it is the button that grows and shrinks with the window in the idle state.
  reviewButton = learning(
      choose ? lang_text("Review\t\tExecute scheduled reviews for today (right-mouse-click to select categories).",
                         "Nauka\t\tPrezentuje elementy do powtórki na dzisiaj (aby wybrać kategorie wciśnij prawy "
                         "przycisk myszy).")
             : lang_text("Review\t\tExecute scheduled reviews for today.",
                         "Nauka\t\tPrezentuje elementy do powtórki na dzisiaj."),
      ID_REVIEW, pad(top | LAYOUT_FILL_Y, 15));
  // Stop and the grade buttons are not in this list; create() hides them. It also shows Review,
  // Input and Force again.
  for (FXWindow* hidden : std::initializer_list<FXWindow*>{hintButton, okButton, reviewButton, inputButton,
                                                            newButton, forceButton})
    hidden->hide();
}

// Registers keys for four commands, with a null where a menu entry would be passed. Each slot
// number is raised by 81 on the way: undo at slot 48 is passed as 129, redo as 130, the focus
// switch as 125 and full screen as 113.
void qv_window::installKeyAccelerators() {
  struct binding {
    int slot;
    FXSelector command;
  };
  // Keys that act without a menu entry of their own.
  static const binding kBindings[] = {
      {48, ID_UNDO}, {49, ID_REDO}, {44, ID_SWITCH_FOCUS}, {32, ID_FULL_SCREEN}};
  for (const binding& b : kBindings) setMenuHotkey(nullptr, 81 + b.slot, b.command);
}

// Cuts off everything that could still call into the window before it frees what the handlers use.
// The widget tree itself is not deleted here: FOX deletes child widgets in the base class
// destructor, which runs after this body.
qv_window::~qv_window() {
  FXApp* app = getApp();
  for (FXSelector chore : kWindowChores) app->removeChore(this, chore);
  for (FXSelector timer : kWindowTimers) app->removeTimeout(this, timer);
  // Without this a signal arriving later would still be sent to the deleted window, since the
  // application keeps the plain target pointer.
  for (int sig : kQuitSignals) app->removeSignal(sig);
  if (main_window == this) main_window = nullptr;
  // Menu panes and popups are owned windows, not children: they go first,
  // then the pictures they show.
  FXMenuPane* panes[] = {fileMenu,          sharedKnowledgeMenu, importExportMenu, networkMenu,
                         editMenu,          stickingMenu,        softStickToMenu,  hardStickToMenu,
                         softStickFromMenu, hardStickFromMenu,   currentCategoryMenu, statisticsMenu,
                         optionsMenu,       fontsMenu,           helpMenu,         questionPopup,
                         answerPopup};
  for (FXMenuPane* p : panes) delete p;
  // Deleting a null pointer does nothing, so the members that are filled only on demand need no
  // test here or below.
  delete itemStatsWindow;
  delete icons;
  delete windowIcon;
  delete lastGradeRecord;
  delete quotesText;
  delete questionCategoryFont;
  delete answerCategoryFont;
  delete preloadedAnswerImage;
  // The two filters are released with free, so whoever fills them must allocate with malloc or its
  // relatives and not with new.
  free(reviewFilter);
  free(findFilter);
}

// Creates the window's resources on the display, puts it in the idle state, loads the database and
// shows it. Slower work is posted as chores, which FOX runs once no events are waiting, so the
// window can be drawn first.
void qv_window::create() {
  FXMainWindow::create();
  // The two popups are owned by the window but are not its children, so the base class call above
  // does not reach them and they are created by hand.
  questionPopup->create();
  answerPopup->create();

  hideEditToolbar();
  searchBar->hide();
  difficultPanel->hide();
  for (FXButton* b : gradeButtons) b->hide();
  stopButton->hide();
  // New is not shown here, so it stays hidden until other code shows it. fitLearningButtonPaddings
  // allows for both cases.
  reviewButton->show();
  inputButton->show();
  forceButton->show();
  // In FOX, showing or hiding a child does not make its parent lay itself out again. This call
  // requests that once, after all the changes above.
  buttonColumn->recalc();

  openDatabase();
  // Called directly and not posted as a chore, so the counters have been handled before the
  // welcome state is entered and before the window appears.
  onChoreStatusCounters(this, FXSEL(SEL_CHORE, ID_STATUS_COUNTERS), nullptr);
  goIdleWelcome(nullptr);
  // A null start_clock means that no timing was asked for. On POSIX systems clock() counts in
  // millionths of a second, so the factor 0.001 gives milliseconds: 250000 ticks become 250. It
  // measures processor time used, not time waited. The message replaces the text of the answer
  // field, which is why it comes after goIdleWelcome.
  if (start_clock) {
    const long used = static_cast<long>((clock() - *start_clock) * 0.001);
    answerEditor->setPlainText(FXStringFormat("Started in %ld miliseconds.", used));
  }

  // The window is shown at its stored normal size first and maximized afterwards, so that leaving
  // the maximized state has a normal size to go back to.
  show(PLACEMENT_DEFAULT);
  if (application->maximized) maximize();

  myApp* s = application;
  FXApp* app = getApp();
  app->addChore(this, ID_ANN_INIT);
  app->addChore(this, ID_ANN_CHECK);
  // In this network mode the synchronization is posted and the rescheduling, version check and
  // duplicate removal are left out of the startup. The message map sends this chore to
  // onCmdNetSync, the same handler the menu command uses.
  if (s->netmode == -1) {
    app->addChore(this, ID_NET_SYNC);
  } else {
    if (s->soft_limit > 0) app->addChore(this, ID_RESCHEDULE);
    // A value other than 0 is the interval between checks, in the unit of current_time(). The
    // check is due once the last check plus the interval lies in the past: with an interval of 100
    // and a last check at 1000 it is posted from 1101 on, not yet at 1100.
    if (s->check_version != 0 &&
        static_cast<long>(s->check_version) + s->last_check_version_data < static_cast<long>(current_time()))
      app->addChore(this, ID_CHECK_VERSION);
    if (s->removeexactduplicates) app->addChore(this, ID_DEDUP);
    if (s->removeexactqueueduplicates) app->addChore(this, ID_DEDUP_QUEUE);
  }
  // The search for a sound player runs only if no player is set, so a path chosen by the user is
  // kept.
  if (s->sound_app_path.empty()) app->addChore(this, ID_DETECT_PLAYER);
  app->addChore(this, ID_BACKUP_REMINDER);
}

// ---------------------------------------------------------------------------
// Layout: the toolkit's, then three fitting steps, each acting only when the
// height it depends on changed since the last pass.

void qv_window::layout() {
  // The toolkit's pass has to come first, because the steps below measure the sizes it has just
  // assigned.
  FXMainWindow::layout();
  // The fields are built before the button column, so a column that exists means the rows exist as
  // well. A minimized window has no useful sizes to fit to.
  if (!buttonColumn || isMinimized()) return;
  fitLearningButtonPaddings();
  fitQuestionAnswerSplit();
  const bool maximizedNow = isMaximized();
  // The column is laid out again only when the window has changed between normal and maximized.
  // This happens before the grade buttons are fitted, so that they are measured with the right
  // border.
  if (buttonColumn->noRightBorder != maximizedNow) {
    buttonColumn->noRightBorder = maximizedNow;
    buttonColumn->layout();
  }
  fitGradeButtonHeights();
  // Taken after all the fitting, so the next pass can tell whether the answer row changed even
  // when the question row did not.
  layoutAnswerRowHeight = answerRow->getHeight();
}

// Shrinks the padding of Input and New when the column is too low for its buttons and restores it
// when there is room. Changing a padding makes FOX request another layout pass; the stored height
// ends that pass early and so prevents an endless round.
void qv_window::fitLearningButtonPaddings() {
  // Returning here leaves the stored height as it was. If the window is resized while Review is
  // hidden, the paddings are fitted once Review is back.
  if (!reviewButton->shown()) return;
  const FXint height = buttonColumn->getHeight();
  // The height is the only trigger, so showing or hiding New in a column of unchanged height does
  // not by itself fit the paddings again.
  if (height == layoutColumnHeight) return;
  static constexpr FXint kRoomyPad = 20, kTightestPad = 6;
  int shortfall = buttonColumnShortfall();
  if (shortfall == 0) {
    for (FXButton* b : {static_cast<FXButton*>(inputButton), static_cast<FXButton*>(newButton)}) {
      b->setPadTop(kRoomyPad);
      b->setPadBottom(kRoomyPad);
    }
  } else {
    // Input and New share the shortfall over their paddings above and below.
    shortfall = newButton->shown() ? shortfall / 4 : shortfall / 2;
    // The padding is counted down from 20, not from its current value. With New shown, a shortfall
    // of 30 gives 30 / 4 = 7 and a padding of 13. With Input alone it gives 15, and the resulting
    // 5 is raised to the minimum of 6. A shortfall of 3 would divide to 0, so at least one pixel
    // is taken off.
    const FXint pad = std::max(kRoomyPad - std::max(shortfall, 1), kTightestPad);
    inputButton->setPadTop(pad);
    inputButton->setPadBottom(pad);
    if (newButton->shown()) {
      newButton->setPadTop(pad);
      newButton->setPadBottom(pad);
    }
  }
  layoutColumnHeight = height;
}

// Decides how the height is shared between question and answer. Without autoscaling the toolkit
// has already divided it and only the pictures need attention. With autoscaling the method picks a
// height for the question row, and the answer row fills what remains.
void qv_window::fitQuestionAnswerSplit() {
  myApp* s = application;
  if (!s->qaautoscaling) {
    if (questionRow->getHeight() != layoutQuestionRowHeight) {
      if (questionImageView->shown()) showMediaImage(questionImage, false, nullptr);
      // The answer picture is left to a chore and not handled inside the layout pass. FOX keeps
      // one chore for each target and message, so several passes in a row, as during a resize, do
      // not pile up work.
      if (answerImageView->shown()) getApp()->addChore(this, ID_MEDIA_IMAGES);
      layoutQuestionRowHeight = questionRow->getHeight();
    }
    return;
  }
  const FXint available = fieldsFrame->getHeight();
  // While text is being edited or searched the rows get equal halves, so the border between them
  // does not move with what is typed or found.
  const bool evenSplit = window_mode == kModeFind || window_mode == kModeInput || searchResultsShown() ||
                         questionEditor->isEditable() || onlineManagerShown();
  FXint target;
  if (evenSplit) {
    // With 400 pixels available the question gets 198, the gap 2 and the answer 200. Below 4
    // pixels the result turns negative, hence the limit to 0 wherever the target is used.
    target = available / 2 - 2;
    if (questionRow->getHeight() == std::max(target, 0)) return;
  } else {
    // A hint that has revealed even one letter counts as a visible answer, so the answer row gets
    // room before the full answer is shown.
    const bool answerVisible = answerShown || revealedLength > 0;
    const FXint answer = answerVisible ? answerRowNeed() : 0;
    FXint question = questionRowNeed();
    const FXint content = questionEditor->fitHeight(true);
    if (answerVisible) {
      // If both do not fit, the answer keeps the height it needs and the question gives way,
      // though not below one line of text. With 400 available and an answer of 150 the question
      // gets 248, and 150 remain after the gap. With an answer of 390 and a line of 24 the
      // question keeps 24 and the answer row gets 374.
      if (question + answer > available) {
        const FXint oneLine = questionEditor->getFont()->getFontHeight() + questionEditor->getMarginTop() +
                              questionEditor->getMarginBottom();
        question = available - answer - 1 <= oneLine ? oneLine : available - answer - 2;
      }
    } else {
      // With no answer to show, the question takes everything if the answer pane is set to hide.
      // Otherwise it takes what it needs, up to the available height, and the empty answer row
      // fills the rest.
      question = s->autohide_answer_pane ? available : std::min(question, available);
    }
    // The text is higher than its row, so the editor is allowed a vertical scroll bar. This method
    // does not set the flag again when the text fits later.
    if (question < content)
      questionEditor->setScrollStyle(questionEditor->getScrollStyle() & ~VSCROLLER_NEVER);
    target = question;
    if (questionRow->getHeight() == std::max(target, 0)) {
      // The question row can stay the same while the window's height changes, because the answer
      // row absorbs the difference. The answer picture then still has to be brought up to date.
      if (answerRow->getHeight() != layoutAnswerRowHeight && answerImageView->shown())
        getApp()->addChore(this, ID_MEDIA_IMAGES);
      return;
    }
  }
  questionRow->setHeight(std::max(target, 0));
  // This pass has placed the rows already: place them again at the new
  // height, and the question row's own children with them (the row keeps its
  // size there, so positioning it alone would not lay them out).
  fieldsFrame->layout();
  questionRow->layout();
  // The pictures follow the height of their rows, so this must wait until both layouts above have
  // applied the new sizes.
  if (questionImageView->shown()) showMediaImage(questionImage, false, nullptr);
  if (answerImageView->shown()) getApp()->addChore(this, ID_MEDIA_IMAGES);
}

// Gives the grade buttons set heights if the setting asks for it or if their natural heights do
// not fit the column. As with the paddings, nothing happens while the column's height is
// unchanged.
void qv_window::fitGradeButtonHeights() {
  const FXint height = buttonColumn->getHeight();
  if (height == layoutGradeColumnHeight) return;
  if (application->auto_scalling_grades_height || !gradeButtonsFit()) {
    distributeGradeButtonHeights();
  } else {
    // Removes the fixed heights that an earlier, lower column may have forced on the buttons, so
    // that they return to their natural size once there is room.
    for (FXButton* b : gradeButtons) b->setLayoutHints(b->getLayoutHints() & ~LAYOUT_FIX_HEIGHT);
  }
  layoutGradeColumnHeight = height;
}

// Follows FOX's update protocol: a widget that asks for its state is answered with a command
// message. Going through handle() means that the sender's type need not be known, so a menu entry
// and a button can share one update handler.
void qv_window::enableSender(FXObject* sender, bool on) {
  sender->handle(this, FXSEL(SEL_COMMAND, on ? ID_ENABLE : ID_DISABLE), nullptr);
}

// The same kind of answer for a check mark. A sender that does not know the check messages ignores
// them.
void qv_window::checkSender(FXObject* sender, bool on) {
  sender->handle(this, FXSEL(SEL_COMMAND, on ? ID_CHECK : ID_UNCHECK), nullptr);
}

// Keeps the column's new width after the bar has been dragged. buildButtonColumn starts the column
// with this same setting the next time a window is built.
long qv_window::onCmdSplitter(FXObject*, FXSelector, void*) {
  // Reaches the settings store with the next save of the settings.
  application->grades_width = buttonColumn->getWidth();
  // A nonzero result tells FOX that the message has been handled.
  return 1;
}
