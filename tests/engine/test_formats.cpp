// The import and export formats: round trips of each, the detector, the
// result codes, CSV pairing, filters, media copied by imports and <exec>.
#include "formats_fixture.h"

#include <csignal>
#include <cerrno>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "engine/exec_tags.h"
#include "engine/formats.h"
#include "engine/queue_file.h"

using namespace formats_test;

namespace {

struct pair_text {
  const char* q;
  const char* a;
};

// Texts every format must carry: multi-line, empty, quotes, commas, markup.
const pair_text kPairs[] = {
    {"plain", "answer"},
    {"two\nlines", "and\nthree\nlines"},
    {"with, comma", "say \"hi\", then \"\"go\"\""},
    {"", "empty question"},
    {"empty answer", ""},
    {"<b>bold</b> & <a href=\"http://x/\">link</a>", "<img>pic.png</img>"},
};

class Formats : public DbTest {
 protected:
  void add_pairs(size_t n = sizeof kPairs / sizeof kPairs[0]) {
    for (size_t i = 0; i < n; ++i) add(kPairs[i].q, kPairs[i].a);
  }

  // Exports with export_fn, empties the queue, imports with import_fn and
  // checks the pairs came back in order.
  template <class Export, class Import>
  void round_trip(Export export_fn, Import import_fn, size_t n, const char* name) {
    SCOPED_TRACE(name);
    std::string path = root + name;
    ASSERT_EQ(static_cast<int>(n), export_fn(path.c_str(), nullptr));
    // The checks below read the queue from position 0, so the exported items have to go first or
    // they would be compared with themselves.
    queue_free();
    ldb.next_queue_id = 1;
    ASSERT_EQ(static_cast<int>(n), import_fn(path.c_str(), 0));
    for (size_t i = 0; i < n; ++i) {
      queue_item* q = queue_at(static_cast<int>(i));
      ASSERT_NE(nullptr, q);
      EXPECT_STREQ(kPairs[i].q, q->q) << i;
      EXPECT_STREQ(kPairs[i].a, q->a) << i;
    }
  }
};

TEST_F(Formats, TaggedRoundTrip) {
  add_pairs();
  round_trip(export_tagged, import_tagged, 6, "out.tl");
}

// A closing tag inside a text would end its block early on import. The export replaces "</q" or
// "</a" with "[/]" and leaves the ">", so "a </q> b" becomes "a [/]> b". The change is not undone
// on import.
TEST_F(Formats, TaggedExportDefusesClosingTagsOfElements) {
  element_new(4, "a </q> b", "c </a> d", 0);
  std::string path = root + "out.tl";
  ASSERT_EQ(1, export_tagged(path.c_str(), nullptr));
  ASSERT_EQ(1, import_tagged(path.c_str(), 0));
  EXPECT_STREQ("a [/]> b", ldb.queue->q);
  EXPECT_STREQ("c [/]> d", ldb.queue->a);
  EXPECT_STREQ("a </q> b", ldb.elements->q);  // the element itself is untouched
}

TEST_F(Formats, CsvRoundTripKeepsEmptyFieldsQuotesAndTabs) {
  add_pairs();
  add("tab\there", "x");
  std::string path = root + "out.csv";
  ASSERT_EQ(7, export_csv(path.c_str(), nullptr));
  std::string text = read_file(path);
  // An empty field is written as a pair of quotes, which keeps it apart from a field that is not
  // there. Inner quotes are doubled, and a field with a comma is quoted as a whole.
  EXPECT_NE(std::string::npos, text.find("\"\",empty question\n"));
  EXPECT_NE(std::string::npos, text.find("empty answer,\"\"\n"));
  EXPECT_NE(std::string::npos, text.find("\"with, comma\",\"say \"\"hi\"\", then"));
  queue_free();
  ASSERT_EQ(7, import_csv(path.c_str(), 0));
  for (int i = 0; i < 6; ++i) {
    EXPECT_STREQ(kPairs[i].q, queue_at(i)->q) << i;
    EXPECT_STREQ(kPairs[i].a, queue_at(i)->a) << i;
  }
  EXPECT_STREQ("tab\there", queue_at(6)->q);
}

TEST_F(Formats, TsvRoundTripOfOneLinePairs) {
  // Tab-separated text carries neither newlines nor tabs; one-line pairs
  // with quotes and commas come back whole.
  add("with, comma", "say \"hi\"");
  add("plain", "answer");
  std::string path = root + "out.tsv";
  ASSERT_EQ(2, export_tsv(path.c_str(), nullptr));
  // TSV has no quoting: commas and quotes go out as they are, and the only separators are the tab
  // and the line end.
  EXPECT_EQ("with, comma\tsay \"hi\"\nplain\tanswer\n", read_file(path));
  queue_free();
  ASSERT_EQ(2, tl_import(path.c_str(), 0));
  EXPECT_STREQ("say \"hi\"", queue_at(0)->a);
}

TEST_F(Formats, TsvTextsLoseTabsAndLineBreaksSoEachLineStaysOnePair) {
  add("two\nlines", "tab\there\r\n");
  std::string path = root + "out.tsv";
  ASSERT_EQ(1, export_tsv(path.c_str(), nullptr));
  // Each offending character turns into one space, so the final CR and LF leave two spaces at the
  // end of the answer.
  EXPECT_EQ("two lines\ttab here  \n", read_file(path));
}

TEST_F(Formats, QaRoundTripOfMultiLineTexts) {
  add("two\nlines", "and\nthree\nlines");
  add("plain", "answer");
  std::string path = root + "out.qa";
  ASSERT_EQ(2, export_qa(path.c_str(), nullptr));
  // Every line of a text repeats its prefix, which lets the importer join the lines again. A blank
  // line closes each pair.
  EXPECT_EQ("Q: two\nQ: lines\nA: and\nA: three\nA: lines\n\nQ: plain\nA: answer\n\n", read_file(path));
  queue_free();
  ASSERT_EQ(2, tl_import_sm(path.c_str(), 0));
  EXPECT_STREQ("two\nlines", queue_at(0)->q);
  EXPECT_STREQ("and\nthree\nlines", queue_at(0)->a);
}

TEST_F(Formats, QaImportOfQuestionRightAfterAnswerWarnsAndReadsOn) {
  std::string path = root + "in.qa";
  // No blank line stands between the pairs, so the new "Q:" has to close the pair before it. The
  // last question has no answer and is not counted, which gives 2. The CR is stripped as well, so
  // the first answer is "1" alone.
  write_file(path, "Q: one\r\nA: 1\r\nQ: two\nA: 2\nQ: dangling\n");
  EXPECT_EQ(2, tl_import_sm(path.c_str(), 0));
  EXPECT_STREQ("1", queue_at(0)->a);
  std::string log = read_file(db + "error.log");
  EXPECT_NE(std::string::npos, log.find("Whoa."));
  EXPECT_NE(std::string::npos, log.find("lack of \"A:\""));
}

TEST_F(Formats, ImportersSkipDuplicatesAndRefuseTheQueueFile) {
  std::string path = root + "in.tsv";
  // Only one pair is counted: the mark is skipped, the line without a tab is passed over, and the
  // last line repeats the first. The two differ in their line ends, so the CR must be gone before
  // they are compared.
  write_file(path, "\xEF\xBB\xBFq\ta\r\nno tab here\nq\ta\n");
  EXPECT_EQ(1, tl_import(path.c_str(), 0));
  EXPECT_STREQ("q", queue_at(0)->q);
  EXPECT_STREQ("a", queue_at(0)->a);
  save_queue();
  // The queue file is refused with 0 although it holds a pair. A missing file gives 0 too, so a
  // caller cannot tell these cases apart by the result.
  EXPECT_EQ(0, tl_import((db + "queue.txt").c_str(), 0));
  EXPECT_EQ(0, tl_import((root + "missing").c_str(), 0));
  EXPECT_EQ(0, import_csv((root + "missing").c_str(), 0));
}

// The importer pairs fields as one stream and does not start afresh at a line end. Here the fields
// a, b, c, d, e make the pairs a/b and c/d, and e is left over without an answer.
TEST_F(Formats, CsvRecordWithThreeFieldsShiftsThePairing) {
  std::string path = root + "in.csv";
  write_file(path, "a,b,c\nd,e\n");
  EXPECT_EQ(2, import_csv(path.c_str(), 0));
  EXPECT_STREQ("a", queue_at(0)->q);
  EXPECT_STREQ("c", queue_at(1)->q);
  EXPECT_STREQ("d", queue_at(1)->a);
}

// A CR after a closing quote belongs to the line end and not to the field. Were it kept, the
// answers "b" and "f" would carry it and the comparisons would fail.
TEST_F(Formats, CsvWithCrlfLineEndsAfterQuotedFieldsPairsUp) {
  std::string path = root + "in.csv";
  write_file(path, "\"a, 1\",\"b\"\r\n\"c\",d\r\ne,\"f\"\r\n");
  EXPECT_EQ(3, import_csv(path.c_str(), 0));
  EXPECT_STREQ("a, 1", queue_at(0)->q);
  EXPECT_STREQ("b", queue_at(0)->a);
  EXPECT_STREQ("c", queue_at(1)->q);
  EXPECT_STREQ("d", queue_at(1)->a);
  EXPECT_STREQ("e", queue_at(2)->q);
  EXPECT_STREQ("f", queue_at(2)->a);
}

TEST_F(Formats, CsvFieldOfMaximumLengthIsRefused) {
  std::string path = root + "long.csv";
  // The field has exactly as many letters as the buffer has bytes, which leaves no room for the
  // terminating zero. The reader has to return -1 and not cut the text short.
  write_file(path, std::string(kCsvFieldBytes, 'x') + ",y\n");
  FILE* f = fopen(path.c_str(), "r");
  std::vector<char> buffer(kCsvFieldBytes);
  EXPECT_EQ(-1, csv_read_field(f, buffer.data()));
  fclose(f);
}

// Two lines with commas alone make CSV, but a tag on a later line outweighs them, so a detector
// must not settle on commas too early. A UTF-8 mark before the first tag does not hide it, and a
// file that cannot be opened counts as unknown.
TEST_F(Formats, DetectorResults) {
  struct {
    const char* text;
    int expected;
  } cases[] = {
      {"word\tword\n", kFormatTsv},
      {"empty answer\t\nword\tword\n", kFormatTsv},  // the line end counts after the TAB
      {"\tword\n", kFormatUnknown},                    // a TAB first does not count
      {"Q: question\nA: answer\n", kFormatQA},
      {"a,b\nc,d\n<q>x</q>\n", kFormatTagged},
      {"\xEF\xBB\xBF<category name=\"x\">\n", kFormatTagged},
      {"a,b\nc,d\n", kFormatCsv},
      {"", kFormatUnknown},
      {"just text\n", kFormatUnknown},
  };
  for (const auto& c : cases) {
    std::string path = root + "detect";
    write_file(path, c.text);
    EXPECT_EQ(c.expected, detect_import_format(path.c_str())) << c.text;
  }
  EXPECT_EQ(kFormatUnknown, detect_import_format((root + "missing").c_str()));
}

TEST_F(Formats, ExportResultCodes) {
  std::string path = root + "out.txt";
  EXPECT_EQ(kExportEmptyDatabase, export_tsv(path.c_str(), nullptr));
  add("q", "a");
  // The whole-database exports do not overwrite: the old content must survive the refusal.
  // export_records, tested further down, replaces an existing file.
  write_file(path, "keep me");
  EXPECT_EQ(kExportFileExists, export_csv(path.c_str(), nullptr));
  EXPECT_EQ(kExportFileExists, export_tagged(path.c_str(), nullptr));
  EXPECT_EQ("keep me", read_file(path));
  EXPECT_EQ(kExportCannotCreate, export_qa((root + "no/such/dir/x").c_str(), nullptr));
}

TEST_F(Formats, ExportThatCannotBeWrittenWholeFailsAndLeavesNoFile) {
  for (int i = 0; i < 200; ++i) add(("question " + std::to_string(i)).c_str(), "answer");
  // A file size limit stands in for a full disk.
  struct rlimit saved;
  ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &saved));
  // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
  // soft one again afterwards.
  struct rlimit small = saved;
  small.rlim_cur = 512;
  // By default SIGXFSZ kills the process. With the signal ignored, a write past 512 bytes fails
  // with an error that the exporters can report; the 200 pairs need well over 3000 bytes in any
  // format.
  signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
  int results[] = {export_tsv((root + "a").c_str(), nullptr), export_csv((root + "b").c_str(), nullptr),
                   export_qa((root + "c").c_str(), nullptr), export_tagged((root + "d").c_str(), nullptr)};
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, SIG_DFL);
  // Results are gathered under the limit but checked after it is lifted, since failure messages
  // sent to a file would run into the same limit. Besides the error code, the partly written file
  // has to be gone.
  for (int r : results) EXPECT_EQ(kExportCannotCreate, r);
  for (const char* name : {"a", "b", "c", "d"}) EXPECT_FALSE(exists(root + name)) << name;
}

