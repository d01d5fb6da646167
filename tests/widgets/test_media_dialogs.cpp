// The media dialogs over the real main window: their layout in both
// languages, every way of closing applying both fields, the locked answer
// row, Clear and Pick reaching the main window (or not), the file chooser's
// start directory, the fields' menu, the category pictures they store, and
// the stale picture's question with its answers.
#include <gtest/gtest.h>

#include <fxkeys.h>

#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/lang.h"
#include "app/myApp.h"
#include "engine/lifecycle.h"
#include "engine/store.h"
#include "support/gui_harness.h"
#include "support/main_window_session.h"
#include "widgets/catImgDialog.h"
#include "widgets/catImgViewer.h"
#include "widgets/imgDeleteDialog.h"
#include "widgets/imgDialog.h"
#include "widgets/sndDialog.h"
#include "window/qv_window.h"

namespace {

std::string text_of(const FXString& s) { return s.text(); }

// The dialog's button that sends id (the two rows' buttons share their labels).
FXButton* button_with_id(FXWindow* dialog, FXSelector id) {
  for (FXWindow* w : harness::find_all(dialog, FXMETACLASS(FXButton)))
    if (w->getSelector() == id) return static_cast<FXButton*>(w);
  return nullptr;
}

bool exists(const std::string& path) { return FXStat::exists(path.c_str()); }

// Queues the answer of a media dialog: Clear on the question row, the check
// while the dialog is still open, then OK.
void queue_clear_question(harness::modalResponder& responder, std::function<void()> whileOpen) {
  responder.act(
      [whileOpen](FXTopWindow* top) {
        harness::click(button_with_id(top, mediaFilesDialog::ID_CLEAR_QUESTION));
        whileOpen();
        harness::click(harness::find_button(top, "OK"));
      },
      "clear");
}

// Queues a press of the row's Pick button, then the file chooser's answer:
// the look at the chooser, the file typed in, OK.
void queue_pick(harness::modalResponder& responder, FXSelector pickId, const std::string& file,
                std::function<void(FXFileDialog*)> look = nullptr) {
  responder.act([pickId](FXTopWindow* top) { harness::click(button_with_id(top, pickId)); }, "pick");
  responder.act(
      [file, look](FXTopWindow* top) {
        FXFileDialog* chooser = static_cast<FXFileDialog*>(top);
        if (look) look(chooser);
        chooser->setFilename(file.c_str());
        harness::click(harness::find_button(chooser, "OK"));
      },
      "choose");
}

struct mediaDialogs : ::testing::Test {
  std::unique_ptr<harness::mainWindowSession> session;
  std::string db, outside;
  qv_window* w = nullptr;
  void SetUp() override {
    if (!harness::display_available()) return;
    session = std::make_unique<harness::mainWindowSession>();
    w = session->window();
    db = session->databaseDir();
    outside = harness::make_temp_dir("media-outside") + "/";
    ASSERT_TRUE(harness::write_png(w->getApp(), outside + "cat.png", 4, 4));
    ASSERT_TRUE(harness::write_bytes(outside + "bell.wav", "RIFF"));
    // Typing a new item: both sides are on screen.
    w->setMode(kModeInput);
  }
};

TEST_F(mediaDialogs, EachDialogLaysOutInEnglishAndPolish) {
  REQUIRE_DISPLAY();
  ASSERT_TRUE(harness::write_png(w->getApp(), db + "small.png", 100, 100));
  struct look {
    int language;
    const char *suffix, *images, *category, *sounds, *stale, *yes;
  };
  const look looks[] = {
      {kLanguageEnglish, "en", "Images", "Images For All Items In The Category", "Sounds", "Stale Image", "Yes"},
      {kLanguagePolish, "pl", "Obrazki", "Obrazki dla jednostek w tej kategorii", "Dźwięki", "Nieużywany obrazek",
       "Tak"},
  };
  for (const look& l : looks) {
    ui_language = l.language;
    imgDialog images(w, "", "", false);
    catImgDialog category(w, 0);
    sndDialog sounds(w, "", "", false);
    imgDeleteDialog stale(w, "small.png");
    const std::pair<FXDialogBox*, std::string> dialogs[] = {
        {&images, l.images}, {&category, l.category}, {&sounds, l.sounds}, {&stale, l.stale}};
    const char* names[] = {"imgDialog", "catImgDialog", "sndDialog", "imgDeleteDialog"};
    for (int i = 0; i < 4; ++i) {
      FXDialogBox* d = dialogs[i].first;
      EXPECT_EQ(text_of(d->getTitle()), dialogs[i].second);
      d->create();
      d->show(PLACEMENT_OWNER);
      harness::pump();
      EXPECT_TRUE(harness::check_window(d, std::string(names[i]) + "-" + l.suffix));
      d->hide();
    }
    EXPECT_EQ(images.questionField->getNumColumns(), 33);
    EXPECT_TRUE(harness::find_button(&stale, l.yes));
    ASSERT_TRUE(stale.image);
    EXPECT_EQ(stale.image->getWidth(), 100);  // small pictures keep their size
  }
  ui_language = kLanguageEnglish;
  const std::string fifty(50, 'p');
  imgDialog wide(w, fifty.c_str(), "", false);
  EXPECT_EQ(wide.questionField->getNumColumns(), 50);
  EXPECT_EQ(wide.answerField->getNumColumns(), 50);
}

TEST_F(mediaDialogs, EscapeTheCloseBoxAndEnterApplyBothFieldsAsOkDoes) {
  REQUIRE_DISPLAY();
  harness::modalResponder responder;
  {
    imgDialog images(w, "", "", false);
    responder.act(
        [&](FXTopWindow* top) {
          images.questionField->setText((outside + "cat.png").c_str());
          harness::send_key(top, SEL_KEYPRESS, KEY_Escape);
        },
        "escape");
    EXPECT_EQ(images.execute(PLACEMENT_OWNER), 1u);
    // The picture from outside now lies in the database's picture directory.
    EXPECT_EQ(text_of(w->questionImage), db + "imgs/cat.png");
    EXPECT_EQ(text_of(images.questionField->getText()), outside + "cat.png");  // the final field as typed
  }
  {
    sndDialog sounds(w, "", "", false);
    responder.act(
        [&](FXTopWindow* top) {
          sounds.answerField->setText((outside + "bell.wav").c_str());
          top->handle(top, FXSEL(SEL_CLOSE, 0), nullptr);
        },
        "close box");
    EXPECT_EQ(sounds.execute(PLACEMENT_OWNER), 1u);
    EXPECT_EQ(text_of(w->answerSound), db + "snds/bell.wav");
    EXPECT_EQ(harness::read_file(db + "snds/bell.wav"), "RIFF");
    EXPECT_TRUE(w->questionSound.empty());
  }
  {
    catImgDialog category(w, 0);
    responder.act(
        [&](FXTopWindow*) {
          category.questionField->setText((db + "imgs/cat.png").c_str());
          category.answerField->setText((outside + "cat.png").c_str());
          category.answerField->setFocus();
          harness::send_key(category.answerField, SEL_KEYPRESS, KEY_Return);
        },
        "enter in the answer field");
    EXPECT_EQ(category.execute(PLACEMENT_OWNER), 1u);
  }
  // Stored relative to the database where they lie inside it; the database is
  // marked changed, so closing saves them.
  EXPECT_STREQ(category_at(0)->qimg, "imgs/cat.png");
  EXPECT_EQ(std::string(category_at(0)->aimg), outside + "cat.png");
  EXPECT_TRUE(db_changed());
  EXPECT_TRUE(w->questionCategoryView->shown());
  EXPECT_TRUE(w->answerCategoryView->shown());
}

TEST_F(mediaDialogs, ClearingBothCategoryRowsLeavesEmptyNames) {
  REQUIRE_DISPLAY();
  category_at(0)->qimg = strdup("imgs/q.png");
  category_at(0)->aimg = strdup("imgs/a.png");
  harness::modalResponder responder;
  catImgDialog category(w, 0);
  EXPECT_EQ(text_of(category.questionField->getText()), db + "imgs/q.png");
  responder.act(
      [&](FXTopWindow* top) {
        harness::click(button_with_id(top, mediaFilesDialog::ID_CLEAR_QUESTION));
        harness::click(button_with_id(top, mediaFilesDialog::ID_CLEAR_ANSWER));
        harness::click(harness::find_button(top, "OK"));
      },
      "clear both");
  EXPECT_EQ(category.execute(PLACEMENT_OWNER), 1u);
  ASSERT_TRUE(category_at(0)->qimg);
  ASSERT_TRUE(category_at(0)->aimg);
  EXPECT_STREQ(category_at(0)->qimg, "");
  EXPECT_STREQ(category_at(0)->aimg, "");
}

TEST_F(mediaDialogs, LockedAnswerRowStaysDisabled) {
  REQUIRE_DISPLAY();
  const std::string answer = db + "imgs/a.png";
  imgDialog images(w, "", answer.c_str(), true);
  images.create();
  images.show(PLACEMENT_OWNER);
  harness::pump();
  EXPECT_EQ(text_of(images.answerField->getText()), answer);
  EXPECT_FALSE(images.answerField->isEnabled());
  for (FXSelector id : {mediaFilesDialog::ID_PICK_ANSWER, mediaFilesDialog::ID_CLEAR_ANSWER}) {
    FXButton* b = button_with_id(&images, id);
    ASSERT_TRUE(b);
    EXPECT_NE(harness::press_refusal(b).find("disabled"), std::string::npos) << id;
  }
  // The question row stays usable; its Clear waits for a path.
  EXPECT_EQ(harness::press_refusal(button_with_id(&images, mediaFilesDialog::ID_PICK_QUESTION)), "");
  EXPECT_NE(harness::press_refusal(button_with_id(&images, mediaFilesDialog::ID_CLEAR_QUESTION)), "");
  images.questionField->setText("x.png");
  EXPECT_EQ(harness::press_refusal(button_with_id(&images, mediaFilesDialog::ID_CLEAR_QUESTION)), "");
  images.hide();
}

TEST_F(mediaDialogs, ClearReachesTheMainWindowAtOnceButASoundOnlyOnClosing) {
  REQUIRE_DISPLAY();
  mkdir((db + "imgs").c_str(), 0755);
  ASSERT_TRUE(harness::write_png(w->getApp(), db + "imgs/old.png", 4, 4));
  w->questionImage = "imgs/old.png";
  w->questionSound = (db + "snds/s.wav").c_str();
  harness::modalResponder responder;
  {
    imgDialog images(w, (db + "imgs/old.png").c_str(), "", false);
    queue_clear_question(responder, [&] { EXPECT_TRUE(w->questionImage.empty()); });
    // No item uses the old picture any more: the question comes at once.
    responder.press("No");
    EXPECT_EQ(images.execute(PLACEMENT_OWNER), 1u);
    ASSERT_EQ(responder.seen().size(), 2u);
    EXPECT_EQ(responder.seen()[1].title, "Stale Image");
    EXPECT_TRUE(exists(db + "imgs/old.png"));  // No keeps the file
  }
  {
    sndDialog sounds(w, w->questionSound, "", false);
    queue_clear_question(responder, [&] { EXPECT_FALSE(w->questionSound.empty()); });
    EXPECT_EQ(sounds.execute(PLACEMENT_OWNER), 1u);
    EXPECT_TRUE(w->questionSound.empty());
  }
}

TEST_F(mediaDialogs, PickGoesThroughTheMainWindowAndTheChooserKeepsItsDirectory) {
  REQUIRE_DISPLAY();
  harness::modalResponder responder;
  const std::string picked = outside + "cat.png";
  {
    imgDialog images(w, "", "", false);
    queue_pick(responder, mediaFilesDialog::ID_PICK_QUESTION, picked);
    responder.act(
        [&](FXTopWindow* top) {
          // The field shows the copy the main window made.
          EXPECT_EQ(text_of(images.questionField->getText()), db + "imgs/cat.png");
          EXPECT_EQ(text_of(w->questionImage), db + "imgs/cat.png");
          harness::click(harness::find_button(top, "OK"));
        },
        "look");
    EXPECT_EQ(images.execute(PLACEMENT_OWNER), 1u);
    ASSERT_GE(responder.seen().size(), 2u);
    EXPECT_EQ(responder.seen()[1].title, "Select an image for the question area");
  }
  EXPECT_EQ(text_of(application->default_image_directory) + "/", outside);

  // Opened from another window (the knowledge manager), a pick changes only
  // the field; the main window hears of it when the dialog closes. The
  // chooser of an empty field starts where the last picture was chosen.
  FXMainWindow* other = new FXMainWindow(w->getApp(), "other", nullptr, nullptr, DECOR_ALL, 0, 0, 200, 100);
  other->create();
  {
    catImgDialog category(other, 0);
    queue_pick(responder, mediaFilesDialog::ID_PICK_ANSWER, picked,
               [&](FXFileDialog* chooser) { EXPECT_EQ(text_of(chooser->getDirectory()) + "/", outside); });
    responder.act(
        [&](FXTopWindow* top) {
          EXPECT_EQ(text_of(category.answerField->getText()), picked);
          EXPECT_FALSE(w->answerCategoryView->shown());
          harness::click(harness::find_button(top, "OK"));
        },
        "look");
    EXPECT_EQ(category.execute(PLACEMENT_OWNER), 1u);
    EXPECT_EQ(responder.seen()[4].title, "Select an image for answer area");
  }
  EXPECT_TRUE(w->answerCategoryView->shown());
  delete other;
}

TEST_F(mediaDialogs, RightClickOpensTheFieldMenuButNotOnTheOkButton) {
  REQUIRE_DISPLAY();
  imgDialog images(w, "", "", false);
  images.create();
  images.show(PLACEMENT_OWNER);
  harness::pump();
  harness::modalResponder responder;  // closes whatever runs modally
  FXButton* ok = harness::find_button(&images, "OK");
  images.handle(ok, FXSEL(SEL_RIGHTBUTTONRELEASE, FXDialogBox::ID_ACCEPT), (void*)(FXuval)1);
  EXPECT_EQ(responder.seen().size(), 0u);
  FXEvent ev;
  ev.root_x = images.getX() + 20;
  ev.root_y = images.getY() + 20;
  ev.moved = FALSE;
  images.handle(images.answerField, FXSEL(SEL_RIGHTBUTTONRELEASE, FXDialogBox::ID_ACCEPT), &ev);
  ASSERT_EQ(responder.seen().size(), 1u);
  EXPECT_TRUE(responder.seen()[0].unexpected);  // the menu, dismissed
  EXPECT_TRUE(images.shown());
  images.hide();
}

TEST_F(mediaDialogs, StaleImageAnswersAndPictureSize) {
  REQUIRE_DISPLAY();
  ASSERT_TRUE(harness::write_png(w->getApp(), db + "big.png", 640, 480));
  harness::modalResponder responder;
  struct ending {
    const char* name;
    std::function<void(FXTopWindow*)> act;
    FXuint result;
  };
  const ending endings[] = {
      {"Yes", [](FXTopWindow* top) { harness::click(harness::find_button(top, "Yes")); }, 1},
      {"No", [](FXTopWindow* top) { harness::click(harness::find_button(top, "No")); }, 2},
      {"Escape", [](FXTopWindow* top) { harness::send_key(top, SEL_KEYPRESS, KEY_Escape); }, 0},
      {"Enter at once",
       [](FXTopWindow* top) {
         harness::send_key(top, SEL_KEYPRESS, KEY_Return);
         harness::send_key(top, SEL_KEYRELEASE, KEY_Return);
       },
       2},
  };
  for (const ending& e : endings) {
    imgDeleteDialog stale(w, "big.png");
    ASSERT_TRUE(stale.image);
    EXPECT_EQ(stale.image->getWidth(), 320);
    EXPECT_EQ(stale.image->getHeight(), 240);
    responder.act(e.act, e.name);
    EXPECT_EQ(stale.execute(PLACEMENT_OWNER), e.result) << e.name;
  }
  // A picture that cannot be loaded still asks, with an empty frame.
  imgDeleteDialog missing(w, "missing.png");
  EXPECT_EQ(missing.image, nullptr);
  responder.press("No");
  EXPECT_EQ(missing.execute(PLACEMENT_OWNER), 2u);
  EXPECT_NE(responder.text(responder.seen().size() - 1).find("This image (missing.png) is no longer used"),
            std::string::npos);
}

}  // namespace
