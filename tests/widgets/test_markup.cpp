// The item-markup reader, writer and slot model, without a display.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/store.h"
#include "widgets/markup.h"

namespace {

// Stands in for a real field by counting warnings and exposing the style bytes. There is one style
// byte per text byte: 0x80 is bold, 0x20 underline, 0x40 strike-out, and the low five bits hold a
// slot number from 1 to 31, or 0 for neither colour nor link. So 0xa0 is bold and underlined.
class testField : public markupModel {
public:
  int warnings = 0;
  int removed = 0;
  // Counts the calls apart from the bytes, so a test can tell one warning about two bytes from two
  // warnings about one.
  void markupWarnMalformed(int n) override {
    ++warnings;
    removed += n;
  }
  std::vector<int> styles() const {
    std::vector<int> out;
    for (FXint i = 0; i < markupLength(); ++i) out.push_back(markupStyle(i));
    return out;
  }
  std::string text() const { return markupText().text(); }
  // Puts text with the given style bytes into the field.
  void put(const std::string& t, const std::vector<int>& s) {
    // The text goes in first because the styles are set by position in it. Slots made earlier with
    // the add...Style calls survive the replacement, and several tests count on that when they
    // pass a slot number in s. Give one style per byte of t, not per character.
    markupReplaceText(FXString(t.c_str(), (FXint)t.size()));
    std::vector<FXuchar> bytes(s.begin(), s.end());
    markupSetStyles(0, bytes.data(), (FXint)bytes.size());
  }
  int slotAt(FXint pos) const { return markupStyle(pos) & kStyleSlotMask; }
};

// With to at -1 the range runs to the end of the text; otherwise to is exclusive.
std::string markup(const testField& f, FXint from = 0, FXint to = -1) {
  return f.getMarkup(from, to).text();
}

struct readCase {
  const char* name;
  const char* markup;
  const char* text;
  std::vector<int> styles;  // empty: every byte plain
};

// Tags are switches, not nested elements. A second start tag adds nothing, so one end tag turns
// bold off, and an end tag for a style that is off is dropped from the text. Crossed tags are
// fine: in the third row b carries 0x80 and 0x20 together. A link or span that cannot be completed
// is left in the text, start tag included.
TEST(MarkupReader, TogglesAndOrdinaryCharacters) {
  const readCase cases[] = {
      {"bold between plain", "a<b>x</b>c", "axc", {0, 0x80, 0}},
      {"stray end tag inside bold", "<b>a</u>b</b>", "ab", {0x80, 0x80}},
      {"crossed toggles", "<b>a<u>b</b>c</u>", "abc", {0x80, 0xa0, 0x20}},
      {"start tag already on", "<b><b>a</b>b", "ab", {0x80, 0}},
      {"all three bits", "<s><u><b>x</b></u></s>y", "xy", {0xe0, 0}},
      {"lone < takes the running style", "<b>a< b", "a< b", {0x80, 0x80, 0x80, 0x80}},
      {"no entities", "&lt;", "&lt;", {0, 0, 0, 0}},
      {"upper-case switch is text", "<B>x", "<B>x", {0, 0, 0, 0}},
      {"blank bold pair removed", "<b> \n</b>text", "text", {0, 0, 0, 0}},
      {"empty bold pair is only toggles", "<b></b>x", "x", {0}},
      {"link without end stays text", "<a href=\"u\">x", "<a href=\"u\">x", {}},
      {"link across a line stays text", "<a href=\"u\">a\nb</a>", "<a href=\"u\">a\nb</a>", {}},
      {"span without colon", "<span style=x>y", "<span style=x>y", {}},
      {"span without >", "<span style=\"color:red\"", "<span style=\"color:red\"", {}},
  };
  for (const readCase& c : cases) {
    testField f;
    f.setMarkup(c.markup);
    EXPECT_EQ(f.text(), c.text) << c.name;
    const std::vector<int> plain(f.text().size(), 0);
    EXPECT_EQ(f.styles(), c.styles.empty() ? plain : c.styles) << c.name;
  }
}

// The function looks at the first start tag and the first end tag and stops there. In the last row
// the pair with two line breaks goes and the second blank pair stays, so a single call does not
// remove them all.
TEST(MarkupReader, BlankBoldPairOnlyFirstPair) {
  struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"<b> </b>x", "x"},
      {"<b></b>x", "<b></b>x"},             // nothing between: stays
      {"<b>a</b><b> </b>", "<b>a</b><b> </b>"},  // first pair is not blank
      {"</b> <b>", "</b> <b>"},             // end before start
      {"<b>\n\n</b><b> </b>", "<b> </b>"},
  };
  for (auto& c : cases) {
    // A copy is made because the function edits its argument in place.
    FXString t = c.in;
    remove_blank_bold_pair(t);
    EXPECT_STREQ(t.text(), c.out) << c.in;
  }
}

