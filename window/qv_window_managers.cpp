// The main window's commands that open the windows of other subsystems (the
// managers, the statistics windows, the ready-made databases, the options
// dialog, the Help menu's texts), the window-manager commands, and the
// setting toggles that the options dialog and the category picker send here,
// each with the update handler that shows the current value.
#include <memory>

#include "app/about_box.h"
#include "app/adjust.h"
#include "app/help_window.h"
#include "app/myApp.h"
#include "engine/media.h"
#include "engine/store.h"
#include "managers/Stats.h"
#include "managers/addedStatsTable.h"
#include "managers/diff_items_manager.h"
#include "managers/duplicate_manager.h"
#include "managers/item_stats.h"
#include "managers/knowledge_manager.h"
#include "managers/scheduleTable.h"
#include "net/online_manager.h"
#include "net/readyMadeDbs.h"
#include "managers/search_results.h"
#include "options/settings.h"
#include "widgets/myText.h"
#include "window/ewmh.h"
#include "window/qv_window.h"

namespace {

constexpr int kCheckVersionSeconds = 10800;  // at most one version check in 3 hours
// The options dialog opens this far right of and below the window's corner.
constexpr FXint kSettingsOffset = 60;
// Full screen as last asked for.
bool fullScreen = false;
const char kBeepKey[] = "beep";

FXint beep_setting(FXApp* app) { return app->reg().readIntEntry(kSettingsSection, kBeepKey, 1); }

}  // namespace

// ---------------------------------------------------------------------------
// Satellite windows. The knowledge manager, the online manager, the search
// results, the duplicate and difficult-items managers, the ready-made
// databases and the options dialog are filled together with those windows.

bool qv_window::onlineManagerShown() { return onlineManagerWindow && onlineManagerWindow->shown(); }
int qv_window::knowledgeManagerCategory() {
  return knowledgeManagerWindow ? knowledgeManagerWindow->currentCategoryIndex() : -1;
}
void qv_window::closeSatelliteWindows(bool searchResultsFirst) {
  const FXSelector cancel = FXSEL(SEL_COMMAND, FXDialogBox::ID_CANCEL);
  if (searchResultsFirst && searchResultsWindow) searchResultsWindow->handle(this, cancel, nullptr);
  if (knowledgeManagerWindow) knowledgeManagerWindow->handle(this, cancel, nullptr);
  if (!searchResultsFirst && searchResultsWindow) searchResultsWindow->handle(this, cancel, nullptr);
  if (onlineManagerWindow) onlineManagerWindow->handle(this, cancel, nullptr);
}

long qv_window::onCmdKnowledgeManager(FXObject*, FXSelector, void*) {
  if (knowledgeManagerWindow) {
    knowledgeManagerWindow->raise();
    knowledgeManagerWindow->setFocus();
    return 1;
  }
  if (inputHasUnsavedText() && askSaveInput()) return 1;
  if (searchResultsWindow) searchResultsWindow->handle(this, FXSEL(SEL_COMMAND, FXDialogBox::ID_CANCEL), nullptr);
  element* e = current_element;
  queue_item* item = current_queue_item;
  // An item opened for editing keeps its corrections, typed or saved: the
  // manager shows it again, and the idle screen below would drop them.
  if (questionEditor->isEditable()) {
    if (e)
      storeEditsToItem(e, false);
    else if (item)
      storeEditsToQueueItem(item, false);
  } else {
    storeScreenEdits();
  }
  if (window_mode != kModeIdle) goIdleWelcome();
  window_mode = kModeManager;
  knowledgeManagerWindow = new knowledge_manager(this, e, item);
  knowledgeManagerWindow->execute(PLACEMENT_CURSOR);
  return 1;
}
long qv_window::onCmdOnlineManager(FXObject*, FXSelector, void*) {
  if (onlineManagerWindow) {
    if (onlineManagerWindow->shown()) onlineManagerWindow->setFocus();
    return 1;
  }
  if (inputHasUnsavedText() && askSaveInput()) return 1;
  if (searchResultsWindow) searchResultsWindow->handle(this, FXSEL(SEL_COMMAND, FXDialogBox::ID_CANCEL), nullptr);
  storeScreenEdits();
  if (window_mode != kModeIdle) goIdleWelcome();
  onlineManagerWindow = new online_manager(this);
  // Shown and left to the application's event loop: execute returns at once.
  if (onlineManagerWindow->execute(PLACEMENT_CURSOR) != 0) {
    delete onlineManagerWindow;
    onlineManagerWindow = nullptr;
  }
  return 1;
}

