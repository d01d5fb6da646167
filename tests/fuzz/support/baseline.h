// The small database the merge and network targets work against, and
// their seed generator records with: a few categories (one with a
// background picture), elements and queue items in them, sticks, items
// naming pictures and sounds, two user training cases, and those media
// files in the database directory. The same records every time, so a
// recorded server answer replays against what it was recorded for.
#pragma once

#include <set>
#include <string>

namespace fuzz {

// The store made the baseline (on an open database).
void build_baseline_store();
// The baseline's media files written into db/ (again), and every other
// file below db/ removed.
void restore_baseline_files();
// What every network input starts from: the database open with the
// baseline's store and files, the session without a connection.
void start_from_baseline();
// Names at the top of db/ that restore_baseline_files keeps.
const std::set<std::string>& baseline_file_names();

}  // namespace fuzz