// Three digits are doubled, so F80 becomes ff, 88, 00, which is 255, 136, 0. Six digits are read
// in pairs, and a pair stops at a bad digit: 1z counts as 1. A wrong length, an empty value or
// another property gives black, and the span still takes a slot.
TEST(MarkupReader, ColourValues) {
  struct {
    const char* markup;
    FXColor color;
    bool back;
  } cases[] = {
      {"<span style=\"color:#f00\">x</span>", FXRGB(255, 0, 0), false},
      {"<span style=\"color:#F80\">x</span>", FXRGB(255, 136, 0), false},
      {"<span style=\"color:#f80;\">x</span>", FXRGB(255, 136, 0), false},
      {"<span style=\"color:#A0B0C0\">x</span>", FXRGB(160, 176, 192), false},
      {"<span style=\"color:#1z2233\">x</span>", FXRGB(1, 0x22, 0x33), false},
      {"<span style=\"color:#12\">x</span>", FXRGB(0, 0, 0), false},
      {"<span style=\"color:Tomato\">x</span>", FXRGB(255, 99, 71), false},
      {"<span style=\"font-weight:bold\">x</span>", FXRGB(0, 0, 0), false},
      {"<span style=\"color:\">x</span>", FXRGB(0, 0, 0), false},
      {"<span style=\"background-color:yellow\">x</span>", FXRGB(255, 255, 0), true},
  };
  for (auto& c : cases) {
    testField f;
    // Unusual field colours make the inherited half recognisable: a text colour must leave the
    // field's background in the style entry, and a background colour must leave its foreground.
    f.setFieldColors(FXRGB(1, 2, 3), FXRGB(250, 250, 250));
    f.setMarkup(c.markup);
    ASSERT_EQ(f.text(), "x") << c.markup;
    const int slot = f.slotAt(0);
    ASSERT_NE(slot, 0) << c.markup;
    EXPECT_EQ(f.styleColor(slot), c.color) << c.markup;
    EXPECT_EQ(f.slotIsBack(slot), c.back) << c.markup;
    // Slots count from 1 because 0 means none, while the table starts at 0.
    const FXHiliteStyle& entry = f.getStyleTable()[slot - 1];
    if (c.back)
      EXPECT_EQ(entry.normalForeColor, FXRGB(1, 2, 3));
    else
      EXPECT_EQ(entry.normalBackColor, FXRGB(250, 250, 250));
  }
}

// Link bytes carry the slot and the underline bit but not the bold that surrounds them; bold
// resumes on the b after the link.
TEST(MarkupReader, LinksTakeABlueSlotWithTheirAddress) {
  testField f;
  f.setMarkup("a<b><a href=\"http://x.org/\">link</a>b</b>");
  EXPECT_EQ(f.text(), "alinkb");
  const int slot = f.slotAt(1);
  ASSERT_NE(slot, 0);
  EXPECT_EQ(f.styles(), (std::vector<int>{0, slot | 0x20, slot | 0x20, slot | 0x20, slot | 0x20, 0x80}));
  EXPECT_EQ(f.styleColor(slot), kLinkColor);
  EXPECT_STREQ(f.linkUrlAt(2).text(), "http://x.org/");
  EXPECT_TRUE(f.isLinkAt(1));
  EXPECT_FALSE(f.isLinkAt(0));
  // Position 6 is the length of the text, so asking one past the end must answer false.
  EXPECT_FALSE(f.isLinkAt(6));

  f.setMarkup("<a href=\"u\"><b>x</b></a>");
  EXPECT_EQ(f.text(), "<b>x</b>");  // link text is never parsed
}

