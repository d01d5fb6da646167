// elements.bin and elements.xml: the exact bytes written, both readers with
// their clamps, warnings and failures, and the round trip of awkward texts.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/db_fixture.h"

using namespace dbtest;

namespace {

// The fixed texts at the top of elements.xml, kept apart from the writer's
// copy so that a change to either one shows.
const char kExpectedPreamble[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE tellumo [\n\t<!ELEMENT tellumo (category?)>\n\t<!ELEMENT category (item?)>\n\t<!ELEMENT item (q, a)>\n\t<!ELEMENT q (#PCDATA)>\n\t<!ELEMENT a (#PCDATA)>\n\t<!ATTLIST tellumo core_version CDATA #IMPLIED\n\t\ttime_of_start CDATA #REQUIRED>\n\t<!ATTLIST category name CDATA #REQUIRED\n\t\tqbgclr CDATA #IMPLIED\n\t\tabgclr CDATA #IMPLIED\n\t\tqfntclr CDATA #IMPLIED\n\t\tafntclr CDATA #IMPLIED\n\t\tqfont CDATA #IMPLIED\n\t\tafont CDATA #IMPLIED\n\t\tqimg CDATA #IMPLIED\n\t\taimg CDATA #IMPLIED>\n\t<!ATTLIST item id ID #REQUIRED\n\t\ttmtrpt CDATA #REQUIRED\n\t\tstmtrpt CDATA #REQUIRED\n\t\tllivl CDATA #REQUIRED\n\t\trlivl CDATA #REQUIRED\n\t\tivl CDATA #REQUIRED\n\t\trp CDATA #REQUIRED\n\t\tgr CDATA #REQUIRED\n\t\tsstick IDREF #IMPLIED\n\t\thstick IDREF #IMPLIED>\n]>\n\n";
// Follows kExpectedPreamble directly in the byte comparison, so the newlines after the closing
// mark are part of the expected file and stand just before the tellumo tag.
const char kExpectedComment[] = "<!--\nTellumo saves both elements.bin (space and speed efficient format)\nand elements.xml (this file contains the same data in human-readable XML format)\nTellumo reads this file instead of elements.bin if either elements.bin is unavailable\nor this file was modified more recently than elements.bin\n\n" "LEGEND:\n time_of_start = first day of your Tellumo learning (in Unix time format)\n ITEM DATA:\n  id  = id number (in fact: time of creating item in Unix time format)\n  tmtrpt  = time to repeat\n  stmtrpt = time to repeat computed on not-ahead-of-scheduled-time review\n  livl= last interval computed by ANN (in days; 0-2048)\n  rllivl  = real last interval (in days; 0-2048)\n  ivl = interval (in days; 0-2048)\n  rp  = number of not-ahead-of-scheduled-time reviews (0-128)\n  gr  = grade (0-5; 0=the worst, 5=the best)\n  q   = question\n  a   = answer\n-->\n\n\n";

// Fixture for tests that fill the store, save it and read a file back, or write a damaged file by
// hand and load that. Both files live in the directory given by the base fixture, and the shared
// state is ldb together with the element and category lists.
class DbFiles : public DbTest {
 protected:
  void SetUp() override {
    // The base runs first because the lines below use dir. The fixed start time makes the file
    // headers predictable, and the root category must exist before elements are added, since
    // make() puts them in category 0 by default.
    DbTest::SetUp();
    // Paths of the data directory without taking the lock.
    snprintf(ldb.data_dir, sizeof ldb.data_dir, "%s", dir.c_str());
    ldb.data_dir_len = int(dir.size());
    ldb.time_of_start = 1600000000;
    category_create_root();
  }
  std::string bin() const { return path("elements.bin"); }
  std::string xml() const { return path("elements.xml"); }

  // The id that add_element chose is replaced with a fixed one, so that files can be compared and
  // elements looked up by id. The store keeps the element; the returned pointer is for setting
  // further fields and must not be used after a reload.
  static element* make(uint32_t id, uint16_t due, const char* q, const char* a, int ctgr = 0) {
    element* e = add_element(q, a, ctgr, due);
    e->id = id;
    return e;
  }
  // Saves, empties the store, and loads the file back with loader.
  void reload(int (*loader)(const char*), const std::string& file) {
    // Argument 0 saves both files, so either loader can follow. Elements and categories are both
    // dropped before loading, which means that what a test finds afterwards came from the file. A
    // failing ASSERT leaves just this helper, and the calling test goes on.
    ASSERT_EQ(save_elements(0), 0);
    erase_memory_after_ll();
    categories_free();
    ASSERT_EQ(loader(file.c_str()), 0);
  }
  static std::string capture_load(int (*loader)(const char*), const std::string& file, int expected) {
    // The capture ends before the check, so a failure is reported on the real stderr, with the
    // loader's own output attached. The text is returned for tests that look for a warning.
    testing::internal::CaptureStderr();
    int r = loader(file.c_str());
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(r, expected) << err;
    return err;
  }
};

TEST_F(DbFiles, EmptyDatabaseIsFortyBytesOfBinary) {
  ASSERT_EQ(save_elements(0), 0);
  // The header takes 8 bytes: version, start time and category count. The root takes 32: parent
  // (2), name length (2), "root" (4), four colours (16) and four empty texts that are just a
  // length (8).
  std::string expected = bin_header(1600000000, 1) + bin_category(0, "root");
  ASSERT_EQ(expected.size(), 40u);
  EXPECT_EQ(read_file(bin()), expected);
  // The same 40 bytes spelt out, so that the fixture helpers are pinned too.
  const unsigned char literal[40] = {12, 0, 0x00, 0x10, 0x5E, 0x5F, 1, 0, 0, 0, 4, 0, 'r', 'o', 'o', 't'};
  // The size is passed because the array is full of zero bytes, which would end a plain C string
  // early. Elements left out of the initialiser are zero and stand for the colours and empty
  // texts.
  EXPECT_EQ(read_file(bin()), std::string(reinterpret_cast<const char*>(literal), sizeof literal));
  // The temporary file must not outlast a successful save.
  EXPECT_FALSE(exists(path("elements.tmp")));
}

TEST_F(DbFiles, ElementAndCategoryRecordsAreLaidOutField_by_field) {
  // The name is longer than a category name may be, so the record must hold 127 characters, and
  // its length field must say 127 as well.
  int sub = category_find_or_add(std::string(200, 'c').c_str(), 0);
  category_at(sub)->qbgclr = 0x00332211;
  category_at(sub)->afont = strdup("Sans,100");
  // Each numeric field gets a different value, so two fields written in the wrong order would
  // change the bytes. The id 0x01020304 has four different bytes and shows the byte order as well.
  element* e = make(0x01020304, 7, "Q", "Ans", sub);
  e->stmtrpt = 6;
  e->livl = 1;
  e->rllivl = 2;
  e->ivl = 3;
  e->rp = 4;
  e->gr = 5;
  e->sstick = 0x0A0B0C0D;
  e->hstick = 9;
  // Argument 1 writes the binary file alone, which the last check of this test relies on.
  ASSERT_EQ(save_elements(1), 0);
  std::string name(127, 'c');
  std::string expected = bin_header(1600000000, 2) + bin_category(0, "root") + u16(0) + text16(name) +
                         u32(0x00332211) + u32(0) + u32(0) + u32(0) + text16("") + text16("") + text16("") +
                         text16("Sans,100") + u16(7) + u16(6) + u16(sub) + u32(0x01020304) + text16("Q") +
                         text16("Ans") + u16(1) + u16(2) + u16(3) + u16(4) + u16(5) + u32(0x0A0B0C0D) + u32(9);
  EXPECT_EQ(read_file(bin()), expected);
  EXPECT_EQ(strlen(category_at(sub)->name), 127u) << "the name is cut in memory too";
  EXPECT_FALSE(exists(xml())) << "bin only";
}

TEST_F(DbFiles, XmlIsWrittenByteForByte) {
  // "Words" carries all the optional attributes and "Bare" none. The expected text shows that
  // unset colours, fonts and pictures are left out of the tag rather than written empty, and so
  // are sstick and hstick when they are 0.
  int sub = category_find_or_add("Words", 0);
  int bare = category_find_or_add("Bare", 0);
  category* c = category_at(sub);
  // Red sits in the lowest byte of a colour, so 0x00CCBBAA is written as "#aabbcc" and 0x00000001
  // as "#010000".
  c->qbgclr = 0x00CCBBAA;
  c->abgclr = 0x00010203;
  c->qfntclr = 0x00FFFFFF;
  c->afntclr = 0x00000001;
  c->qfont = strdup("Serif");
  c->afont = strdup("Sans");
  c->qimg = strdup("q.png");
  c->aimg = strdup("bg.png");
  // The question has a lone ">" and is written as it stands, while the answer has tags and goes
  // into a CDATA section.
  element* e = make(1234, 3, "plain > question", "<b>bold</b> & more", sub);
  e->sstick = 55;
  element* split = make(1250, 5, "<i>x]]>y</i>", "plain", sub);
  split->sstick = 7;
  split->hstick = 8;
  element* sticky = make(1260, 6, "q", "a", bare);
  // The largest 32-bit id checks that the link is printed as an unsigned number.
  sticky->hstick = 4294967295u;
  // An item directly in the root is written after the nested categories, so it comes last in the
  // expected text, just before the root's closing tag.
  make(1300, 9, "in root", "answer", 0);
  ASSERT_EQ(save_elements(0), 0);
  // The test does not set the interval, so it is taken from the element instead of being written
  // into the expected text. The other unset fields do rely on fixed starting values, such as grade
  // 3.
  auto ivl = [](const element* x) { return std::to_string(x->ivl); };
  std::string expected = std::string(kExpectedPreamble) + kExpectedComment +
                         "<tellumo core_version=\"12\" time_of_start=\"1600000000\">\n\n"
                         "<category name=\"root\">\n\n"
                         "<category name=\"Words\" qbgclr=\"#aabbcc\" abgclr=\"#030201\" qfntclr=\"#ffffff\""
                         " afntclr=\"#010000\" qfont=\"Serif\" afont=\"Sans\" qimg=\"q.png\" aimg=\"bg.png\">\n\n"
                         "<item id=\"1234\" tmtrpt=\"3\" stmtrpt=\"3\" livl=\"0\" rllivl=\"0\" ivl=\"" + ivl(e) +
                         "\" rp=\"0\" gr=\"3\" sstick=\"55\">\n<q>plain > question</q>\n"
                         "<a><![CDATA[<b>bold</b> & more]]></a>\n</item>\n\n"
                         // A "]]>" inside is split across two CDATA sections.
                         "<item id=\"1250\" tmtrpt=\"5\" stmtrpt=\"5\" livl=\"0\" rllivl=\"0\" ivl=\"" + ivl(split) +
                         "\" rp=\"0\" gr=\"3\" sstick=\"7\" hstick=\"8\">\n<q><![CDATA[<i>x]]]]><![CDATA[>y</i>]]></q>\n"
                         "<a>plain</a>\n</item>\n\n"
                         "</category>\n\n"
                         "<category name=\"Bare\">\n\n"
                         "<item id=\"1260\" tmtrpt=\"6\" stmtrpt=\"6\" livl=\"0\" rllivl=\"0\" ivl=\"" + ivl(sticky) +
                         "\" rp=\"0\" gr=\"3\" hstick=\"4294967295\">\n<q>q</q>\n<a>a</a>\n</item>\n\n"
                         "</category>\n\n"
                         "<item id=\"1300\" tmtrpt=\"9\" stmtrpt=\"9\" livl=\"0\" rllivl=\"0\" ivl=\"" +
                         ivl(element_by_id(1300)) +
                         "\" rp=\"0\" gr=\"3\">\n<q>in root</q>\n<a>answer</a>\n</item>\n\n"
                         "</category>\n\n"
                         "</tellumo>";
  EXPECT_EQ(read_file(xml()), expected);
}

// Both readers give back what was saved, including texts that trip a line
// scanner: CDATA end markers, links, tags, line breaks.
TEST_F(DbFiles, BothFormsRoundTripAwkwardTexts) {
  const char* texts[][2] = {
      {"a <b>tag</b> and ]]> marker", "two ]]> ]]]]> markers & <u>x</u>"},
      {"plain ]]> without tags", "<a href=\"http://x\">link</a> after"},
      {"multi\nline\nquestion", "multi\nline <i>answer</i>\n"},
      {"", ""},
  };
  // The inner call makes "top" with parent -1, a category without a parent beside the root, and
  // "child" goes below it. The item's category must therefore survive two levels of nesting.
  int sub = category_find_or_add("child", category_find_or_add("top", -1));
  category_at(sub)->afntclr = 0x00010203;
  uint32_t id = 100;
  for (auto& t : texts) {
    make(id, uint16_t(id), t[0], t[1], sub);
    ++id;
  }
  element_by_id(101)->hstick = 100;
  // The passes are chained: the second one saves what load_bin has just rebuilt and reads it back
  // from XML. An error in the binary reader would therefore show in both.
  for (auto loader : {load_bin, load_xml}) {
    SCOPED_TRACE(loader == load_bin ? "bin" : "xml");
    reload(loader, loader == load_bin ? bin() : xml());
    ASSERT_EQ(element_count(), 4);
    id = 100;
    for (auto& t : texts) {
      element* e = element_by_id(id++);
      ASSERT_NE(e, nullptr);
      EXPECT_STREQ(e->q, t[0]);
      EXPECT_STREQ(e->a, t[1]);
      EXPECT_STREQ(category_at(e->ctgr)->name, "child");
      // The binary file holds the whole 32-bit value. XML holds just "#030201", and reading that
      // back sets the top byte to 0xFF, which gives 0xFF010203.
      EXPECT_EQ(category_at(e->ctgr)->afntclr, loader == load_bin ? 0x00010203u : 0xFF010203u);
    }
    EXPECT_EQ(element_by_id(101)->hstick, 100u);
    EXPECT_EQ(ldb.time_of_start, 1600000000u);
  }
}

// Texts of the longest length the store keeps, built from the pieces that
// grow on writing or look like the file's own structure, and an answer that
// quotes whole items (read cut short, its lines became items of their own).
TEST_F(DbFiles, XmlRoundTripsLongestTextsFullOfMarkupAndCdataEnds) {
  const char* pieces[] = {"]]>", "<", "]]", "]", ">", "<![CDATA[", "</q>", "</a>", "<a href=\"x\">", "\n",
                          "\r\n", "\r", "<item id=\"5\" tmtrpt=\"1\">", "\n</item>\n", "<category name=\"c\">\n",
                          "</category>\n", "</tellumo>", "&", "x", "\xc4\x85"};
  // The fixed seed gives the same texts on each run, so a failure can be repeated.
  unsigned seed = 12345;
  // The unsigned arithmetic may wrap. The upper bits are used because the low bits of such a
  // generator repeat after a short period.
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  // Adds random pieces until the limit is reached and then cuts to exactly kMaxTextBytes. The cut
  // may fall inside a piece, leaving half a tag or one byte of the two-byte character, and that
  // too must come back unchanged.
  auto longest = [&](std::string text) {
    while (text.size() < size_t(kMaxTextBytes)) text += pieces[next() % (sizeof pieces / sizeof *pieces)];
    text.resize(kMaxTextBytes);
    return text;
  };
  // Holds the closing tags an answer and an item end with, followed by two complete items. A
  // reader that stopped at the first "</a>" would create items 9 and 8, and the element count
  // below would be too high.
  std::string quoted = "see:\n</a>\n</item>\n\n<item id=\"9\" tmtrpt=\"1\">\n<q>injected</q>\n<a>x</a>\n"
                       "</item>\n\n<item id=\"8\" tmtrpt=\"1\">\n<q>phantom</q>\n<a>y</a>\n</item>\n";
  std::vector<std::pair<std::string, std::string>> texts = {
      {std::string(kMaxTextBytes, '<'), [] { std::string a; while (a.size() < size_t(kMaxTextBytes)) a += "]]>";
                                              return a.substr(0, kMaxTextBytes); }()},
      {"q", [&] { std::string a; while (a.size() + quoted.size() + 3 < 6100) a += "]]>"; return a + quoted; }()},
      {longest("plain\r\nlines\r\n"), longest("<b>")},
      {std::string(kMaxTextBytes, '\n'), "]]>"},
  };
  // Together with the four texts above this makes 32 elements.
  for (int i = 0; i < 28; ++i) texts.push_back({longest(""), longest("")});
  int sub = category_find_or_add("child", category_find_or_add("top", -1));
  // Odd indexes go to the nested category and even ones to the root, which the loop at the end
  // checks by name. The due day rises with the index.
  for (size_t i = 0; i < texts.size(); ++i) make(uint32_t(100 + i), uint16_t(i), texts[i].first.c_str(),
                                                 texts[i].second.c_str(), i % 2 ? sub : 0);
  testing::internal::CaptureStderr();
  reload(load_xml, xml());
  std::string err = testing::internal::GetCapturedStderr();
  // Texts of exactly the greatest length must load without a warning about being too long.
  EXPECT_EQ(err, "");
  ASSERT_EQ(element_count(), int(texts.size()));
  for (size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(i);
    element* e = element_by_id(uint32_t(100 + i));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->q, texts[i].first);
    EXPECT_EQ(e->a, texts[i].second);
    EXPECT_STREQ(category_at(e->ctgr)->name, i % 2 ? "child" : "root");
  }
  // Root, "top" and "child". The texts contain category tags as well, and a fourth category would
  // mean that one of those was read as structure.
  EXPECT_EQ(category_count(), 3);
}

// An element whose category index is out of range would have no category
// block to stand in; it is written with category 0 rather than dropped.
TEST_F(DbFiles, XmlKeepsAnElementOfAMissingCategory) {
  // The index is broken after the element has been added, so the store holds a value that no
  // category stands behind when it is saved.
  make(1, 1, "orphan", "a", 0)->ctgr = 42;
  reload(load_xml, xml());
  ASSERT_EQ(element_count(), 1);
  EXPECT_STREQ(element_by_id(1)->q, "orphan");
  EXPECT_EQ(element_by_id(1)->ctgr, 0);
}

TEST_F(DbFiles, BinaryReaderClampsAndMergesDamagedValues) {
  // Each of the three categories names itself as its parent, which marks a root. The elements then
  // cover an interval and a repetition count that are too large, a category index that merging
  // makes stale (2), one that was never valid (9), and an answer of 9000 bytes.
  write_file(bin(), bin_header(5, 3) + bin_category(0, "dup") + bin_category(1, "dup") + bin_category(2, "dup", 7) +
                        bin_element(1, 0, 1, "q1", "a1", 3000, 200) + bin_element(2, 2, 2, "q2", "a2") +
                        bin_element(3, 9, 3, "q3", std::string(9000, 'z')));
  std::string err = capture_load(load_bin, bin(), 0);
  EXPECT_EQ(category_count(), 1) << "same-named roots become one category";
  // The colour comes from the third record, so merging carries over a value that the first one
  // lacked.
  EXPECT_EQ(category_at(0)->qbgclr, 7u);
  element* e = element_by_id(1);
  EXPECT_EQ(e->ivl, 2047);
  EXPECT_EQ(e->rp, 127);
  EXPECT_EQ(element_by_id(2)->ctgr, 0);
  EXPECT_EQ(element_by_id(3)->ctgr, 0);
  EXPECT_EQ(strlen(element_by_id(3)->a), 8191u);
  EXPECT_NE(err.find("WARNING: e->ivl out of scale (3000), correcting"), std::string::npos);
  EXPECT_NE(err.find("Warning: 2 category/categories data was superflous in elements.bin"), std::string::npos);
  // The index is checked against the 3 categories the file announced, not against the one left
  // after merging.
  EXPECT_NE(err.find("WARNING: e->ctgr=9, while there are only 3 categories."), std::string::npos);
  EXPECT_TRUE(ldb.categories_sorted);
}

TEST_F(DbFiles, BinaryReaderRefusesOtherVersionsAndDamage) {
  // The substr applies to the element record alone. Its 20 bytes end after the first two of the
  // five 16-bit numbers that follow the texts, so the header and category are whole and the damage
  // lies in the middle of an element.
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"version 11", u16(11) + u32(5) + u16(0), "WARNING: Old format of binary file detected"},
      {"cut record", bin_header(5, 1) + bin_category(0, "root") + bin_element(1, 0, 1, "q", "a").substr(0, 20),
       "ERROR: a problem while reading binary file format was detected."},
      {"name length 130", bin_header(5, 1) + u16(0) + u16(130) + std::string(130, 'n'),
       "load_bin(): len(=130) > (MAX_CTGR_LEN + 1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Emptied before each case, so that the zero count afterwards speaks for this load and not for
    // an earlier one.
    erase_memory_after_ll();
    write_file(bin(), c.bytes);
    std::string err = capture_load(load_bin, bin(), 1);
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_EQ(element_count(), 0);
    // The headers carry the start time 5, so this shows that a failed load does not leave the
    // file's time behind.
    EXPECT_EQ(ldb.time_of_start, uint32_t(kNow));
  }
  EXPECT_EQ(load_bin(path("missing").c_str()), 1);
}

std::string xml_file(const std::string& version, const std::string& body, bool closed = true) {
  // The comment holds a tellumo tag with version 99 as a decoy. A reader that did not skip
  // comments would take it for the real one and refuse the file. Without closed, the end tag is
  // left off.
  return "<?xml version=\"1.0\"?>\n<!--\ncomment <tellumo core_version=\"99\">\n-->\n<tellumo core_version=\"" +
         version + "\" time_of_start=\"777\">\n" + body + (closed ? "</tellumo>" : "");
}

// A chain of categories nested deeper than the readers hold: elements.bin is
// held to the same 63 levels as elements.xml, with the same result, and a
// chain of 65,000 costs neither the stack of the writers nor a warning per
// category.
TEST_F(DbFiles, BinaryCategoryChainsAreHeldToTheDepthOfTheXmlReader) {
  // The tree and the items' categories as paths of names.
  auto tree = [] {
    std::vector<std::string> out;
    for (int i = 0; i < category_count(); ++i) {
      std::string path;
      // A category that is its own parent ends the walk. The limit on steps ends it as well if
      // damaged parents form a circle, so a wrong result fails the comparison instead of hanging
      // the test.
      for (int c = i, steps = 0; steps <= category_count(); ++steps) {
        path = category_at(c)->name + ("/" + path);
        if (category_at(c)->parent == c) break;
        c = category_at(c)->parent;
      }
      out.push_back(path);
    }
    // Items are added in list order after the categories, so the comparison covers their order as
    // well as the category each one ended up in.
    for (const element* e = element_next(nullptr); e; e = e->next)
      out.push_back(std::string(e->q) + " in " + category_at(e->ctgr)->name);
    return out;
  };
  auto chain = [](int depth, std::string* xml) {
    // Builds one chain in both forms: category 0 is its own parent and each later one lies below
    // the one before it. The same items are put in both, so the two readers can be compared.
    std::string bin = bin_header(1600000000, unsigned(depth));
    for (int i = 0; i < depth; ++i) bin += bin_category(unsigned(i ? i - 1 : 0), "c" + std::to_string(i));
    // With 63 levels, c62 is the deepest category kept and c63 the first one beyond. The items sit
    // well inside the limit, on both sides of it, and at the very end. Each id is the category's
    // index plus one.
    for (int at : {10, 62, 63, 64, depth - 1})
      bin += bin_element(1, unsigned(at), uint32_t(at + 1), "item " + std::to_string(at), "a");
    if (xml) {
      std::string body;
      for (int i = 0; i < depth; ++i) {
        body += "<category name=\"c" + std::to_string(i) + "\">\n";
        for (int at : {10, 62, 63, 64, depth - 1})
          if (at == i) body += "<item id=\"" + std::to_string(at + 1) + "\" tmtrpt=\"1\">\n<q>item " +
                               std::to_string(at) + "</q>\n<a>a</a>\n</item>\n";
      }
      // All the categories are closed together at the end, because each one encloses the next.
      for (int i = 0; i < depth; ++i) body += "</category>\n";
      *xml = xml_file("12", body);
    }
    return bin;
  };
  std::string xml_text;
  write_file(bin(), chain(100, &xml_text));
  write_file(xml(), xml_text);
  // The XML reader's result is the reference; the binary file must then give the same names,
  // nesting and item placement.
  capture_load(load_xml, xml(), 0);
  std::vector<std::string> from_xml = tree();
  erase_memory_after_ll();
  std::string err = capture_load(load_bin, bin(), 0);
  EXPECT_EQ(tree(), from_xml);
  // One line of output for the whole file, although dozens of categories lie beyond the limit.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;

  erase_memory_after_ll();
  // 65000 still fits the 16-bit fields that hold the category count and the parent indexes.
  write_file(bin(), chain(65000, nullptr));
  err = capture_load(load_bin, bin(), 0);
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err.substr(0, 2000);
  // Id 65000 belongs to the item of the deepest category, c64999, which has been moved up to the
  // last level kept.
  EXPECT_STREQ(category_at(element_by_id(65000)->ctgr)->name, "c62");
  // Saving runs both writers on the shortened tree, and the XML reader must then accept it without
  // moving the item again.
  reload(load_xml, xml());
  EXPECT_STREQ(category_at(element_by_id(65000)->ctgr)->name, "c62");
  // All five items are still there: those beyond the limit are moved, not dropped.
  EXPECT_EQ(element_count(), 5);
}

TEST_F(DbFiles, XmlReaderChecksTheCoreVersion) {
  std::string body = "<category name=\"c\">\n<item id=\"5\" tmtrpt=\"2\">\n<q>q</q>\n<a>a</a>\n</item>\n</category>\n";
  // Version 11 is accepted here, while the binary reader refuses it. The store is not emptied
  // between the two passes, so a count of 1 also shows that the second load does not add a second
  // item.
  for (const char* version : {"11", "12"}) {
    write_file(xml(), xml_file(version, body));
    EXPECT_EQ(load_xml(xml().c_str()), 0) << version;
    EXPECT_EQ(element_count(), 1);
    EXPECT_EQ(ldb.time_of_start, 777u);
  }
  write_file(xml(), xml_file("13", body));
  std::string err = capture_load(load_xml, xml(), 1);
  EXPECT_NE(err.find("ERROR: your 'Tellumo core version'=12, while elements.xml file I'm just reading was saved "
                     "using 13 version."),
            std::string::npos);
  // This tag has the right version but no time_of_start, and that alone makes the load fail.
  write_file(xml(), "<tellumo core_version=\"12\">\n");
  err = capture_load(load_xml, xml(), 1);
  EXPECT_NE(err.find("ERROR: problem while reading"), std::string::npos);
}

TEST_F(DbFiles, XmlReaderKeepsTheWriterDialectQuirks) {
  std::string long_body;
  for (int i = 0; i < 90; ++i) long_body += std::string(99, 'x') + "\n";  // 9000 bytes over many lines
  // The first item's tag runs over two lines, and its question contains text that looks like
  // attributes. Three closing tags follow for two open categories, so the second and third items
  // stand outside any category.
  std::string body =
      "<category name=\"outer\" abgclr=\"#0a0b0c\">\n<category name=\"inner\">\n"
      "<item id=\"1\" tmtrpt=\"4\" stmtrpt=\"4\"\n livl=\"1\" rllivl=\"2\" ivl=\"3\" rp=\"300\" gr=\"4\">\n"
      "<q>a question that says rp=\"9\" sstick=\"8\"</q>\n<a>see <a href=\"u\">here</a> now</a>\n</item>\n"
      "</category>\n</category>\n</category>\n"
      "<item id=\"2\" tmtrpt=\"1\">\n<q><![CDATA[<b>x</b>]]></q>\n<a>" + long_body + "</a>\n</item>\n"
      // Older writers did not split a "]]>" inside CDATA: its first one is lost.
      "<item id=\"3\" tmtrpt=\"5\" ivl=\"20475\">\n<q><![CDATA[a<b]]>c]]></q>\n<a>x</a>\n</item>\n";
  write_file(xml(), xml_file("12", body, false));
  // The load still succeeds: the extra closing tag, the overlong answer and the missing end tag
  // each cost a warning, not the file.
  std::string err = capture_load(load_xml, xml(), 0);
  element* e = element_by_id(1);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->livl, 1);
  EXPECT_EQ(e->rllivl, 2);
  EXPECT_EQ(e->ivl, 3);
  EXPECT_EQ(e->rp, 127);
  EXPECT_EQ(e->sstick, 0u) << "attributes come from the item tag only";
  EXPECT_STREQ(e->a, "see <a href=\"u\">here</a> now");
  EXPECT_STREQ(category_at(e->ctgr)->name, "inner");
  // The hex digits run red, green, blue while red is the lowest byte, so "#0a0b0c" is read as
  // 0x0c0b0a with 0xFF on top.
  EXPECT_EQ(category_at(category_at(e->ctgr)->parent)->abgclr, 0xFF0c0b0au);
  element* second = element_by_id(2);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->ctgr, 0) << "outside every category";
  EXPECT_STREQ(second->q, "<b>x</b>");
  EXPECT_EQ(strlen(second->a), 8191u);
  // Item 2 is due on day 1 and comes first, although item 1, due on day 4, stands before it in the
  // file.
  EXPECT_EQ(element_next(nullptr), second) << "sorted by due day";
  ASSERT_NE(element_by_id(3), nullptr);
  // The first "]]>" ends the section after "a<b" and disappears. The "c" is added to the text, and
  // the last "]]>" stays as ordinary characters.
  EXPECT_STREQ(element_by_id(3)->q, "a<bc]]>");
  EXPECT_EQ(element_by_id(3)->ivl, 2047) << "as elements.bin and the old dialect hold it";
  EXPECT_NE(err.find("WARNING: excessive </category> tag detected."), std::string::npos);
  EXPECT_NE(err.find("WARNING: Too long question (or answer) in the XML file"), std::string::npos);
  EXPECT_NE(err.find("WARNING: </tellumo> tag in elements.xml file not found"), std::string::npos);
}

