// What the engine, the application frame and the batch command line call of
// the network client: credentials, the server's address and host, closing and
// cancelling the session, the wait callback, and the synchronisation entry
// points. Nothing here needs the toolkit; the GUI commands of the main window
// live with the window. None of these functions throws.
#pragma once

// Credentials of the sync account (settings "SETTINGS" name and key). At most
// 63 bytes of the name and 15 of the password are kept.
void net_set_login(const char* name, const char* password);
const char* net_login_name();
const char* net_password();   // never log or show it
bool net_no_credentials();    // name or password empty
void net_clear_credentials();

// The last resolved dotted IPv4 address of the server (setting
// "Network"/last_tlsrv_ip), at most 15 characters; empty when none.
void set_server_address(const char* address);
const char* server_address();

// The server's host name (setting "Network"/server_host). The built-in
// default is kDefaultServerHost.
extern const char* const kDefaultServerHost;
constexpr const char* kServerHostKey = "server_host";
void net_set_server_host(const char* host);
const char* net_server_host();

// Closes the connection (if any) and forgets the login; returns the result of
// close(), 0 when there was nothing to close.
int net_close();
// Every running network wait returns at its next slice and the operation
// ends with its cancelled result (25 for a synchronisation).
void net_cancel();
// The span in which a person can cancel (the progress box is up): the flag is
// cleared when it begins and when it ends, and nothing run inside it clears
// the flag, so a Cancel pressed at any step (before the first connect,
// between two commands of one transfer) ends the operation. Outside it every
// command starts by dropping a cancel left over from an earlier one.
void net_begin_cancellable();
void net_end_cancellable();
// Called between the slices of every network wait; null for none.
void net_set_idle_callback(void (*callback)());

// Sync results returned by netsync / netsync_no_media.
enum sync_result {
  kSyncDone = 0,
  kSyncNoName = 1,
  kSyncNoConnection = 2,
  kSyncNotAuthorised = 3,
  kSyncDirectionUnclear = 4,
  kSyncConnectionBroken = 5,
  kSyncNoServerDatabase = 7,
  kSyncNeverModified = 8,
  kSyncInSync = 9,
  kSyncClockWrong = 10,
  kSyncCopiedFromServer = 11,
  kSyncCopiedToServer = 12,
  kSyncCancelled = 25,
  // negative: minus the server database's time_of_start
};

// Directions: 0 automatic, 1 import, 2 export, 3 forced import, 4 forced export.
// The media counters: media_received null = no media exchange.
int netsync(int direction, int consent, int* media_received, int* media_sent,
            int* media_too_big, int media_limit_kib, int media_shrink_kib,
            int* media_result);
int netsync_no_media(int direction, int consent);

// HTTP/1.0 download of an http:// address into the target file (net/http_get.cpp).
int http_get_file(const char* address, const char* target);