// Tag names are matched in lower case. The upper-case link stays as text, and the reader has to go
// on from there instead of giving up on the links that follow.
TEST(MarkupReader, UpperCaseLinkTagDoesNotHideLaterLinks) {
  testField f;
  f.setMarkup("<A HREF=\"u\">x</A> <a href=\"v\">y</a> <a href=\"w\">z</a>");
  EXPECT_EQ(f.text(), "<A HREF=\"u\">x</A> y z");
  const FXint y = (FXint)f.text().find('y');
  EXPECT_STREQ(f.linkUrlAt(y).text(), "v");
  EXPECT_STREQ(f.linkUrlAt(y + 2).text(), "w");
}

// The 7 is the length of the start and end tag together, so the first input is 8191 bytes long,
// the largest that is still parsed. One byte more and the markup is shown raw.
TEST(MarkupReader, StyledLimitIs8191Bytes) {
  const std::string body(8191 - 7, 'x');
  testField f;
  f.setEditable(false);
  f.setMarkup(("<b>" + body + "</b>").c_str());  // 8191 bytes: parsed
  EXPECT_EQ(f.text(), body);
  EXPECT_EQ(f.styles().front(), 0x80);

  // After removing a blank pair the copy is short enough to style.
  f.setMarkup(("<b> </b><b>" + body + "</b>").c_str());
  // The input was 8199 bytes, over the limit; dropping the 8 bytes of the blank pair brings it to
  // 8191. The removal therefore has to happen before the length is checked.
  EXPECT_EQ(f.text(), body);

  // Here 3 and 4 are the lengths of the bold tags and 9 that of the blank with the address, so the
  // total is 8192. The field is read-only, where an address would normally be linked.
  const std::string raw = "<b>" + std::string(8192 - 3 - 9 - 4, 'x') + " http://a</b>";
  ASSERT_EQ(raw.size(), 8192u);
  f.setMarkup(raw.c_str());  // shown as it is, and not auto-linked
  EXPECT_EQ(f.text(), raw);
  for (int s : f.styles()) ASSERT_EQ(s, 0);
}

// The bytes have to be removed from the text and the styles together, or the later styles would
// slide. The two bytes of the accented letter each keep a plain style, and x still gets its
// underline. Both bad bytes are reported in one warning.
TEST(MarkupReader, MalformedBytesRemovedWithTheirStyles) {
  testField f;
  f.setMarkup("<b>a\xff</b>b\xc3\xa9<u>\xfex</u>c");
  EXPECT_EQ(f.text(), "ab\xc3\xa9x" "c");
  EXPECT_EQ(f.styles(), (std::vector<int>{0x80, 0, 0, 0, 0x20, 0}));
  EXPECT_EQ(f.warnings, 1);
  EXPECT_EQ(f.removed, 2);

  EXPECT_EQ(f.setPlainText("x\xffy"), 1);
  EXPECT_EQ(f.text(), "xy");
  FXString t = "\xf8\xf8";
  EXPECT_EQ(remove_invalid_utf8(t), 2);
}

struct autoCase {
  const char* text;
  std::vector<std::string> links;  // the linked addresses, in order
};

