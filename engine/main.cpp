// The program entry: reads the command line, creates the application object
// and loads the settings, then runs the batch operations (no display, the
// settings are never written) or starts the graphical interface.
#include <fx.h>

#include <new>

#include "app/adjust.h"
#include "app/myApp.h"
#include "app/tlTr.h"
#include "engine/command_line.h"
#include "engine/lifecycle.h"
#include "window/qv_window.h"

namespace {

int run_gui(myApp* app, int argc, char** argv) {
  app->init(argc, argv);
  // The toolkit's own initialisation took its appearance from its registry
  // files; the loaded settings store decides instead.
  apply_appearance_settings(app);
  new FX::FXToolTip(app, FX::TOOLTIP_VARIABLE);
  app->setTranslator(new tlTr(app));
  app->create();
  main_window = new (std::nothrow) qv_window(app);
  if (!main_window) {
    log_error("Fatal error: out of memory\n");
    return 1;
  }
  // The window opens the database itself while it is created.
  main_window->create();
  return app->run();
}

}  // namespace

int main(int argc, char** argv) {
  batch_request request;
  int status = parse_command_line(argc, argv, &request);
  if (status != kOptionsContinue) return status;

  application = new (std::nothrow) myApp;
  if (!application) {
    log_error("Fatal error: out of memory\n");
    return 1;
  }
  application->loadSettings();

  // The batch works on the loaded values and never writes them back.
  if (request.pending()) return run_batch(request);
  return run_gui(application, argc, argv);
}