TEST_F(Formats, TaggedExportWithFilterWritesAncestorsAsWrappersOnly) {
  int top = category_find_or_add("top", -1);
  int sub = category_find_or_add("sub", top);
  add("in top", "not exported", top);
  add("in sub", "exported", sub);
  element_new(4, "element in sub", "exported too", sub);
  // A filter is a list of category ids ended by -1. The category "top" is not in it, so its own
  // item is left out, but its tags still wrap "sub" to keep the path. The count of 2 covers one
  // queue item and one element, with the queue item written first.
  category_filter filter[] = {sub, -1};
  std::string path = root + "out.tl";
  EXPECT_EQ(2, export_tagged(path.c_str(), filter));
  EXPECT_EQ("<category name=\"top\">\n\n<category name=\"sub\">\n\n"
            "<q>in sub</q>\n<a>exported</a>\n\n<q>element in sub</q>\n<a>exported too</a>\n\n"
            "</category>\n\n</category>\n\n",
            read_file(path));
}

TEST_F(Formats, ImportFromAnotherDirectoryCopiesMediaButNeverOutsideIt) {
  std::string src = root + "a/src/";
  mkdir((root + "a").c_str(), 0755);
  mkdir(src.c_str(), 0755);
  mkdir((src + "img").c_str(), 0755);
  write_file(src + "img/cat.png", "cat");
  write_file(src + "purr.wav", "purr");
  // This file really exists where "../evil.png" leads from the source directory, so its absence
  // afterwards comes from a refusal and not from a missing source.
  write_file(root + "a/evil.png", "evil");
  write_file(root + "secret.txt", "secret");
  // The link lies inside the source directory but its target does not, so checking the name alone
  // would not be enough.
  symlink((root + "secret.txt").c_str(), (src + "link.png").c_str());
  write_file(db + "exists.png", "ours");
  write_file(src + "exists.png", "theirs");
  // A link in the data directory that leads out: nothing is created there.
  mkdir((root + "outside").c_str(), 0755);
  symlink((root + "outside").c_str(), (db + "out").c_str());
  mkdir((src + "out").c_str(), 0755);
  mkdir((src + "out/sub").c_str(), 0755);
  write_file(src + "out/sub/x.png", "x");
  // A pipe is no media file; opening it would wait for a writer for ever.
  mkfifo((src + "pipe.wav").c_str(), 0644);
  write_file(src + "in.tl",
             "<q><img>img/cat.png</img></q>\n<a><snd>purr.wav</snd></a>\n"
             "<q><img>../evil.png</img></q>\n<a>up</a>\n"
             "<q><img>link.png</img></q>\n<a>link</a>\n"
             "<q><img>exists.png</img></q>\n<a>kept</a>\n"
             "<q><img>out/sub/x.png</img></q>\n<a><snd>pipe.wav</snd></a>\n");
  // All five pairs are imported: a medium that is refused or already present does not cost the
  // item that names it.
  EXPECT_EQ(5, import_tagged((src + "in.tl").c_str(), 0));
  EXPECT_FALSE(exists(root + "outside/sub"));
  EXPECT_FALSE(exists(db + "pipe.wav"));
  EXPECT_EQ("cat", read_file(db + "img/cat.png"));
  EXPECT_EQ("purr", read_file(db + "purr.wav"));
  EXPECT_FALSE(exists(root + "evil.png"));
  EXPECT_FALSE(exists(db + "link.png"));
  EXPECT_EQ("ours", read_file(db + "exists.png"));
}

