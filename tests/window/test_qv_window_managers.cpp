// The main window's window-manager commands and the Settings command: Always
// On Top and Full Screen as the client messages a window manager receives
// (caught by a small stand-in that takes the window manager's place on the
// root window), Switch Focus to an open knowledge manager, and the options
// dialog run from the main window with the grade paddings applied when it
// closes.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <fxkeys.h>

#include <string>
#include <vector>

#include "app/myApp.h"
#include "managers/knowledge_manager.h"
#include "options/settings.h"
#include "support/gui_harness.h"
#include "support/main_window_session.h"
#include "widgets/myText.h"
#include "window/qv_window.h"

namespace {

using harness::mainWindowSession;

// A stand-in window manager: a client of its own that selects
// SubstructureRedirect on the root window (as a window manager does, so it
// receives the requests sent there) and records the client messages. Windows
// that ask to be mapped meanwhile are mapped, as a window manager would.
class standInWindowManager {
public:
  struct message {
    std::string type;
    unsigned long window;
    int format;
    long data[5];
    std::string property;  // data[1] as an atom name
  };

  standInWindowManager() {
    if (!x.usable() || !(display = x.open(nullptr))) return;
    x.select(display, DefaultRootWindow(display), SubstructureRedirectMask | SubstructureNotifyMask);
    x.sync(display, False);
  }
  ~standInWindowManager() {
    if (display) x.close(display);
  }
  bool ready() const { return display != nullptr; }

  // Everything that arrived since the last call.
  std::vector<message> collect() {
    harness::pump(50);
    std::vector<message> got;
    x.sync(display, False);
    while (x.pending(display)) {
      XEvent event;
      x.next(display, &event);
      if (event.type == MapRequest) {
        x.map(display, event.xmaprequest.window);
        continue;
      }
      if (event.type != ClientMessage) continue;
      message m;
      m.type = atom_name(event.xclient.message_type);
      m.window = event.xclient.window;
      m.format = event.xclient.format;
      for (int i = 0; i < 5; ++i) m.data[i] = event.xclient.data.l[i];
      m.property = atom_name(static_cast<Atom>(m.data[1]));
      got.push_back(m);
    }
    return got;
  }

private:
  // libX11 comes with the toolkit; its functions are looked up there.
  template <class F>
  static F look_up(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
  }
  struct xlib {
    Display* (*open)(const char*) = look_up<Display* (*)(const char*)>("XOpenDisplay");
    int (*close)(Display*) = look_up<int (*)(Display*)>("XCloseDisplay");
    int (*select)(Display*, Window, long) = look_up<int (*)(Display*, Window, long)>("XSelectInput");
    int (*sync)(Display*, Bool) = look_up<int (*)(Display*, Bool)>("XSync");
    int (*pending)(Display*) = look_up<int (*)(Display*)>("XPending");
    int (*next)(Display*, XEvent*) = look_up<int (*)(Display*, XEvent*)>("XNextEvent");
    int (*map)(Display*, Window) = look_up<int (*)(Display*, Window)>("XMapWindow");
    char* (*name)(Display*, Atom) = look_up<char* (*)(Display*, Atom)>("XGetAtomName");
    int (*free)(void*) = look_up<int (*)(void*)>("XFree");
    bool usable() const { return open && close && select && sync && pending && next && map && name && free; }
  };
  std::string atom_name(Atom atom) {
    if (!atom) return "";
    char* text = x.name(display, atom);
    std::string out = text ? text : "";
    if (text) x.free(text);
    return out;
  }
  xlib x;
  Display* display = nullptr;
};

void command(qv_window* win, FXSelector id) { win->handle(win, FXSEL(SEL_COMMAND, id), nullptr); }

TEST(qvWindowManagers, AlwaysOnTopAsksForBothAboveStates) {
  REQUIRE_DISPLAY();
  mainWindowSession session;
  standInWindowManager wm;
  ASSERT_TRUE(wm.ready());
  qv_window* win = session.window();
  ASSERT_EQ(application->always_on_top, 0);
  for (int on : {1, 0}) {
    command(win, qv_window::ID_ALWAYS_ON_TOP);
    EXPECT_EQ(application->always_on_top, on);
    const auto got = wm.collect();
    ASSERT_EQ(got.size(), 2u);
    const char* properties[] = {"_NET_WM_STATE_STAYS_ON_TOP", "_NET_WM_STATE_ABOVE"};
    for (size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(got[i].type, "_NET_WM_STATE");
      EXPECT_EQ(got[i].window, win->id());
      EXPECT_EQ(got[i].format, 32);
      EXPECT_EQ(got[i].data[0], on);
      EXPECT_EQ(got[i].property, properties[i]);
    }
    // The menu's check mark follows in the next update pass.
    application->forceRefresh();
    harness::pump(20);
    EXPECT_EQ(win->alwaysOnTopCheck->getCheck() == TRUE, on == 1);
  }
}

TEST(qvWindowManagers, FullScreenFollowsItsOwnFlag) {
  REQUIRE_DISPLAY();
  mainWindowSession session;
  standInWindowManager wm;
  ASSERT_TRUE(wm.ready());
  qv_window* win = session.window();
  // Without a window manager nothing changes on screen, so every command
  // asks for the opposite of the last one.
  for (int on : {1, 0, 1}) {
    command(win, qv_window::ID_FULL_SCREEN);
    const auto got = wm.collect();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].type, "_NET_WM_STATE");
    EXPECT_EQ(got[0].window, win->id());
    EXPECT_EQ(got[0].format, 32);
    EXPECT_EQ(got[0].data[0], on);
    EXPECT_EQ(got[0].property, "_NET_WM_STATE_FULLSCREEN");
  }
}

