// The main window's internal interface: the message ids it answers (commands,
// update queries, chores, timers and signals), the window-mode values, and
// the process-wide state that every other window reads: the window itself,
// its mode and the item on screen.
//
// The ids are part of the program's internal interface: the editors, the
// image views, the search bar, the category picker, the managers and the
// options dialog send them to the main window, so they are defined here once
// and every sender names them through main_window_ids. The numbers start
// above the toolkit's top-window ids (FXTopWindow::ID_LAST is 60).
#pragma once

#include <fx.h>

struct element;
struct queue_item;
class qv_window;

struct main_window_ids {
  enum : FX::FXSelector {
    // search bar of find mode
    ID_FIND_MODE = 61,             // match kind list
    ID_FIND_IGNORE_CASE = 62,
    ID_FIND_QUESTIONS_ONLY = 63,
    ID_FIND_SCOPE = 64,            // scope list
    ID_FIND_CATEGORIES = 65,       // categories toggle
    ID_FIND_IGNORE_FILENAMES = 66,
    // chores: delete a satellite window after it closed
    ID_DELETE_KNOWLEDGE_MANAGER = 67,
    ID_DELETE_SEARCH_RESULTS = 68,
    ID_DELETE_ONLINE_MANAGER = 69,
    ID_FULL_SCREEN = 70,
    ID_QUESTION_EDITOR = 71,       // the editors' own ids: change, undo, key and popup messages
    ID_ANSWER_EDITOR = 72,
    ID_OPEN_DATABASE = 73,
    ID_KNOWLEDGE_MANAGER = 74,
    ID_ONLINE_MANAGER = 75,
    ID_READY_MADE_DBS = 76,
    ID_IMPORT_QA = 77,
    ID_NET_IMPORT = 78,
    ID_EXPORT_QA = 80,
    ID_NET_EXPORT = 83,
    ID_NET_SYNC = 85,              // command, and chore at start-up
    ID_MERGE_DATABASE = 86,
    ID_FIND = 87,
    ID_EDIT_MODE = 88,             // also a middle click on a read-only editor
    ID_SAVE = 89,                  // a middle click on an editable editor
    ID_DELETE_ITEM = 90,
    ID_RESET_ITEM = 91,            // move the item to the queue
    ID_REVIEW = 92,
    ID_INPUT = 93,
    ID_NEW = 94,
    ID_FORCE = 95,
    ID_ABOUT = 97,
    ID_LICENSE = 98,
    ID_STOP = 99,
    ID_HINT = 100,
    ID_GENERAL_STATS = 101,
    ID_ITEM_STATS = 102,
    ID_TIPS = 103,
    ID_SCHEDULE = 104,
    ID_HISTORY = 105,
    ID_OK = 106,                   // also Return in find mode, from an editor
    ID_GRADE_0 = 107,              // ID_GRADE_0 + g for grade g, 0..5
    ID_GRADE_5 = 112,
    // chores
    ID_ANN_TRAIN = 113,
    ID_STATUS_COUNTERS = 114,
    ID_TITLE = 115,
    ID_NEW_BUTTON = 116,
    ID_SPLASH = 117,
    ID_WINDOW_PID = 118,
    ID_HELP = 119,
    ID_HELP_AUTOGRAB = 120,
    ID_DEFAULT_QUESTION_FONT = 121,
    ID_DEFAULT_ANSWER_FONT = 122,
    ID_CATEGORY_QUESTION_FONT = 123,
    ID_CATEGORY_ANSWER_FONT = 124,
    ID_CATEGORY_IMAGES = 125,
    ID_INTERFACE_FONT = 126,
    ID_SETTINGS = 128,
    ID_GRADE_COLOR_0 = 129,        // ID_GRADE_COLOR_0 + g; data: the colour
    ID_GRADE_COLOR_5 = 134,
    ID_BACK_COLOR = 135,
    ID_BASE_COLOR = 136,
    ID_TOGGLE_EXEC_TAGS = 137,
    ID_TOGGLE_RANDOM_QUEUE = 138,
    ID_TOGGLE_QUOTES = 139,
    ID_TOGGLE_SPLASH = 140,
    ID_TOGGLE_BEEP = 141,
    // typing-style reports from the editors
    ID_BOLD_STATE = 142,
    ID_UNDERLINE_STATE = 143,
    ID_STRIKE_OUT_STATE = 144,
    ID_COLOR_STATE = 145,          // data: the colour, or 0
    ID_TYPING_COLOR = 146,         // data: the colour
    ID_UNDO = 147,
    ID_REDO = 148,
    ID_CATEGORY_BACKGROUND = 149,
    ID_CHANGE_CATEGORY = 150,
    ID_CATEGORY_FONT_COLOR = 151,
    ID_USE_CATEGORIES = 152,
    ID_SAVE_DB = 153,              // chore: the deferred save
    ID_SAVE_COUNTDOWN = 154,       // chore
    ID_CATEGORY_PREFIX_MODE = 159,
    ID_WEBSITE = 160,
    ID_QUIT = 161,                 // command, chore, and SIGTERM, SIGINT, SIGHUP, SIGQUIT
    ID_ANN_INIT = 162,             // chore
    ID_CLIPBOARD_POLL = 165,       // timer
    ID_QA_AUTOSCALING = 167,
    ID_SWITCH_QA = 168,
    ID_GRADE_LABELS = 169,
    ID_ALWAYS_ON_TOP = 171,
    ID_CHECK_VERSION = 172,        // the setting's toggle; as a chore, the check itself
    ID_ANN_CHECK = 174,            // chore
    ID_DUPLICATE_SCOPE = 175,
    ID_RESCHEDULE = 176,           // chore
    ID_IMAGES = 177,
    ID_SOUNDS = 178,
    ID_LINK = 179,
    ID_SET_QA_IMAGE = 181,         // "Change The Image" of an image view's popup
    ID_REMOVE_IMAGE = 182,
    ID_BOLD = 184,
    ID_COLOR = 185,
    ID_UNDERLINE = 186,
    ID_STRIKE_OUT = 187,
    ID_QUESTION_IMAGE = 188,       // data: FXString* path or address
    ID_ANSWER_IMAGE = 189,
    ID_DROPPED_IMAGE = 190,        // a picture dropped on an editor or image view
    ID_CATEGORY_QUESTION_PICTURE = 191,
    ID_CATEGORY_ANSWER_PICTURE = 192,
    ID_DROPPED_SOUND = 193,        // data: FXString* path
    ID_AND_VICE_VERSA = 194,
    ID_TO_QUESTION_EDITOR = 195,   // up or left out of the answer editor
    ID_TO_ANSWER_EDITOR = 196,     // down or right out of the question editor
    ID_DETECT_PLAYER = 197,        // chore
    ID_FIND_COUNT_START = 198,     // chores
    ID_FIND_COUNT_CONTINUE = 199,
    ID_QUESTION_IMAGE_POSITION = 200,  // data: pointer to the new position
    ID_ANSWER_IMAGE_POSITION = 201,
    ID_CANCEL_GRADE = 202,
    ID_SPLITTER = 203,
    ID_PRELOAD_ANSWER_IMAGE = 204, // chore
    ID_MEDIA_IMAGES = 205,         // chore
    ID_SWITCH_FOCUS = 209,
    ID_QUESTION_IMAGE_VIEW = 210,
    ID_ANSWER_IMAGE_VIEW = 211,
    ID_QUESTION_CATEGORY_VIEW = 212,
    ID_ANSWER_CATEGORY_VIEW = 213,
    ID_MIX_REVIEWS = 215,
    ID_CATEGORY_LABEL = 216,       // the status bar's category label
    ID_INPUT_TO_QUEUE = 217,
    ID_TEXT_MARGIN = 218,
    ID_PLAY_QUESTION_SOUND = 219,
    ID_PLAY_ANSWER_SOUND = 220,
    ID_DEDUP_QUEUE = 221,          // chores
    ID_DEDUP = 222,
    ID_LOAD_QUOTES = 223,
    ID_EDITOR_FOCUS = 224,         // an editor gained the focus
    ID_CHARACTER_PICKER = 225,
    ID_NET_QUERY = 226,
    ID_DUPLICATE_MANAGER = 227,
    ID_DIFFICULT_ITEMS_MANAGER = 228,
    ID_ENABLE_GRADES = 229,        // timers
    ID_ENABLE_OK = 230,
    ID_SYNC_MEDIA = 231,
    ID_BACKUP_REMINDER = 232,      // chore
    ID_CASE_UPPER = 233,
    ID_CASE_LOWER = 234,
    ID_SOFT_STICK_FROM = 235,
    ID_HARD_STICK_FROM = 236,
    ID_SOFT_STICK_TO = 237,
    ID_HARD_STICK_TO = 238,
    ID_PICK_SOFT_STICK_FROM = 239,
    ID_PICK_HARD_STICK_FROM = 240,
    ID_PICK_SOFT_STICK_TO = 241,
    ID_PICK_HARD_STICK_TO = 242,
  };
};

// The values of window_mode; 5 and 11 to 19 are never used.
enum window_mode_value : unsigned char {
  kModeIdle = 0,
  kModeReview = 1,        // scheduled review
  kModeNew = 2,           // new items from the queue
  kModeInput = 3,         // typing new items
  kModeForce = 4,         // forced review
  kModeFind = 6,
  kModeSaved = 7,         // an opened item saved; OK reads "Add"
  kModeEdit = 8,          // editing an opened item; OK reads "Save"
  kModeGradeEdited = 9,   // grading an edited queue item
  kModeManager = 10,      // an item shown from the knowledge manager or the search results
  kModeOnlineEdit = 20,   // editing an item to send it online
};

// What the main window is doing; managers read it and a few set it directly.
extern unsigned char window_mode;
// The one main window, null outside the GUI (and after it closed).
extern qv_window* main_window;
// The item on screen: at most one of the two is set, both null when idle.
extern element* current_element;
extern queue_item* current_queue_item;