// An imported or merged item may name any file of the other directory: only
// media files are copied, never one that would become a database file here.
TEST_F(Formats, ImportCopiesOnlyMediaFilesAndNoneOfTheDatabasesOwn) {
  std::string src = root + "other/";
  mkdir(src.c_str(), 0755);
  mkdir((src + "pics").c_str(), 0755);
  // The first five must be refused and the last two copied. "elements.png" has an image extension
  // and is still refused, so the name counts as well as the extension; "Cat.PNG" shows that the
  // case of the extension does not matter.
  const char* names[] = {"weights.bin", "user_cases.bin", "quotes.txt", "elements.png",
                         "notes.txt",   "pics/Cat.PNG",   "song.ogg"};
  std::string file;
  for (const char* name : names) {
    write_file(src + name, std::string("theirs ") + name);
    // Each file is named once as an image and once as a sound, so both kinds of tag are tried on
    // every name.
    file += std::string("<q><img>") + name + "</img></q>\n<a><snd>" + name + "</snd></a>\n";
  }
  write_file(src + "in.tl", file);
  EXPECT_EQ(7, import_tagged((src + "in.tl").c_str(), 0));
  for (const char* name : {"weights.bin", "user_cases.bin", "quotes.txt", "elements.png", "notes.txt"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(exists(db + name));
  }
  EXPECT_EQ("theirs pics/Cat.PNG", read_file(db + "pics/Cat.PNG"));
  EXPECT_EQ("theirs song.ogg", read_file(db + "song.ogg"));
}

TEST_F(Formats, ImportFromTheDataDirectoryCopiesNothing) {
  write_file(db + "in.tl", "<q><img>none.png</img></q>\n<a>a</a>\n");
  EXPECT_EQ(1, import_tagged((db + "in.tl").c_str(), 0));
  EXPECT_NE(0, ldb.last_modified);
}

// The runner is a plain function pointer and cannot carry state, so the commands are collected in
// a global. Each is copied into a string, which keeps it valid after the call; the test clears the
// list before it starts.
std::vector<std::string> commands_run;
void record_command(const char* command) { commands_run.push_back(command); }

TEST(ExecTags, BlocksRunInOrderOnlyWhenEnabledAndShort) {
  commands_run.clear();
  exec_tags_set_runner(record_command);
  std::string long_command(251, 'x');
  // The two spaces before "first" must be trimmed from the command. The third command, at 251
  // characters, must not appear among those run.
  std::string text = "a<exec>  first</exec>b<exec>second</exec>c<exec>" + long_command + "</exec>d";
  exec_tags_setting = 0;
  exec_tags_run(text.c_str(), 1);
  EXPECT_TRUE(commands_run.empty());
  exec_tags_setting = 1;
  exec_tags_run(text.c_str(), 1);
  exec_tags_run(text.c_str(), 2);
  ASSERT_EQ(2u, commands_run.size());
  EXPECT_EQ("first", commands_run[0]);
  EXPECT_EQ("second", commands_run[1]);
  // exec_tags changes the text in place, so it gets a writable copy. The string's range does not
  // include its terminating zero, which is added by hand.
  std::vector<char> copy(text.begin(), text.end());
  copy.push_back('\0');
  // The result is the length of the first block with its tags, 20 characters here. The call
  // removes all three blocks, the overlong one too, and leaves "abcd".
  EXPECT_EQ(static_cast<int>(strlen("<exec>  first</exec>")), exec_tags(copy.data(), 0));
  EXPECT_STREQ("abcd", copy.data());
  char unclosed[] = "x<exec>never";
  // Without a closing tag there is no block to cut, so the text stays whole instead of losing
  // everything after "<exec>".
  exec_tags_strip(unclosed);
  EXPECT_STREQ("x<exec>never", unclosed);
  // The runner and the setting are global and would otherwise carry over into later tests of the
  // same process.
  exec_tags_set_runner(nullptr);
  exec_tags_setting = 0;
}

}  // namespace

