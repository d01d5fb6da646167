// Reader of the elements.xml dialect of core version 10 and less: a flat
// category list, attributes named tm_t_rpt/stm_t_rpt/l_ivl/rl_l_ivl, the
// category given by name in the item, and <Q>/<A> tags.
#pragma once

// Reads the old-dialect file at path into the emptied store; load_xml hands
// a file to it after closing its own stream. 0 on success, 1 on failure (no
// element left in memory).
int load_xml_old(const char* path);

// The old-dialect half of merge_db: reads directory + "elements.xml" into the
// open database with the day offset and copies the media its items name.
// Returns a merge_db code (0, 2, 3, 4 or 5).
int merge_old_xml(const char* directory);
