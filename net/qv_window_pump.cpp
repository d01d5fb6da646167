// The event pump of network waits, the progress box's opening and closing,
// and the version check.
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

int pump_tick = 0;
time_t network_failure_time = 0;
const char* const kProgramVersion = "1.5.3";
network_wait_ui* pump_window_ui = nullptr;

namespace {
// The download page that the New Version box points to; the Polish
// interface gets the Polish page.
const char* const kDownloadPageEnglish = "http://tellumo.invalid/download.html";
const char* const kDownloadPagePolish = "http://tellumo.invalid/pl/pobierz.html";
}  // namespace

const char* download_page_address() {
  return lang_text(kDownloadPageEnglish, kDownloadPagePolish);
}

void open_progress(network_wait_ui& ui, FXWindow* owner, const FXString& title,
                   const FXString& message) {
  if (ui.progressBox) close_progress(ui);
  myProgressDialog* box = new myProgressDialog(owner, title, message);
  ui.progressBox = box;
  box->create();
  box->show(PLACEMENT_OWNER);
  box->update();
  // Draw it now: the network work that follows pumps only between slices.
  box->getApp()->runModalWhileEvents(box);
}

void close_progress(network_wait_ui& ui) {
  if (!ui.progressBox) return;
  ui.progressBox->hide();
  delete ui.progressBox;
  ui.progressBox = nullptr;
}

void pump_events(network_wait_ui& ui) {
  ui.networkWaitDepth += 1;
  if (ui.networkWaitDepth == 1) {
    pump_tick = pump_tick + 1 > kPumpTickMax ? 0 : pump_tick + 1;
    if (pump_tick == 0 && ui.progressBox) ui.progressBox->animate();
    FXApp* app = FXApp::instance();
    // A modal loop for the box (or for no window at all) lets repaints,
    // timers, signals and chores run while refusing input elsewhere.
    if (app) app->runModalWhileEvents(ui.progressBox);
  }
  ui.networkWaitDepth -= 1;
}

void net_pump_callback() {
  if (pump_window_ui) pump_events(*pump_window_ui);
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

version_check_outcome run_version_check(network_wait_ui& ui, const version_check_hooks& hooks) {
  time_t now = current_time();
  if (network_failure_time > 0 && now <= network_failure_time + kFailureQuietSeconds)
    return kVersionQuiet;
  if (ui.networkWaitDepth != 0) {
    if (hooks.post_again) hooks.post_again();
    return kVersionDeferred;
  }
  FXString normal = hooks.status_text ? hooks.status_text() : FXString();
  auto status = [&](const FXString& text) {
    if (hooks.set_status) hooks.set_status(text);
  };
  status(lang_text("Checking if there is a newer Tellumo version...",
                   "Sprawdzanie czy istnieje nowsza wersja Tellumo..."));
  const char* answer = hooks.latest_version ? hooks.latest_version() : net_latest_version();
  version_check_outcome outcome = kVersionNoAnswer;
  if (answer && *answer) {
    // Copied: the query's buffer lasts only until the next network call, and
    // the modal box below pumps events.
    FXString version(answer);
    if (application) application->last_check_version_data = static_cast<FXint>(now);
    outcome = kVersionCurrent;
    if (version != kProgramVersion) {
      outcome = kVersionNewer;
      status(lang_text("New Tellumo version.", "Istnieje nowsza wersja Tellumo."));
      if (hooks.show_new_version)
        hooks.show_new_version(hooks.owner, version.text());
      else
        show_new_version_dialog(hooks.owner, version.text());
    }
  }
  status(normal);
  return outcome;
}