TEST(MarkupAutoLinks, ReadOnlyFieldsLinkBareAddresses) {
  const autoCase cases[] = {
      {"see (http://a.b/x) then http://c.d/(y) z", {"http://a.b/x", "http://c.d/(y)"}},
      {"[http://a]b] <http://c>", {"http://a", "http://c"}},
      {"http:// x http://later", {}},
      {"end http://", {}},
      {"one http://a\ttwo http://b\nthree", {"http://a", "http://b"}},
  };
  for (const autoCase& c : cases) {
    testField f;
    f.setEditable(false);
    f.setMarkup(c.text);
    std::vector<std::string> found;
    const std::string t = f.text();
    for (FXint i = 0; i < (FXint)t.size(); ++i) {
      if (!f.isAutoLinkAt(i)) continue;
      FXint s, e;
      f.styleRunBounds(i, s, e);
      found.push_back(t.substr(s, e - s));
      EXPECT_STREQ(f.linkUrlAt(i).text(), found.back().c_str());
      // Jumps to the last byte of the run; the loop's own step then moves past it, so one address
      // is not collected once per byte.
      i = e - 1;
    }
    EXPECT_EQ(found, c.links) << c.text;
    // Written back as plain text.
    EXPECT_EQ(markup(f), t) << c.text;
  }
}

// Linking happens when a field becomes read-only, and making it editable again does not undo it.
// Text that already belongs to a written link keeps that link's address, even if the text looks
// like an address itself.
TEST(MarkupAutoLinks, EditableFieldsAndMappedLinksAreLeftAlone) {
  testField f;
  f.setMarkup("http://a.b");
  EXPECT_FALSE(f.isLinkAt(0));
  f.setEditable(false);  // becoming read-only links it
  EXPECT_TRUE(f.isAutoLinkAt(0));
  f.setEditable(true);
  EXPECT_TRUE(f.isAutoLinkAt(0));

  f.setMarkup("<a href=\"other\">http://x</a>");
  f.setEditable(false);
  EXPECT_STREQ(f.linkUrlAt(0).text(), "other");
}

struct writeCase {
  const char* name;
  std::string text;
  std::vector<int> styles;
  const char* markup;
};

// Styles open in the order bold, underline, strike-out. When they end inside the text they close
// in reverse, but at the end of the text they close in opening order. Tags may cross, as in the
// first row, because the reader treats them as switches.
TEST(MarkupWriter, TagsFromStyleBytes) {
  const writeCase cases[] = {
      {"interleaved", "xyz", {0x80, 0xa0, 0x20}, "<b>x<u>y</b>z</u>"},
      {"closing order", "abc", {0xe0, 0xe0, 0}, "<b><u><s>ab</s></u></b>c"},
      {"open at the end", "ab", {0, 0xe0}, "a<b><u><s>b</b></u></s>"},
      {"utf-8 character kept whole", "\xc3\xa9x", {0x80, 0x80, 0}, "<b>\xc3\xa9</b>x"},
  };
  for (const writeCase& c : cases) {
    testField f;
    f.put(c.text, c.styles);
    EXPECT_EQ(markup(f), c.markup) << c.name;
  }
}

// Saving keeps the upper four bits of a channel: 160, 50 and 200 become a, 3 and c. Reading
// doubles the digits to aa, 33 and cc, which is 170, 51 and 204. A colour can thus shift at the
// first save, but not again after that.
TEST(MarkupWriter, ColoursAreWrittenWithFourBitsPerChannel) {
  testField f;
  f.put("ab", {0, 0});
  const int slot = f.addTextColorStyle(FXRGB(160, 50, 200), true);
  f.put("ab", {slot, 0});
  const std::string m = markup(f);
  EXPECT_EQ(m, "<span style=\"color:#a3c\">a</span>b");
  f.setMarkup(m.c_str());
  EXPECT_EQ(f.styleColor(f.slotAt(0)), FXRGB(170, 51, 204));

  // The slot is the same on both bytes, so the span stays open while bold starts inside it.
  const int back = f.addBackColorStyle(FXRGB(255, 255, 0), true);
  f.put("ab", {back, back | 0x80});
  EXPECT_EQ(markup(f), "<span style=\"background-color:#ff0\">a<b>b</b></span>");
}