long qv_window::onCmdReadyMadeDbs(FXObject*, FXSelector, void*) {
  readyMadeDbs window(this);
  window.execute(PLACEMENT_OWNER);
  return 1;
}
// The duplicate and difficult-items managers run modally on the welcome
// screen; either may leave an item open for editing (mode 8), which stays.
namespace {

template <class Manager>
void run_maintenance_window(qv_window* w) {
  if (w->searchResultsWindow) w->searchResultsWindow->handle(w, FXSEL(SEL_COMMAND, FXDialogBox::ID_CANCEL), nullptr);
  w->storeScreenEdits();
  w->goIdleWelcome();
  w->getApp()->beginWaitCursor();
  std::unique_ptr<Manager> manager(new Manager(w));
  w->getApp()->endWaitCursor();
  manager->execute(PLACEMENT_CURSOR);
  if (window_mode != kModeEdit) w->goIdleWelcome();
}

}  // namespace

long qv_window::onCmdDuplicateManager(FXObject*, FXSelector, void*) {
  run_maintenance_window<duplicate_manager>(this);
  return 1;
}

long qv_window::onCmdDifficultItemsManager(FXObject*, FXSelector, void*) {
  run_maintenance_window<diff_items_manager>(this);
  return 1;
}

// Posted by the search results window once it closed, with itself as data:
// a window opened since then is not the one to delete.
long qv_window::onChoreDeleteSearchResults(FXObject*, FXSelector, void* ptr) {
  search_results* closed = static_cast<search_results*>(ptr);
  if (!closed) return 1;
  if (searchResultsWindow == closed) searchResultsWindow = nullptr;
  delete closed;
  return 1;
}

// ---------------------------------------------------------------------------
// Options dialog

long qv_window::onCmdSettings(FXObject*, FXSelector, void*) {
  settings dialog(this);
  dialog.move(getX() + kSettingsOffset, getY() + kSettingsOffset);
  if (dialog.execute(PLACEMENT_OWNER)) {
    for (int g = 0; g < kGradeCount; ++g) {
      gradeButtons[g]->setPadTop(application->gradePadding(g));
      gradeButtons[g]->setPadBottom(application->gradePadding(g));
    }
    (lastFocusedField == 2 ? answerEditor : questionEditor)->setFocus();
  }
  // Destroying the dialog commits its pages and saves the settings.
  return 1;
}

// ---------------------------------------------------------------------------
// Window-manager requests. Neither state is read back from the window
// manager: each command asks for the opposite of what the program last
// asked for.

long qv_window::onCmdAlwaysOnTop(FXObject*, FXSelector, void*) {
  application->always_on_top = !application->always_on_top;
  // Older window managers know only the first name.
  static const char* const kAbove[] = {"_NET_WM_STATE_STAYS_ON_TOP", "_NET_WM_STATE_ABOVE"};
  ewmh_request_state(this, application->always_on_top != 0, kAbove, 2);
  return 1;
}

long qv_window::onCmdFullScreen(FXObject*, FXSelector, void*) {
  static const char* const kFullScreen[] = {"_NET_WM_STATE_FULLSCREEN"};
  ewmh_request_state(this, !fullScreen, kFullScreen, 1);
  fullScreen = !fullScreen;
  return 1;
}

