// What a person can see and press in a window: the press check and the click
// of the harness, and the layout check of window tests (see gui_harness.h).
// Geometry is taken from the toolkit's own layout, summed up the parent
// chain into the shell's coordinates; only the final "what lies at this
// point of the screen" question goes to the X server.
#include <chrono>
#include <functional>
#include <sstream>

#include "support/gui_harness.h"
#include "support/x11_input.h"

namespace harness {

namespace {

// How long a click's events may take to be handled (a loaded machine runs
// the sanitizer builds of many tests at once).
constexpr int kClickSettleMs = 5000;
// Label texts are shortened to this in messages.
constexpr size_t kShownTextLength = 40;

FXlong now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

struct area {
  FXint x = 0, y = 0, w = 0, h = 0;
};

bool is_empty(const area& a) { return a.w <= 0 || a.h <= 0; }

bool holds(const area& outer, const area& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}

area intersection(const area& a, const area& b) {
  area r;
  r.x = a.x > b.x ? a.x : b.x;
  r.y = a.y > b.y ? a.y : b.y;
  const FXint right = a.x + a.w < b.x + b.w ? a.x + a.w : b.x + b.w;
  const FXint bottom = a.y + a.h < b.y + b.h ? a.y + a.h : b.y + b.h;
  r.w = right - r.x;
  r.h = bottom - r.y;
  return r;
}

// "12,40 80x23": where and how large.
std::string text_of(const area& a) {
  std::ostringstream out;
  out << a.x << "," << a.y << " " << a.w << "x" << a.h;
  return out.str();
}

std::string size_of(const FXWindow* w) { return std::to_string(w->getWidth()) + "x" + std::to_string(w->getHeight()); }

// The window's rectangle in the coordinates of the given ancestor.
area rect_in(const FXWindow* w, const FXWindow* ancestor) {
  area r;
  r.w = w->getWidth();
  r.h = w->getHeight();
  for (const FXWindow* p = w; p && p != ancestor; p = p->getParent()) {
    r.x += p->getX();
    r.y += p->getY();
  }
  return r;
}

area whole(const FXWindow* w) {
  area r;
  r.w = w->getWidth();
  r.h = w->getHeight();
  return r;
}

// The widgets a person reads or presses.
bool is_control(const FXWindow* w) {
  return w->isMemberOf(FXMETACLASS(FXLabel)) || w->isMemberOf(FXMETACLASS(FXTextField)) ||
         w->isMemberOf(FXMETACLASS(FXArrowButton));
}

std::string kind_of(const FXWindow* w) {
  if (w->isMemberOf(FXMETACLASS(FXCheckButton))) return "check box";
  if (w->isMemberOf(FXMETACLASS(FXRadioButton))) return "radio button";
  if (w->isMemberOf(FXMETACLASS(FXOptionMenu))) return "option menu";
  if (w->isMemberOf(FXMETACLASS(FXMenuButton))) return "menu button";
  if (w->isMemberOf(FXMETACLASS(FXButton)) || w->isMemberOf(FXMETACLASS(FXToggleButton))) return "button";
  if (w->isMemberOf(FXMETACLASS(FXArrowButton))) return "arrow button";
  if (w->isMemberOf(FXMETACLASS(FXTextField))) return "text field";
  if (w->isMemberOf(FXMETACLASS(FXLabel))) return "label";
  return "widget";
}

// Its first line of text, shortened.
std::string shown_text(const FXWindow* w) {
  FXString text;
  if (w->isMemberOf(FXMETACLASS(FXLabel)))
    text = static_cast<const FXLabel*>(w)->getText();
  else if (w->isMemberOf(FXMETACLASS(FXTextField)))
    text = static_cast<const FXTextField*>(w)->getText();
  std::string line = plain_label(text.section('\n', 0));
  if (line.size() > kShownTextLength) line = line.substr(0, kShownTextLength) + "...";
  return line;
}

// "button "OK" (buttonVariableVisualPush)": what a message calls a widget.
std::string describe(const FXWindow* w) {
  const std::string text = shown_text(w);
  return kind_of(w) + (text.empty() ? "" : " \"" + text + "\"") + " (" + w->getClassName() + ")";
}

// The first window from w up to the shell that is hidden, or null.
const FXWindow* hidden_one(const FXWindow* w) {
  for (; w; w = w->getParent()) {
    if (!w->shown()) return w;
    if (w->isMemberOf(FXMETACLASS(FXShell))) break;
  }
  return nullptr;
}

bool inside_scrolled_area(const FXWindow* w, const FXWindow* shell) {
  for (const FXWindow* p = w->getParent(); p && p != shell; p = p->getParent())
    if (p->isMemberOf(FXMETACLASS(FXScrollArea))) return true;
  return false;
}

// The innermost frame around w (below the shell) that does not hold all of
// it, or null.
const FXWindow* cutting_frame(const FXWindow* w, const FXWindow* shell) {
  const area r = rect_in(w, shell);
  for (const FXWindow* p = w->getParent(); p && p != shell; p = p->getParent())
    if (!holds(rect_in(p, shell), r)) return p;
  return nullptr;
}

// The part of w that its frames and the shell let show.
area visible_part(const FXWindow* w, const FXWindow* shell) {
  area seen = intersection(rect_in(w, shell), whole(shell));
  for (const FXWindow* p = w->getParent(); p && p != shell; p = p->getParent())
    seen = intersection(seen, rect_in(p, shell));
  return seen;
}

// Runs the update handlers and the pending layout, as the event loop does
// before anything is drawn, and lets the X server catch up.
void settle(FXWindow* shell) {
  FXApp* app = shell->getApp();
  app->forceRefresh();
  if (shell->id()) shell->layout();
  app->flush(true);
}

// Handles the events that a click produced, nested dialogs included.
void handle_queued_events(FXApp* app) {
  const FXlong deadline = now_ms() + kClickSettleMs;
  while (x11_queued_events(app->getDisplay()) > 0 && now_ms() < deadline) app->runOneEvent(false);
}

}  // namespace

std::string press_refusal(FXWindow* widget) {
  if (!widget) return "there is no such widget";
  FXWindow* shell = widget->getShell();
  if (!widget->id() || !shell) return "it is not created";
  settle(shell);
  if (const FXWindow* hidden = hidden_one(widget))
    return hidden == widget ? "it is hidden" : std::string("it lies in a hidden ") + hidden->getClassName();
  if (!widget->isEnabled()) return "it is disabled";
  const area r = rect_in(widget, shell);
  if (!holds(whole(shell), r)) return "it lies at " + text_of(r) + ", outside its " + size_of(shell) + " window";
  if (const FXWindow* frame = cutting_frame(widget, shell))
    return "it lies at " + text_of(r) + ", cut by its " + frame->getClassName() + " at " +
           text_of(rect_in(frame, shell));
  FXWindow* root = widget->getApp()->getRootWindow();
  area onScreen = r;
  widget->translateCoordinatesTo(onScreen.x, onScreen.y, root, 0, 0);
  if (!holds(whole(root), onScreen)) return "it lies at " + text_of(onScreen) + " of the screen, partly off it";
  const FXWindow* top = widget->getApp()->findWindowAt(onScreen.x + onScreen.w / 2, onScreen.y + onScreen.h / 2);
  if (top != widget && !widget->containsChild(top))
    return "another window covers its centre: " + (top ? describe(top) : std::string("not this program's"));
  return std::string();
}

bool click(FXWindow* widget) {
  const std::string why = press_refusal(widget);
  if (!why.empty()) {
    std::string where;
    if (widget && widget->getShell() && widget->getShell()->isMemberOf(FXMETACLASS(FXTopWindow)))
      where =
          std::string(" in the window \"") + static_cast<FXTopWindow*>(widget->getShell())->getTitle().text() + "\"";
    ADD_FAILURE() << "a person could not press the " << (widget ? describe(widget) : "widget") << where << ": " << why;
    return false;
  }
  FXApp* app = widget->getApp();
  const FXint x = widget->getWidth() / 2, y = widget->getHeight() / 2;
  FXint rx = 0, ry = 0;
  widget->translateCoordinatesTo(rx, ry, app->getRootWindow(), x, y);
  if (x11_click_at(app->getDisplay(), rx, ry, 1)) {
    handle_queued_events(app);
  } else {
    // Without XTEST the toolkit gets the events the server would have sent.
    send_mouse(widget, SEL_ENTER, x, y);
    send_mouse(widget, SEL_LEFTBUTTONPRESS, x, y);
    send_mouse(widget, SEL_LEFTBUTTONRELEASE, x, y);
  }
  return true;
}

std::vector<std::string> layout_problems(FXTopWindow* window) {
  if (!window || !window->id() || !window->shown()) return {"the window is not shown"};
  settle(window);
  struct control {
    FXWindow* w;
    area seen;
  };
  std::vector<control> controls;
  std::vector<std::string> problems;
  for (FXWindow* w : find_all(window, FXMETACLASS(FXWindow))) {
    if (!is_control(w) || hidden_one(w)) continue;
    controls.push_back({w, visible_part(w, window)});
    if (inside_scrolled_area(w, window)) continue;
    const area r = rect_in(w, window);
    if (!holds(whole(window), r)) {
      problems.push_back(describe(w) + " lies at " + text_of(r) + ", outside the window");
    } else if (const FXWindow* frame = cutting_frame(w, window)) {
      problems.push_back(describe(w) + " lies at " + text_of(r) + ", cut by its " + frame->getClassName() + " at " +
                         text_of(rect_in(frame, window)));
    }
    if (w->isMemberOf(FXMETACLASS(FXLabel)) && (r.w < w->getDefaultWidth() || r.h < w->getDefaultHeight())) {
      std::ostringstream out;
      out << describe(w) << " is " << r.w << "x" << r.h << ", less than the " << w->getDefaultWidth() << "x"
          << w->getDefaultHeight() << " its text needs";
      problems.push_back(out.str());
    }
  }
  for (size_t i = 0; i < controls.size(); ++i) {
    for (size_t j = i + 1; j < controls.size(); ++j) {
      const control &a = controls[i], &b = controls[j];
      if (a.w->containsChild(b.w) || b.w->containsChild(a.w)) continue;
      // A tab bar draws its tabs overlapping by design.
      if (a.w->isMemberOf(FXMETACLASS(FXTabItem)) && b.w->isMemberOf(FXMETACLASS(FXTabItem))) continue;
      const area both = intersection(a.seen, b.seen);
      if (!is_empty(a.seen) && !is_empty(b.seen) && !is_empty(both))
        problems.push_back(describe(a.w) + " and " + describe(b.w) + " overlap at " + text_of(both));
    }
  }
  return problems;
}

::testing::AssertionResult check_layout(FXTopWindow* window) {
  const std::vector<std::string> problems = layout_problems(window);
  if (problems.empty()) return ::testing::AssertionSuccess();
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  if (window) {
    failure << "window \"" << window->getTitle().text() << "\" (" << window->getClassName() << ") of "
            << size_of(window) << ":";
  }
  for (const std::string& p : problems) failure << "\n  " << p;
  return failure;
}

namespace {

// Runs check at the window's minimum size and gives it its size back.
::testing::AssertionResult at_minimum(FXTopWindow* window, const std::function<::testing::AssertionResult()>& check) {
  if (!window || !(window->getDecorations() & DECOR_SHRINKABLE)) return check();
  const FXint width = window->getWidth(), height = window->getHeight();
  window->resize(window->getDefaultWidth(), window->getDefaultHeight());
  ::testing::AssertionResult result = check();
  window->resize(width, height);
  settle(window);
  if (!result) result << "\n  (at the window's minimum size)";
  return result;
}

}  // namespace

::testing::AssertionResult check_layout_at_minimum(FXTopWindow* window) {
  return at_minimum(window, [window] { return check_layout(window); });
}

::testing::AssertionResult check_window(FXTopWindow* window, const std::string& name) {
  ::testing::AssertionResult shown = check_layout(window);
  maybe_screenshot(window, name);
  if (!window || !(window->getDecorations() & DECOR_SHRINKABLE)) return shown;
  ::testing::AssertionResult smallest = at_minimum(window, [&] {
    ::testing::AssertionResult r = check_layout(window);
    maybe_screenshot(window, name + "-min");
    return r;
  });
  if (shown && smallest) return ::testing::AssertionSuccess();
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  if (!shown) failure << shown.message() << (smallest ? "" : "\n");
  if (!smallest) failure << smallest.message();
  return failure;
}

::testing::AssertionResult check_opens_at_default_size(FXTopWindow* window) {
  window->create();
  const FXint width = window->getWidth(), height = window->getHeight();
  const FXint defaultWidth = window->getDefaultWidth(), defaultHeight = window->getDefaultHeight();
  window->show(PLACEMENT_OWNER);
  ::testing::AssertionResult result = check_layout(window);
  window->hide();
  if (width == defaultWidth && height == defaultHeight) return result;
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  failure << "window \"" << window->getTitle().text() << "\" opened at " << width << "x" << height << ", not at its "
          << defaultWidth << "x" << defaultHeight << " default size";
  if (!result) failure << "\n" << result.message();
  return failure;
}

}  // namespace harness
