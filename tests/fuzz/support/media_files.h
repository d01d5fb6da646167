// What the network may leave in the database directory: the baseline's
// files and media files (by extension) only, below the directory, and no
// half-received file (a name ending in ".part-XXXXXX").
#pragma once

namespace fuzz {

// queue_append: "queue-append.txt" may stay at the top (a ready-made
// download that broke off leaves it for the next one to remove).
void check_media_files(const char* what, bool queue_append = false);

}  // namespace fuzz