TEST_F(DbFiles, XmlReaderFailsOnBrokenItemsAndLeavesNothing) {
  struct Case {
    const char* body;
    const char* message;
  } cases[] = {
      {"<item id=\"1\">\n<a>a</a>\n</item>\n", "(missing question)"},
      {"<item id=\"1\">\n<q>q</q>\n</item>\n", "(missing answer)"},
      {"<item id=\"1\">\n<q>never closed\n", "ERROR: an error in extract_cdata()."},
  };
  for (const Case& c : cases) {
    // A sound item 9 stands before the broken one each time. The zero counts below therefore show
    // that a failure also discards what had already been read, including the category.
    write_file(xml(), xml_file("12", std::string("<category name=\"c\">\n<item id=\"9\">\n<q>q</q>\n<a>a</a>\n</item>\n") + c.body));
    std::string err = capture_load(load_xml, xml(), 1);
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_EQ(element_count(), 0);
    EXPECT_EQ(category_count(), 0);
  }
}

// A category's colours, fonts and pictures are each its own attribute's value,
// wherever it stands in the tag, and are saved so that no reader (nor an older
// one that searches the tag for names) takes a value's text for another
// attribute: what loads saves and loads again as the same category.
TEST_F(DbFiles, CategoryAttributesAreTheirOwnAndSaveUnambiguously) {
  // Holds the tag as read, the values expected from it, and the tag expected after saving. In the
  // first two cases the closing quote is missing and the final "=" is dropped from the value:
  // kept, it would be saved as abgclr=" inside the font name, which a search for that attribute
  // would find.
  struct Case {
    const char* tag;
    uint32_t qbgclr, abgclr;
    const char *qfont, *afont;
    const char* written;
  } cases[] = {
      // Values the line's end cuts, ending like the start of the next attribute.
      {"<category name=\"W\" qfont=\"Serif\" afont=\"Sans abgclr=\n", 0, 0, "Serif", "Sans abgclr",
       "<category name=\"W\" qfont=\"Serif\" afont=\"Sans abgclr\">"},
      {"<category name=\"W\" afont=\"x qfont=\n", 0, 0, nullptr, "x qfont", "<category name=\"W\" afont=\"x qfont\">"},
      // Out of the written order, with stray text between.
      {"<category afont=\"A b\" junk abgclr=x \"qfont=\" qbgclr=\"#ff0000\" name=\"W\">\n", 0xFF0000FFu, 0, nullptr,
       "A b", "<category name=\"W\" qbgclr=\"#ff0000\" afont=\"A b\">"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    erase_memory_after_ll();
    categories_free();
    write_file(xml(), xml_file("12", std::string(c.tag) + "</category>\n"));
    ASSERT_EQ(load_xml(xml().c_str()), 0);
    // The first pass checks what the handwritten tag gave, then saves, reloads and compares the
    // written tag. The second pass puts the reloaded category through the same checks.
    for (int pass = 0; pass < 2; ++pass) {
      // If loading had lost the category, this call would add an empty one rather than return
      // null. The afont check below would catch that, since each case expects a font there.
      category* w = category_at(category_find_or_add("W", -1));
      ASSERT_NE(w, nullptr);
      EXPECT_EQ(w->qbgclr, c.qbgclr);
      EXPECT_EQ(w->abgclr, c.abgclr);
      // A null expectation is compared as an empty string, so an unset font and an empty one both
      // pass.
      EXPECT_STREQ(w->qfont ? w->qfont : "", c.qfont ? c.qfont : "");
      EXPECT_STREQ(w->afont, c.afont);
      EXPECT_EQ(w->qfntclr | w->afntclr, 0u);
      EXPECT_EQ(w->qimg, nullptr);
      if (pass == 0) {
        reload(load_xml, xml());
        EXPECT_NE(read_file(xml()).find(std::string(c.written) + "\n"), std::string::npos) << read_file(xml());
      }
    }
  }
}

TEST(XmlScanners, SmallHelpers) {
  EXPECT_EQ(parse_color("#ff8001"), 0xFF0180FFu);
  // Missing digits count as zero in front: "#f" is the number 15, which lands in the red byte.
  EXPECT_EQ(parse_color("#f"), 0xFF00000Fu);
  EXPECT_STREQ(color_to_hex(0x00563412), "#123456");
  // Characters before the first digit are skipped and reading stops at the closing quote. With no
  // digit or a null pointer the result is 0 with a warning, so the value alone does not tell a
  // failure from a real 0.
  EXPECT_EQ(read_a_number("=\"42\" x"), 42ul);
  testing::internal::CaptureStderr();
  EXPECT_EQ(read_a_number("none"), 0ul);
  EXPECT_EQ(read_a_number(nullptr), 0ul);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("WARNING: read_a_number(): cannot find any digit in string!"), std::string::npos);
  EXPECT_NE(err.find("WARNING: read_a_number(): got NULL"), std::string::npos);
  const char* line = "  <q>text";
  // Spaces may stand before the tag, and the result points at the tag itself. Another tag in
  // front, as in the next check, gives null.
  EXPECT_EQ(find_tag_first(line, "<q>"), line + 2);
  EXPECT_EQ(find_tag_first("<b><q>", "<q>"), nullptr);
  const char* answer = "<a href=\"x\">l</a> tail</a>";
  // Offset 22 is the last "</a>". The one at offset 13 closes the link inside the answer and must
  // not end it.
  EXPECT_EQ(find_answer_end(answer), answer + 22);
  // The content comes back as a heap copy that the caller frees. Without the closing tag there is
  // no copy, just null.
  char* inner = tag_content_dup("x<exec>ls</exec>", "<exec>", "</exec>");
  EXPECT_STREQ(inner, "ls");
  free(inner);
  EXPECT_EQ(tag_content_dup("x<exec>ls", "<exec>", "</exec>"), nullptr);
}

}  // namespace
