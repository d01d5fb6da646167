// Toolkit adjustments (see adjust.h). FOX 1.6 makes none of these behaviours
// virtual, so they are free functions that the program calls in place of the
// toolkit's own; what the toolkit does internally (its own warning beeps, say)
// stays as it is.
#include "app/adjust.h"

#include <dlfcn.h>
#include <fontconfig/fontconfig.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Wraps toolkit behaviour in free functions, many of them steered by the SETTINGS section of the
// application's registry. Help markers, button order and the No default are applied by walking
// widgets that are already built and changing them in place. Appearance values go through one
// table, which serves both storing a value and loading the stored ones. Accelerators are converted
// between packed codes and text in both directions. Creating a font first makes sure that
// fontconfig has directories to search, then falls back to another face before giving up.
const char kSettingsSection[] = "SETTINGS";
// The number after the comma is in tenths of a point, so 90 means 9 points.
const char kDefaultNormalFont[] = "Lucida Sans Unicode [b&h],90";

// ---------------------------------------------------------------------------
// Help texts

namespace {

// The help text that "@" stands for: the tip with a full stop.
FXString tip_as_help(const FXString& tip) {
  if (tip.length() > 0 && tip[tip.length() - 1] == '.') return tip;
  return tip + ".";
}

template <class W>
void fix_help(W* widget) {
  // After the replacement the help text no longer starts with '@', unless the tip itself does, so
  // a second run changes nothing.
  const FXString help = widget->getHelpText();
  if (help.length() > 0 && help[0] == '@') widget->setHelpText(tip_as_help(widget->getTipText()));
}

}  // namespace

FXString expand_help_marker(const FXString& text) {
  // Exactly two tabs mean that label, tip and help are all present. "Open\tOpen a file\t@" becomes
  // "Open\tOpen a file\tOpen a file."; whatever follows the '@' is dropped.
  if (text.contains('\t') != 2) return text;
  const FXString help = text.section('\t', 2);
  if (help.length() == 0 || help[0] != '@') return text;
  const FXString tip = text.section('\t', 1);
  return text.section('\t', 0) + "\t" + tip + "\t" + tip_as_help(tip);
}

void apply_help_marker(FXLabel* label) {
  if (label) fix_help(label);
}

void apply_help_markers(FXWindow* root) {
  if (!root) return;
  // isMemberOf also accepts classes derived from FXLabel, which is how buttons and check boxes are
  // reached and why the cast holds.
  if (root->isMemberOf(FXMETACLASS(FXLabel))) fix_help(static_cast<FXLabel*>(root));
  for (FXWindow* child = root->getFirst(); child; child = child->getNext()) apply_help_markers(child);
}

// ---------------------------------------------------------------------------
// Bell

bool app_beep(FXApp* app) {
  if (!app || !app->getDisplay()) return false;
  // A missing entry counts as 1, so the bell is on until the setting turns it off.
  if (app->reg().readIntEntry(kSettingsSection, "beep", 1) == 0) return false;
  app->beep();
  return true;
}

// ---------------------------------------------------------------------------
// Appearance

