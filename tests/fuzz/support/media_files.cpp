#include "fuzz/support/media_files.h"

#include <cctype>
#include <cstring>
#include <string>

#include "fuzz/support/baseline.h"
#include "fuzz/support/fuzz_db.h"
#include "net/media_exchange.h"

namespace fuzz {

void check_media_files(const char* what, bool queue_append) {
  for (const std::string& name : list_files(dirs().db)) {
    // A transfer's temporary file is its target's name + ".part-XXXXXX", six
    // letters or digits as mkstemp makes them; a name the server gave may
    // hold ".part-" too (in a directory, or as "x.part-1.png"), which is no
    // leftover.
    size_t part = name.rfind(".part-");
    bool temporary = part != std::string::npos && part + 12 == name.size();
    for (size_t i = part + 6; temporary && i < name.size(); ++i)
      temporary = isalnum(static_cast<unsigned char>(name[i])) != 0;
    FUZZ_CHECK(!temporary, "%s: a half-received file %s stayed", what, name.c_str());
    if (baseline_file_names().count(name) || (queue_append && name == "queue-append.txt")) continue;
    size_t dot = name.rfind('.');
    size_t slash = name.rfind('/');
    bool media = dot != std::string::npos && (slash == std::string::npos || dot > slash) &&
                 is_media_extension(name.c_str() + dot + 1);
    FUZZ_CHECK(media, "%s: the file %s was written into the database directory", what, name.c_str());
  }
  for (const std::string& name : list_files(dirs().root))
    FUZZ_CHECK(name.compare(0, 3, "db/") == 0 || name.compare(0, 3, "in/") == 0,
               "%s: the file %s was written outside the database directory", what, name.c_str());
}

}  // namespace fuzz