// Exports of chosen items: the writer the managers share.
class RecordExport : public DbTest {
 protected:
  int a = 0, b = 0;
  std::vector<export_record> records;
  void SetUp() override {
    // The base fixture has to be set up before categories are added to its database. Category B is
    // a child of A, which matters for the tagged export.
    DbTest::SetUp();
    a = category_find_or_add("A", -1);
    b = category_find_or_add("B", a);
  }
  std::string run(int format) {
    std::string path = root + "sel.txt";
    // The function returns a string, so it must use EXPECT; ASSERT would not compile here.
    // Repeated calls in one test write to the same path and rely on export_records replacing the
    // file.
    EXPECT_EQ(static_cast<int>(records.size()),
              export_records(path.c_str(), format, records.data(), static_cast<int>(records.size())));
    return read_file(path);
  }
};

// Records keep their given order, so the sequence A, B, A opens three blocks and A appears twice.
// Although B is a child of A, its block is not nested, unlike in the filtered export of the
// database.
TEST_F(RecordExport, TaggedOpensABlockPerRunOfOneCategory) {
  records = {{"q1", "a1", a}, {"q2", "a2", b}, {"q3</q>", "a3", a}};
  EXPECT_EQ("<category name=\"A\">\n\n<q>q1</q>\n<a>a1</a>\n\n</category>\n\n\n"
            "<category name=\"B\">\n\n<q>q2</q>\n<a>a2</a>\n\n</category>\n\n\n"
            "<category name=\"A\">\n\n<q>q3[/]></q>\n<a>a3</a>\n\n</category>\n\n",
            run(kFormatTagged));
}