// The text is abcde, with the link on c and d. Whether a selection keeps the link depends on where
// it starts: from d on, the link and its underline are both dropped. The underline of a link is
// not written as a tag of its own.
TEST(MarkupWriter, Links) {
  testField f;
  f.setMarkup("<b>ab</b><a href=\"u\">cd</a><u>e</u>");
  EXPECT_EQ(markup(f), "<b>ab</b><a href=\"u\">cd</a><u>e</u>");
  // A selection that starts inside the link writes its part as plain text.
  EXPECT_EQ(markup(f, 3, 5), "d<u>e</u>");
  // A selection that ends inside it keeps the link.
  EXPECT_EQ(markup(f, 0, 3), "<b>ab</b><a href=\"u\">c</a>");

  // Part of the link made bold stays a link.
  const int slot = f.slotAt(2);
  f.put("cd", {slot | 0x20, slot | 0xa0});
  // A change of style inside a link ends its tag, so the link is written twice with the same
  // address, the second time inside the bold.
  EXPECT_EQ(markup(f), "<a href=\"u\">c</a><b><a href=\"u\">d</a></b>");
}

// Characters that could end the attribute or the tag are percent-encoded in the address: a quote
// becomes %22 and a line break %0A. A link over two lines is written as two tags with the break
// between them, because the reader does not accept a link that crosses a line.
TEST(MarkupWriter, LinkAddressAndTextNeverBreakTheMarkup) {
  testField f;
  f.put("ab\ncd", {0, 0, 0, 0, 0});
  const int slot = f.addLinkStyle("x\">y<\n");
  ASSERT_NE(slot, 0);
  const int s = slot | 0x20;
  f.put("ab\ncd", {s, s, s, s, s});
  const std::string m = markup(f);
  EXPECT_EQ(m, "<a href=\"x%22%3Ey%3C%0A\">ab</a>\n<a href=\"x%22%3Ey%3C%0A\">cd</a>");

  f.put("a</a>b", {s, s, s, s, s, s});
  const std::string m2 = markup(f);
  testField back;
  back.setMarkup(m2.c_str());
  EXPECT_EQ(back.text(), "a</a>b");
  // The address comes back in its encoded form; reading does not decode it. The loop covers the
  // six bytes of the text, including the closing tag that is part of it.
  for (FXint i = 0; i < 6; ++i) EXPECT_STREQ(back.linkUrlAt(i).text(), "x%22%3Ey%3C%0A") << i;
}

// These inputs are already in the form the writer uses, which makes an exact comparison possible.
// A span with color:red, for example, would come back as #f00.
TEST(MarkupWriter, RoundTrips) {
  const char* cases[] = {
      "plain",
      "<b>bold</b> <u>under</u> <s>strike</s>",
      "<span style=\"color:#f00\">red</span><span style=\"background-color:#ff0\">y</span>",
      "a<a href=\"http://x/\">link</a> and <a href=\"http://y/\">another</a>",
      "<b>x<u>y</b>z</u>",
  };
  for (const char* c : cases) {
    testField f;
    f.setMarkup(c);
    EXPECT_EQ(markup(f), c);
  }
}

// The writer breaks up text that would be read as a tag by putting a tag without effect after its
// <. An end tag works when that style is off, since the reader drops it. With bold on it uses the
// end of underline instead, and with all three on a second bold start. A < that begins no tag is
// left alone.
TEST(MarkupWriter, TextThatLooksLikeTagsStaysText) {
  struct {
    std::string text;
    std::vector<int> styles;
    const char* markup;
  } cases[] = {
      {"<b>x", {0, 0, 0, 0}, "<</b>b>x"},
      {"</span><span style=\"color:red\">y", std::vector<int>(32, 0), "<</b>/span><</b>span style=\"color:red\">y"},
      {"<a href=\"u\">y</a>", std::vector<int>(17, 0), "<</b>a href=\"u\">y</a>"},
      {"<u>", {0x80, 0x80, 0x80}, "<b><</u>u></b>"},
      {"<s>", {0xe0, 0xe0, 0xe0}, "<b><u><s><<b>s></b></u></s>"},
      {"a < b", {0, 0, 0, 0, 0}, "a < b"},
  };
  for (auto& c : cases) {
    testField f;
    f.put(c.text, c.styles);
    const std::string m = markup(f);
    EXPECT_EQ(m, c.markup) << c.text;
    testField back;
    back.setMarkup(m.c_str());
    EXPECT_EQ(back.text(), c.text);
    EXPECT_EQ(back.styles(), c.styles) << c.text;
  }
  // Raw markup of the styling limit and more is written as it stands.
  testField raw;
  // Here the tag at the start is written unbroken: markup this long is shown raw on the next read
  // anyway, so an added tag would turn up in the text.
  const std::string big = "<b>" + std::string(kStyledMarkupLimit, 'x');
  raw.setMarkup(big.c_str());
  EXPECT_EQ(markup(raw), big);
}