// The key of Switch Focus takes the user from here to the first open one of
// the search results, the knowledge manager and the online manager (which
// send the same key back here). Each window takes part once its class is in
// the build.
long qv_window::onCmdSwitchFocus(FXObject*, FXSelector, void*) {
  FXTopWindow* target = nullptr;
  if (!target && searchResultsWindow) target = searchResultsWindow;
  if (!target && knowledgeManagerWindow) target = knowledgeManagerWindow;
  if (!target && onlineManagerWindow) target = onlineManagerWindow;
  if (target) target->setFocus();
  return 1;
}

long qv_window::onUpdAlwaysOnTop(FXObject* sender, FXSelector, void*) {
  checkSender(sender, application->always_on_top != 0);
  return 1;
}

// ---------------------------------------------------------------------------
// Statistics

long qv_window::onCmdGeneralStats(FXObject*, FXSelector, void*) {
  Stats stats(this);
  stats.execute(PLACEMENT_OWNER);
  return 1;
}

long qv_window::onCmdSchedule(FXObject*, FXSelector, void*) {
  scheduleTable table(this);
  table.execute(PLACEMENT_CURSOR);
  return 1;
}

long qv_window::onCmdHistory(FXObject*, FXSelector, void*) {
  addedStatsTable table(this);
  table.execute(PLACEMENT_CURSOR);
  return 1;
}

long qv_window::onCmdItemStats(FXObject*, FXSelector, void*) {
  if (!current_element && !current_queue_item) return 1;
  // Kept for the window's lifetime; it follows the item on screen through
  // the two pointers. It is shown without a loop of its own: the window's
  // event loop serves it like any other window.
  if (!itemStatsWindow) itemStatsWindow = new item_stats(this, &current_element, &current_queue_item);
  if (itemStatsWindow->shown())
    itemStatsWindow->hide();
  else
    itemStatsWindow->present(PLACEMENT_CURSOR);
  return 1;
}

long qv_window::onUpdStatistics(FXObject* sender, FXSelector, void*) {
  enableSender(sender, element_count() > 0);
  return 1;
}

long qv_window::onUpdItemStats(FXObject* sender, FXSelector, void*) {
  enableSender(sender, current_element || current_queue_item);
  return 1;
}

// ---------------------------------------------------------------------------
// Help menu

long qv_window::onCmdHelp(FXObject*, FXSelector, void*) {
  show_general_help(this);
  return 1;
}

long qv_window::onCmdHelpAutoGrab(FXObject*, FXSelector, void*) {
  show_autograb_help(this, application->clozestring);
  return 1;
}

long qv_window::onCmdHintsTips(FXObject*, FXSelector, void*) {
  show_tips_help(this);
  return 1;
}

long qv_window::onCmdLicenseText(FXObject*, FXSelector, void*) {
  show_license(this);
  return 1;
}

long qv_window::onCmdAbout(FXObject*, FXSelector, void*) {
  show_about_box(this);
  return 1;
}

long qv_window::onCmdWebsite(FXObject*, FXSelector, void*) {
  open_external(product_web_address());
  return 1;
}

// ---------------------------------------------------------------------------
// Setting toggles: the command flips the value, the update shows it. The
// values reach the settings store with the next save of the settings; only
// "beep" is written at once.

long qv_window::onCmdToggleExecTags(FXObject*, FXSelector, void*) {
  application->exectags = application->exectags ? 0 : 1;
  application->applyEngineSettings();
  return 1;
}

long qv_window::onUpdExecTags(FXObject* sender, FXSelector, void*) {
  checkSender(sender, application->exectags != 0);
  return 1;
}

long qv_window::onCmdToggleRandomQueue(FXObject*, FXSelector, void*) {
  application->randomqueue = !application->randomqueue;
  return 1;
}

long qv_window::onUpdRandomQueue(FXObject* sender, FXSelector, void*) {
  checkSender(sender, application->randomqueue != 0);
  return 1;
}

