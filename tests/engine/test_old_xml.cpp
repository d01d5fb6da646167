// The elements.xml dialect of core version 10 and less.
#include "formats_fixture.h"

#include <cstring>

#include "engine/db_files.h"
#include "engine/old_xml.h"

using namespace formats_test;

namespace {

class OldXml : public DbTest {};

// The text sets several traps for the reader: a root start tag inside a comment, a root whose end
// tag has another name, and a category with an empty name. "Nouns" has no category line of its
// own, so the reader must add it on meeting the item, and the second item names no category at
// all.
const char* const kOldFile =
    "<?xml version=\"1.0\"?>\n<!-- legend\n<tellumo inside a comment\n-->\n"
    "<quorvel core_version=\"10\" time_of_start=\"1200000000\">\n"
    "<category name=\"Verbs\" bgcolor=\"16711680\">\n"
    "<category name=\"\">\n"
    "<item id=\"1200000100\" tm_t_rpt=\"30\" stm_t_rpt=\"28\" ctgr=\"Nouns\"\n"
    " l_ivl=\"5\" rl_l_ivl=\"6\" ivl=\"9\" rp=\"4\" gr=\"5\">\n"
    "<Q>kot</Q>\n<A>cat\nmulti-line</A>\n</item>\n"
    "<item id=\"1200000200\" tm_t_rpt=\"3\">\n<Q>no name</Q>\n<A>x</A>\n</item>\n"
    "</tellumo>\n";

TEST_F(OldXml, ReadsCategoriesByNameAndTheOldAttributes) {
  std::string path = root + "elements.xml";
  write_file(path, kOldFile);
  ASSERT_EQ(0, load_xml_old(path.c_str()));
  EXPECT_EQ(1200000000u, ldb.time_of_start);
  ASSERT_EQ(2, ldb.element_count);
  int verbs = category_find_or_add("Verbs", -1);
  EXPECT_EQ(16711680u, ldb.categories[verbs]->qbgclr);
  const element* first = ldb.elements;  // due order: day 3 first
  EXPECT_STREQ("no name", first->q);
  // The item has no ctgr attribute, so it lands in category 0.
  EXPECT_EQ(0, first->ctgr);
  const element* kot = first->next;
  EXPECT_STREQ("kot", kot->q);
  EXPECT_STREQ("cat\nmulti-line", kot->a);
  EXPECT_STREQ("Nouns", ldb.categories[kot->ctgr]->name);
  // Apart from l_ivl and gr, which are both 5, the values differ, so two swapped attributes would
  // show.
  EXPECT_EQ(30, kot->tmtrpt);
  EXPECT_EQ(28, kot->stmtrpt);
  EXPECT_EQ(5, kot->livl);
  EXPECT_EQ(6, kot->rllivl);
  EXPECT_EQ(9, kot->ivl);
  EXPECT_EQ(4, kot->rp);
  EXPECT_EQ(5, kot->gr);
  EXPECT_EQ(0u, kot->hstick);
}

TEST_F(OldXml, LoadXmlHandsCoreVersionTenToTheOldReader) {
  std::string path = root + "elements.xml";
  // Both names take 8 characters with their "<", so the root now opens and closes alike. The
  // "<tellumo" inside the comment stays in front of it and must still be skipped.
  write_file(path, std::string(kOldFile).replace(std::string(kOldFile).find("<quorvel"), 8, "<tellumo"));
  ASSERT_EQ(0, load_xml(path.c_str()));
  EXPECT_EQ(2, ldb.element_count);
  EXPECT_NE(std::string::npos, read_file(db + "error.log").find("old (pre TL-1-3)"));
}

TEST_F(OldXml, FailuresLeaveNoElements) {
  std::string path = root + "elements.xml";
  // Version 10 loads in the tests above, so it is the missing time_of_start that fails here.
  write_file(path, "<tellumo core_version=\"10\">\n");
  EXPECT_EQ(1, load_xml_old(path.c_str()));
  write_file(path, "<tellumo core_version=\"11\" time_of_start=\"5\">\n");
  EXPECT_EQ(0, load_xml_old(path.c_str()));
  write_file(path, "<tellumo core_version=\"12\" time_of_start=\"5\">\n");
  EXPECT_EQ(1, load_xml_old(path.c_str()));
  // The absent core_version is not the cause of this failure, as the next test loads such a root;
  // the CDATA section that never closes is.
  write_file(path, "<tellumo time_of_start=\"5\">\n<item id=\"1\">\n<Q>q</Q>\n<A><![CDATA[open\n");
  EXPECT_EQ(1, load_xml_old(path.c_str()));
  // The last text had already begun an item, so a failed load must leave neither a count nor a
  // list behind.
  EXPECT_EQ(0, ldb.element_count);
  EXPECT_EQ(nullptr, ldb.elements);
  EXPECT_EQ(1, load_xml_old((root + "missing").c_str()));
}

TEST_F(OldXml, MissingRootEndIsWarnedButReadsTheItems) {
  std::string path = root + "elements.xml";
  write_file(path, "<tellumo time_of_start=\"5\">\n<item id=\"1\">\n<Q>q</Q>\n<A>a</A>\n</item>\n");
  EXPECT_EQ(0, load_xml_old(path.c_str()));
  EXPECT_EQ(1, ldb.element_count);
  EXPECT_STREQ("root", ldb.categories[0]->name);
  EXPECT_NE(std::string::npos, read_file(db + "error.log").find("some items could be missed"));
}

}  // namespace