TEST(MarkupWriter, BoldBlanksAreWrittenPlain) {
  testField f;
  f.put("a b", {0, 0x80, 0});
  EXPECT_EQ(markup(f), "a b");  // "<b> </b>" would read back without its space
  // This blank shares its bold run with a letter, so the pair is not blank and the tags can stay.
  f.put("a b", {0x80, 0x80, 0});
  EXPECT_EQ(markup(f), "<b>a </b>b");
}

// Random markup from pieces: reading what the writer wrote gives the same
// text with the same visible styles, colours and links.
TEST(MarkupWriter, RandomRoundTrips) {
  // The mix is meant to produce tags without partners, links across lines, bare addresses and
  // broken tag starts, not just well-formed markup.
  static const char* const pieces[] = {
      "<b>", "</b>", "<u>", "</u>", "<s>", "</s>", "<span style=\"color:#f00\">", "<span style=\"color:#0a0\">",
      "<span style=\"background-color:yellow\">", "</span>", "<a href=\"u1\">", "<a href=\"u2\">", "</a>",
      "a", "b", " ", "\n", "http://x.y ", "(http://z)", "<", "\"", ">", "</", "\xc3\xa9", "<A HREF=\"q\">"};
  unsigned seed = 12345;
  // A fixed seed and unsigned arithmetic, which wraps in a defined way, give the same 3000 inputs
  // on each run, so a failure can be repeated. The shift drops the low bits, which repeat quickly
  // in this kind of generator.
  auto next = [&seed]() { return (seed = seed * 1103515245u + 12345u) >> 16; };
  for (int round = 0; round < 3000; ++round) {
    std::string m;
    for (unsigned k = next() % 20; k > 0; --k) m += pieces[next() % (sizeof pieces / sizeof *pieces)];
    // Bare addresses are linked in read-only fields but not in editable ones, so both ways are
    // tried on the same markup.
    for (bool readOnly : {false, true}) {
      testField f, g;
      f.setEditable(!readOnly);
      g.setEditable(!readOnly);
      f.setMarkup(m.c_str());
      const std::string written = markup(f);
      g.setMarkup(written.c_str());
      ASSERT_EQ(f.text(), g.text()) << m << "\nwritten: " << written;
      for (FXint i = 0; i < (FXint)f.text().size(); ++i) {
        const char c = f.text()[i];
        // The mask also leaves out the slot bits, because the two fields may number their slots
        // differently. Colours are compared through styleColor further down.
        const int ink = (c == ' ' || c == '\n') ? 0x60 : 0xe0;  // bold on blanks draws nothing
        ASSERT_EQ(f.isLinkAt(i), g.isLinkAt(i)) << m << " at " << i;
        ASSERT_STREQ(f.linkUrlAt(i).text(), g.linkUrlAt(i).text()) << m << " at " << i;
        // For links, being one and having the same address is enough; their style bits are not
        // compared.
        if (f.isLinkAt(i)) continue;
        const int a = f.slotAt(i) ? f.styleColor(f.slotAt(i)) : 0, b = g.slotAt(i) ? g.styleColor(g.slotAt(i)) : 0;
        ASSERT_EQ(f.styles()[i] & ink, g.styles()[i] & ink) << m << " at " << i;
        ASSERT_EQ(a, b) << m << " at " << i;
      }
    }
  }
}

