// Labels of item texts in the managers' trees, and the publishing filters.
#include <gtest/gtest.h>

#include <string>

#include "engine/item_labels.h"

namespace {

// Feeds short marked-up texts to three text filters and compares the results with exact strings.
// The label maker turns an item's text into one line: formatting tags vanish, a line break becomes
// a blank, and a picture or sound leaves only its opening tag. The other two delete complete
// blocks.
TEST(ItemLabel, MarkupAndLineBreaks) {
  struct {
    const char* text;
    const char* label;
  } cases[] = {
      {"<b>word</b>\n<img>pic.png</img>", "word <img>"},
      {"a<span style=\"color:#ff0000\">red</span>b", "aredb"},
      {"<a href=\"http://x/\">link</a> text", "link text"},
      {"</span> stays outside a span", "</span> stays outside a span"},
      {"<img>no end", "img>no end"},
      {"<span style=no end", "span style=no end"},
      {"<snd>s.ogg</snd><exec>ls</exec>", "<snd><exec>ls</exec>"},
      {"empty </> switch", "empty  switch"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.label, strip_markup_one_line(c.text)) << c.text;
  EXPECT_EQ("", strip_markup_one_line(nullptr));
}

TEST(ItemLabel, LongTextsAreCutAfter314Bytes) {
  std::string long_text(400, 'x');
  EXPECT_EQ(std::string(314, 'x') + "...", strip_markup_one_line(long_text.c_str()));
  // Exactly 314 bytes is cut as well.
  EXPECT_EQ(std::string(314, 'y') + "...", strip_markup_one_line(std::string(314, 'y').c_str()));
  EXPECT_EQ(std::string(313, 'z'), strip_markup_one_line(std::string(313, 'z').c_str()));
  // A media marker may carry the label past the limit before the cut.
  std::string near = std::string(312, 'w') + "<img>p</img>tail";
  // The marker is added whole: 312 bytes plus the 5 of "<img>" make 317, past 314, so "..."
  // follows and "tail" is lost.
  EXPECT_EQ(std::string(312, 'w') + "<img>...", strip_markup_one_line(near.c_str()));
}

// A block needs its closing tag to be removed; blanks around it stay, and the media filter leaves
// exec blocks alone.
TEST(PublishFilters, DropWholeBlocksOnly) {
  EXPECT_EQ("ab", strip_exec_tags("a<exec>ls</exec><exec>x</exec>b"));
  EXPECT_EQ("end", strip_exec_tags("end<exec>rm</exec>"));
  EXPECT_EQ("keep <exec>open", strip_exec_tags("keep <exec>open"));
  EXPECT_EQ("q  a", strip_media_tags("q <img>p.png</img> <snd>s.ogg</snd>a"));
  EXPECT_EQ("x<img>half", strip_media_tags("x<img>half"));
  EXPECT_EQ("<exec>c</exec>", strip_media_tags("<exec>c</exec>"));
}

}  // namespace
