// A minimal HTTP/1.0 client that fetches one http:// address into a file,
// on the session's connect, waits, stall limit and cancel flag, with a socket
// of its own (the synchronisation server's connection is never touched).
// http_get_file itself is declared in net_api.h.
#pragma once

#include "net/net_api.h"

enum http_result {
  kHttpDone = 0,
  kHttpNotHttp = 1,          // the address does not begin with "http://"
  kHttpNoPath = 4,           // no "/" after the host
  kHttpNoHost = 5,           // the host name cannot be resolved
  kHttpNoConnection = 6,
  kHttpSendFailed = 7,
  kHttpHeaderFailed = 8,     // before a length was found
  kHttpBadStatus = 9,        // a status other than 2xx (a redirect not followed included)
  kHttpTooManyRedirects = 10,
  kHttpHeaderRestFailed = 11,
  kHttpBodyFailed = 12,      // a body of known length was cut short
  kHttpBodyBroken = 13,      // a body of unknown length ended by a failure, not by the close
  kHttpCannotCreate = 14,
};

constexpr int kHttpMaxRedirects = 2;
constexpr int kHttpLineBytes = 512;

int http_get(const char* address, const char* target, int depth);
// One header line, lower-cased, carriage returns dropped, ending in "\n";
// null when the connection failed.
char* http_readline_lowercase(int socket, char line[kHttpLineBytes]);

// The port the client connects to; tests point it at their loopback server.
extern int http_port;
// The longest one download may take, redirects included, however steadily
// the bytes arrive (the session's stall limit ends a transfer that stops).
constexpr int kHttpRequestLimitMs = 120000;
extern int http_request_limit_ms;
// The longest header accepted, in bytes.
constexpr int kHttpHeaderLimitBytes = 65536;
// How a request reaches its host: resolves the name and connects to
// http_port; the connected socket, or minus kHttpNoHost or
// kHttpNoConnection. The fuzzer replaces it to answer from a byte buffer.
extern int (*http_connect)(const char* host);