namespace {

// Selects the registry format of a value. Writing and reading must use the same kind, which is why
// it is kept beside the key in the table.
enum appearance_kind { KIND_UNSIGNED, KIND_INT, KIND_COLOR };

struct appearance_entry {
  const char* key;
  appearance_kind kind;
  void (*set)(FXApp*, FXuint);
  FXuint (*get)(FXApp*);
};

// The lambdas capture nothing, so they convert to the plain function pointers of appearance_entry.
// The casts let setters of different types share one FXuint signature.
#define TL_UNSIGNED(key, setter, getter) \
  {key, KIND_UNSIGNED, [](FXApp* a, FXuint v) { a->setter(v); }, [](FXApp* a) { return (FXuint)a->getter(); }}
#define TL_INT(key, setter, getter) \
  {key, KIND_INT, [](FXApp* a, FXuint v) { a->setter((FXint)v); }, [](FXApp* a) { return (FXuint)a->getter(); }}
#define TL_COLOR(key, setter, getter) \
  {key, KIND_COLOR, [](FXApp* a, FXuint v) { a->setter((FXColor)v); }, [](FXApp* a) { return (FXuint)a->getter(); }}

// Indexed directly by appearance_key, so the rows must stay in the order of that enum. A missing
// row would leave null pointers at the end of the table.
const appearance_entry kAppearance[APPEARANCE_COUNT] = {
    TL_UNSIGNED("typingspeed", setTypingSpeed, getTypingSpeed),
    TL_UNSIGNED("clickspeed", setClickSpeed, getClickSpeed),
    TL_UNSIGNED("scrollspeed", setScrollSpeed, getScrollSpeed),
    TL_UNSIGNED("scrolldelay", setScrollDelay, getScrollDelay),
    TL_UNSIGNED("blinkspeed", setBlinkSpeed, getBlinkSpeed),
    TL_UNSIGNED("animspeed", setAnimSpeed, getAnimSpeed),
    TL_UNSIGNED("menupause", setMenuPause, getMenuPause),
    TL_UNSIGNED("tippause", setTooltipPause, getTooltipPause),
    TL_UNSIGNED("tiptime", setTooltipTime, getTooltipTime),
    TL_INT("dragdelta", setDragDelta, getDragDelta),
    TL_INT("wheellines", setWheelLines, getWheelLines),
    TL_INT("scrollbarsize", setScrollBarSize, getScrollBarSize),
    TL_COLOR("bordercolor", setBorderColor, getBorderColor),
    TL_COLOR("basecolor", setBaseColor, getBaseColor),
    TL_COLOR("hilitecolor", setHiliteColor, getHiliteColor),
    TL_COLOR("shadowcolor", setShadowColor, getShadowColor),
    TL_COLOR("backcolor", setBackColor, getBackColor),
    TL_COLOR("forecolor", setForeColor, getForeColor),
    TL_COLOR("selforecolor", setSelforeColor, getSelforeColor),
    TL_COLOR("selbackcolor", setSelbackColor, getSelbackColor),
    TL_COLOR("tipforecolor", setTipforeColor, getTipforeColor),
    TL_COLOR("tipbackcolor", setTipbackColor, getTipbackColor),
    TL_COLOR("selmenutextcolor", setSelMenuTextColor, getSelMenuTextColor),
    TL_COLOR("selmenubackcolor", setSelMenuBackColor, getSelMenuBackColor),
};

#undef TL_UNSIGNED
#undef TL_INT
#undef TL_COLOR

// The font that a stored "normalfont" or the default made; it lives as long
// as the process because the toolkit keeps pointing at it.
FXFont* program_normal_font = nullptr;

}  // namespace

const char* appearance_key_name(appearance_key key) {
  return key >= 0 && key < APPEARANCE_COUNT ? kAppearance[key].key : "";
}

// Changes the running toolkit first and then stores the value under the key that
// apply_appearance_settings reads back. A key out of range does nothing.
void app_set_appearance(FXApp* app, appearance_key key, FXuint value) {
  if (key < 0 || key >= APPEARANCE_COUNT) return;
  const appearance_entry& e = kAppearance[key];
  e.set(app, value);
  FXRegistry& reg = app->reg();
  switch (e.kind) {
    case KIND_UNSIGNED: reg.writeUnsignedEntry(kSettingsSection, e.key, value); break;
    case KIND_INT: reg.writeIntEntry(kSettingsSection, e.key, (FXint)value); break;
    case KIND_COLOR: reg.writeColorEntry(kSettingsSection, e.key, (FXColor)value); break;
  }
}

FXuint app_appearance(FXApp* app, appearance_key key) {
  // The 0 for a key out of range cannot be told from a real value of 0, such as a pause of no
  // length.
  if (key < 0 || key >= APPEARANCE_COUNT) return 0;
  return kAppearance[key].get(app);
}

void app_set_base_color(FXApp* app, FXColor color) { app_set_appearance(app, APPEARANCE_BASECOLOR, color); }

void app_set_back_color(FXApp* app, FXColor color) { app_set_appearance(app, APPEARANCE_BACKCOLOR, color); }

void apply_appearance_settings(FXApp* app) {
  FXRegistry& reg = app->reg();
  for (const appearance_entry& e : kAppearance) {
    // Keys that are not stored are skipped, so the toolkit keeps its own value for them. For the
    // others that value is the fallback passed to the read.
    if (!reg.existingEntry(kSettingsSection, e.key)) continue;
    const FXuint current = e.get(app);
    switch (e.kind) {
      case KIND_UNSIGNED: e.set(app, reg.readUnsignedEntry(kSettingsSection, e.key, current)); break;
      case KIND_INT: e.set(app, (FXuint)reg.readIntEntry(kSettingsSection, e.key, (FXint)current)); break;
      case KIND_COLOR: e.set(app, reg.readColorEntry(kSettingsSection, e.key, (FXColor)current)); break;
    }
  }
  const FXchar* stored = reg.readStringEntry(kSettingsSection, "normalfont", nullptr);
  const FXString description = stored && *stored ? FXString(stored) : FXString(kDefaultNormalFont);
  // When the font installed last already has this description, a repeated call builds no second
  // one.
  if (program_normal_font && program_normal_font->getFont() == description) return;
  FXFont* font = new FXFont(app, description);
  // Before initialisation there is no display to create a font on, so the font is then only handed
  // to the application.
  if (app->isInitialized()) create_font_or_exit(font);
  app->setNormalFont(font);
  program_normal_font = font;
}