TEST(MarkupWriter, DoesNotMarkTheDatabaseChanged) {
  ldb.last_modified = 12345;
  testField f;
  f.setMarkup("<b>x</b>");
  f.getMarkup(0, -1);
  EXPECT_EQ(ldb.last_modified, 12345);
}

// Red takes 16 steps before green moves up by 4: span 0 is #000, span 1 is #100 and span 16 is
// #040. Each span holds one byte of text, so position i in the field is span i. Keep count at 63
// or below, since 'A' + 63 is 128 and no longer ASCII.
std::string many_spans(int count) {
  std::string m;
  for (int i = 0; i < count; ++i) {
    char span[64];
    // Colours 16 apart in red and green: every one distinct after quantising.
    snprintf(span, sizeof span, "<span style=\"color:#%x%x0\">%c</span>", i % 16, i / 16 * 4, 'A' + i);
    m += span;
  }
  return m;
}

// There are 31 slots for 40 colours, so the first 31 spans get one each and the rest must share.
// Taking over a slot in use would recolour text that was read earlier.
TEST(MarkupSlots, FullRingNeverRecoloursUsedSlots) {
  testField f;
  f.setMarkup(many_spans(40).c_str());
  ASSERT_EQ(f.text().size(), 40u);
  // The first span keeps its own colour; later ones fold onto the nearest.
  EXPECT_EQ(f.styleColor(f.slotAt(0)), FXRGB(0, 0, 0));
  EXPECT_EQ(f.styleColor(f.slotAt(1)), FXRGB(17, 0, 0));
  for (int i = 0; i < 40; ++i) EXPECT_NE(f.slotAt(i), 0) << i;
  std::set<int> distinct;
  for (int i = 0; i < 31; ++i) distinct.insert(f.slotAt(i));
  EXPECT_EQ(distinct.size(), 31u);
  // Span 33 (green 0x88) has no slot left and takes the nearest colour there
  // is, span 17's green 0x44.
  EXPECT_EQ(f.styleColor(f.slotAt(32)), FXRGB(0x00, 0x44, 0x00));
}

// Colours are matched by value, so red and #f00 share a slot. Links are matched by address: the
// two to u share one, while v needs its own although it looks the same.
TEST(MarkupSlots, IdenticalColoursShareASlot) {
  testField f;
  f.setMarkup("<span style=\"color:red\">a</span>b<span style=\"color:#f00\">c</span>");
  EXPECT_EQ(f.slotAt(0), f.slotAt(2));
  f.setMarkup("<a href=\"u\">a</a> <a href=\"u\">b</a> <a href=\"v\">c</a>");
  EXPECT_EQ(f.slotAt(0), f.slotAt(2));
  EXPECT_NE(f.slotAt(0), f.slotAt(4));
}

// A link's slot also holds its address, so it cannot be given up or merged without losing that
// address. Once links fill all 31 slots, a colour is dropped and a further link stays as text.
TEST(MarkupSlots, LinksKeepTheirAddressesWhenTheRingIsFull) {
  std::string m;
  for (int i = 0; i < 31; ++i) m += "<a href=\"u" + std::to_string(i) + "\">" + char('a' + i % 26) + "</a>";
  m += "<span style=\"color:red\">r</span><a href=\"extra\">e</a>";
  testField f;
  f.setMarkup(m.c_str());
  for (int i = 0; i < 31; ++i) EXPECT_STREQ(f.linkUrlAt(i).text(), ("u" + std::to_string(i)).c_str());
  // Every slot holds a link: the colour has nothing to fold onto, and the
  // extra link is shown, and kept, as the text it is.
  EXPECT_EQ(f.slotAt(31), 0);
  EXPECT_EQ(f.text().substr(31), "r<a href=\"extra\">e</a>");
  // The lost colour is not written back, and the link that stayed text has its < broken up so that
  // the next read does not turn it into a link.
  EXPECT_EQ(markup(f), m.substr(0, m.find("<span")) + "r<</b>a href=\"extra\">e</a>");

  // Typing colours on a full field do not take a link's slot.
  const int before = f.slotAt(0);
  f.addTextColorStyle(FXRGB(1, 2, 3), true);
  EXPECT_EQ(f.slotAt(0), before);
  EXPECT_STREQ(f.linkUrlAt(0).text(), "u0");
  // 0 is the answer when no slot can be had; a caller has to check it before building a style
  // byte.
  EXPECT_EQ(f.addLinkStyle("new"), 0);
}

