// The two files that hold the elements and the categories: elements.bin
// (compact, little-endian) and elements.xml (the same data as line-oriented
// XML). The queue is in queue_file.h, the training data in scheduler.h.
#pragma once

#include <cstdint>
#include <cstdio>

// elements.bin format version written and accepted.
constexpr int kBinVersion = 12;
// core_version written into elements.xml; files above it are refused, files
// at or below kOldXmlCoreVersion go to the old-dialect reader.
constexpr int kXmlCoreVersion = 12;
constexpr int kOldXmlCoreVersion = 10;

// Writes elements.bin and, unless bin_only, elements.xml. 0 all well; 1
// elements.bin failed; 2 elements.xml failed or a stale elements.tmp could
// not be removed. Both files are written before either is renamed into
// place, so a failed write replaces neither.
int save_elements(int bin_only);
// save_elements in its two steps, for a save that puts several files in
// place together (save_all). write_elements_temps writes and finishes the
// temporaries (same results; on failure they are removed);
// rename_elements_temps renames them into place, elements.bin first (1 or 2
// when a rename failed; what was not renamed is removed).
int write_elements_temps(int bin_only);
int rename_elements_temps(int bin_only);
void remove_elements_temps();
// elements.xml alone, through its temporary: 0 or 2.
int save_xml();
// Read into the emptied store; 0 on success, 1 on failure (no element left).
int load_bin(const char* path);
int load_xml(const char* path);

// "#rrggbb" of a colour with red in the low byte, in a static buffer.
const char* color_to_hex(uint32_t colour);
// The text after '#' as three hex pairs; 0xFF in the top byte.
uint32_t parse_color(const char* text);
// The first unsigned decimal number in text (0 and a warning when none).
unsigned long read_a_number(const char* text);
// Position of tag in line when no other '<' comes before it, else null.
const char* find_tag_first(const char* line, const char* tag);
// Whether the line opens the root element of an elements.xml: "<tellumo", or
// the "<quorvel" of older files. Every reader of the file takes both.
bool is_xml_root_line(const char* line);
// Reads a question or answer body that starts at start (the text after <q>
// or <a>) and may go on over further lines of file, up to end_tag. The body
// is read whole, its CDATA sections joined, and then cut to the store's
// limit (with a warning). Returns a new text (free()) or null on failure.
char* extract_cdata(const char* start, FILE* file, const char* end_tag);
// The first "</a>" that does not close an "<a href=" link, or null.
const char* find_answer_end(const char* text);
// A new copy of the text between the first start tag and the next end tag.
char* tag_content_dup(const char* text, const char* start_tag, const char* end_tag);
// The stack of open <category> elements of the XML readers; the bottom entry
// -1 stands for "outside every category".
void category_stack_reset();
int category_stack_push(const char* name);
int category_stack_pop();
// The category items are read into: the top of the stack, 0 when none open.
int category_stack_current();
