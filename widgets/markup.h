// The item-markup model of one question or answer field: the reader that turns
// stored markup into text with one style byte per byte, the writer that turns
// them back, the 31 colour slots with their link addresses, and automatic
// links. It draws nothing and owns no widget, so it runs without a display;
// the rich-text editor derives from it and forwards the storage hooks to its
// own text and style buffers.
//
// Design notes
// - Markup is a flat stream of case-sensitive toggles: <b> <u> <s>,
//   <span style=...> with a colour, <a href="url">text</a>, and their end
//   tags. Every other '<' is an ordinary character; there is no escaping.
// - Style byte: 0x80 bold, 0x40 strike-out, 0x20 underline, low five bits a
//   colour slot (0 = the field's own colours). A slot with an entry in links()
//   is a link; a blue, underlined run beginning with "http://" is an automatic
//   link, written back as plain text.
// - A slot is never taken from under characters that still use it: a request
//   reuses an identical slot (same kind, colour and address), else an unused
//   one; when every slot is in use a colour folds onto the nearest colour of
//   its kind, and a link gets the slot of the closer of the two closest
//   colours, whose characters take the other one. Only when every slot holds
//   a link is a new link refused; its markup then stays as text.
// - Markup of kStyledMarkupLimit bytes or more is shown raw, tags included.
// - The writer keeps text text: a '<' that would read back as a switch gets a
//   switch that changes nothing right after it, a bold run of blanks only is
//   written plain (the reader would drop it with its blanks), and link
//   addresses and texts never break their tag.
#pragma once

#include <fx.h>

#include <map>
#include <vector>

// Markup this long or longer is shown with its tags as text: stored texts
// hold at most 8191 bytes.
constexpr int kStyledMarkupLimit = 8192;
constexpr FXuchar kStyleBold = 0x80;
constexpr FXuchar kStyleStrike = 0x40;
constexpr FXuchar kStyleUnderline = 0x20;
constexpr FXuchar kStyleSlotMask = 0x1f;
// Slots 1..31; the table has one more entry that is never used.
constexpr int kColorSlots = 31;
constexpr int kStyleTableEntries = 32;
// Links and automatic links are drawn in pure blue.
constexpr FXColor kLinkColor = FXRGB(0, 0, 255);

// Removes the first <b>...</b> pair when only spaces and line feeds (at least
// one) stand between them; every other text stays as it is.
void remove_blank_bold_pair(FXString& text);
// Removes every byte that begins no UTF-8 sequence; returns how many.
int remove_invalid_utf8(FXString& text);
// The same, dropping the style byte of every removed byte with it so that
// each remaining byte keeps its own style.
int remove_invalid_utf8(FXString& text, std::vector<FXuchar>& styles);

class markupModel {
public:
  markupModel();
  virtual ~markupModel();

  // Reader, writer and parsers.
  void setMarkup(const FXString& markup);
  int setPlainText(const FXString& text);
  FXString getMarkup(FXint from, FXint to) const;
  void parseMarkup(FXString& text, FXuchar* styles, FXint& length);
  FXString parseMarkupForPaste(const FXString& markup, FXuchar* styles);
  void setEditable(bool editable);
  void autoLinkHttp();

  // Colour slots.
  int firstUnusedStyle() const;
  int addTextColorStyle(FXColor color, bool reuseUnused);
  int addBackColorStyle(FXColor color, bool reuseUnused);
  // A slot for a link to url (0 when every slot is in use); the link dialog
  // styles its text with (slot | kStyleUnderline).
  int addLinkStyle(const FXString& url);
  void resetStyleColors();
  FXColor styleColor(int slot) const;
  void setFieldColors(FXColor text, FXColor back);
  void setSelectionColors(FXColor selFore, FXColor selBack, FXColor hiliteFore,
                          FXColor hiliteBack, FXColor activeBack);
  FXColor fieldTextColor() const { return fieldText; }
  FXColor fieldBackColor() const { return fieldBack; }
  const FXHiliteStyle* getStyleTable() const { return styleTable; }
  bool slotIsBack(int slot) const;
  int getCurrentStyle() const { return currentStyle; }
  const std::map<int, FXString>& links() const { return linkMap; }

  // Runs and links.
  void styleRunBounds(FXint pos, FXint& start, FXint& end) const;
  FXString styleRunText(FXint pos) const;
  FXString httpRunText(FXint pos) const;
  bool isAutoLinkStyle(FXuchar style) const;
  bool isAutoLinkAt(FXint pos) const;
  bool isLinkStyle(FXuchar style) const;
  bool isLinkAt(FXint pos) const;
  FXString linkUrlAt(FXint pos) const;
  bool openLinkAt(FXint pos) const;

  // Storage hooks. The defaults keep the text here; the editor forwards them
  // to its text widget.
  virtual FXint markupLength() const;
  virtual FXString markupText() const;
  virtual FXuchar markupStyle(FXint pos) const;
  virtual void markupSetStyles(FXint pos, const FXuchar* styles, FXint n);
  // Replaces the whole text without notifying anyone; every byte gets style 0.
  virtual void markupReplaceText(const FXString& text);
  virtual bool markupEditable() const;
  virtual void markupSetEditable(bool editable);
  // Called after malformed bytes were dropped from a shown text.
  virtual void markupWarnMalformed(int removed);

private:
  struct slotRequest;
  FXString writeMarkup(FXint from, FXint to, bool keepText) const;
  int takeSlot(const slotRequest& request);
  int identicalSlot(const slotRequest& request) const;
  int unusedSlot(FXuint used, bool lowestFirst) const;
  int nearestSlot(const slotRequest& request) const;
  int mergeClosestColors();
  void assignSlot(int slot, const slotRequest& request);
  FXuint fieldSlotsInUse() const;
  std::vector<FXuchar> allStyles() const;
  void showParsed(FXString& text, std::vector<FXuchar>& styles);
  void parseInto(FXString& text, FXuchar* styles, FXint& length, FXuint usedOutside);
  bool takeColorTag(const FXString& in, FXint i, FXuchar& running, FXuint used);
  bool takeLink(const FXString& in, FXint& i, FXString& out, FXuchar* styles, FXint& o,
                FXuint used);
  bool isAutoLinkRun(const FXString& text, const std::vector<FXuchar>& styles, FXint pos) const;
  // For every byte: does it belong to an automatic link.
  std::vector<bool> autoLinkFlags(const FXString& text, const std::vector<FXuchar>& styles) const;

  FXHiliteStyle styleTable[kStyleTableEntries];
  FXuchar currentStyle;
  FXuchar styleIsBack[kColorSlots + 1];
  std::map<int, FXString> linkMap;
  FXColor fieldText;
  FXColor fieldBack;
  // While parsing: the style bytes written so far and the running style,
  // which a merge of two colours recolours too.
  FXuchar* parseStyles;
  FXint parseCount;
  FXuchar* parseRunning;

  // Default storage.
  FXString ownText;
  std::vector<FXuchar> ownStyles;
  bool ownEditable;
};
