// Reading, writing and styling item markup (see markup.h for the grammar and
// the slot rules). The opening of the link tag is matched at the byte being
// read, with the same case as every other switch, so an upper-case tag
// earlier in the text never hides the links after it.
#include "widgets/markup.h"

#include <algorithm>
#include <cstring>

#include "engine/media.h"
#include "engine/text_utils.h"

namespace {

// This and the two lengths below must equal the byte counts of the switches quoted beside them,
// since the reader skips that many bytes once a switch has matched.
constexpr int kBlankBoldOpen = 3;       // "<b>"
constexpr int kSpanOpenLength = 12;     // "<span style="
constexpr int kLinkOpenLength = 9;      // "<a href=\""
const char kBackgroundMarker[] = "background-color:";

struct namedColor {
  const char* name;
  FXuchar r, g, b;
};

// Names are compared exactly against a value already put in lower case, so an entry with a capital
// letter would never match. A name not listed here comes out black.
const namedColor kNamedColors[] = {
    {"aliceblue", 240, 248, 255}, {"aqua", 0, 255, 255},      {"azure", 240, 255, 255},
    {"black", 0, 0, 0},           {"blue", 0, 0, 255},        {"brown", 165, 42, 42},
    {"gray", 128, 128, 128},      {"green", 0, 128, 0},       {"navy", 0, 0, 128},
    {"olive", 128, 128, 0},       {"orange", 255, 165, 0},    {"pink", 255, 192, 203},
    {"plum", 221, 160, 221},      {"purple", 128, 0, 128},    {"red", 255, 0, 0},
    {"silver", 192, 192, 192},    {"snow", 255, 250, 250},    {"tomato", 255, 99, 71},
    {"violet", 238, 130, 238},    {"white", 255, 255, 255},   {"yellow", 255, 255, 0},
    {"yellowgreen", 154, 205, 50},
};

// Position of needle in text[from, limit), or -1.
FXint find_bytes(const FXString& text, const char* needle, FXint from, FXint limit) {
  // The limit is exclusive and the whole needle must fit before it, so a match straddling the
  // limit is not reported. A negative start counts as 0.
  const FXint n = (FXint)strlen(needle);
  for (FXint i = std::max(from, 0); i + n <= limit; ++i)
    if (memcmp(text.text() + i, needle, n) == 0) return i;
  return -1;
}

// The length test comes before memcmp, so a prefix that would run past the limit gives false
// without reading beyond it.
bool starts_with_at(const FXString& text, FXint pos, FXint limit, const char* prefix) {
  const FXint n = (FXint)strlen(prefix);
  return pos >= 0 && pos + n <= limit && memcmp(text.text() + pos, prefix, n) == 0;
}

FXint find_byte(const FXString& text, char c, FXint from, FXint limit) {
  for (FXint i = std::max(from, 0); i < limit; ++i)
    if (text[i] == c) return i;
  return -1;
}

// Capital digits are not handled here: color_tag_value has already lowered the text. The result -1
// marks a character that is no hex digit.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Two digits read the way strtol reads base 16: a non-digit ends the number.
FXuchar hex_pair(char hi, char lo) {
  // With "80" this gives 8 * 16 + 0 = 128. With "fg" the second character is no digit, so the
  // result is 15, not 240; a bad first character gives 0.
  const int h = hex_digit(hi);
  if (h < 0) return 0;
  const int l = hex_digit(lo);
  return (FXuchar)(l < 0 ? h : h * 16 + l);
}

FXColor parse_color_value(const FXString& value) {
  if (value.length() > 0 && value[0] == '#') {
    // The short form doubles each digit: "#fa0" reads as ff, aa, 00, that is 255, 170, 0. The
    // writer emits this form. A '#' value of a length other than 4 or 7 is black.
    if (value.length() == 4)
      return FXRGB(hex_pair(value[1], value[1]), hex_pair(value[2], value[2]),
                   hex_pair(value[3], value[3]));
    if (value.length() == 7)
      return FXRGB(hex_pair(value[1], value[2]), hex_pair(value[3], value[4]),
                   hex_pair(value[5], value[6]));
    return FXRGB(0, 0, 0);
  }
  for (const namedColor& c : kNamedColors)
    if (value == c.name) return FXRGB(c.r, c.g, c.b);
  return FXRGB(0, 0, 0);
}

// The value of a colour tag: after the first ':' up to the '>', without its
// trailing quote, semicolon and '>' characters, in lower case.
FXString color_tag_value(const FXString& in, FXint colon, FXint gt) {
  // For color:red;"> the loop steps back over the quote and the semicolon, leaving "red". It stops
  // just after the colon, so an empty value gives an empty string, which parses as black.
  FXint end = gt;
  while (end > colon + 1 && strchr("\";>", in[end - 1])) --end;
  FXString value = in.mid(colon + 1, end - colon - 1);
  value.lower();
  return value;
}

// Squared distance over the three channels, from 0 to 3 * 255 * 255 = 195075. Callers just compare
// distances, so no square root is needed.
int color_distance(FXColor a, FXColor b) {
  const int dr = (int)FXREDVAL(a) - (int)FXREDVAL(b);
  const int dg = (int)FXGREENVAL(a) - (int)FXGREENVAL(b);
  const int db = (int)FXBLUEVAL(a) - (int)FXBLUEVAL(b);
  return dr * dr + dg * dg + db * db;
}

// Slot 0 means "no colour slot" and yields no bit, so plain characters do not count as using a
// slot. Slot 3 yields 8.
FXuint slot_bit(int slot) { return slot ? (1u << slot) : 0u; }

FXuint slots_used_by(const FXuchar* styles, FXint n) {
  FXuint used = 0;
  for (FXint i = 0; i < n; ++i) used |= slot_bit(styles[i] & kStyleSlotMask);
  return used;
}

// A malformed or cut-off sequence still advances one byte, so a loop stepping through the text
// cannot stall.
int utf8_step(const FXString& text, FXint pos, FXint limit) {
  const int n = utf8_seq_len((const unsigned char*)text.text() + pos, limit - pos);
  return n > 0 ? n : 1;
}

bool is_blank_byte(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// A link address goes between double quotes and ends at "\">": the bytes
// that could end it early or break the line are percent-encoded.
FXString encode_link_address(const FXString& url) {
  // The percent sign itself passes through, so an address that is already encoded does not change.
  // The reader does not decode: a quote in an address comes back as %22.
  FXString out;
  for (FXint i = 0; i < url.length(); ++i) {
    const char c = url[i];
    switch (c) {
      case '"': out.append("%22"); break;
      case '<': out.append("%3C"); break;
      case '>': out.append("%3E"); break;
      case '\n': out.append("%0A"); break;
      case '\r': out.append("%0D"); break;
      default: out.append(c);
    }
  }
  return out;
}

// Link text ends at the first "</a>" and may not cross a line: a run holding
// either is written as several links of the same address, with the line
// feeds between them, so that it reads back as the same text.
void write_link_run(FXString& out, const FXString& url, const FXString& text) {
  const FXString open = "<a href=\"" + encode_link_address(url) + "\">";
  FXString piece;
  // An empty piece writes nothing, so two line feeds in a row, or a run that ends in one, leave no
  // empty link behind.
  auto flush = [&]() {
    if (piece.empty()) return;
    out.append(open);
    out.append(piece);
    out.append("</a>");
    piece.clear();
  };
  for (FXint k = 0; k < text.length(); ++k) {
    if (text[k] == '\n') {
      flush();
      out.append('\n');
      continue;
    }
    piece.append(text[k]);
    // The cut falls between "</" and "a>". For the text x</a>y the first link holds x</ and the
    // second holds a>y, so neither piece contains a whole "</a>" and the reader joins them to the
    // same text.
    if (text[k] == '/' && k > 0 && text[k - 1] == '<' && starts_with_at(text, k + 1, text.length(), "a>"))
      flush();
  }
  flush();
}

// The reader drops the first bold pair that holds only spaces and line
// feeds, blanks included, which would glue the words around them together.
// Bold on blanks draws nothing, so a run of bold blanks is written plain.
void drop_blank_bold(const FXString& text, std::vector<FXuchar>& styles, FXint from, FXint to) {
  // This changes the styles it is given, so the writer passes a copy. Just the bold bit delimits a
  // run here: a change of colour or underline inside it does not split it. A tab counts as
  // visible, as it does for the reader.
  FXint i = from;
  while (i < to) {
    if (!(styles[i] & kStyleBold)) {
      ++i;
      continue;
    }
    FXint end = i;
    bool blank = true;
    for (; end < to && (styles[end] & kStyleBold); ++end) blank = blank && (text[end] == ' ' || text[end] == '\n');
    if (blank)
      for (FXint k = i; k < end; ++k) styles[k] &= ~kStyleBold;
    i = end;
  }
}

// True when a '<' of the text followed by these bytes would read back as a
// switch instead of text.
bool starts_switch(const FXString& text, FXint after, FXint limit) {
  // These are the switches parseInto knows, without their '<'. A switch added to the reader must
  // be added here too, or text that spells it would be read back as styling.
  static const char* const kSwitchTails[] = {"b>", "u>", "s>", "/b>", "/u>", "/s>", "/span>", "span style=",
                                             "a href="};
  for (const char* tail : kSwitchTails)
    if (starts_with_at(text, after, limit, tail)) return true;
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// Free functions

void remove_blank_bold_pair(FXString& text) {
  // The first opening and the first closing tag are looked up independently, and at least one byte
  // must lie between them. In "a<b> </b>c" open is 1 and close is 5, so 8 bytes go and "ac"
  // remains; "<b></b>" is left for the reader.
  const FXint open = find_bytes(text, "<b>", 0, text.length());
  const FXint close = find_bytes(text, "</b>", 0, text.length());
  if (open < 0 || close < open + kBlankBoldOpen + 1) return;
  for (FXint i = open + kBlankBoldOpen; i < close; ++i)
    if (text[i] != ' ' && text[i] != '\n') return;
  text.erase(open, close + 4 - open);
}

// Drops each byte that begins no valid sequence, along with its style, so text and styles stay
// aligned. Styles shorter than the text are left untouched. Returns the number of bytes dropped;
// at 0 neither argument is changed.
int remove_invalid_utf8(FXString& text, std::vector<FXuchar>& styles) {
  const FXint len = text.length();
  const bool styled = (FXint)styles.size() >= len;
  FXString kept;
  std::vector<FXuchar> keptStyles;
  int removed = 0;
  FXint i = 0;
  while (i < len) {
    const int n = utf8_seq_len((const unsigned char*)text.text() + i, len - i);
    if (n == 0) {
      ++removed;
      ++i;
      continue;
    }
    kept.append(text.text() + i, n);
    if (styled) keptStyles.insert(keptStyles.end(), styles.begin() + i, styles.begin() + i + n);
    i += n;
  }
  if (removed) {
    text = kept;
    if (styled) styles = keptStyles;
  }
  return removed;
}

int remove_invalid_utf8(FXString& text) {
  std::vector<FXuchar> none;
  return remove_invalid_utf8(text, none);
}

// ---------------------------------------------------------------------------
// Slots

struct markupModel::slotRequest {
  // True when the colour belongs behind the text, false when it is the colour of the text itself.
  bool back;
  FXColor color;
  // A link request matches a slot that holds the same address; a colour request matches one that
  // holds no address. The two therefore do not share a slot even when their colours are equal.
  bool link;
  FXString url;
  // Chooses how a free slot is searched for: from slot 1 upwards, or onwards from the slot taken
  // last.
  bool lowestFirst;
  FXuint used;  // slots that characters still use
};

markupModel::markupModel()
    : currentStyle(1), fieldText(FXRGB(0, 0, 0)), fieldBack(FXRGB(255, 255, 255)),
      parseStyles(nullptr), parseCount(0), parseRunning(nullptr), ownEditable(true) {
  memset(styleIsBack, 0, sizeof(styleIsBack));
  memset(styleTable, 0, sizeof(styleTable));
  setSelectionColors(FXRGB(255, 255, 255), FXRGB(10, 36, 106), FXRGB(0, 0, 0),
                     FXRGB(255, 255, 255), FXRGB(255, 255, 255));
}

markupModel::~markupModel() {}

// Resets both colours of each slot to the field's, so text that already uses a slot loses its own
// colour. Set the field colours before loading the text.
void markupModel::setFieldColors(FXColor text, FXColor back) {
  fieldText = text;
  fieldBack = back;
  resetStyleColors();
}

void markupModel::setSelectionColors(FXColor selFore, FXColor selBack, FXColor hiliteFore,
                                     FXColor hiliteBack, FXColor activeBack) {
  for (FXHiliteStyle& s : styleTable) {
    s.selectForeColor = selFore;
    s.selectBackColor = selBack;
    s.hiliteForeColor = hiliteFore;
    s.hiliteBackColor = hiliteBack;
    s.activeBackColor = activeBack;
  }
}

// Slots count from 1 and the table from 0, so slot n lives at index n - 1. The link addresses and
// the background flags are not touched here.
void markupModel::resetStyleColors() {
  for (int slot = 1; slot <= kColorSlots; ++slot) {
    styleTable[slot - 1].normalForeColor = fieldText;
    styleTable[slot - 1].normalBackColor = fieldBack;
  }
}

bool markupModel::slotIsBack(int slot) const {
  return slot >= 1 && slot <= kColorSlots && styleIsBack[slot];
}

// A slot carries one colour of its own, and styleIsBack tells which of the two table colours that
// is; the other one is the field's. A slot number out of range gives the field's text colour.
FXColor markupModel::styleColor(int slot) const {
  if (slot < 1 || slot > kColorSlots) return fieldText;
  const FXHiliteStyle& s = styleTable[slot - 1];
  return styleIsBack[slot] ? s.normalBackColor : s.normalForeColor;
}

// Bit n of the result is set when some character of the stored text has slot n. Text still being
// parsed is not included; takeSlot adds that itself.
FXuint markupModel::fieldSlotsInUse() const {
  const std::vector<FXuchar> styles = allStyles();
  return slots_used_by(styles.data(), (FXint)styles.size());
}

int markupModel::firstUnusedStyle() const {
  const FXuint used = fieldSlotsInUse();
  for (int slot = 1; slot < kColorSlots; ++slot)
    if (!(used & slot_bit(slot))) return slot;
  return 1;
}

// Slots in use are searched as well, since sharing an identical one changes no character's look.
// Returns 0 when there is none.
int markupModel::identicalSlot(const slotRequest& r) const {
  for (int slot = 1; slot <= kColorSlots; ++slot) {
    if ((bool)styleIsBack[slot] != r.back || styleColor(slot) != r.color) continue;
    auto link = linkMap.find(slot);
    if (r.link ? (link != linkMap.end() && link->second == r.url) : link == linkMap.end())
      return slot;
  }
  return 0;
}

// Without lowestFirst the search goes round: after slot 3 it tries 4, 5 and so on, wraps to 1, and
// tries 3 last. A slot just given up is thus not handed out again at once. Returns 0 when all are
// in use.
int markupModel::unusedSlot(FXuint used, bool lowestFirst) const {
  for (int k = 0; k < kColorSlots; ++k) {
    const int slot = lowestFirst ? k + 1 : (currentStyle + k) % kColorSlots + 1;
    if (!(used & slot_bit(slot))) return slot;
  }
  return 0;
}

// Considers slots of the same kind, text or background, that hold no address. On equal distance
// the lower slot wins, and 0 means no slot of that kind exists.
int markupModel::nearestSlot(const slotRequest& r) const {
  int best = 0, bestDistance = 0;
  for (int slot = 1; slot <= kColorSlots; ++slot) {
    if ((bool)styleIsBack[slot] != r.back || linkMap.count(slot)) continue;
    const int d = color_distance(styleColor(slot), r.color);
    if (!best || d < bestDistance) {
      best = slot;
      bestDistance = d;
    }
  }
  return best;
}

// Overwrites whatever the slot meant before, including its address: an old address left in linkMap
// would turn the newly coloured text into a link. Characters still using the slot change with it,
// so callers pass a free or just vacated one.
void markupModel::assignSlot(int slot, const slotRequest& r) {
  FXHiliteStyle& s = styleTable[slot - 1];
  styleIsBack[slot] = r.back;
  s.normalForeColor = r.back ? fieldText : r.color;
  s.normalBackColor = r.back ? r.color : fieldBack;
  linkMap.erase(slot);
  if (r.link) linkMap[slot] = r.url;
}

// Finds a slot in order of cost: an identical one, then a free one, then the nearest colour or,
// for a link, one freed by merging. Styles already written by a running parse count as used,
// because the stored text does not show them yet. Returns 0 when all of this fails.
int markupModel::takeSlot(const slotRequest& r) {
  const FXuint used = r.used | slots_used_by(parseStyles, parseCount);
  int slot = identicalSlot(r);
  if (!slot) {
    slot = unusedSlot(used, r.lowestFirst);
    if (slot) assignSlot(slot, r);
  }
  // A colour may share the nearest colour; a link may not share an address,
  // so two close colours are merged to free a slot for it.
  if (!slot && !r.link) slot = nearestSlot(r);
  if (!slot && r.link) {
    slot = mergeClosestColors();
    if (slot) assignSlot(slot, r);
  }
  // Remembered for a reused slot too, so the next round-robin search starts after it.
  if (slot) currentStyle = (FXuchar)slot;
  return slot;
}

// Frees one colour slot by moving its characters to the closest slot of the same kind, and returns
// it or 0. Link slots take no part. Each pair is met in both orders and the first is kept on a
// tie, so if 2 and 5 are closest, 2 is freed and 5 kept. The caller must assign the freed slot.
int markupModel::mergeClosestColors() {
  int victim = 0, keeper = 0, best = 0;
  for (int a = 1; a <= kColorSlots; ++a) {
    if (linkMap.count(a)) continue;
    for (int b = 1; b <= kColorSlots; ++b) {
      if (b == a || linkMap.count(b) || styleIsBack[a] != styleIsBack[b]) continue;
      const int d = color_distance(styleColor(a), styleColor(b));
      if (!victim || d < best) {
        victim = a;
        keeper = b;
        best = d;
      }
    }
  }
  if (!victim) return 0;
  // Replaces just the slot bits, so bold, underline and strike survive the move.
  auto recolour = [&](FXuchar& style) {
    if ((style & kStyleSlotMask) == victim) style = (FXuchar)((style & ~kStyleSlotMask) | keeper);
  };
  std::vector<FXuchar> styles = allStyles();
  bool changed = false;
  for (FXuchar& style : styles) {
    const FXuchar before = style;
    recolour(style);
    changed = changed || style != before;
  }
  if (changed) markupSetStyles(0, styles.data(), (FXint)styles.size());
  // A parse in progress holds styles that the stored text lacks: those already written and the one
  // for the next characters. Left alone, they would show the link that takes over the freed slot.
  for (FXint i = 0; i < parseCount; ++i) recolour(parseStyles[i]);
  if (parseRunning) recolour(*parseRunning);
  return victim;
}

int markupModel::addTextColorStyle(FXColor color, bool reuseUnused) {
  return takeSlot({false, color, false, FXString(), reuseUnused, fieldSlotsInUse()});
}

int markupModel::addBackColorStyle(FXColor color, bool reuseUnused) {
  return takeSlot({true, color, false, FXString(), reuseUnused, fieldSlotsInUse()});
}

// Unlike a colour request, this may recolour stored text when no slot is free. It returns 0 when
// there are no two colour slots of one kind to merge.
int markupModel::addLinkStyle(const FXString& url) {
  return takeSlot({false, kLinkColor, true, url, false, fieldSlotsInUse()});
}

// ---------------------------------------------------------------------------
// Reader

void markupModel::setMarkup(const FXString& markup) {
  // Addresses of the old text must go before parsing, or a slot reused through identicalSlot could
  // bring one back.
  linkMap.clear();
  resetStyleColors();
  if (markup.find('<') < 0) {
    setPlainText(markup);
    if (!markupEditable()) autoLinkHttp();
    return;
  }
  FXString copy = markup;
  remove_blank_bold_pair(copy);
  // Tested after the blank pair is removed, so markup just over the limit may still be styled.
  // Otherwise the original is shown, with its tags as text.
  if (copy.length() >= kStyledMarkupLimit) {
    setPlainText(markup);
    return;
  }
  // The parsed text is no longer than its markup, because each byte written uses up at least one
  // byte read. A buffer of the limit's size is therefore enough.
  std::vector<FXuchar> styles(kStyledMarkupLimit, 0);
  FXint length = copy.length();
  // The field's old text goes away, so its slots are free for the new one.
  parseInto(copy, styles.data(), length, 0);
  styles.resize(length);
  showParsed(copy, styles);
  if (!markupEditable()) autoLinkHttp();
}

void markupModel::showParsed(FXString& text, std::vector<FXuchar>& styles) {
  // Bad bytes are removed after parsing, while styles still has one entry per byte of text.
  // Replacing the text comes before setting the styles, since the default storage clears its
  // styles when the text changes.
  const int removed = remove_invalid_utf8(text, styles);
  markupReplaceText(text);
  markupSetStyles(0, styles.data(), (FXint)styles.size());
  if (removed) markupWarnMalformed(removed);
}

int markupModel::setPlainText(const FXString& text) {
  FXString copy = text;
  const int removed = remove_invalid_utf8(copy);
  markupReplaceText(copy);
  if (removed) markupWarnMalformed(removed);
  return removed;
}

// On entry length is the size of the markup and on return that of the plain text; styles needs
// room for the former. Slots of the field's text count as used, so pasted colours do not take over
// slots that text depends on.
void markupModel::parseMarkup(FXString& text, FXuchar* styles, FXint& length) {
  parseInto(text, styles, length, fieldSlotsInUse());
}

// The buffer must hold kStyledMarkupLimit bytes, as it is cleared in full. Markup at or over the
// limit comes back unparsed with every style 0.
FXString markupModel::parseMarkupForPaste(const FXString& markup, FXuchar* styles) {
  memset(styles, 0, kStyledMarkupLimit);
  FXString copy = markup;
  if (copy.length() >= kStyledMarkupLimit) return copy;
  FXint length = copy.length();
  parseMarkup(copy, styles, length);
  return copy;
}

bool markupModel::takeColorTag(const FXString& in, FXint i, FXuchar& running, FXuint used) {
  const FXint len = in.length();
  // Both must be found, with the colon before the '>'. Otherwise nothing is consumed and the
  // caller keeps the '<' as text.
  const FXint gt = find_byte(in, '>', i + kSpanOpenLength, len);
  const FXint colon = find_byte(in, ':', i + kSpanOpenLength, len);
  if (gt < 0 || colon < 0 || colon > gt) return false;
  const bool back = find_bytes(in, kBackgroundMarker, i + kSpanOpenLength, gt) >= 0;
  const FXColor color = parse_color_value(color_tag_value(in, colon, gt));
  const int slot = takeSlot({back, color, false, FXString(), false, used});
  // The new colour replaces the old one while bold, underline and strike stay. Colours do not
  // nest, and slot 0 leaves the text without a colour.
  running = (FXuchar)((running & ~kStyleSlotMask) | slot);
  return true;
}

// A link is taken only when "<a href=\"url\">text</a>" starts exactly at i,
// with neither the address nor the text crossing a line, and a slot is free
// for it; otherwise its '<' is an ordinary character.
bool markupModel::takeLink(const FXString& in, FXint& i, FXString& out, FXuchar* styles,
                           FXint& o, FXuint used) {
  const FXint len = in.length();
  if (!starts_with_at(in, i, len, "<a href=\"")) return false;
  const FXint urlStart = i + kLinkOpenLength;
  const FXint lineEnd = find_byte(in, '\n', urlStart, len);
  const FXint limit = lineEnd < 0 ? len : lineEnd;
  const FXint urlEnd = find_bytes(in, "\">", urlStart, limit);
  if (urlEnd < 0) return false;
  const FXint textStart = urlEnd + 2;
  const FXint textEnd = find_bytes(in, "</a>", textStart, limit);
  if (textEnd < 0) return false;
  // The slot is requested after both ends of the link are found, so a broken link uses none up and
  // cannot cause a merge.
  const int slot = takeSlot({false, kLinkColor, true, in.mid(urlStart, urlEnd - urlStart), false, used});
  if (!slot) return false;
  // Link text is copied byte for byte: switches inside it stay text, and the running bold, strike
  // or colour is not applied to it.
  for (FXint k = textStart; k < textEnd; ++k) {
    out.append(in[k]);
    styles[o++] = (FXuchar)(slot | kStyleUnderline);
  }
  i = textEnd + 4;
  return true;
}

void markupModel::parseInto(FXString& text, FXuchar* styles, FXint& length, FXuint usedOutside) {
  const FXString in = text.left(length);
  const FXint len = in.length();
  FXString out;
  FXint o = 0;
  FXuchar running = 0;
  FXint i = 0;
  // Lets takeSlot and mergeClosestColors see and recolour the styles written so far. The pointers
  // refer to the caller's buffer and to a local variable, so they are cleared before returning.
  parseStyles = styles;
  parseRunning = &running;
  // Called just before each slot request, so parseCount is up to date. The running slot is added
  // because a colour tag may have set it with no character written yet.
  auto used = [&]() {
    parseCount = o;
    return usedOutside | slot_bit(running & kStyleSlotMask);
  };
  struct toggle {
    const char* tag;
    int length;
    FXuchar bit;
    bool on;
  };
  static const toggle kToggles[] = {
      {"<b>", 3, kStyleBold, true},       {"<u>", 3, kStyleUnderline, true},
      {"<s>", 3, kStyleStrike, true},     {"</b>", 4, kStyleBold, false},
      {"</u>", 4, kStyleUnderline, false}, {"</s>", 4, kStyleStrike, false},
  };
  while (i < len) {
    if (in[i] == '<') {
      bool taken = false;
      for (const toggle& t : kToggles) {
        if (!starts_with_at(in, i, len, t.tag)) continue;
        running = t.on ? (FXuchar)(running | t.bit) : (FXuchar)(running & ~t.bit);
        i += t.length;
        taken = true;
        break;
      }
      if (taken) continue;
      if (starts_with_at(in, i, len, "<span style=")) {
        if (takeColorTag(in, i, running, used())) {
          i = find_byte(in, '>', i + kSpanOpenLength, len) + 1;
          continue;
        }
      } else if (starts_with_at(in, i, len, "<a href=")) {
        if (takeLink(in, i, out, styles, o, used())) continue;
      } else if (starts_with_at(in, i, len, "</span>")) {
        // Drops the colour altogether: an outer span's colour does not come back after an inner
        // one closes.
        running &= ~kStyleSlotMask;
        i += 7;
        continue;
      }
    }
    // Reached by ordinary bytes and by a '<' that started no valid switch. One style is stored per
    // byte, so the bytes of a multi-byte character share theirs.
    out.append(in[i]);
    styles[o++] = running;
    ++i;
  }
  parseStyles = nullptr;
  parseRunning = nullptr;
  parseCount = 0;
  text = out;
  length = o;
}

// ---------------------------------------------------------------------------
// Automatic links

void markupModel::setEditable(bool editable) {
  // Links made on switching to read-only stay when the field becomes editable again.
  markupSetEditable(editable);
  if (!editable) autoLinkHttp();
}

void markupModel::autoLinkHttp() {
  const FXString text = markupText();
  std::vector<FXuchar> styles = allStyles();
  const FXint len = text.length();
  // Computed once before any link is added. It keeps a second call from taking new slots for
  // addresses that are already linked.
  const std::vector<bool> autoLinked = autoLinkFlags(text, styles);
  FXint p = 0;
  for (;;) {
    const FXint start = find_bytes(text, "http://", p, len);
    if (start < 0) break;
    const FXint after = start + 7;
    if (after >= len || is_blank_byte(text[after])) break;
    FXint end = len;
    for (char c : {' ', '\n', '\t'}) {
      const FXint e = find_byte(text, c, after, len);
      if (e >= 0) end = std::min(end, e);
    }
    const char* opening = start > 0 ? strchr("(<[{", text[start - 1]) : nullptr;
    if (opening && *opening) {
      const char closing = ")>]}"[opening - "(<[{"];
      const FXint e = find_byte(text, closing, after, len);
      if (e >= 0) end = std::min(end, e);
    }
    bool linked = false;
    for (FXint k = start; k < end && !linked; ++k)
      linked = isLinkStyle(styles[k]) || autoLinked[k];
    if (!linked) {
      // Asked for as a plain colour, so no address is stored: the linked text is the address. Such
      // a request does not merge slots, so the local copy of the styles stays in step with the
      // field.
      const int slot = takeSlot({false, kLinkColor, false, FXString(), false,
                                 slots_used_by(styles.data(), len)});
      if (slot) {
        // The local copy is updated too, so the next request counts this slot as used.
        std::fill(styles.begin() + start, styles.begin() + end, (FXuchar)(slot | kStyleUnderline));
        markupSetStyles(start, styles.data() + start, end - start);
      }
    }
    p = end;
  }
}

// ---------------------------------------------------------------------------
// Runs and links

std::vector<FXuchar> markupModel::allStyles() const {
  const FXint len = markupLength();
  std::vector<FXuchar> styles(len);
  for (FXint i = 0; i < len; ++i) styles[i] = markupStyle(i);
  return styles;
}

// A run is a stretch of equal style bytes, so a change of bold ends it just as a change of colour
// does. A position outside the text gives an empty run at the nearer end.
void markupModel::styleRunBounds(FXint pos, FXint& start, FXint& end) const {
  const FXint len = markupLength();
  if (pos < 0 || pos >= len) {
    start = end = std::max((FXint)0, std::min(pos, len));
    return;
  }
  const FXuchar s = markupStyle(pos);
  start = pos;
  while (start > 0 && markupStyle(start - 1) == s) --start;
  end = pos + 1;
  while (end < len && markupStyle(end) == s) ++end;
}

FXString markupModel::styleRunText(FXint pos) const {
  FXint start, end;
  styleRunBounds(pos, start, end);
  return markupText().mid(start, end - start);
}

FXString markupModel::httpRunText(FXint pos) const {
  const FXString run = styleRunText(pos);
  return starts_with_at(run, 0, run.length(), "http://") ? run : FXString();
}

bool markupModel::isLinkStyle(FXuchar style) const {
  const int slot = style & kStyleSlotMask;
  return slot && linkMap.count(slot);
}

bool markupModel::isAutoLinkStyle(FXuchar style) const {
  const int slot = style & kStyleSlotMask;
  return slot && (style & kStyleUnderline) && !styleIsBack[slot] &&
         styleTable[slot - 1].normalForeColor == kLinkColor;
}

bool markupModel::isAutoLinkRun(const FXString& text, const std::vector<FXuchar>& styles,
                                FXint pos) const {
  const FXuchar s = styles[pos];
  if (!isAutoLinkStyle(s)) return false;
  FXint start = pos;
  while (start > 0 && styles[start - 1] == s) --start;
  FXint end = pos + 1;
  while (end < (FXint)styles.size() && styles[end] == s) ++end;
  return starts_with_at(text, start, end, "http://");
}

// Applies the test of isAutoLinkRun to the whole text in one pass, where asking for each character
// would walk its run again. The text and the styles must have the same length.
std::vector<bool> markupModel::autoLinkFlags(const FXString& text, const std::vector<FXuchar>& styles) const {
  const FXint len = (FXint)styles.size();
  std::vector<bool> flags(len, false);
  FXint start = 0;
  while (start < len) {
    FXint end = start + 1;
    while (end < len && styles[end] == styles[start]) ++end;
    if (isAutoLinkStyle(styles[start]) && starts_with_at(text, start, end, "http://"))
      std::fill(flags.begin() + start, flags.begin() + end, true);
    start = end;
  }
  return flags;
}

bool markupModel::isAutoLinkAt(FXint pos) const {
  if (pos < 0 || pos >= markupLength()) return false;
  return isAutoLinkRun(markupText(), allStyles(), pos);
}

bool markupModel::isLinkAt(FXint pos) const {
  if (pos < 0 || pos >= markupLength()) return false;
  return isLinkStyle(markupStyle(pos)) || isAutoLinkAt(pos);
}

// A stored address takes precedence over the visible text. Slot 0 is not a key of linkMap, so
// uncoloured text falls through to the automatic link test.
FXString markupModel::linkUrlAt(FXint pos) const {
  if (pos < 0 || pos >= markupLength()) return FXString();
  auto link = linkMap.find(markupStyle(pos) & kStyleSlotMask);
  if (link != linkMap.end()) return link->second;
  return isAutoLinkAt(pos) ? httpRunText(pos) : FXString();
}

bool markupModel::openLinkAt(FXint pos) const {
  const FXString url = linkUrlAt(pos);
  return !url.empty() && open_external(url.text());
}

// ---------------------------------------------------------------------------
// Writer

FXString markupModel::getMarkup(FXint from, FXint to) const {
  const FXString kept = writeMarkup(from, to, true);
  // Markup this long is shown raw on reading, separators included: then the
  // text is better written exactly as it stands.
  return kept.length() < kStyledMarkupLimit ? kept : writeMarkup(from, to, false);
}

FXString markupModel::writeMarkup(FXint from, FXint to, bool keepText) const {
  const FXString text = markupText();
  std::vector<FXuchar> styles = allStyles();
  const FXint len = text.length();
  // A negative end means the end of the text. The start is then held between 0 and that end, so a
  // reversed range gives an empty result.
  if (to < 0 || to > len) to = len;
  from = std::max((FXint)0, std::min(from, to));
  drop_blank_bold(text, styles, from, to);
  // Worked out over the whole text, not just the range, so a range that begins inside an automatic
  // link is still known as part of one.
  const std::vector<bool> autoLinked = autoLinkFlags(text, styles);

  struct openTag {
    bool open = false;
    // Rank in which the tag was opened, used to close the latest one first.
    int order = 0;
    const char* close;
    FXuchar bit;
  };
  openTag tags[3];
  tags[0].close = "</b>", tags[0].bit = kStyleBold;
  tags[1].close = "</u>", tags[1].bit = kStyleUnderline;
  tags[2].close = "</s>", tags[2].bit = kStyleStrike;
  static const char* const kOpen[3] = {"<b>", "<u>", "<s>"};
  int opened = 0;
  int colorSlot = 0;
  FXint lastLinkEnd = -1;
  FXString out;

  FXint i = from;
  while (i < to) {
    const FXuchar s = styles[i];
    const int slot = s & kStyleSlotMask;
    const bool mapped = isLinkStyle(s);
    // An automatic link gets neither a colour nor an underline tag: its bare address is written
    // and is linked again when read into a field that is not editable.
    const bool anyLink = mapped || autoLinked[i];
    for (int t = 0; t < 3; ++t) {
      if (tags[t].open || !(s & tags[t].bit)) continue;
      if (tags[t].bit == kStyleUnderline && anyLink) continue;
      out.append(kOpen[t]);
      tags[t].open = true;
      tags[t].order = ++opened;
    }
    // One span is open at a time, because the reader's "</span>" clears the colour outright. A
    // link closes it too, as its text takes the link's own slot.
    if (colorSlot && (colorSlot != slot || anyLink)) {
      out.append("</span>");
      colorSlot = 0;
    }
    if (!colorSlot && slot && !anyLink) {
      const FXColor c = styleColor(slot);
      out.append(styleIsBack[slot] ? "<span style=\"background-color:#" : "<span style=\"color:#");
      // One hex digit per channel keeps the upper four bits. Brown 165, 42, 42 is written as #a22
      // and reads back as 170, 34, 34; a colour read from such a tag is written unchanged.
      out.append(FXStringFormat("%x%x%x\">", FXREDVAL(c) >> 4, FXGREENVAL(c) >> 4, FXBLUEVAL(c) >> 4));
      colorSlot = slot;
    }
    // Due closings, the latest opened first; tags not due stay open.
    for (;;) {
      int latest = -1;
      for (int t = 0; t < 3; ++t)
        if (tags[t].open && !(s & tags[t].bit) && (latest < 0 || tags[t].order > tags[latest].order))
          latest = t;
      if (latest < 0) break;
      out.append(tags[latest].close);
      tags[latest].open = false;
    }
    // The last condition covers a link whose style changes partway, for example to bold: the next
    // run has the same slot but needs a tag of its own.
    const bool startsLink = mapped && !linkMap.at(slot).empty() &&
                            (i == 0 || (styles[i - 1] & kStyleSlotMask) != slot || i == lastLinkEnd);
    if (startsLink) {
      FXint end = i;
      while (end < to && styles[end] == s) ++end;
      write_link_run(out, linkMap.at(slot), text.mid(i, end - i));
      i = lastLinkEnd = end;
      continue;
    }
    // A range may end inside a multi-byte character, so the step is cut at its end.
    const int n = std::min(utf8_step(text, i, len), to - i);
    out.append(text.text() + i, n);
    // Text that looks like a switch is kept text by a switch that changes
    // nothing right after its '<': an end tag of a style that is off, or a
    // start tag of one that is on.
    if (keepText && text[i] == '<' && starts_switch(text, i + 1, to)) {
      if (!tags[0].open)
        out.append("</b>");
      else if (!tags[1].open)
        out.append("</u>");
      else if (!tags[2].open)
        out.append("</s>");
      else
        out.append("<b>");
    }
    i += n;
  }
  for (int t = 0; t < 3; ++t)
    if (tags[t].open) out.append(tags[t].close);
  if (colorSlot) out.append("</span>");
  return out;
}

// ---------------------------------------------------------------------------
// Default storage

FXint markupModel::markupLength() const { return ownText.length(); }

FXString markupModel::markupText() const { return ownText; }

// Positions outside the text read as 0, that is no style and no slot.
FXuchar markupModel::markupStyle(FXint pos) const {
  return pos >= 0 && pos < (FXint)ownStyles.size() ? ownStyles[pos] : 0;
}

// Entries that fall outside the text are ignored, so the text's length is not changed from here.
void markupModel::markupSetStyles(FXint pos, const FXuchar* styles, FXint n) {
  for (FXint k = 0; k < n; ++k)
    if (pos + k >= 0 && pos + k < (FXint)ownStyles.size()) ownStyles[pos + k] = styles[k];
}

// Keeps one style per byte of text, all cleared, so styles have to be set after the text.
void markupModel::markupReplaceText(const FXString& text) {
  ownText = text;
  ownStyles.assign(text.length(), 0);
}

bool markupModel::markupEditable() const { return ownEditable; }

void markupModel::markupSetEditable(bool editable) { ownEditable = editable; }

// The default storage has nowhere to show a warning. The argument is the number of bytes removed.
void markupModel::markupWarnMalformed(int) {}