// ---------------------------------------------------------------------------
// Button order

int buttons_order(FXApp* app) { return app->reg().readIntEntry(kSettingsSection, "buttonsorder", 0); }

// With children A B C, moving B to the front gives B A C, and moving C gives C B A. A second call
// restores the old order, so callers must run it once per row.
void reverse_children(FXComposite* row) {
  if (!row || !row->getFirst()) return;
  // Move each child in turn in front of the one that came first.
  FXWindow* first = row->getFirst();
  FXWindow* child = first->getNext();
  while (child) {
    // Read before the move, because reparent changes the sibling links.
    FXWindow* next = child->getNext();
    child->reparent(row, row->getFirst());
    child = next;
  }
  row->recalc();
}

void order_button_row(FXComposite* row) {
  if (row && buttons_order(row->getApp())) reverse_children(row);
}

namespace {

// True when a stands left of b once laid out: right-aligned children are
// placed from the right edge in child order, the others from the left.
bool placed_left_of(FXWindow* a, FXWindow* b) {
  // Expects a and b to share a parent, which order_accept_cancel checks. Here a_first means that a
  // comes earlier in child order, not yet that it stands further left.
  bool a_first = false;
  for (FXWindow* w = a->getParent()->getFirst(); w; w = w->getNext()) {
    if (w == a) { a_first = true; break; }
    if (w == b) break;
  }
  // Of two right-aligned buttons the earlier child lies further right, so the answer is turned
  // round. If only one has the hint, child order decides.
  const bool right = (a->getLayoutHints() & LAYOUT_RIGHT) && (b->getLayoutHints() & LAYOUT_RIGHT);
  return right ? !a_first : a_first;
}

void swap_siblings(FXWindow* a, FXWindow* b) {
  FXComposite* row = static_cast<FXComposite*>(a->getParent());
  // Neighbours need their own cases: in the general one after_a would be b itself, and b would be
  // told to go in front of itself.
  if (a->getNext() == b) {
    b->reparent(row, a);
  } else if (b->getNext() == a) {
    a->reparent(row, b);
  } else {
    // Both successors are taken before anything moves. From P a Q b R, a goes in front of R and b
    // in front of Q, giving P b Q a R. A null successor means the end of the row.
    FXWindow* after_a = a->getNext();
    FXWindow* after_b = b->getNext();
    a->reparent(row, after_b);
    b->reparent(row, after_a);
  }
  row->recalc();
}

// Cancel then Accept from left to right, or Accept then Cancel when reversed.
void order_accept_cancel(FXButton* accept, FXButton* cancel, bool reversed) {
  if (!accept || !cancel || accept->getParent() != cancel->getParent()) return;
  // reversed asks for Accept on the left, so a swap is due only when the present position
  // disagrees. Calling this again therefore leaves the buttons alone.
  if (placed_left_of(accept, cancel) != reversed) swap_siblings(accept, cancel);
}

template <class S>
bool order_if(FXWindow* w, bool reversed) {
  if (!w->isMemberOf(FXMETACLASS(S))) return false;
  S* selector = static_cast<S*>(w);
  order_accept_cancel(selector->acceptButton(), selector->cancelButton(), reversed);
  return true;
}

void order_selectors_below(FXWindow* root, bool reversed) {
  // Stops at the first selector found on a branch; its own children are not searched.
  if (order_if<FXColorSelector>(root, reversed) || order_if<FXFontSelector>(root, reversed) ||
      order_if<FXDirSelector>(root, reversed))
    return;
  for (FXWindow* child = root->getFirst(); child; child = child->getNext())
    order_selectors_below(child, reversed);
}

}  // namespace

void order_selector_buttons(FXWindow* root) {
  if (!root) return;
  order_selectors_below(root, buttons_order(root->getApp()) != 0);
}

