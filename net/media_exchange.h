// Media file exchange: the scan that lists the image and sound files the
// database uses, the four phases of the exchange that follows a
// synchronisation with media (command 18), and the raw file transfers that
// the exchange and the ready-made download share.
#pragma once

#include <cstdint>
#include <string>

#include "engine/media.h"

// One entry of the media list.
struct media_file {
  char* name;          // relative to the data directory, '/' separators
  char* path;          // full path as found in the data directory
  uint16_t name_len;
  uint32_t size;       // bytes
  uint32_t mtime;      // Unix seconds
};

// Results of media_exchange.
enum media_exchange_result {
  kMediaDone = 1,
  kMediaCancelled = 2,
  kMediaFailed = 3,   // the connection dropped
};

// Results of receiveFile.
enum receive_file_result {
  kReceiveWritten = 0,
  kReceiveSkipped = 1,   // the bytes were read and discarded
  kReceiveBroken = 2,    // the transfer failed
};

// Runs after the synchronisation's records on the session's connection.
// Counters may be null. Returns a media_exchange_result.
int media_exchange(int* received, int* sent, int* too_big, int shrink_kib);

// Builds the media names and the media list; returns the number of listed files.
int media_scan();
// media_scan in the form the session's deferred tasks take.
void media_scan_task();
void set_media_size_limit(int kib);
int media_rejected_count();
void media_list_free();
int media_list_count();
const media_file* media_list_entry(int index);

// The names the database's texts and categories use.
int media_name_add(const char* name);      // 0 added, 1 already present
bool media_name_used(const char* name);
void media_names_from_text(const char* text);
void media_name_tree_free();

// Whether the server may write the file of this relative name ('/' or '\'
// separators) into the data directory: a file media_name_allowed takes
// (engine/media.h), or "queue-append.txt" at the top when allow_queue_append.
// On true, full_path receives the target. A name holding a NUL byte is
// refused.
bool media_target_allowed(const std::string& relative_name, bool allow_queue_append,
                          std::string& full_path);

// Sends the file's bytes raw; the number of bytes sent, -1 when it cannot be
// opened.
long send_file(int socket, const char* path);
// Receives size bytes into path (through a temporary file that replaces the
// old one only when complete). Without overwrite an existing file is kept
// and the bytes discarded. Returns a receive_file_result.
int receiveFile(int socket, const char* path, uint32_t size, int overwrite);
// Reads and drops size bytes; false when the transfer broke.
bool discard_netdata(int socket, uint32_t size);
