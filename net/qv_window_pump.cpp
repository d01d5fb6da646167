// The main window's event pump of network waits, the progress box's opening
// and closing, and the version check chore.
#include "net/qv_window_pump.h"

#include "app/lang.h"
#include "app/myApp.h"
#include "engine/selection.h"
#include "net/myProgressDialog.h"
#include "net/net_api.h"
#include "net/online.h"
#include "widgets/FXLinkLabel.h"
#include "widgets/buttonVariableVisualPush.h"
#include "widgets/my_dialog.h"
#include "window/qv_window.h"

int pump_tick = 0;
time_t network_failure_time = 0;
const char* const kProgramVersion = "1.5.3";

namespace {
// The download page that the New Version box points to; the Polish
// interface gets the Polish page.
const char* const kDownloadPageEnglish = "http://tellumo.invalid/download.html";
const char* const kDownloadPagePolish = "http://tellumo.invalid/pl/pobierz.html";
}  // namespace

const char* download_page_address() {
  return lang_text(kDownloadPageEnglish, kDownloadPagePolish);
}

void qv_window::openProgress(FXWindow* owner, const FXString& title, const FXString& message) {
  if (progressBox) closeProgress();
  // From here on a Cancel press counts, even one handled before the transfer
  // has begun.
  net_begin_cancellable();
  myProgressDialog* box = new myProgressDialog(owner, title, message);
  progressBox = box;
  box->create();
  box->show(PLACEMENT_OWNER);
  box->update();
  // Draw it now: the network work that follows pumps only between slices.
  box->getApp()->runModalWhileEvents(box);
}

void qv_window::closeProgress() {
  if (!progressBox) return;
  progressBox->hide();
  delete progressBox;
  progressBox = nullptr;
  net_end_cancellable();
}

void qv_window::pumpEvents() {
  networkWaitDepth += 1;
  if (networkWaitDepth == 1) {
    pump_tick = pump_tick + 1 > kPumpTickMax ? 0 : pump_tick + 1;
    if (pump_tick == 0 && progressBox) progressBox->animate();
    // A modal loop for the box (or for no window at all) lets repaints,
    // timers, signals and chores run while refusing input elsewhere.
    getApp()->runModalWhileEvents(progressBox);
  }
  networkWaitDepth -= 1;
}

void net_pump_callback() {
  if (main_window) main_window->pumpEvents();
}

void show_new_version_dialog(FXWindow* owner, const char* version) {
  my_dialog dialog(owner, lang_text("New Version", "Nowa wersja"), DECOR_TITLE | DECOR_BORDER, 0, 0, 0,
                   0, 1, 1, 1, 1);
  // The body takes only its own height: filling it would push the separator
  // and the OK row below the box, which is only as high as its contents.
  FXVerticalFrame* body = new FXVerticalFrame(&dialog, LAYOUT_FILL_X);
  FXString text;
  text.format(lang_text("There is a new Tellumo version (%s) available.",
                        "Jest dostępna nowsza wersja (%s) Tellumo."),
              version);
  new FXLabel(body, text, nullptr, LABEL_NORMAL | JUSTIFY_LEFT);
  new FXLinkLabel(body, download_page_address());
  new FXHorizontalSeparator(&dialog, SEPARATOR_GROOVE | LAYOUT_FILL_X);
  FXHorizontalFrame* buttons =
      new FXHorizontalFrame(&dialog, LAYOUT_FILL_X | PACK_UNIFORM_WIDTH);
  new buttonVariableVisualPush(buttons, "&OK", nullptr, &dialog, FXDialogBox::ID_ACCEPT,
                               BUTTON_NORMAL | BUTTON_DEFAULT | BUTTON_INITIAL | LAYOUT_CENTER_X);
  dialog.execute(PLACEMENT_OWNER);
}

long qv_window::onChoreCheckVersion(FXObject*, FXSelector, void*) {
  const time_t now = current_time();
  if (network_failure_time > 0 && now <= network_failure_time + kFailureQuietSeconds) return 1;
  if (networkWaitDepth != 0) {
    getApp()->addChore(this, ID_CHECK_VERSION);
    return 1;
  }
  const FXString normal = statusLine->getNormalText();
  setStatusText(lang_text("Checking if there is a newer Tellumo version...",
                          "Sprawdzanie czy istnieje nowsza wersja Tellumo..."));
  const char* answer = net_latest_version();
  if (answer && *answer) {
    // Copied: the query's buffer lasts only until the next network call, and
    // the modal box below pumps events.
    const FXString version(answer);
    application->last_check_version_data = static_cast<FXint>(now);
    if (version != kProgramVersion) {
      setStatusText(lang_text("New Tellumo version.", "Istnieje nowsza wersja Tellumo."));
      show_new_version_dialog(this, version.text());
    }
  }
  setStatusText(normal);
  return 1;
}