TEST(qvWindowManagers, SwitchFocusGoesToTheOpenKnowledgeManager) {
  REQUIRE_DISPLAY();
  mainWindowSession session;
  qv_window* win = session.window();
  // Nothing open: nothing happens.
  command(win, qv_window::ID_SWITCH_FOCUS);
  command(win, qv_window::ID_KNOWLEDGE_MANAGER);
  harness::pump(100);
  knowledge_manager* km = win->knowledgeManagerWindow;
  ASSERT_NE(km, nullptr);
  // A shell has the focus once the X server's FocusIn has come, which a
  // loaded server may send late.
  auto gets_focus = [](FXWindow* top) { return harness::pump_until([top] { return top->hasFocus(); }); };
  win->setFocus();
  ASSERT_TRUE(gets_focus(win));
  command(win, qv_window::ID_SWITCH_FOCUS);
  EXPECT_TRUE(gets_focus(km));
  // The server sends the FocusOut first.
  EXPECT_FALSE(win->hasFocus());
  km->handle(win, FXSEL(SEL_COMMAND, FXDialogBox::ID_CANCEL), nullptr);
  harness::pump(100);
}

TEST(qvWindowManagers, SettingsRunsTheDialogAndAppliesThePaddings) {
  REQUIRE_DISPLAY();
  mainWindowSession session;
  qv_window* win = session.window();
  harness::modalResponder responder;
  std::string title;
  responder.act(
      [&](FXTopWindow* top) {
        title = top->getTitle().text();
        settings* dialog = dynamic_cast<settings*>(top);
        ASSERT_NE(dialog, nullptr);
        dialog->showPage(settings::PAGE_GRADES);
        harness::pump(30);
        FXTextField* field = dialog->paddingField(4);
        field->setText("20");
        harness::send_key(field, SEL_KEYPRESS, KEY_Return);
        harness::pump(20);
        EXPECT_TRUE(harness::click(dialog->closeButton()));
      },
      "pad the Good button and close");
  command(win, qv_window::ID_SETTINGS);
  EXPECT_EQ(responder.pending(), 0u);
  EXPECT_EQ(title, "Settings");
  EXPECT_EQ(application->gr4_pad, 20);
  EXPECT_EQ(win->gradeButtons[4]->getPadTop(), 20);
  EXPECT_EQ(win->gradeButtons[4]->getPadBottom(), 20);
  EXPECT_EQ(harness::focused_widget(win), win->questionEditor);
  // Destroying the dialog saved the settings.
  const std::string text = session.settingsText();
  EXPECT_NE(text.find("gr4_pad=20"), std::string::npos) << text;
}

}  // namespace