TEST_F(RecordExport, FlatFormatsEscapeLikeTheWholeDatabaseExport) {
  // A null question is written like an empty one in each format. The tab in the second answer
  // survives in CSV and Q/A text, and CSV does not even quote it; in TSV it becomes a space.
  records = {{"with, comma", "bare", a}, {"two\nlines", "tab\tin", a}, {nullptr, "", a}};
  EXPECT_EQ("\"with, comma\",bare\n\"two\nlines\",tab\tin\n\"\",\"\"\n", run(kFormatCsv));
  EXPECT_EQ("with, comma\tbare\ntwo lines\ttab in\n\t\n", run(kFormatTsv));
  EXPECT_EQ("Q: with, comma\nA: bare\n\nQ: two\nQ: lines\nA: tab\tin\n\nQ: \nA: \n\n", run(kFormatQA));
}

TEST_F(RecordExport, ReplacesAnOldFileAndReportsWhatCannotBeCreated) {
  std::string path = root + "old.txt";
  // The old content is longer than the new line, so any rest of it would show up if the file were
  // overwritten without being truncated.
  write_file(path, "old content that is longer");
  export_record one{"q", "a", a};
  EXPECT_EQ(1, export_records(path.c_str(), kFormatTsv, &one, 1));
  EXPECT_EQ("q\ta\n", read_file(path));
  // Clearing errno first proves that ENOENT comes from this call, so a caller can use errno to
  // explain the failure.
  errno = 0;
  EXPECT_EQ(kExportCannotCreate, export_records((root + "no/dir/x").c_str(), kFormatCsv, &one, 1));
  EXPECT_EQ(ENOENT, errno);
  EXPECT_EQ(kExportUnknownFormat, export_records(path.c_str(), 9, &one, 1));
  // No records is a valid request, even with a null pointer: the result is 0 and the old file ends
  // up empty, not untouched.
  EXPECT_EQ(0, export_records(path.c_str(), kFormatTagged, nullptr, 0));
  EXPECT_EQ("", read_file(path));
}
