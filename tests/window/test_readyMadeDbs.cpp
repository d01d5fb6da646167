// The ready-made databases window against the loopback server: the
// catalogue's rows with their installed column, the language filter, the
// buttons' states, sorting, the links, and installs with duplicates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/lang.h"
#include "app/myApp.h"
#include "engine/store.h"
#include "net/net_api.h"
#include "net/readyMadeDbs.h"
#include "net/session.h"
#include "net/sync.h"
#include "window/qv_window.h"
#include "window/support/net_window_fixture.h"

namespace {

using nettest::netWindowTest;

// Hashes question and answer with text_crc, the question first. The catalogue describes a database
// by such pairs, so an item counts as installed only when both texts match a local one.
std::pair<uint32_t, uint32_t> pair_of(const char* q, const char* a) { return {text_crc(q), text_crc(a)}; }

// Builds a catalogue entry of `items` pairs, the first `installed` of which match the items
// two_local_items() adds. For example entry("Animals", 1, 100, 2) gets hello/world, one/jeden and
// then q2/a to q99/a. kLocal has two rows, so `installed` may be at most 2, and it must not exceed
// `items`.
tsrv::catalogue_entry entry(const std::string& name, uint8_t language, int items, int installed) {
  tsrv::catalogue_entry e;
  e.name = name;
  e.description = name + " for beginners";
  e.author = "Ann Author";
  e.licence = "Free for personal use.";
  e.info = "About " + name;
  e.language = language;
  e.size_kib = 2048;
  e.file_count = 3;
  static const char* const kLocal[][2] = {{"hello", "world"}, {"one", "jeden"}};
  for (int i = 0; i < installed; ++i) e.pairs.push_back(pair_of(kLocal[i][0], kLocal[i][1]));
  for (int i = installed; i < items; ++i)
    e.pairs.push_back(pair_of(("q" + std::to_string(i)).c_str(), "a"));
  return e;
}

std::vector<unsigned char> bytes_of(const std::string& s) { return std::vector<unsigned char>(s.begin(), s.end()); }

// Passed to startWindow to fill the database. The texts must stay equal to kLocal in entry(), or
// the installed column's expected figures no longer hold. Both go to the queue, so queue_count()
// starts at 2.
void two_local_items() {
  queue_item_new("hello", "world", 0);
  queue_item_new("one", "jeden", 0);
}

// Collects the rows in the order the list holds them, so it serves for both filter and sort
// checks. Each string is a whole row with its columns separated by tabs.
std::vector<std::string> rows(readyMadeDbs* window) {
  std::vector<std::string> out;
  for (FXFoldingItem* row = window->list->getFirstItem(); row; row = row->getNext())
    out.push_back(row->getText().text());
  return out;
}

// Columns count from 0: the name is 0, the number of items 2 and the installed share 3.
std::string column(const std::string& row, int c) { return FXString(row.c_str()).section('\t', c).text(); }

// Compares the whole name column and returns null when no such row is listed, which is how the
// tests see that the language filter hides a database.
FXFoldingItem* row_named(readyMadeDbs* window, const std::string& name) {
  for (FXFoldingItem* row = window->list->getFirstItem(); row; row = row->getNext())
    if (column(row->getText().text(), 0) == name) return row;
  return nullptr;
}

// Current and selected are separate states in a FOX list, so both are set after the old selection
// is dropped. The row must be a listed one, not null.
void select(readyMadeDbs* window, FXFoldingItem* row) {
  window->list->killSelection();
  window->list->setCurrentItem(row);
  window->list->selectItem(row);
}

// press_refusal gives the reason a button cannot be pressed; an empty reason means that it can.
bool pressable(FXWindow* button) { return harness::press_refusal(button).empty(); }

class ReadyMade : public netWindowTest {
 protected:
  // Replaces the server's whole catalogue while holding its mutex. Call it before a readyMadeDbs
  // is constructed: the constructor does the fetch, and fetchResult can be read straight after it.
  void catalogue(const std::vector<tsrv::catalogue_entry>& entries) {
    tsrv::online_server_state& st = online();
    std::lock_guard<std::mutex> lock(server->mutex);
    st.catalogue = entries;
  }
};

TEST_F(ReadyMade, RowsInstalledColumnLanguageFilterAndButtons) {
  startWindow("", two_local_items);
  // Shop has a buy link but neither licence nor info text, so of the four row buttons only Buy
  // Access should be pressable for it.
  tsrv::catalogue_entry shop = entry("Shop", 3, 10, 0);
  shop.buy_link = "http://shop.invalid/buy";
  shop.licence = "";
  shop.info = "";
  catalogue({entry("Animals", 1, 100, 2), entry("Birds", 1, 100, 1), entry("Colours", 0, 0, 0),
             entry("Polskie", 2, 5, 0), entry("Everything", 9, 2, 2), shop});
  readyMadeDbs window(w);
  ASSERT_EQ(window.fetchResult, 0);
  harness::modalResponder responder;
  // The steps are queued now and run later, inside the modal loop of window.execute() below.
  responder.act(
      [&](FXTopWindow* top) {
        EXPECT_TRUE(harness::check_window(top, "readyMadeDbs"));
        // English interface: neutral, English and other languages; an
        // unknown language always.
        std::vector<std::string> shown = rows(&window);
        // Six entries were served, and only the Polish one is filtered out. The checks by index
        // below rely on the rows being sorted by name.
        ASSERT_EQ(shown.size(), 5u);
        // The two local items are 2 of 100 pairs, hence 2% (2); 2048 KiB is shown as 2.0, followed
        // by the 3 files.
        EXPECT_EQ(shown[0], "Animals\tAnimals for beginners\t100\t2% (2)\t2.0\t3\tAnn Author");
        EXPECT_EQ(column(shown[1], 3), "-");  // 1 of 100
        EXPECT_EQ(column(shown[2], 0), "Colours");
        EXPECT_EQ(column(shown[2], 3), "-");  // no items at all
        EXPECT_EQ(column(shown[3], 0), "Everything");
        // Both of its 2 pairs are in the local database, and a complete database shows a plus
        // instead of a percentage.
        EXPECT_EQ(column(shown[3], 3), "+");
        EXPECT_EQ(row_named(&window, "Polskie"), nullptr);

        // The list keeps a row selected: the first one to begin with.
        EXPECT_TRUE(pressable(window.downloadButton));
        EXPECT_FALSE(pressable(window.buyAccessButton));
        select(&window, row_named(&window, "Shop"));
        EXPECT_FALSE(pressable(window.downloadButton));
        EXPECT_TRUE(pressable(window.buyAccessButton));
        EXPECT_FALSE(pressable(window.licenseButton));
        EXPECT_FALSE(pressable(window.moreInfoButton));
        select(&window, row_named(&window, "Animals"));
        EXPECT_TRUE(pressable(window.downloadButton));
        EXPECT_FALSE(pressable(window.buyAccessButton));
        EXPECT_TRUE(pressable(window.licenseButton));
        EXPECT_TRUE(pressable(window.moreInfoButton));

        EXPECT_TRUE(harness::click(window.languageButtons[2]));  // Polish on
        EXPECT_NE(row_named(&window, "Polskie"), nullptr);
        // With Polish just switched on, all four buttons are down, so one click on each releases
        // it.
        for (int b : {0, 1, 2, 3}) EXPECT_TRUE(harness::click(window.languageButtons[b]));
        // Every button released: only the unknown language is left, and
        // without a selected row nothing but Close can be pressed.
        ASSERT_EQ(rows(&window).size(), 1u);
        EXPECT_EQ(column(rows(&window)[0], 0), "Everything");
        window.list->killSelection();
        EXPECT_FALSE(pressable(window.downloadButton));
        EXPECT_FALSE(pressable(window.licenseButton));
        EXPECT_FALSE(pressable(window.moreInfoButton));
        EXPECT_FALSE(pressable(window.buyAccessButton));
        EXPECT_TRUE(pressable(window.closeButton));
        for (int b : {0, 1, 3}) EXPECT_TRUE(harness::click(window.languageButtons[b]));
        // Button b stands for bit 1 << b, so buttons 0, 1 and 3 give 1 + 2 + 8 = 11.
        EXPECT_EQ(window.shownLanguages, 11);
      },
      "look");
  responder.press("Close");
  window.execute(PLACEMENT_OWNER);
  // Closing the window stores its width in the registry.
  EXPECT_EQ(session->app()->reg().readIntEntry("Ready-Made Databases", "width", 0), window.getWidth());
}

TEST_F(ReadyMade, PolishWindowShowsPolishDatabasesFirst) {
  startWindow();
  // Set before the window is built, because both its texts and its initial filter depend on the
  // language.
  ui_language = kLanguagePolish;
  catalogue({entry("Angielskie", 1, 3, 0), entry("Polskie", 2, 3, 0), entry("Neutralne", 0, 3, 0)});
  readyMadeDbs window(w);
  harness::modalResponder responder;
  responder.act(
      [&](FXTopWindow* top) {
        EXPECT_EQ(std::string(top->getTitle().text()), "Gotowe bazy nauki");
        // Bits 0 and 2, neutral and Polish: 1 + 4 = 5. English is left out, so two of the three
        // rows remain.
        EXPECT_EQ(window.shownLanguages, 5);
        EXPECT_EQ(rows(&window).size(), 2u);
        EXPECT_EQ(row_named(&window, "Angielskie"), nullptr);
        EXPECT_TRUE(harness::check_window(top, "readyMadeDbs-pl"));
      },
      "look");
  responder.press("Zamknij");
  window.execute(PLACEMENT_OWNER);
  // The language is a global, so it is put back for the tests that follow.
  ui_language = kLanguageEnglish;
}

TEST_F(ReadyMade, HeadsSortTheRows) {
  startWindow();
  catalogue({entry("beta", 1, 5, 0), entry("Alpha", 1, 50, 0), entry("gamma", 1, 20, 0)});
  readyMadeDbs window(w);
  // Puts a space after each name, the last included, which is why the expected strings end in one.
  auto names = [&] {
    std::string out;
    for (const std::string& r : rows(&window)) out += column(r, 0) + " ";
    return out;
  };
  // Sends the list the message its header sends on a click, with the column index carried in the
  // pointer argument.
  auto press_head = [&](int c) {
    window.list->handle(window.list->getHeader(), FXSEL(SEL_COMMAND, FXFoldingList::ID_HEADER_CHANGE),
                        reinterpret_cast<void*>(static_cast<FXival>(c)));
  };
  // Built sorted by name, in byte order.
  EXPECT_EQ(names(), "Alpha beta gamma ");
  press_head(2);
  EXPECT_EQ(names(), "Alpha gamma beta ");  // most items first
  // A second press on the same head reverses the order.
  press_head(2);
  EXPECT_EQ(names(), "beta gamma Alpha ");
  // The name column no longer sets the order, so its head shows no arrow.
  EXPECT_EQ(window.list->getHeader()->getArrowDir(0), MAYBE);
  press_head(0);
  EXPECT_EQ(names(), "Alpha beta gamma ");
}

TEST_F(ReadyMade, InstallOfKnownItemsOnlyIsAlreadyInstalled) {
  startWindow("", two_local_items);
  catalogue({entry("Dup", 1, 2, 2), entry("Mixed", 1, 3, 1)});
  {
    tsrv::online_server_state& st = online();
    std::lock_guard<std::mutex> lock(server->mutex);
    // Formatting tags do not make an item new: the underlined world still matches the plain local
    // answer, as the bold hello does in Mixed.
    st.ready_made["Dup"] = {
        {"queue-append.txt", bytes_of("<q>hello</q>\n<a><u>world</u></a>\n<q>one</q>\n<a>jeden</a>\n")}};
    st.ready_made["Mixed"] = {
        {"queue-append.txt", bytes_of("<q><b>hello</b></q>\n<a>world</a>\n<q>new</q>\n<a>nowe</a>\n<q>old</q>\n"
                                      "<a>stare</a>\n")},
        {"img/flag.png", bytes_of("PNG")}};
  }
  readyMadeDbs window(w);
  harness::modalResponder responder;
  // The progress windows are left out of the responder's steps, so they neither use up an answer
  // nor shift the indices into seen().
  responder.ignoreTitle("Downloading Dup");
  responder.ignoreTitle("Downloading Mixed");
  responder.act(
      [&](FXTopWindow*) {
        select(&window, row_named(&window, "Dup"));
        EXPECT_TRUE(harness::click(window.downloadButton));
        // Both items of Dup were known, so the queue keeps its two.
        EXPECT_EQ(queue_count(), 2);
        select(&window, row_named(&window, "Mixed"));
        EXPECT_TRUE(harness::click(window.downloadButton));
        // Of the three items in Mixed, hello is known and two are new: 2 + 2 = 4. The served file
        // decides this, not the pairs in the catalogue entry.
        EXPECT_EQ(queue_count(), 4);
      },
      "install");
  // This step only looks and leaves the box open; the first OK below then closes the same box.
  responder.act([](FXTopWindow* top) { EXPECT_TRUE(harness::check_window(top, "readyMade-already")); }, "look");
  responder.press("OK");
  responder.press("OK");
  responder.press("Close");
  window.execute(PLACEMENT_OWNER);
  // One entry per step, not per window: the installs, the look and the OK on the first box, the OK
  // on the second, and Close. That puts the success box at index 3.
  ASSERT_EQ(responder.seen().size(), 5u);
  EXPECT_EQ(responder.seen()[1].title, "Already installed");
  EXPECT_NE(responder.text(1).find("Items of the database (Dup) were already in your database"), std::string::npos);
  EXPECT_EQ(responder.seen()[3].title, "Successfully Downloaded");
  EXPECT_NE(responder.text(3).find("Learning Database (Mixed) successfully downloaded and added the queue.\n"
                                   "1 items were not added to your database, because your database already had "
                                   "them.\n\n"),
            std::string::npos)
      << responder.text(3);
  EXPECT_EQ(w->progressBox, nullptr);
}

TEST_F(ReadyMade, FailedDownloadSaysSoAndKeepsTheRows) {
  startWindow();
  catalogue({entry("Cut", 1, 2, 0)});
  {
    tsrv::online_server_state& st = online();
    std::lock_guard<std::mutex> lock(server->mutex);
    st.ready_made["Cut"] = {{"queue-append.txt", bytes_of("<q>a</q>\n<a>b</a>\n")},
                                  {"big.png", std::vector<unsigned char>(10000, 7), 6000}};
  }
  readyMadeDbs window(w);
  harness::modalResponder responder;
  responder.ignoreTitle("Downloading Cut");
  responder.act(
      [&](FXTopWindow*) {
        select(&window, row_named(&window, "Cut"));
        EXPECT_TRUE(harness::click(window.downloadButton));
      },
      "download");
  responder.press("OK");
  responder.press("Close");
  window.execute(PLACEMENT_OWNER);
  ASSERT_GE(responder.seen().size(), 2u);
  EXPECT_EQ(responder.seen()[1].title, "Problem With Connection");
  EXPECT_EQ(responder.text(1), "Learning Database (Cut) not downloaded, there was a problem with network connection.");
  EXPECT_EQ(rows(&window).size(), 1u);
  // The text file alone would have given one item, but a failed download must add nothing to the
  // queue.
  EXPECT_EQ(queue_count(), 0);
}

TEST_F(ReadyMade, LinksOpenOnlyWebAddresses) {
  startWindow();
  // Stands in for the browser and logs its calls, so the test can read which addresses were
  // opened.
  const std::string log = harness::install_fake_program("sensible-browser");
  tsrv::catalogue_entry paid = entry("Paid", 1, 1, 0);
  paid.buy_link = "file:///etc/passwd";
  tsrv::catalogue_entry web = entry("Web", 1, 1, 0);
  web.buy_link = "https://shop.invalid/web";
  web.info = "http://info.invalid/web";
  tsrv::catalogue_entry secure = entry("Secure", 1, 1, 0);
  // An https address as info is shown in a box, while the http one of Web goes to the browser. A
  // buy link opens with https too.
  secure.info = "https://info.invalid/secure";
  catalogue({paid, web, secure});
  readyMadeDbs window(w);
  harness::modalResponder responder;
  responder.act(
      [&](FXTopWindow*) {
        select(&window, row_named(&window, "Paid"));
        EXPECT_TRUE(harness::click(window.buyAccessButton));  // refused with a box
        select(&window, row_named(&window, "Web"));
        EXPECT_TRUE(harness::click(window.buyAccessButton));
        EXPECT_TRUE(harness::click(window.moreInfoButton));
        select(&window, row_named(&window, "Secure"));
        EXPECT_TRUE(harness::click(window.moreInfoButton));  // shown as text
        EXPECT_TRUE(harness::click(window.licenseButton));
      },
      "links");
  responder.press("OK");
  responder.act([](FXTopWindow* top) { EXPECT_TRUE(harness::check_window(top, "readyMade-info")); }, "look");
  responder.press("Close");
  responder.press("Close");
  responder.press("Close");
  window.execute(PLACEMENT_OWNER);
  harness::pump(200);
  // Index 1 is the refusal, 2 and 3 are the look at the info box and its Close, 4 is the licence
  // and 5 the window itself.
  ASSERT_GE(responder.seen().size(), 6u);
  EXPECT_EQ(responder.seen()[1].title, "Buy Access");
  EXPECT_NE(responder.text(1).find("file:///etc/passwd"), std::string::npos);
  EXPECT_EQ(responder.seen()[2].title, "Secure - Info");
  EXPECT_NE(responder.text(2).find("https://info.invalid/secure"), std::string::npos);
  EXPECT_EQ(responder.seen()[4].title, "Secure - License");
  // The two web addresses: the browser runs detached.
  std::string opened;
  // The calls are joined before searching, so the checks do not depend on which browser process
  // logged first.
  for (const std::string& call : harness::wait_for_calls(log, 2)) opened += call + "\n";
  EXPECT_NE(opened.find("https://shop.invalid/web"), std::string::npos) << opened;
  EXPECT_NE(opened.find("http://info.invalid/web"), std::string::npos) << opened;
  EXPECT_EQ(opened.find("passwd"), std::string::npos) << opened;
}

TEST_F(ReadyMade, FetchFailureNamesThisWindow) {
  startWindow();
  {
    tsrv::refusing_port nobody;
    // Points the client at a port that refuses connections, so the fetch in the constructor fails.
    net_test_limits.port = nobody.port();
    readyMadeDbs window(w);
    EXPECT_NE(window.fetchResult, 0);
    harness::modalResponder responder;
    responder.press("OK");
    // After a failed fetch execute() shows only the error box and returns 1; the single entry in
    // seen() confirms that the window never ran its own loop.
    EXPECT_EQ(window.execute(PLACEMENT_OWNER), 1u);
    ASSERT_EQ(responder.seen().size(), 1u);
    EXPECT_EQ(responder.seen()[0].title, "Problem With Network Connection");
    EXPECT_EQ(responder.text(0), "There is a problem with network connection, the feature cannot be started right now.");
  }
  // A name with spaces cannot be resolved, which gives fetchResult -1 and a message of its own,
  // distinct from that of a refused connection.
  net_set_server_host("no such host!");
  readyMadeDbs window(w);
  EXPECT_EQ(window.fetchResult, -1);
  harness::modalResponder responder;
  responder.press("OK");
  window.execute(PLACEMENT_OWNER);
  ASSERT_EQ(responder.seen().size(), 1u);
  EXPECT_EQ(responder.text(0), "There is a problem with network connection (cannot resolve IP address), Ready-Made "
                               "Databases cannot be opened right now.");
  EXPECT_FALSE(window.shown());
}

}  // namespace
