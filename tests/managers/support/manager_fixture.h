// The fixture of the search results, duplicate and difficult-items tests:
// the real main window on a temporary database, English texts, and small
// helpers over the item lists.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/lang.h"
#include "app/myApp.h"
#include "engine/lifecycle.h"
#include "engine/selection.h"
#include "engine/store.h"
#include "managers/find_engine.h"
#include "managers/item_list.h"
#include "support/gui_harness.h"
#include "support/main_window_session.h"
#include "widgets/myText.h"
#include "window/qv_window.h"

struct hubFixture : ::testing::Test {
  std::unique_ptr<harness::mainWindowSession> session;
  qv_window* w = nullptr;

  // Lines added to the settings file's SETTINGS section.
  virtual std::string settings() const { return ""; }
  void SetUp() override {
    REQUIRE_DISPLAY();
    session = std::make_unique<harness::mainWindowSession>(settings());
    w = session->window();
    ui_language = kLanguageEnglish;
  }

  // The rows' texts, each followed by '|'.
  static std::string rows(const FXList* list) {
    std::string out;
    for (int i = 0; i < list->getNumItems(); ++i) out += std::string(list->getItemText(i).text()) + "|";
    return out;
  }
  // An element with the given learning data; its id (creation time) too.
  static element* make_element(const char* q, const char* a, int ctgr = 0, int rp = 0, int ivl = 1, int gr = 3,
                               uint32_t id = 0) {
    element* e = element_new(gr, q, a, ctgr);
    e->rp = uint16_t(rp);
    e->ivl = uint16_t(ivl);
    e->gr = uint16_t(gr);
    if (id) e->id = id;
    return e;
  }
};

// Answers the export's file dialog with the given file, checking what it
// proposed first.
inline void choose_export_file(harness::modalResponder& responder, const std::string& proposedDir,
                               const std::string& path) {
  responder.act(
      [proposedDir, path](FXTopWindow* top) {
        FXFileDialog* chooser = dynamic_cast<FXFileDialog*>(top);
        ASSERT_NE(chooser, nullptr);
        EXPECT_STREQ(chooser->getTitle().text(), "Choose a Filename For Exported Items");
        EXPECT_EQ(std::string(chooser->getFilename().text()), proposedDir + "export.txt");
        chooser->setFilename(path.c_str());
        harness::click(harness::find_button(top, "OK"));
      },
      "file " + path);
}

// Sends a list box's command for the entry chosen, as choosing it from the
// list does (the toolkit's setCurrentItem does not notify when the entry is
// current already).
inline void choose(FXListBox* box, FXObject* target, int entry) {
  box->setCurrentItem(entry);
  target->handle(box, FXSEL(SEL_COMMAND, box->getSelector()), reinterpret_cast<void*>(static_cast<FXival>(entry)));
}

// Reads the entries of the next popup that runs modally, then takes it down
// again, as Escape would.
class popupReader : public FXObject {
  FXDECLARE(popupReader)
 public:
  std::vector<std::string> labels;
  bool seen = false;
  popupReader() { FXApp::instance()->addTimeout(this, 1, 30); }
  ~popupReader() { FXApp::instance()->removeTimeout(this, 1); }
  long onTimeout(FXObject*, FXSelector, void*) {
    FXWindow* modal = FXApp::instance()->getModalWindow();
    if (!modal || !modal->isMemberOf(FXMETACLASS(FXPopup))) {
      FXApp::instance()->addTimeout(this, 1, 20);
      return 1;
    }
    for (FXWindow* c = modal->getFirst(); c; c = c->getNext())
      if (c->isMemberOf(FXMETACLASS(FXMenuCaption)))
        labels.push_back(harness::plain_label(static_cast<FXMenuCaption*>(c)->getText()));
    seen = true;
    static_cast<FXPopup*>(modal)->popdown();
    return 1;
  }
  // The labels joined by '|'.
  std::string joined() const {
    std::string out;
    for (const std::string& l : labels) out += l + "|";
    return out;
  }
};
FXDEFMAP(popupReader) popupReaderMap[] = {FXMAPFUNC(SEL_TIMEOUT, 1, popupReader::onTimeout)};
FXIMPLEMENT(popupReader, FXObject, popupReaderMap, ARRAYNUMBER(popupReaderMap))

// A right-button release over the widget without a move since the press.
inline long right_click(FXObject* target, FXObject* widget, FXSelector id) {
  FXEvent ev;
  ev.moved = FALSE;
  ev.root_x = 100;
  ev.root_y = 100;
  return target->handle(widget, FXSEL(SEL_RIGHTBUTTONRELEASE, id), &ev);
}