// ---------------------------------------------------------------------------
// Questions

namespace {

// Searches depth first below root and returns the first button that sends this id, or null.
FXButton* find_button(FXWindow* root, FXSelector id) {
  for (FXWindow* child = root->getFirst(); child; child = child->getNext()) {
    if (child->isMemberOf(FXMETACLASS(FXButton)) && child->getSelector() == id)
      return static_cast<FXButton*>(child);
    if (FXButton* found = find_button(child, id)) return found;
  }
  return nullptr;
}

}  // namespace

FXuint question_default_no(FXWindow* owner, const FXString& caption, const FXString& text) {
  FXMessageBox box(owner, caption, text, nullptr, MBOX_YES_NO | DECOR_TITLE | DECOR_BORDER);
  FXButton* yes = find_button(&box, FXMessageBox::ID_CLICKED_YES);
  FXButton* no = find_button(&box, FXMessageBox::ID_CLICKED_NO);
  // The box is built with Yes as its default, so Yes has to lose the styles and state before No
  // takes them over together with the focus.
  if (yes && no) {
    yes->setButtonStyle(yes->getButtonStyle() & ~(BUTTON_INITIAL | BUTTON_DEFAULT));
    yes->setDefault(FALSE);
    yes->setInitial(false);
    no->setButtonStyle(no->getButtonStyle() | BUTTON_INITIAL | BUTTON_DEFAULT);
    no->setInitial(true);
    no->setDefault(TRUE);
    no->setFocus();
  }
  const FXuint answer = box.execute(PLACEMENT_OWNER);
  // Whatever else ends the box, such as closing it without pressing a button, counts as No.
  return answer == MBOX_CLICKED_YES ? MBOX_CLICKED_YES : MBOX_CLICKED_NO;
}

// ---------------------------------------------------------------------------
// Accelerators

namespace {

struct key_name {
  FXuint code;
  const char* name;
};

// Used in both directions and searched before function keys and single characters. accel_text
// takes the first row with a code and accel_from_text the last with a name, so both columns should
// stay free of duplicates.
const key_name kKeyNames[] = {
    {KEY_space, "Space"},   {KEY_BackSpace, "Backspace"}, {KEY_Tab, "Tab"},
    {KEY_Return, "Return"}, {KEY_Escape, "Esc"},          {KEY_Delete, "Del"},
    {KEY_Insert, "Ins"},    {KEY_Home, "Home"},           {KEY_End, "End"},
    {KEY_Prior, "PgUp"},    {KEY_Next, "PgDn"},           {KEY_Left, "Left"},
    {KEY_Right, "Right"},   {KEY_Up, "Up"},               {KEY_Down, "Down"},
    {KEY_KP_Enter, "Enter"}, {KEY_Pause, "Pause"},        {KEY_Print, "Print"},
};

struct modifier_name {
  FXuint mask;
  const char* name;
};

const modifier_name kModifiers[] = {{CONTROLMASK, "Ctrl"}, {ALTMASK, "Alt"}, {SHIFTMASK, "Shift"}};

}  // namespace

FXString accel_text(FXHotKey key) {
  if (!key) return FXString();
  // A hot key holds the modifiers in its upper 16 bits and the key symbol in the lower 16. Control
  // with 's' comes out as "Ctrl+S".
  const FXuint mods = key >> 16;
  FXuint code = key & 0xffff;
  FXString text;
  for (const modifier_name& m : kModifiers)
    if (mods & m.mask) text.append(m.name).append('+');
  for (const key_name& k : kKeyNames)
    if (k.code == code) return text.append(k.name);
  if (code >= KEY_F1 && code <= KEY_F35) return text.append(FXStringVal((FXint)(code - KEY_F1 + 1)).prepend('F'));
  if (code >= 'a' && code <= 'z') code -= 'a' - 'A';
  if (code > ' ' && code < 0x7f) return text.append((FXchar)code);
  // The last resort keeps the code readable as four hex digits, so 0x1b1 becomes "#01b1", a form
  // that accel_from_text accepts.
  return text.append(FXStringFormat("#%04x", code));
}

FXHotKey accel_table_key(FXuint code) {
  FXuint key = code & 0xffff;
  const FXuint mods = code >> 16;
  // Control with 'S' (0x53) becomes 's' (0x73). With Shift held the letter stays upper-case.
  if (!(mods & SHIFTMASK) && key >= 'A' && key <= 'Z') key += 'a' - 'A';
  return MKUINT(key, mods);
}

