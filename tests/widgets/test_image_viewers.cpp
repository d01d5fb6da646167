// The picture loader, the full-size image window (fitting to the screen, its
// modal loop and menu), the item and category picture views, and the button
// column's packer.
#include <gtest/gtest.h>

#include <fx.h>
#include <fxkeys.h>
#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/lang.h"
#include "engine/store.h"
#include "support/drag_source.h"
#include "support/gui_harness.h"
#include "widgets/catImgViewer.h"
#include "widgets/imageViewWindow.h"
#include "widgets/imageViewer.h"
#include "widgets/image_loading.h"
#include "widgets/myPacker.h"
#include "window/main_window_ids.h"

namespace {

// Runs an action from the event loop once the given time has passed, so a
// test can act while a modal loop of the code under test runs.
class laterAction : public FXObject {
  // The default constructor below exists for FXDECLARE and FXIMPLEMENT, whose factory function
  // creates an object without arguments. Such an object has no application and no timer.
  FXDECLARE(laterAction)
public:
  std::function<void()> action;
  FXApp* app = nullptr;
  laterAction() {}
  // The timer is armed at construction. An object must therefore be made before the blocking call
  // it is meant to act in, and must stay alive during it.
  laterAction(FXApp* a, int ms, std::function<void()> act) : action(std::move(act)), app(a) {
    app->addTimeout(this, ID_RUN, ms);
  }
  // Removes a timer that has not fired yet, so the application never calls an object that has left
  // its scope. After the action has run there is nothing left to remove.
  ~laterAction() {
    if (app) app->removeTimeout(this, ID_RUN);
  }
  long onRun(FXObject*, FXSelector, void*) {
    if (action) action();
    return 1;
  }
  enum { ID_RUN = 1 };
};

FXDEFMAP(laterAction) laterActionMap[] = {
    FXMAPFUNC(SEL_TIMEOUT, laterAction::ID_RUN, laterAction::onRun),
};
FXIMPLEMENT(laterAction, FXObject, laterActionMap, ARRAYNUMBER(laterActionMap))

// A shell that records the messages the views send to the main window.
class recordingShell : public FXMainWindow {
public:
  // A copy of what arrived. The text and the number are taken during the call because the sender's
  // pointer may be good only that long.
  struct message {
    FXSelector type, id;
    FXString text;
    int value;
    FXObject* sender;
  };
  std::vector<message> got;
  // What the views get back for a recorded message; 1 tells them that it was handled.
  long answer = 1;
  explicit recordingShell(FXApp* app) : FXMainWindow(app, "shell", nullptr, nullptr, DECOR_ALL, 0, 0, 400, 300) {}
  // Keeps the messages of the picture views from the real main window code: those in the id range
  // are noted and answered here, and everything else takes the normal way through FXMainWindow.
  long handle(FXObject* sender, FXSelector sel, void* ptr) override {
    FXSelector id = FXSELID(sel), type = FXSELTYPE(sel);
    // Relies on the order of the ids, from ID_SET_QA_IMAGE to ID_ANSWER_IMAGE_POSITION. Commands
    // count over the whole range, updates only from ID_QUESTION_IMAGE_POSITION on, where they
    // carry a chosen position.
    if (id >= main_window_ids::ID_SET_QA_IMAGE && id <= main_window_ids::ID_ANSWER_IMAGE_POSITION &&
        (type == SEL_COMMAND || (type == SEL_UPDATE && id >= main_window_ids::ID_QUESTION_IMAGE_POSITION))) {
      // (The menu entries' own update requests carry the command ids too.)
      message m{type, id, FXString(), 0, sender};
      if (id == main_window_ids::ID_DROPPED_IMAGE && ptr) m.text = *static_cast<FXString*>(ptr);
      // For the position messages the pointer leads to an int, so it is read as one only for this
      // type.
      if (type == SEL_UPDATE && ptr) m.value = *static_cast<int*>(ptr);
      got.push_back(m);
      return answer;
    }
    return FXMainWindow::handle(sender, sel, ptr);
  }
};


// The test stops when the picture cannot be written.
void write_png(FXApp* app, const std::string& path, int width, int height,
               FXColor color = FXRGB(200, 30, 30)) {
  ASSERT_TRUE(harness::write_png(app, path, width, height, color));
}

void write_text(const std::string& path, const char* text) {
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fputs(text, f);
  fclose(f);
}

// Gives each test a shown main window and a fresh picture directory. Members are set up only when
// there is a display.
struct imageFixture : ::testing::Test {
  std::unique_ptr<harness::guiSession> session;
  std::string dir;
  FXApp* app = nullptr;
  void SetUp() override {
    // Without a display app stays null, so each test must call REQUIRE_DISPLAY before it uses the
    // fixture.
    if (!harness::display_available()) return;
    session = std::make_unique<harness::guiSession>();
    app = session->app();
    // The tests compare menu labels in English, so the language is fixed before any window is
    // built.
    ui_language = kLanguageEnglish;
    session->show();
    dir = harness::make_temp_dir("images");
  }
  std::string file(const char* name) const { return dir + "/" + name; }
  // Writes the setting that the image window reads, so it has to be called before the window under
  // test is constructed.
  void set_fit(bool fit) { app->reg().writeBoolEntry("Image Window", "fit_to_window", fit); }
};

TEST_F(imageFixture, LoaderPicksTheKindByExtensionThenByContent) {
  REQUIRE_DISPLAY();
  write_png(app, file("a.png"), 3, 2);
  write_png(app, file("a.PnG"), 3, 2);
  write_png(app, file("png_named.bmp"), 3, 2);   // extension wrong: content decides
  write_png(app, file("no_extension"), 3, 2);
  write_text(file("text.png"), "not a picture");
  // The letters BM are how a bitmap file begins, but nothing valid follows, so a matching start
  // alone must not count as a picture.
  write_text(file("BM.txt"), "BMxx");
  struct {
    std::string path;
    bool loads;
  } cases[] = {
      {file("a.png"), true},       {file("a.PnG"), true},
      {file("png_named.bmp"), true}, {file("no_extension"), true},
      {file("text.png"), false},   {file("BM.txt"), false},
      {file("missing.png"), false}, {"", false},
      {dir, false},  // a directory is not a picture file
  };
  for (const auto& c : cases) {
    FXImage* image = load_picture(app, c.path.c_str(), FXRGB(0, 0, 0));
    EXPECT_EQ(image != nullptr, c.loads) << c.path;
    if (image) {
      // The sides differ, 3 by 2, so a loader that mixed up width and height would be noticed.
      EXPECT_EQ(image->getWidth(), 3);
      EXPECT_EQ(image->getHeight(), 2);
      EXPECT_NE(image->getData(), nullptr) << "pixels kept for scaling";
    }
    // Deleting null does nothing, so the cases that do not load need no branch of their own.
    delete image;
  }
}

TEST_F(imageFixture, RelativePathsAreTakenInsideTheDatabaseDirectory) {
  REQUIRE_DISPLAY();
  // The closing slash belongs to the value: the expected path below is this string with the
  // relative path put directly behind it.
  std::string dataDir = dir + "/";
  // Strictly less, because strcpy also writes the terminating null into the fixed array.
  ASSERT_LT(dataDir.size(), sizeof(ldb.data_dir));
  strcpy(ldb.data_dir, dataDir.c_str());
  // The length is stored apart from the text and has to be changed along with it.
  ldb.data_dir_len = (int)dataDir.size();
  ASSERT_EQ(mkdir(file("pics").c_str(), 0700), 0);
  write_png(app, file("pics/r.png"), 4, 5);

  // A relative path gets its backslashes turned into slashes and the directory put in front. The
  // absolute one below only has its separators changed.
  FXString path = "pics\\r.png";
  resolve_db_path(path);
  EXPECT_STREQ(path.text(), (dataDir + "pics/r.png").c_str());
  FXString absolute = "/x\\y.png";
  resolve_db_path(absolute);
  EXPECT_STREQ(absolute.text(), "/x/y.png");

  FXImage* image = load_picture(app, "pics\\r.png", 0);
  ASSERT_NE(image, nullptr);
  // Starting from -1 shows that both numbers are really written, also when the picture is null and
  // they must become 0.
  int w = -1, h = -1;
  get_size_pair(w, h, image);
  EXPECT_EQ(w, 4);
  EXPECT_EQ(h, 5);
  delete image;
  get_size_pair(w, h, nullptr);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
}

TEST_F(imageFixture, TranslucentPicturesAreBlendedOverTheBackColour) {
  REQUIRE_DISPLAY();
  // With alpha 0 nothing of the red may remain and the blue back colour shows. With alpha 255, in
  // the second file, the red must hide the blue entirely.
  write_png(app, file("clear.png"), 2, 2, FXRGBA(255, 0, 0, 0));
  write_png(app, file("solid.png"), 2, 2, FXRGBA(255, 0, 0, 255));
  FXImage* clear = load_picture(app, file("clear.png").c_str(), FXRGB(0, 0, 255));
  FXImage* solid = load_picture(app, file("solid.png").c_str(), FXRGB(0, 0, 255));
  ASSERT_NE(clear, nullptr);
  ASSERT_NE(solid, nullptr);
  EXPECT_EQ(FXBLUEVAL(clear->getPixel(0, 0)), 255);
  EXPECT_EQ(FXREDVAL(clear->getPixel(0, 0)), 0);
  EXPECT_EQ(FXREDVAL(solid->getPixel(0, 0)), 255);
  EXPECT_EQ(FXBLUEVAL(solid->getPixel(0, 0)), 0);
  delete clear;
  delete solid;
}

TEST_F(imageFixture, WindowFitsThePictureToTheScreen) {
  REQUIRE_DISPLAY();
  FXint screenW = app->getRootWindow()->getWidth(), screenH = app->getRootWindow()->getHeight();
  // The expected sizes in the table are worked out for this screen and hold for no other.
  if (screenW != 1280 || screenH != 1024) GTEST_SKIP() << "needs a 1280x1024 screen";
  // The window may take 1280x964 here. Fitting 2560x1000 halves it to 1280x500, since the width is
  // the tighter limit. For 500x965 the height is one too many, and 500 * 964 / 965 is 499.48, cut
  // to 499. Without fitting, the picture keeps its size and only the window is limited.
  struct {
    int w, h;
    bool fit;
    int imageW, imageH, windowW, windowH;
  } cases[] = {
      {2560, 1000, true, 1280, 500, 1280, 500},
      {2560, 1000, false, 2560, 1000, 1280, 964},
      {640, 480, true, 640, 480, 640, 480},
      {640, 480, false, 640, 480, 640, 480},
      {500, 964, true, 500, 964, 500, 964},
      {500, 965, true, 499, 964, 499, 964},
  };
  for (const auto& c : cases) {
    std::string path = file((std::to_string(c.w) + "x" + std::to_string(c.h) + ".png").c_str());
    write_png(app, path, c.w, c.h);
    // The power source must make no difference to any of the sizes.
    for (bool battery : {false, true}) {
      harness::set_on_battery(battery);
      set_fit(c.fit);
      imageViewWindow window(session->window(), path.c_str());
      SCOPED_TRACE(path + (c.fit ? " fit" : " unfit") + (battery ? " battery" : " mains"));
      EXPECT_STREQ(window.getTitle().text(), path.c_str());
      ASSERT_NE(window.getImage(), nullptr);
      EXPECT_EQ(window.getImage()->getWidth(), c.imageW);
      EXPECT_EQ(window.getImage()->getHeight(), c.imageH);
      EXPECT_EQ(window.getWidth(), c.windowW);
      EXPECT_EQ(window.getHeight(), c.windowH);
      // The view shows the window's own picture object and not a second copy.
      EXPECT_EQ(window.getView()->getImage(), window.getImage());
    }
  }
}

TEST_F(imageFixture, WindowAndViewsShowThePicture) {
  REQUIRE_DISPLAY();
  write_png(app, file("p.png"), 300, 200, FXRGB(40, 120, 200));
  imageViewWindow window(session->window(), file("p.png").c_str());
  // Armed before execute, which blocks until the window closes. The Escape at the end of the
  // action is what lets it return.
  laterAction look(app, 100, [&] {
    EXPECT_TRUE(harness::check_window(&window, "imageViewWindow"));
    harness::send_key(&window, SEL_KEYPRESS, KEY_Escape);
  });
  EXPECT_EQ(window.execute(PLACEMENT_SCREEN), imageViewWindow::RESULT_CLOSED);

  // The item views and the category view in a window of their own.
  recordingShell* shell = new recordingShell(app);
  // Built before the question view so that it claims its 320 pixels on the right first; the view
  // that fills then gets what is left of the 720.
  catImgViewer* category =
      new catImgViewer(shell, nullptr, 0, LAYOUT_SIDE_RIGHT | LAYOUT_FIX_WIDTH | LAYOUT_FILL_Y, 0, 0, 320, 0);
  imageViewer* question = new imageViewer(shell, imageViewer::POSITION_TOP, true, nullptr, 0,
                                          LAYOUT_FILL_X | LAYOUT_FILL_Y);
  shell->create();
  std::unique_ptr<FXImage> picture(load_picture(app, file("p.png").c_str(), app->getBackColor()));
  ASSERT_NE(picture, nullptr);
  // The picture needs its counterpart on the server before the views can paint it.
  picture->create();
  question->setImage(picture.get());
  category->setImage(picture.get());
  shell->resize(720, 260);
  shell->show(PLACEMENT_SCREEN);
  harness::pump();
  EXPECT_TRUE(harness::check_window(shell, "imageViewer"));
  // Deletes both views with their parent while the picture they point to is still alive, since the
  // unique_ptr frees it only at the end of the test.
  delete shell;
}

TEST_F(imageFixture, UnreadablePictureGivesAnEmptyWindow) {
  REQUIRE_DISPLAY();
  // The file does not exist. The window must still be built and run its modal loop, just with
  // nothing to show.
  imageViewWindow window(session->window(), file("none.png").c_str());
  EXPECT_EQ(window.getImage(), nullptr);
  EXPECT_EQ(window.getView()->getImage(), nullptr);
  laterAction close(app, 100, [&] { harness::send_key(&window, SEL_KEYPRESS, KEY_Escape); });
  EXPECT_EQ(window.execute(PLACEMENT_CURSOR), imageViewWindow::RESULT_CLOSED);
}

TEST_F(imageFixture, KeysClicksAndCloseEndTheWindowWithOne) {
  REQUIRE_DISPLAY();
  write_png(app, file("p.png"), 40, 30);
  // Each entry names a way to end the window and the act that does it. The key is a plain letter,
  // so closing is shown not to depend on Escape.
  std::vector<std::pair<const char*, std::function<void(imageViewWindow&)>>> enders = {
      {"key", [](imageViewWindow& w) { harness::send_key(&w, SEL_KEYPRESS, KEY_a); }},
      {"left click", [](imageViewWindow& w) { harness::send_mouse(w.getView(), SEL_LEFTBUTTONPRESS, 5, 5); }},
      {"middle click", [](imageViewWindow& w) { harness::send_mouse(w.getView(), SEL_MIDDLEBUTTONPRESS, 5, 5); }},
      {"close", [](imageViewWindow& w) { w.handle(&w, FXSEL(SEL_CLOSE, 0), nullptr); }},
  };
  for (auto& ender : enders) {
    imageViewWindow window(session->window(), file("p.png").c_str());
    // Holds references to the loop's entry and window, which is fine because the action runs
    // inside execute, before either goes away.
    laterAction act(app, 100, [&] { ender.second(window); });
    EXPECT_EQ(window.execute(PLACEMENT_CURSOR), imageViewWindow::RESULT_CLOSED) << ender.first;
    EXPECT_FALSE(window.shown()) << ender.first;
  }
}

TEST_F(imageFixture, FitEntryTogglesTheSettingAndEndsWithTwo) {
  REQUIRE_DISPLAY();
  write_png(app, file("p.png"), 40, 30);
  // Nothing has been written to the setting yet, so this is the value used when the entry is
  // missing.
  EXPECT_TRUE(image_window_fit_to_screen(app)) << "default";
  for (bool before : {true, false}) {
    set_fit(before);
    imageViewWindow window(session->window(), file("p.png").c_str());
    std::vector<FXWindow*> checks = harness::find_all(window.getMenu(), FXMETACLASS(FXMenuCheck));
    ASSERT_EQ(checks.size(), 1u);
    FXMenuCheck* entry = static_cast<FXMenuCheck*>(checks[0]);
    EXPECT_STREQ(entry->getText().text(), "Fit images to screen");
    // Sends by hand the update request that a menu entry makes when the application is idle, since
    // no event loop has run yet to bring the check mark up to date.
    window.handle(entry, FXSEL(SEL_UPDATE, imageViewWindow::ID_FIT_TO_WINDOW), nullptr);
    EXPECT_EQ(entry->getCheck() == TRUE, before);
    // As the menu entry itself sends it when chosen.
    laterAction act(app, 100, [&] {
      // The pointer is 1 in both rounds, yet the setting must end up as the opposite of what it
      // was. The new value therefore comes from the stored setting and not from the message.
      entry->getTarget()->handle(entry, FXSEL(SEL_COMMAND, entry->getSelector()), (void*)(FXuval)1);
    });
    int result = 0;
    result = window.execute(PLACEMENT_CURSOR);
    EXPECT_EQ(result, imageViewWindow::RESULT_FIT_TOGGLED);
    EXPECT_EQ(image_window_fit_to_screen(app), !before);
    // Reads the raw text of the entry, with an empty default, so a setting that was never written
    // could not pass for either value.
    EXPECT_STREQ(app->reg().readStringEntry("Image Window", "fit_to_window", ""),
                 before ? "false" : "true");
  }
}

TEST_F(imageFixture, RightClickMenuDismissedLeavesTheWindowOpen) {
  REQUIRE_DISPLAY();
  write_png(app, file("p.png"), 40, 30);
  imageViewWindow window(session->window(), file("p.png").c_str());
  bool menuShown = false;
  int result = 0;
  laterAction press(app, 100, [&] {
    FXEvent event{};
    event.type = SEL_RIGHTBUTTONPRESS;
    event.root_x = 20;
    event.root_y = 20;
    // The right button press below does not return while the menu is open, so the timer that
    // closes the menu has to be running before it is sent.
    laterAction dismiss(app, 100, [&] {
      menuShown = window.getMenu()->shown();
      window.getMenu()->popdown();
    });
    // Sent to the view, as a real click would be, so the way from the view to the window is tested
    // too.
    window.getView()->handle(window.getView(), FXSEL(SEL_RIGHTBUTTONPRESS, 0), &event);
    EXPECT_TRUE(window.shown()) << "still open after the menu closed";
    event.moved = TRUE;  // a drag: no menu
    // This time no timer stands ready to close a menu, so the call must return at once without
    // opening one.
    window.handle(window.getView(), FXSEL(SEL_RIGHTBUTTONPRESS, imageViewWindow::ID_VIEW), &event);
    EXPECT_FALSE(window.getMenu()->shown());
    // Ends the outer modal loop; without it execute would never return.
    harness::send_key(&window, SEL_KEYPRESS, KEY_Escape);
  });
  result = window.execute(PLACEMENT_CURSOR);
  EXPECT_TRUE(menuShown);
  EXPECT_EQ(result, imageViewWindow::RESULT_CLOSED);
}

TEST(DroppedImageName, FileAndHttpPicturesOnly) {
  struct {
    const char* text;
    const char* sent;  // null: ignored
  } cases[] = {
      {"file:///home/u/pic.PNG", "/home/u/pic.PNG"},
      {"file:///home/u/pic.jpeg", "/home/u/pic.jpeg"},
      {"file:///home/u/notes.txt", nullptr},
      {"file:///home/u.d/noext", nullptr},  // the dot is not in the last component
      {"FILE:///home/u/pic.png", nullptr},
      {"https://example.com/a.png", nullptr},
      {"ftp://example.com/a.png", nullptr},
      {"http://example.com/a.jpeg", "http://example.com/a.jpeg"},
      {"http://example.com/show?file.jpg", "http://example.com/show?file.jpg"},
      {"http://example.com/a.png\n", nullptr},
      {"file:///home/u/a.png\r\n", nullptr},
      {"/home/u/a.png", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    FXString name = "unchanged";
    bool sent = dropped_image_name(c.text, name);
    // The name is compared only for accepted texts, so what it holds after a refusal is not laid
    // down here.
    EXPECT_EQ(sent, c.sent != nullptr) << c.text;
    if (c.sent) {
      EXPECT_STREQ(name.text(), c.sent) << c.text;
    }
  }
}

TEST_F(imageFixture, ItemViewerMenusPositionAndImageSize) {
  REQUIRE_DISPLAY();
  recordingShell* shell = new recordingShell(app);
  imageViewer* answer = new imageViewer(shell, imageViewer::POSITION_BOTTOM, false, nullptr, 211,
                                        LAYOUT_FILL_X | LAYOUT_FILL_Y);
  imageViewer* question = new imageViewer(shell, imageViewer::POSITION_TOP, true);
  shell->create();
  shell->show();
  EXPECT_FALSE(answer->canFocus());
  EXPECT_EQ(answer->getBackColor(), app->getBackColor());

  // FXMenuCommand and FXMenuCascade both derive from FXMenuCaption, so this search finds the two
  // commands and the submenu entry alike, in the order of the menu.
  std::vector<FXWindow*> entries = harness::find_all(answer->getMenu(), FXMETACLASS(FXMenuCaption));
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_STREQ(static_cast<FXMenuCaption*>(entries[0])->getText().text(), "Change The Image");
  EXPECT_STREQ(static_cast<FXMenuCaption*>(entries[1])->getText().text(), "Remove The Image");
  EXPECT_STREQ(static_cast<FXMenuCaption*>(entries[2])->getText().text(), "Answers Image Position");
  std::vector<FXWindow*> qentries = harness::find_all(question->getMenu(), FXMETACLASS(FXMenuCascade));
  ASSERT_EQ(qentries.size(), 1u);
  EXPECT_STREQ(static_cast<FXMenuCaption*>(qentries[0])->getText().text(), "Questions Image Position");

  // The change and remove entries go to the main window.
  for (int i = 0; i < 2; i++) {
    // The cast holds only for the first two entries; the third is the submenu and no
    // FXMenuCommand.
    FXMenuCommand* cmd = static_cast<FXMenuCommand*>(entries[i]);
    EXPECT_EQ(cmd->getTarget(), shell);
    cmd->getTarget()->handle(cmd, FXSEL(SEL_COMMAND, cmd->getSelector()), nullptr);
  }
  ASSERT_EQ(shell->got.size(), 2u);
  EXPECT_EQ(shell->got[0].id, (FXSelector)main_window_ids::ID_SET_QA_IMAGE);
  EXPECT_EQ(shell->got[1].id, (FXSelector)main_window_ids::ID_REMOVE_IMAGE);
  // Emptied so that the next count covers only what the radio sends.
  shell->got.clear();

  // The radios show the current place and choosing one tells the main window.
  std::vector<FXWindow*> radios = harness::find_all(answer->getPositionMenu(), FXMETACLASS(FXMenuRadio));
  ASSERT_EQ(radios.size(), 3u);
  const char* labels[] = {"Top", "Middle", "Bottom"};
  for (int i = 0; i < 3; i++) {
    FXMenuRadio* radio = static_cast<FXMenuRadio*>(radios[i]);
    EXPECT_STREQ(radio->getText().text(), labels[i]);
    // The update makes the view set or clear the radio's mark. Only index 2 may be marked, because
    // the view was built with POSITION_BOTTOM.
    radio->getTarget()->handle(radio, FXSEL(SEL_UPDATE, radio->getSelector()), nullptr);
    EXPECT_EQ(radio->getCheck() == TRUE, i == 2) << labels[i];
  }
  FXMenuRadio* middle = static_cast<FXMenuRadio*>(radios[1]);
  // The view takes the command itself, changes its position and then tells the main window with an
  // update message that carries the new value.
  middle->getTarget()->handle(middle, FXSEL(SEL_COMMAND, middle->getSelector()), nullptr);
  EXPECT_EQ(answer->getPosition(), imageViewer::POSITION_MIDDLE);
  ASSERT_EQ(shell->got.size(), 1u);
  EXPECT_EQ(shell->got[0].type, (FXSelector)SEL_UPDATE);
  EXPECT_EQ(shell->got[0].id, (FXSelector)main_window_ids::ID_ANSWER_IMAGE_POSITION);
  EXPECT_EQ(shell->got[0].value, imageViewer::POSITION_MIDDLE);
  shell->got.clear();
  std::vector<FXWindow*> qradios = harness::find_all(question->getPositionMenu(), FXMETACLASS(FXMenuRadio));
  FXMenuRadio* bottom = static_cast<FXMenuRadio*>(qradios[2]);
  bottom->getTarget()->handle(bottom, FXSEL(SEL_COMMAND, bottom->getSelector()), nullptr);
  ASSERT_EQ(shell->got.size(), 1u);
  // The question view reports under a different id than the answer view, which is how the main
  // window can tell them apart.
  EXPECT_EQ(shell->got[0].id, (FXSelector)main_window_ids::ID_QUESTION_IMAGE_POSITION);
  EXPECT_EQ(shell->got[0].value, imageViewer::POSITION_BOTTOM);

  // Picture sizes follow the picture last set, and none gives 0 and 0.
  FXImage picture(app, nullptr, IMAGE_KEEP | IMAGE_OWNED, 30, 20);
  answer->setImage(&picture);
  EXPECT_EQ(answer->imageWidth, 30);
  EXPECT_EQ(answer->imageHeight, 20);
  EXPECT_EQ(answer->getImage(), &picture);
  // Besides checking the sizes, this takes the local picture out of the view before the picture is
  // destroyed.
  answer->setImage(nullptr);
  EXPECT_EQ(answer->imageWidth, 0);
  EXPECT_EQ(answer->imageHeight, 0);

  catImgViewer* category = new catImgViewer(shell);
  // The shell was created earlier, so a child added now has to be created by itself.
  category->create();
  EXPECT_FALSE(category->canFocus());
  category->setImage(&picture);
  EXPECT_EQ(category->imageWidth, 30);
  EXPECT_EQ(category->imageHeight, 20);
  category->setImage(nullptr);
  EXPECT_EQ(category->imageWidth, 0);
  EXPECT_EQ(category->imageHeight, 0);
  delete shell;
}

TEST_F(imageFixture, ItemViewerPopupOnlyWithoutMotion) {
  REQUIRE_DISPLAY();
  recordingShell* shell = new recordingShell(app);
  imageViewer* viewer = new imageViewer(shell, 1, true);
  shell->create();
  shell->show();
  FXEvent event{};
  event.root_x = 30;
  event.root_y = 30;
  event.moved = TRUE;
  // No timer to close a menu is running yet, so a view that opened one after a drag would hang
  // here.
  viewer->popupMenu(&event);
  EXPECT_FALSE(viewer->getMenu()->shown());
  event.moved = FALSE;
  bool shown = false;
  // Reads the state while the menu is open, because by the time popupMenu returns it is closed
  // again.
  laterAction dismiss(app, 100, [&] {
    shown = viewer->getMenu()->shown();
    viewer->getMenu()->popdown();
  });
  viewer->popupMenu(&event);  // returns once the menu is gone
  EXPECT_TRUE(shown);
  EXPECT_FALSE(viewer->getMenu()->shown());
  delete shell;
}

TEST_F(imageFixture, DroppedPicturesGoToTheMainWindow) {
  REQUIRE_DISPLAY();
  recordingShell* shell = new recordingShell(app);
  harness::dragSource* source = new harness::dragSource(shell);
  imageViewer* viewer = new imageViewer(shell, 1, false, nullptr, 0, LAYOUT_FILL_X | LAYOUT_FILL_Y);
  shell->create();
  shell->position(1280 - 420, 1024 - 320, 400, 300);  // away from where other tests place windows
  shell->show();
  harness::pump_idle();
  // Whether a drop is accepted depends on its type alone: the address of a text file is taken with
  // DRAG_COPY, but nothing is sent. In the last row the byte E9 is not valid UTF-8 and is read as
  // Latin-1, so it arrives as the two bytes C3 A9.
  struct {
    const char* type;
    const char* text;
    const char* sent;  // null: nothing sent
    FXDragAction accepted;
  } cases[] = {
      {"UTF8_STRING", "file:///tmp/x/pic.png", "/tmp/x/pic.png", DRAG_COPY},
      {"text/plain", "http://example.com/a.jpeg", "http://example.com/a.jpeg", DRAG_COPY},
      {"UTF8_STRING", "file:///tmp/x/notes.txt", nullptr, DRAG_COPY},
      {"text/uri-list", "file:///tmp/x/pic.png", nullptr, DRAG_REJECT},  // a type it does not read
      {"text/utf16", nullptr, "/tmp/x/b.gif", DRAG_COPY},
      {"text/plain", "http://example.com/\xE9t\xE9.png", "http://example.com/\xC3\xA9t\xC3\xA9.png", DRAG_COPY},
  };
  std::string utf16;  // "file:///tmp/x/b.gif" as UTF-16 little-endian
  // Puts a zero byte after each character, which is UTF-16 with the low byte first for plain
  // ASCII. The 19 characters become 38 bytes.
  for (const char* p = "file:///tmp/x/b.gif"; *p; p++) utf16 += std::string(1, *p) + '\0';
  for (const auto& c : cases) {
    shell->got.clear();
    // The length is given for the UTF-16 text because its second byte is already zero, and a plain
    // C string would end there.
    const FXString text = c.text ? FXString(c.text) : FXString(utf16.data(), (FXint)utf16.size());
    SCOPED_TRACE(c.type);
    EXPECT_EQ(harness::drop_text(source, viewer, c.type, text), c.accepted) << c.type;
    if (c.sent) {
      ASSERT_EQ(shell->got.size(), 1u) << c.text;
      EXPECT_EQ(shell->got[0].id, (FXSelector)main_window_ids::ID_DROPPED_IMAGE);
      EXPECT_STREQ(shell->got[0].text.text(), c.sent);
      // The main window can see from the sender which view the picture was dropped on.
      EXPECT_EQ(shell->got[0].sender, viewer);
    } else {
      EXPECT_TRUE(shell->got.empty()) << c.text;
    }
  }
  delete shell;
}

TEST_F(imageFixture, PackerCanLeaveOutItsRightBorder) {
  REQUIRE_DISPLAY();
  for (bool noRight : {false, true}) {
    // Fixed at 100x200 with 3 pixels of padding on the left and 5 on the right. The other paddings
    // and the spacing are 0, so they drop out of the sums below.
    myPacker* pack = new myPacker(session->window(), FRAME_THICK | LAYOUT_FIX_WIDTH | LAYOUT_FIX_HEIGHT,
                                  0, 0, 100, 200, 3, 5, 0, 0, 0, 0);
    // Set before the first layout, since it changes where the children end.
    pack->noRightBorder = noRight;
    FXButton* top = new FXButton(pack, "a", nullptr, nullptr, 0, LAYOUT_FILL_X | LAYOUT_SIDE_TOP);
    FXButton* left = new FXButton(pack, "b", nullptr, nullptr, 0, LAYOUT_FIX_WIDTH | LAYOUT_SIDE_LEFT | LAYOUT_FILL_Y, 0, 0, 10, 0);
    FXButton* rest = new FXButton(pack, "c", nullptr, nullptr, 0, LAYOUT_FILL_X | LAYOUT_FILL_Y);
    pack->create();
    pack->resize(100, 200);
    pack->layout();
    int border = pack->getBorderWidth();
    // With no border at all both rounds would expect the same numbers and the flag would not be
    // tested.
    ASSERT_GT(border, 0);
    // With a border of 2, for example, the children end at 100 - 5 - 2 = 93 normally and at 95
    // when the right border is left out. The padding stays in both cases.
    int rightEdge = 100 - 5 - (noRight ? 0 : border);
    EXPECT_EQ(top->getX(), border + 3) << "left border kept";
    EXPECT_EQ(top->getX() + top->getWidth(), rightEdge);
    EXPECT_EQ(top->getY(), border);
    EXPECT_EQ(left->getX(), border + 3);
    EXPECT_EQ(left->getWidth(), 10);
    // The top button was added first and takes the full width, so the left one begins beneath it
    // and reaches down to the lower border.
    EXPECT_EQ(left->getY(), border + top->getHeight());
    EXPECT_EQ(left->getY() + left->getHeight(), 200 - border);
    // The last child fills the remainder, which begins right behind the 10 pixels of the left
    // button.
    EXPECT_EQ(rest->getX(), border + 3 + 10);
    EXPECT_EQ(rest->getX() + rest->getWidth(), rightEdge);
    // Removes the packer from the session's window, so the second round starts without it.
    delete pack;
  }
}

}  // namespace
