// Attaching pictures and sounds in the real main window: drops reaching their
// side, copies into the database's picture and sound directories under free
// names, the stale picture's question (only for files of the database's media
// directories), pictures given by web address against a loopback HTTP server,
// a sound attached and played through a stand-in player, the player proposal,
// the Sounds and Images commands, category pictures and the image views'
// own chooser.
#include <gtest/gtest.h>

#include <fxkeys.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/lang.h"
#include "app/myApp.h"
#include "engine/store.h"
#include "net/http_get.h"
#include "net/session.h"
#include "net/support/http_server.h"
#include "options/settings.h"
#include "support/drag_source.h"
#include "support/gui_harness.h"
#include "support/main_window_session.h"
#include "widgets/buttonNoFocus.h"
#include "widgets/catImgDialog.h"
#include "widgets/catImgViewer.h"
#include "widgets/imageViewer.h"
#include "widgets/mediaFilesDialog.h"
#include "widgets/myText.h"
#include "window/qv_window.h"

namespace {

std::string text_of(const FXString& s) { return s.text(); }

bool exists(const std::string& path) { return FXStat::exists(path.c_str()); }

int files_in(const std::string& dir) {
  FXString* names = nullptr;
  const FXint n = FXDir::listFiles(names, dir.c_str(), "*", FXDir::AllFiles | FXDir::NoParent);
  delete[] names;
  return n;
}

std::string http_response(const std::string& body) {
  return "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

struct mediaWindow : ::testing::Test {
  std::unique_ptr<harness::mainWindowSession> session;
  std::string db, outside;
  qv_window* w = nullptr;
  void SetUp() override {
    if (!harness::display_available()) return;
    // Both fields share the height, so that each has a place to drop on.
    session = std::make_unique<harness::mainWindowSession>("qaautoscaling=0\n");
    w = session->window();
    db = session->databaseDir();
    outside = harness::make_temp_dir("media-outside") + "/";
    ASSERT_TRUE(harness::write_png(w->getApp(), outside + "cat.png", 4, 4));
    // Typing a new item: both sides are on screen and editable.
    w->setMode(kModeInput);
    for (myText* field : {w->questionEditor, w->answerEditor}) {
      field->setPlainText(FXString::null);
      field->setEditable(true);
    }
  }
  long send(FXObject* sender, FXSelector id, FXString& path) {
    return w->handle(sender, FXSEL(SEL_COMMAND, id), &path);
  }
  long drop_image(FXObject* sender, const std::string& path) {
    FXString p = path.c_str();
    return send(sender, main_window_ids::ID_DROPPED_IMAGE, p);
  }
};

TEST_F(mediaWindow, DropsReachTheSideTheyFellOn) {
  REQUIRE_DISPLAY();
  ASSERT_TRUE(harness::write_bytes(outside + "bell.wav", "RIFF"));
  ASSERT_TRUE(harness::write_png(w->getApp(), outside + "dog.PNG", 3, 3));
  tsrv::http_server server;
  http_port = server.port();
  FXMainWindow* shell = new FXMainWindow(w->getApp(), "source", nullptr, nullptr, DECOR_ALL, 700, 0, 200, 80);
  harness::dragSource* source = new harness::dragSource(shell);
  shell->create();
  shell->show();
  harness::pump_idle();
  harness::modalResponder responder;

  // A picture file from a file manager, extension in capitals: copied and
  // attached to the question it fell on.
  harness::drop_text(source, w->questionEditor, "text/uri-list", ("file://" + outside + "dog.PNG").c_str());
  EXPECT_EQ(text_of(w->questionImage), db + "imgs/dog.PNG");
  EXPECT_TRUE(exists(db + "imgs/dog.PNG"));
  EXPECT_EQ(text_of(w->questionEditor->getText()), "");

  // A sound on the answer field.
  harness::drop_text(source, w->answerEditor, "UTF8_STRING", ("file://" + outside + "bell.wav").c_str());
  EXPECT_EQ(text_of(w->answerSound), db + "snds/bell.wav");

  // A text file is only text.
  harness::drop_text(source, w->answerEditor, "UTF8_STRING", ("file://" + outside + "notes.txt").c_str());
  EXPECT_TRUE(w->answerImage.empty());
  EXPECT_NE(text_of(w->answerEditor->getText()).find("notes.txt"), std::string::npos);
  EXPECT_TRUE(responder.seen().empty());

  // An https address is never fetched: the user hears why.
  responder.press("OK");
  harness::drop_text(source, w->answerEditor, "UTF8_STRING", "https://127.0.0.1/a.png");
  ASSERT_EQ(responder.seen().size(), 1u);
  EXPECT_EQ(responder.seen()[0].title, "Problem With Copying Image");
  EXPECT_NE(responder.text(0).find("https://"), std::string::npos);
  EXPECT_TRUE(server.requests().empty());
  EXPECT_TRUE(w->answerImage.empty());

  // The image views tell their side by being the sender; anything else is
  // no side at all.
  drop_image(w->answerImageView, outside + "cat.png");
  EXPECT_EQ(text_of(w->answerImage), db + "imgs/cat.png");
  drop_image(shell, outside + "cat.png");
  EXPECT_EQ(text_of(w->questionImage), db + "imgs/dog.PNG");
  delete shell;
  http_port = 80;
}

TEST_F(mediaWindow, APictureDroppedTwiceIsCopiedOnceAndAReplacedOneIsOfferedForDeletion) {
  REQUIRE_DISPLAY();
  harness::modalResponder responder;
  drop_image(w->questionEditor, outside + "cat.png");
  drop_image(w->questionEditor, outside + "cat.png");
  EXPECT_EQ(files_in(db + "imgs"), 1);
  EXPECT_EQ(text_of(w->questionImage), db + "imgs/cat.png");
  EXPECT_TRUE(responder.seen().empty());

  // Another picture of the same name gets a free name; the first copy, used
  // by no item now, is offered for deletion.
  const std::string elsewhere = harness::make_temp_dir("media-elsewhere") + "/";
  ASSERT_TRUE(harness::write_png(w->getApp(), elsewhere + "cat.png", 5, 5));
  responder.press("Yes");
  drop_image(w->questionEditor, elsewhere + "cat.png");
  EXPECT_EQ(text_of(w->questionImage), db + "imgs/cat_0.png");
  ASSERT_EQ(responder.seen().size(), 1u);
  EXPECT_EQ(responder.seen()[0].title, "Stale Image");
  EXPECT_FALSE(exists(db + "imgs/cat.png"));

  // A picture that an item still names is not offered.
  queue_item_new("q<img>imgs/cat_0.png</img>", "a", 0);
  drop_image(w->questionEditor, outside + "cat.png");
  EXPECT_EQ(responder.seen().size(), 1u);
  EXPECT_TRUE(exists(db + "imgs/cat_0.png"));
}

TEST_F(mediaWindow, LinkedPicturesOutsideTheDatabaseAreNeverOfferedForDeletion) {
  REQUIRE_DISPLAY();
  application->images_handling = 1;
  ASSERT_TRUE(harness::write_png(w->getApp(), outside + "dog.png", 3, 3));
  harness::modalResponder responder;
  drop_image(w->questionEditor, outside + "cat.png");
  EXPECT_EQ(text_of(w->questionImage), outside + "cat.png");  // kept where it is
  EXPECT_FALSE(exists(db + "imgs/cat.png"));
  drop_image(w->questionEditor, outside + "dog.png");
  EXPECT_EQ(text_of(w->questionImage), outside + "dog.png");
  EXPECT_TRUE(responder.seen().empty());
  EXPECT_TRUE(exists(outside + "cat.png"));

  // A name that leads out of the database through ".." is not offered either.
  const std::string outsideName = outside.substr(outside.rfind('/', outside.size() - 2) + 1);
  const std::string upAndOut = "../../" + outsideName + "dog.png";
  ASSERT_TRUE(exists(db + upAndOut));
  w->offerDeleteStaleImage(upAndOut.c_str());
  EXPECT_TRUE(responder.seen().empty());
  EXPECT_TRUE(exists(outside + "dog.png"));
}

TEST_F(mediaWindow, PicturesGivenByAddressAreSavedUnderTheirOwnNameInThePictureDirectory) {
  REQUIRE_DISPLAY();
  tsrv::http_server server;
  http_port = server.port();
  net_test_limits.stall_ms = 2000;
  const std::string body = "picture bytes";
  server.on("/pics/a%20b.png", {http_response(body)});
  server.on("/pics/same.png", {http_response(body)});
  server.on("/pics/size.png", {http_response(body)});
  harness::modalResponder responder;

  // Through the window: the member and the message's string become the file.
  FXString address = "http://127.0.0.1/pics/a%20b.png";
  send(w, main_window_ids::ID_QUESTION_IMAGE, address);
  EXPECT_EQ(text_of(w->questionImage), db + "imgs/a b.png");
  EXPECT_EQ(text_of(address), db + "imgs/a b.png");
  EXPECT_EQ(harness::read_file(db + "imgs/a b.png"), body);

  const std::string pictures = db + "imgs/";
  ASSERT_TRUE(harness::write_bytes(pictures + "same.png", body));
  ASSERT_TRUE(harness::write_bytes(pictures + "size.png", std::string(body.size(), 'x')));  // same size, other bytes
  FXString file;
  EXPECT_EQ(download_image(w, "http://127.0.0.1/pics/same.png", pictures.c_str(), file), 1);
  EXPECT_EQ(text_of(file), pictures + "same.png");
  EXPECT_FALSE(exists(pictures + "same_0.png"));
  EXPECT_EQ(download_image(w, "http://127.0.0.1/pics/size.png", pictures.c_str(), file), 1);
  EXPECT_EQ(text_of(file), pictures + "size_0.png");
  EXPECT_EQ(harness::read_file(pictures + "size_0.png"), body);
  EXPECT_EQ(harness::read_file(pictures + "size.png"), std::string(body.size(), 'x'));
  EXPECT_EQ(download_image(w, "/home/u/local.png", pictures.c_str(), file), 0);  // a local path
  EXPECT_TRUE(responder.seen().empty());

  // Names that would leave the directory, or name no file, are refused
  // before anything is fetched.
  const size_t requests = server.requests().size();
  const char* refused[] = {"http://127.0.0.1/pics/..%2F..%2Fevil.png", "http://127.0.0.1/pics/%2e%2e",
                           "http://127.0.0.1/pics/", "http://127.0.0.1/pics/a%5Cb.png",
                           "http://127.0.0.1/pics/a%00b.png"};
  for (const char* r : refused) {
    responder.press("OK");
    EXPECT_EQ(download_image(w, r, pictures.c_str(), file), -1) << r;
    EXPECT_NE(responder.text(responder.seen().size() - 1).find("does not end in a file name"), std::string::npos)
        << r;
  }
  EXPECT_EQ(server.requests().size(), requests);
  EXPECT_FALSE(exists(db + "evil.png"));
  EXPECT_FALSE(exists(outside + "../evil.png"));

  // A failed download says why and leaves the side without a picture.
  responder.press("OK");
  FXString missing = "http://127.0.0.1/pics/missing.png";
  send(w, main_window_ids::ID_ANSWER_IMAGE, missing);
  EXPECT_NE(responder.text(responder.seen().size() - 1).find("There is a problem with downloading the image."),
            std::string::npos);
  EXPECT_TRUE(w->answerImage.empty());
  EXPECT_FALSE(exists(pictures + "missing.png"));
  net_reset_limits();
  http_port = 80;
}

TEST_F(mediaWindow, ASoundIsCopiedAndPlayedThroughThePlayer) {
  REQUIRE_DISPLAY();
  const std::string log = harness::install_fake_program("standin-player");
  application->sound_app_path = "standin-player -q";
  ASSERT_TRUE(harness::write_bytes(outside + "bell.wav", "RIFF"));
  FXString sound = (outside + "bell.wav").c_str();
  send(w->questionEditor, main_window_ids::ID_DROPPED_SOUND, sound);
  EXPECT_EQ(text_of(w->questionSound), db + "snds/bell.wav");
  harness::pump(50);
  // The button's update handler shows it; the row makes room for it.
  w->questionRow->recalc();
  harness::pump(50);
  ASSERT_TRUE(harness::click(w->questionSoundButton));
  EXPECT_EQ(harness::wait_for_calls(log, 1), std::vector<std::string>{"-q " + db + "snds/bell.wav"});

  // A copy that fails keeps the file where it is, and says so.
  mkdir((outside + "folder.wav").c_str(), 0755);
  harness::modalResponder responder;
  responder.press("OK");
  w->setAnswerSound((outside + "folder.wav").c_str());
  EXPECT_EQ(text_of(w->answerSound), outside + "folder.wav");
  ASSERT_EQ(responder.seen().size(), 1u);
  EXPECT_EQ(responder.seen()[0].title, "Problem With Copying Sound");

  // Kept as links: nothing is copied.
  application->sounds_handling = 1;
  w->setAnswerSound((outside + "bell.wav").c_str());
  EXPECT_EQ(text_of(w->answerSound), outside + "bell.wav");
}

TEST_F(mediaWindow, PlayerProposalTakesTheFileThatTheFixedCommandNames) {
  REQUIRE_DISPLAY();
  const std::string bin = harness::make_temp_dir("whereis") + "/";
  const std::string player = bin + "mplayer";
  ASSERT_TRUE(harness::write_bytes(player, ""));
  ASSERT_TRUE(harness::write_bytes(bin + "whereis",
                                   "#!/bin/sh\necho \"mplayer: " + player + " /usr/share/man/mplayer.1\"\n"));
  chmod((bin + "whereis").c_str(), 0755);
  const std::string path = getenv("PATH");
  setenv("PATH", (bin + ":" + path).c_str(), 1);
  application->sound_app_path = "";
  w->handle(w, FXSEL(SEL_CHORE, main_window_ids::ID_DETECT_PLAYER), nullptr);
  EXPECT_EQ(text_of(application->sound_app_path), player);

  // A name that is no file proposes nothing.
  unlink(player.c_str());
  application->sound_app_path = "";
  w->handle(w, FXSEL(SEL_CHORE, main_window_ids::ID_DETECT_PLAYER), nullptr);
  EXPECT_TRUE(application->sound_app_path.empty());
  setenv("PATH", path.c_str(), 1);
}

TEST_F(mediaWindow, SoundsAsksForAPlayerFirstAndBothCommandsLockAHiddenAnswer) {
  REQUIRE_DISPLAY();
  application->sound_app_path = "";
  harness::modalResponder responder;
  responder.press("OK");
  // The options dialog, on its Multimedia page with the player's field
  // ready; what is typed there is the player from then on.
  responder.act(
      [](FXTopWindow* top) {
        settings* options = static_cast<settings*>(top);
        EXPECT_EQ(options->currentPage(), settings::PAGE_MULTIMEDIA);
        EXPECT_EQ(harness::focused_widget(top), options->soundApplicationField());
        options->soundApplicationField()->setText("standin-player");
        harness::click(harness::find_button(top, "Close"));
      },
      "multimedia");
  responder.act(
      [&](FXTopWindow* top) {
        EXPECT_EQ(harness::focused_widget(w), w->questionEditor);  // given back after the options
        harness::click(harness::find_button(top, "OK"));
      },
      "sounds");
  w->handle(w->soundButton, FXSEL(SEL_COMMAND, main_window_ids::ID_SOUNDS), nullptr);
  ASSERT_EQ(responder.seen().size(), 3u);
  EXPECT_EQ(responder.seen()[0].title, "Set Sounds Handling Application");
  EXPECT_EQ(responder.seen()[2].title, "Sounds");
  EXPECT_EQ(text_of(application->sound_app_path), "standin-player");

  // A review with its answer still hidden: the answer rows are locked.
  w->setMode(kModeReview);
  w->answerShown = 0;
  w->questionImage = "imgs/q.png";
  application->sound_app_path = "player";
  for (FXSelector command : {main_window_ids::ID_IMAGES, main_window_ids::ID_SOUNDS}) {
    responder.act(
        [&](FXTopWindow* top) {
          mediaFilesDialog* d = static_cast<mediaFilesDialog*>(top);
          EXPECT_FALSE(d->answerField->isEnabled());
          EXPECT_TRUE(d->questionField->isEnabled());
          if (command == main_window_ids::ID_IMAGES) {
            EXPECT_EQ(text_of(d->questionField->getText()), db + "imgs/q.png");  // a file path
            EXPECT_TRUE(harness::check_window(top, "imgDialog-locked"));
          }
          harness::click(harness::find_button(top, "OK"));
        },
        "look");
    w->handle(w, FXSEL(SEL_COMMAND, command), nullptr);
  }
  // Closing the dialog with the paths it was given changes nothing.
  EXPECT_EQ(text_of(w->questionImage), "imgs/q.png");
}

TEST_F(mediaWindow, CategoryPicturesFollowTheSideThatMayBeSeen) {
  REQUIRE_DISPLAY();
  ASSERT_TRUE(harness::write_png(w->getApp(), outside + "wide.png", 4000, 30));
  FXString picture = (outside + "wide.png").c_str();
  send(w, main_window_ids::ID_CATEGORY_QUESTION_PICTURE, picture);
  harness::pump(50);
  ASSERT_TRUE(w->questionCategoryView->shown());
  ASSERT_TRUE(w->questionCategoryView->getImage());
  EXPECT_LE(w->questionCategoryView->getImage()->getWidth(), w->questionRow->getWidth());
  FXString none;
  send(w, main_window_ids::ID_CATEGORY_QUESTION_PICTURE, none);
  EXPECT_FALSE(w->questionCategoryView->shown());

  // In a review the answer side's picture waits for the answer.
  w->setMode(kModeReview);
  w->answerShown = 0;
  send(w, main_window_ids::ID_CATEGORY_ANSWER_PICTURE, picture);
  EXPECT_FALSE(w->answerCategoryView->shown());
  w->answerShown = 1;
  send(w, main_window_ids::ID_CATEGORY_ANSWER_PICTURE, picture);
  EXPECT_TRUE(w->answerCategoryView->shown());
  // Nothing while idle.
  w->goIdle(nullptr, nullptr, nullptr);
  send(w, main_window_ids::ID_CATEGORY_QUESTION_PICTURE, picture);
  EXPECT_FALSE(w->questionCategoryView->shown());
}

TEST_F(mediaWindow, CategoryImagesCommandEditsTheCategoryOfTheItemOnScreen) {
  REQUIRE_DISPLAY();
  ASSERT_TRUE(harness::write_png(w->getApp(), outside + "flag.png", 8, 8));
  category_find_or_add("Other", -1);
  const int capitals = category_find_or_add("Capitals", -1);
  w->windowCategory = capitals;
  harness::modalResponder responder;
  responder.act(
      [&](FXTopWindow* top) {
        catImgDialog* dialog = dynamic_cast<catImgDialog*>(top);
        ASSERT_NE(dialog, nullptr);
        dialog->questionField->setText((outside + "flag.png").c_str());
        harness::click(harness::find_button(top, "OK"));
      },
      "pictures of Capitals");
  w->handle(w, FXSEL(SEL_COMMAND, main_window_ids::ID_CATEGORY_IMAGES), nullptr);
  ASSERT_EQ(responder.seen().size(), 1u);
  EXPECT_EQ(responder.seen()[0].title, "Images For All Items In The Category");
  ASSERT_TRUE(category_at(capitals)->qimg);
  EXPECT_EQ(std::string(category_at(capitals)->qimg), outside + "flag.png");
  EXPECT_FALSE(category_at(0)->qimg && *category_at(0)->qimg);
  // OK reached the window: the picture is on screen beside the question.
  EXPECT_TRUE(w->questionCategoryView->shown());

  // While idle there is no item, so no category to edit.
  w->goIdle(nullptr, nullptr, nullptr);
  w->handle(w, FXSEL(SEL_COMMAND, main_window_ids::ID_CATEGORY_IMAGES), nullptr);
  EXPECT_EQ(responder.seen().size(), 1u);
}

TEST_F(mediaWindow, TheViewsChooserTakesTheFileAsChosen) {
  REQUIRE_DISPLAY();
  harness::modalResponder responder;
  responder.act(
      [&](FXTopWindow* chooser) {
        static_cast<FXFileDialog*>(chooser)->setFilename((outside + "cat.png").c_str());
        harness::click(harness::find_button(chooser, "OK"));
      },
      "choose");
  w->handle(w->answerImageView, FXSEL(SEL_MIDDLEBUTTONRELEASE, main_window_ids::ID_ANSWER_IMAGE_VIEW), nullptr);
  ASSERT_EQ(responder.seen().size(), 1u);
  EXPECT_EQ(responder.seen()[0].title, "Select an image for answer area");
  EXPECT_EQ(text_of(w->answerImage), outside + "cat.png");
  EXPECT_FALSE(exists(db + "imgs/cat.png"));  // not copied

  // The popup's "Change The Image" of the question view.
  FXWindow* entry = w->questionImageView->getMenu()->getFirst();
  ASSERT_TRUE(entry);
  responder.press("Cancel");
  w->handle(entry, FXSEL(SEL_COMMAND, main_window_ids::ID_SET_QA_IMAGE), nullptr);
  ASSERT_EQ(responder.seen().size(), 2u);
  EXPECT_EQ(responder.seen()[1].title, "Select an image for question area");
  EXPECT_TRUE(w->questionImage.empty());
}

}  // namespace