FXHotKey accel_from_text(const FXString& text) {
  FXuint mods = 0;
  FXString rest = text;
  // Strips modifiers in whatever order they were typed. "Shift+Ctrl+A" loses "Shift+" in the first
  // pass and "Ctrl+" in the second, and a third finds nothing and ends the loop. "Ctrl++" leaves
  // "+" as the key.
  for (;;) {
    bool found = false;
    for (const modifier_name& m : kModifiers) {
      const FXint n = (FXint)strlen(m.name);
      if (rest.length() > n && comparecase(rest.left(n + 1), FXString(m.name) + "+") == 0) {
        mods |= m.mask;
        rest = rest.mid(n + 1, rest.length() - n - 1);
        found = true;
      }
    }
    if (!found) break;
  }
  FXuint code = 0;
  for (const key_name& k : kKeyNames)
    if (comparecase(rest, k.name) == 0) code = k.code;
  // The digit test keeps a lone "F" for the single-letter case below. Numbers outside 1 to 35
  // leave the code at 0.
  if (!code && rest.length() >= 2 && (rest[0] == 'F' || rest[0] == 'f') && isdigit((unsigned char)rest[1])) {
    const FXint n = FXIntVal(rest.mid(1, rest.length() - 1));
    if (n >= 1 && n <= 35) code = KEY_F1 + n - 1;
  }
  if (!code && rest.length() == 5 && rest[0] == '#') code = (FXuint)strtoul(rest.text() + 1, nullptr, 16);
  if (!code && rest.length() == 1 && rest[0] > ' ' && rest[0] < 0x7f)
    code = (FXuint)toupper((unsigned char)rest[0]);
  // Modifiers without a recognised key, as in "Ctrl+", also give 0.
  return code ? (FXHotKey)((mods << 16) | code) : 0;
}

// ---------------------------------------------------------------------------
// Fonts

std::vector<std::string> extra_font_directories(int reported, const char* home) {
  if (reported >= 2) return {};
  std::vector<std::string> dirs = {"/usr/share/fonts",      "/usr/X11R6/lib/X11/fonts",
                                   "/Library/Fonts",        "/Network/Library/Fonts",
                                   "/System/Library/Fonts", "/opt/local/share/fonts"};
  dirs.push_back(std::string(home ? home : "") + "/.fonts");
  return dirs;
}

void ensure_font_directories() {
  // fontconfig is loaded with the toolkit; look its functions up there so
  // that the program needs no link of its own against it.
  using get_current_fn = FcConfig* (*)();
  using get_dirs_fn = FcStrList* (*)(FcConfig*);
  using next_fn = FcChar8* (*)(FcStrList*);
  using done_fn = void (*)(FcStrList*);
  using add_dir_fn = FcBool (*)(FcConfig*, const FcChar8*);
  // RTLD_DEFAULT searches the libraries already loaded. If one of the five functions is not found,
  // the font directories are left as they are.
  auto get_current = (get_current_fn)dlsym(RTLD_DEFAULT, "FcConfigGetCurrent");
  auto get_dirs = (get_dirs_fn)dlsym(RTLD_DEFAULT, "FcConfigGetFontDirs");
  auto next = (next_fn)dlsym(RTLD_DEFAULT, "FcStrListNext");
  auto done = (done_fn)dlsym(RTLD_DEFAULT, "FcStrListDone");
  auto add_dir = (add_dir_fn)dlsym(RTLD_DEFAULT, "FcConfigAppFontAddDir");
  if (!get_current || !get_dirs || !next || !done || !add_dir) return;
  FcConfig* config = get_current();
  int reported = 0;
  if (FcStrList* list = get_dirs(config)) {
    while (next(list)) ++reported;
    done(list);
  }
  // The result of add_dir is not looked at, so a directory that cannot be added does not stop the
  // others.
  for (const std::string& dir : extra_font_directories(reported, getenv("HOME")))
    add_dir(config, (const FcChar8*)dir.c_str());
}

void create_font_or_exit(FXFont* font) {
  // The directories have to be known before create() looks for a matching face.
  ensure_font_directories();
  try {
    font->create();
    return;
  } catch (const FXFontException&) {
  }
  try {
    // Changes the face of the same object, so the caller's pointer stays good whichever attempt
    // succeeds.
    font->setFont("helvetica,90");
    font->create();
    return;
  } catch (const FXFontException&) {
  }
  fprintf(stderr, "unable to create font (B)\n");
  exit(1);
}