long qv_window::onCmdToggleQuotes(FXObject*, FXSelector, void*) {
  application->quotes = !application->quotes;
  return 1;
}

long qv_window::onUpdQuotes(FXObject* sender, FXSelector, void*) {
  checkSender(sender, application->quotes != 0);
  return 1;
}

long qv_window::onCmdToggleSplash(FXObject*, FXSelector, void*) {
  application->splash = !application->splash;
  return 1;
}

long qv_window::onUpdSplash(FXObject* sender, FXSelector, void*) {
  checkSender(sender, application->splash != 0);
  return 1;
}

long qv_window::onCmdToggleBeep(FXObject*, FXSelector, void*) {
  getApp()->reg().writeIntEntry(kSettingsSection, kBeepKey, beep_setting(getApp()) ? 0 : 1);
  return 1;
}

long qv_window::onUpdBeep(FXObject* sender, FXSelector, void*) {
  checkSender(sender, beep_setting(getApp()) != 0);
  return 1;
}

long qv_window::onCmdToggleCheckVersion(FXObject*, FXSelector, void*) {
  application->check_version = application->check_version == 0 ? kCheckVersionSeconds : 0;
  return 1;
}

long qv_window::onUpdCheckVersion(FXObject* sender, FXSelector, void*) {
  checkSender(sender, application->check_version != 0);
  return 1;
}

long qv_window::onCmdDuplicateScope(FXObject* sender, FXSelector, void*) {
  if (FXListBox* list = dynamic_cast<FXListBox*>(sender)) application->duplicate_all = list->getCurrentItem();
  return 1;
}

long qv_window::onUpdDuplicateScope(FXObject* sender, FXSelector, void*) {
  FXListBox* list = dynamic_cast<FXListBox*>(sender);
  if (list && application->duplicate_all >= 0 && application->duplicate_all < list->getNumItems())
    list->setCurrentItem(application->duplicate_all);
  return 1;
}

long qv_window::onCmdToggleMixReviews(FXObject*, FXSelector, void*) {
  application->mixreviewsfromdifferentcategories = !application->mixreviewsfromdifferentcategories;
  return 1;
}

long qv_window::onUpdMixReviews(FXObject* sender, FXSelector, void*) {
  checkSender(sender, application->mixreviewsfromdifferentcategories != 0);
  return 1;
}

long qv_window::onCmdToggleInputToQueue(FXObject*, FXSelector, void*) {
  inputToQueue = !inputToQueue;
  return 1;
}

long qv_window::onUpdInputToQueue(FXObject* sender, FXSelector, void*) {
  checkSender(sender, inputToQueue != 0);
  return 1;
}

long qv_window::onCmdToggleSyncMedia(FXObject*, FXSelector, void*) {
  application->sync_multimedia_during_netsync = !application->sync_multimedia_during_netsync;
  return 1;
}

long qv_window::onUpdSyncMedia(FXObject* sender, FXSelector, void*) {
  checkSender(sender, application->sync_multimedia_during_netsync);
  return 1;
}

long qv_window::onCmdUseCategories(FXObject*, FXSelector, void*) {
  myApp* s = application;
  if (window_mode != kModeIdle) {
    // Switching categories on shows the item's category; off hides it and
    // takes the category's name from the question.
    if (s->alwaysdefaultcat) {
      showCategoryLabel();
    } else {
      hideCategoryLabel();
      if (s->qprependcatname > 0)
        if (const char* name = categoryName(s->qprependcatname, currentCategory()))
          questionEditor->removeCategoryPrefix(name);
    }
  }
  s->alwaysdefaultcat = !s->alwaysdefaultcat;
  if (s->alwaysdefaultcat) s->qprependcatname = 0;
  return 1;
}

long qv_window::onUpdUseCategories(FXObject* sender, FXSelector, void*) {
  checkSender(sender, !application->alwaysdefaultcat);
  return 1;
}