// Unlike a colour, a link cannot fold onto something similar. To free a slot for it, two close
// colours are merged into one, once for each of the two links.
TEST(MarkupSlots, LinksOnAFullRingMergeTheClosestColours) {
  std::string m = many_spans(31);
  m += "<a href=\"first\">x</a><a href=\"second\">y</a>";
  testField f;
  f.setMarkup(m.c_str());
  ASSERT_EQ(f.text().size(), 33u);
  EXPECT_STREQ(f.linkUrlAt(31).text(), "first");
  EXPECT_STREQ(f.linkUrlAt(32).text(), "second");
  // Each span keeps its colour or moved to a close one (two links: at most
  // two merges of neighbouring reds, 17 apart).
  for (int i = 0; i < 31; ++i) {
    const FXColor want = FXRGB(i % 16 * 17, i / 16 * 0x44, 0);
    const FXColor got = f.styleColor(f.slotAt(i));
    EXPECT_LE(abs((int)FXREDVAL(got) - (int)FXREDVAL(want)) + abs((int)FXGREENVAL(got) - (int)FXGREENVAL(want)), 34)
        << i;
    // Text in a freed slot has to move to the merged colour before the link takes that slot over;
    // otherwise those letters would turn into part of the link.
    EXPECT_FALSE(f.isLinkAt(i)) << i;
  }
}

TEST(MarkupSlots, PasteParsingKeepsTheFieldsSlots) {
  testField f;
  f.setMarkup("<span style=\"color:red\">a</span>");
  const int red = f.slotAt(0);
  // The caller provides the style buffer, with room for the longest text that can be styled.
  FXuchar styles[kStyledMarkupLimit];
  const FXString pasted = f.parseMarkupForPaste("<span style=\"color:blue\">b</span>", styles);
  EXPECT_STREQ(pasted.text(), "b");
  // Parsing for a paste takes slots from the field's own table before the text is inserted. The
  // slot for blue must therefore differ from the one that the field's red text is using.
  EXPECT_NE(styles[0] & kStyleSlotMask, red);
  EXPECT_EQ(f.styleColor(red), FXRGB(255, 0, 0));
  EXPECT_EQ(f.styleColor(styles[0] & kStyleSlotMask), FXRGB(0, 0, 255));

  const std::string big(kStyledMarkupLimit, 'x');
  EXPECT_EQ(f.parseMarkupForPaste(big.c_str(), styles).length(), kStyledMarkupLimit);
}

TEST(MarkupSlots, FirstUnusedStyleAndRuns) {
  testField f;
  f.setMarkup("<b>ab</b>c");
  EXPECT_EQ(f.firstUnusedStyle(), 1);
  FXint s, e;
  // The bounds are half-open: asking at position 1 gives 0 and 2 for the run ab.
  f.styleRunBounds(1, s, e);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(e, 2);
  EXPECT_STREQ(f.styleRunText(2).text(), "c");
  EXPECT_STREQ(f.httpRunText(0).text(), "");
  f.setMarkup("<span style=\"color:red\">a</span>");
  // Which slot the colour receives is left open. The expected answer is the lowest free one: 2 if
  // red took slot 1, otherwise 1.
  EXPECT_EQ(f.firstUnusedStyle(), f.slotAt(0) == 1 ? 2 : 1);
}

}  // namespace
