// Media and path functions: the file names that item texts name in their
// <img>/<snd> blocks, free names for media copies, copying the media of
// imported items, path forms, opening links and files with outside viewers,
// and the machine's power state.
#pragma once

#include <cstdint>
#include <string>

// Text between the first <img> and the next </img>; null when either is
// missing. The caller frees it.
char* img_tag_path(const char* text);
// img_tag_path, but null for an absolute name.
char* img_tag_relative_path(const char* text);
// True when the name (relative to the data directory, or absolute inside it)
// occurs in any item text or is a category's background image.
bool media_file_in_use(const char* path);
// The real path of a media name of the data directory, for an offer to
// delete its file: only a relative name without empty, "." or ".."
// components ('\' taken as '/'), a media file's name (media_name_allowed:
// never one of the database's own files), that resolves, links followed, to
// a regular file strictly inside the data directory. False for anything else.
bool media_file_real_path(const char* name, std::string& real);

// True for the image and sound extensions that outside names may bring in
// (any case).
bool is_media_extension(const char* extension);
// The one rule for a file name from outside (an imported or merged item, the
// synchronisation server) that is to become a file of the data directory:
// relative, with '/' or '\' separators, no empty, "." or ".." component, a
// media extension, and none of the database's own files (elements.*,
// queue.*, user_cases.*, weights.bin, lockfile, error.log, quotes.txt) at
// its top.
bool media_name_allowed(const std::string& relative_name);

bool is_image_ext(const char* ext);
bool is_sound_ext(const char* ext);

// A name in directory for a copy of source: the source's own name, or the
// first of name_0.ext, name_1.ext, ... that is free. When a candidate already
// holds an identical file (size and CRC-32), that name is used and same is
// set.
void find_media_copy_name(std::string& target, const char* directory, const char* source,
                          bool& same);
// CRC-32 of the file's bytes; an unreadable file gives the CRC of no bytes.
uint32_t file_crc32(const char* path);
// True when both files can be read and have the same size and CRC-32.
bool same_file_contents(const char* a, const char* b);
// Makes path free by inserting _0, _0_1, ... before its extension (the
// suffixes accumulate). True when it is still taken after limit tries.
bool unique_name_before_ext(std::string& path, int limit);
// Makes name free under directory as name_1, name_2, ...; name receives the
// file-name part of the free candidate. True when still taken.
bool unique_dir_name(const char* directory, std::string& name, int limit);

// The file name a picture's web address gives: the part after its last '/',
// percent-decoded ('+' a blank, '%' and two hexadecimal digits that byte; a
// '%' with fewer than two characters after it is dropped, one followed by two
// other characters kept). False when that name could
// leave the directory it is saved in or names no file: empty, "." or "..",
// or holding '/', '\' or a NUL byte.
bool picture_name_from_address(const char* address, std::string& name);

// The one test before a file that items named is offered for deletion:
// true only for a regular file that really lies (links resolved) inside the
// picture or the sound directory, or inside the data directory with a media
// file's name (media_name_allowed); never one of the database's own files,
// nothing outside. path is absolute or relative to the data directory;
// picture_dir and sound_dir are the settings' texts (absolute, or relative
// to the data directory; null or empty for none).
bool is_database_media_file(const char* path, const char* picture_dir, const char* sound_dir);

std::string dir_plus_file_name(const char* directory, const char* path);
void path_to_dir_form(std::string& path);
bool same_path(const char* a, const char* b);
// Two paths of one directory, compared by what they resolve to (links, ".",
// "..", a missing or doubled '/'); by same_path when either cannot be resolved.
bool same_directory(const char* a, const char* b);
bool is_relative_path(const char* path);

// Opens a web address or a file with the first viewer of a fixed list that
// is found on PATH (browsers, PDF viewers, image viewers), started directly
// with the address as its one argument. True when a program was started.
bool open_external(const char* address);

// True when running on battery; read at most every 20 seconds.
bool ac_adapter_offline();
// Tests point the power-state reader at their own directory (null: the
// system's) and drop the cached reading.
void ac_adapter_set_directory(const char* directory);

// Copies the first image and sound of the question and of the answer from
// source_dir into the data directory. Only names media_name_allowed takes
// that stay inside source_dir and land inside the data directory are copied;
// an existing file is never overwritten.
void copy_item_media(const char* question, const char* answer, const char* source_dir);
// Copies src to a new file dst (which must not exist). 0 on success.
int copy_file(const char* dst, const char* src);
