// The online knowledge-base commands (2, 4, 5, 7-13) and the remote summary
// (15). Each is one request and one reply on the session's connection
// (command 12 leaves its reply for net_read_deferred_reply); the catalogue
// commands 20 and 21 live in ready_made.cpp and share the opening here.
//
// Design notes
// - Record streams (7, 8, 9): u16-length chunks carrying one zlib stream,
//   ended by a zero-length chunk; the inflated bytes are records of a fixed
//   binary prefix, a text and a terminator byte (10 for 7, 3 for 8 and 9).
//   They are cut out of one 64 KiB window; a record that does not fit cannot
//   be valid and fails the reply.
// - A reply is complete only when its zlib stream has ended: a cut or
//   corrupt stream is a failure, never a shorter list.
// - Texts written by other people never bring <exec> blocks into this
//   program: they are stripped as the records arrive.
// - Failure results never collide with valid values: online ids are
//   positive, refusals negative, so "no session" is 0 for 11-13.
#include "net/online.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include <zlib.h>

#include "engine/exec_tags.h"
#include "engine/lifecycle.h"
#include "engine/selection.h"
#include "net/session.h"

namespace {

constexpr int kChunkInputBytes = 65535;
constexpr int kWindowBytes = 65536;
constexpr int kVersionBytes = 8;
constexpr char kCategoryTerminator = 10;
constexpr char kItemTerminator = 3;
// Bounds on what a server may make us hold.
constexpr size_t kMaxRecords = 1u << 20;
constexpr size_t kMaxRecordBytes = 64u << 20;  // all records of one reply together
constexpr size_t kMaxAnswerBytes = 1u << 20;
constexpr int kMaxCategoryNameBytes = 255;
constexpr int kSummaryRecordBytes = 26;
constexpr int kHourSeconds = 3600;
constexpr int kUtcOffsetBias = 24;
constexpr int kLoginRefused = -1;  // net_login's answer for "ER 401" or no credentials
// What online_open_session gives for a failed login where a command tells
// that apart from a failed connection (net_connect results are never positive).
constexpr int kLoginFailedMark = 1000;

char version_text[kVersionBytes + 1];

int socket_fd() { return net_session.socket; }

void send_request(const unsigned char* bytes, int count) {
  send_netdata(socket_fd(), bytes, count);
}

void request_u32(unsigned char command, uint32_t value, unsigned char out[5]) {
  out[0] = command;
  put_u32(out + 1, value);
}

bool read_i32(int32_t* value) {
  unsigned char raw[4];
  if (read_netdata(socket_fd(), raw, 4) != 4) return false;
  *value = static_cast<int32_t>(get_u32(raw));
  return true;
}

const char* zlib_error_name(int rc) {
  switch (rc) {
    case Z_DATA_ERROR: return "Z_DATA_ERROR";
    case Z_NEED_DICT: return "Z_NEED_DICT";
    case Z_MEM_ERROR: return "Z_MEM_ERROR";
    case Z_STREAM_ERROR: return "Z_STREAM_ERROR";
    default: return "Z_ERRNO";
  }
}

void log_zlib_error(const char* function, int rc, bool final_inflate) {
  // The memory error of an answer-list chunk has always been logged with a
  // blank before the comma; log readers match the line as it is.
  if (rc == Z_MEM_ERROR && !final_inflate && strcmp(function, "qv_net_list_answers") == 0) {
    log_error("qv_net_list_answers(),Z_MEM_ERROR ,A1");
    return;
  }
  log_error("%s(),%s,%s", function, zlib_error_name(rc), final_inflate ? "A0" : "A1");
}

bool is_inflate_error(int rc) { return rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR; }

// A growing null-terminated array of malloc'd records.
struct record_list {
  std::vector<char*> records;
  void free_all() {
    for (char* r : records) free(r);
    records.clear();
  }
  char** release() {
    char** array = static_cast<char**>(xmalloc((records.size() + 1) * sizeof(char*)));
    for (size_t i = 0; i < records.size(); i++) array[i] = records[i];
    array[records.size()] = nullptr;
    records.clear();
    return array;
  }
};

// Reads one record stream (commands 7, 8, 9) off the connection.
class record_stream_reader {
 public:
  record_stream_reader(const char* function, int prefix, char terminator, bool strip_exec)
      : function_(function), prefix_(prefix), terminator_(terminator), strip_exec_(strip_exec) {
    in_ = static_cast<unsigned char*>(xmalloc(kChunkInputBytes));
    window_ = static_cast<char*>(xmalloc(kWindowBytes + 1));
    memset(&z_, 0, sizeof z_);
    ok_ = inflateInit(&z_) == Z_OK;
  }
  ~record_stream_reader() {
    if (ok_) inflateEnd(&z_);
    free(in_);
    free(window_);
    list.free_all();
  }
  // before_first_chunk runs once, when the first non-empty chunk has been
  // announced; returning false fails the reply. True when the reply came whole.
  template <typename Hook>
  bool read(Hook before_first_chunk) {
    if (!ok_) return false;
    bool first = true;
    for (;;) {
      unsigned char length[2];
      if (read_netdata(socket_fd(), length, 2) != 2) return false;
      int n = get_u16(length);
      if (n == 0) return finish();
      if (first && !before_first_chunk()) return false;
      first = false;
      if (read_netdata(socket_fd(), in_, n) != n) return false;
      if (!inflate_chunk(n)) return false;
    }
  }
  record_list list;

 private:
  bool inflate_chunk(int n) {
    if (ended_) return true;  // bytes behind the stream's end carry nothing
    z_.next_in = in_;
    z_.avail_in = static_cast<uInt>(n);
    for (;;) {
      if (pending_ >= kWindowBytes) return false;
      z_.next_out = reinterpret_cast<Bytef*>(window_ + pending_);
      z_.avail_out = static_cast<uInt>(kWindowBytes - pending_);
      int rc = inflate(&z_, Z_NO_FLUSH);
      if (is_inflate_error(rc)) {
        log_zlib_error(function_, rc, false);
        return false;
      }
      bool filled = z_.avail_out == 0;
      if (!cut(kWindowBytes - pending_ - static_cast<int>(z_.avail_out))) return false;
      if (rc == Z_STREAM_END) {
        ended_ = true;
        return true;
      }
      if (!filled) return true;
    }
  }

  bool finish() {
    if (!ended_) {
      if (pending_ >= kWindowBytes) return false;
      z_.next_in = in_;
      z_.avail_in = 0;
      z_.next_out = reinterpret_cast<Bytef*>(window_ + pending_);
      z_.avail_out = static_cast<uInt>(kWindowBytes - pending_);
      int rc = inflate(&z_, Z_FINISH);
      if (is_inflate_error(rc)) {
        log_zlib_error(function_, rc, true);
        return false;
      }
      if (!cut(kWindowBytes - pending_ - static_cast<int>(z_.avail_out))) return false;
      // A stream that the server never finished was cut short.
      if (rc != Z_STREAM_END) return false;
      ended_ = true;
    }
    // Bytes of a record that never got its terminator: the reply is broken.
    return pending_ == 0;
  }

  bool cut(int produced) {
    int length = pending_ + produced;
    window_[length] = 0;
    int pos = 0;
    while (length - pos > prefix_) {
      char* start = window_ + pos;
      char* end = static_cast<char*>(memchr(start + prefix_, terminator_, length - pos - prefix_));
      if (!end) break;
      *end = 0;
      size_t size = static_cast<size_t>(end - start) + 1;
      record_bytes_ += size;
      if (list.records.size() >= kMaxRecords || record_bytes_ > kMaxRecordBytes) return false;
      char* record = static_cast<char*>(xmalloc(size));
      memcpy(record, start, size);
      if (strip_exec_) exec_tags_strip(record + prefix_);
      list.records.push_back(record);
      pos = static_cast<int>(end - window_) + 1;
    }
    memmove(window_, window_ + pos, static_cast<size_t>(length - pos));
    pending_ = length - pos;
    return true;
  }

  const char* function_;
  int prefix_;
  char terminator_;
  bool strip_exec_;
  z_stream z_;
  bool ok_ = false;
  bool ended_ = false;
  unsigned char* in_;
  char* window_;
  int pending_ = 0;
  size_t record_bytes_ = 0;
};

// Commands 8 and 9: the reply into *out; failed replies give an empty array.
int read_item_records(char*** out, const char* function, int prefix) {
  record_stream_reader reader(function, prefix, kItemTerminator, true);
  bool whole = reader.read([] { return true; });
  if (!whole) {
    reader.list.free_all();
    net_close();  // the rest of a broken reply would be read as the next one
  }
  int count = static_cast<int>(reader.list.records.size());
  *out = reader.list.release();
  return count;
}

// Commands 12 and 13 and the deferred reply: 0 or 1.
int direct_open(bool clear_cancel) {
  if (clear_cancel) net_drop_stale_cancel();
  // A used connection that is not logged in has spent its challenge.
  if (net_session.socket >= 0 && !net_session.logged_in) net_close();
  if (net_session.socket < 0) {
    hostent* entry = net_resolve_host(net_server_host());
    if (!entry) return 1;
    int s = tcp_connect(entry, net_test_limits.port);
    if (s < 0) return 1;
    net_session.socket = s;
    net_session.logged_in = 0;
  }
  if (!net_session.logged_in) {
    if (net_login(socket_fd()) != 0) {
      net_close();
      return 1;
    }
    net_session.logged_in = 1;
  }
  return 0;
}

// u32 length and the zlib form of text, appended to request.
void append_compressed(std::vector<unsigned char>& request, const char* text) {
  uLong length = static_cast<uLong>(strlen(text));
  uLongf size = compressBound(length);
  std::vector<unsigned char> packed(size);
  if (compress(packed.data(), &size, reinterpret_cast<const Bytef*>(text), length) != Z_OK) size = 0;
  size_t at = request.size();
  request.resize(at + 4 + size);
  put_u32(&request[at], static_cast<uint32_t>(size));
  memcpy(&request[at + 4], packed.data(), size);
}

void send_publish_request(unsigned char command, int32_t target, const char* question,
                          const char* answer) {
  std::vector<unsigned char> request(5);
  request[0] = command;
  put_u32(&request[1], static_cast<uint32_t>(target));
  append_compressed(request, question ? question : "");
  append_compressed(request, answer ? answer : "");
  send_request(request.data(), static_cast<int>(request.size()));
}

int32_t read_reply_or(int32_t failure) {
  int32_t value;
  return read_i32(&value) ? value : failure;
}

}  // namespace

// ---- record views ----

uint32_t online_record_id(const char* record) {
  return get_u32(reinterpret_cast<const unsigned char*>(record));
}
uint32_t online_question_parent(const online_question_record* record) {
  return get_u32(reinterpret_cast<const unsigned char*>(record) + 4);
}
float online_question_evaluation(const online_question_record* record) {
  return get_f32(reinterpret_cast<const unsigned char*>(record) + 8);
}
const char* online_category_name(const online_category_line* record) {
  return record + kCategoryLinePrefix;
}
const char* online_question_text(const online_question_record* record) {
  return record + kQuestionRecordPrefix;
}
const char* online_answer_text(const online_answer_record* record) {
  return record + kAnswerRecordPrefix;
}
void online_list_free(char** list) {
  if (!list) return;
  for (char** p = list; *p; p++) free(*p);
  free(list);
}

// ---- opening ----

int online_open_session(bool test_peer, bool anonymous, int login_refused, int login_failed) {
  if (test_peer && net_session.socket >= 0 && net_peer_closed(net_session.socket)) net_close();
  bool anonymous_now = anonymous && net_no_credentials();
  // The server sends its challenge once, on accept: a used connection that
  // is not logged in cannot log in any more.
  if (!anonymous_now && net_session.socket >= 0 && !net_session.logged_in) net_close();
  bool fresh = net_session.socket < 0;
  int rc = net_connect();
  if (rc != 0) return rc;
  if (anonymous_now) {
    if (!fresh) return 0;
    unsigned char challenge[kChallengeBytes];
    if (read_netdata(socket_fd(), challenge, kChallengeBytes) != kChallengeBytes) {
      net_close();
      return 1;
    }
    return 0;
  }
  if (!net_session.logged_in) {
    int login = net_login(socket_fd());
    if (login != 0) {
      net_close();
      return login == kLoginRefused ? login_refused : login_failed;
    }
    net_session.logged_in = 1;
  }
  return 0;
}

// ---- commands ----

const char* net_latest_version() {
  const unsigned char command = 2;
  bool opened = false;
  if (net_session.socket >= 0) {
    if (send_netdata(socket_fd(), &command, 1) != 1) {
      net_close();
      return nullptr;
    }
  } else {
    if (net_connect() < 0) return nullptr;
    opened = true;
    unsigned char challenge[kChallengeBytes];
    if (send_netdata(socket_fd(), &command, 1) != 1 ||
        read_netdata(socket_fd(), challenge, kChallengeBytes) != kChallengeBytes) {
      net_close();
      return nullptr;
    }
  }
  memset(version_text, 0, sizeof version_text);
  read_netdata(socket_fd(), version_text, kVersionBytes);  // a short reply keeps what came
  version_text[kVersionBytes] = 0;
  if (strcmp(version_text, "400") == 0) version_text[0] = 0;
  if (opened) net_close();
  return version_text;
}

int net_own_evaluation(uint32_t item_id) {
  int rc = online_open_session(false, false, kLoginFailedMark, kLoginFailedMark);
  if (rc == kLoginFailedMark) return -3;
  if (rc != 0) return -1;
  unsigned char request[5];
  request_u32(4, item_id, request);
  send_request(request, 5);
  signed char grade;
  if (read_netdata(socket_fd(), &grade, 1) != 1) return kOwnEvaluationNoReply;
  return grade;
}

float net_evaluate_item(uint32_t item_id, int grade) {
  int rc = online_open_session(false, false, kLoginFailedMark, kLoginFailedMark);
  if (rc == kLoginFailedMark) return -3.0f;
  if (rc != 0) return -1.0f;
  unsigned char request[6];
  request_u32(5, item_id, request);
  request[5] = static_cast<unsigned char>(grade);
  send_request(request, 6);
  unsigned char raw[4];
  if (read_netdata(socket_fd(), raw, 4) != 4) return -4.0f;
  return get_f32(raw);
}

int qv_net_list_categories(online_category_line*** out, uint32_t category_id) {
  int rc = online_open_session(true, false, -100, -4);
  if (rc != 0) return rc;
  unsigned char request[5];
  request_u32(7, category_id, request);
  if (send_netdata(socket_fd(), request, 5) != 5) {
    net_close();
    rc = online_open_session(true, false, -100, -4);
    if (rc != 0) return rc;
    if (send_netdata(socket_fd(), request, 5) != 5) return -1;
  }
  record_stream_reader reader("qv_net_list_categories", kCategoryLinePrefix, kCategoryTerminator,
                              false);
  // The questions of the same category are asked for as soon as the
  // categories start to arrive, so the server prepares them meanwhile.
  bool whole = reader.read([category_id] {
    if (category_id == 0) return true;
    unsigned char questions[5];
    request_u32(8, category_id, questions);
    return send_netdata(socket_fd(), questions, 5) == 5;
  });
  *out = nullptr;
  if (!whole) {
    net_close();
    return -1;
  }
  int count = static_cast<int>(reader.list.records.size());
  *out = reader.list.release();
  return count;
}

int qv_net_list_questions(online_question_record*** out) {
  if (online_open_session(true, false, -1, -1) != 0) return -1;
  return read_item_records(out, "qv_net_list_questions", kQuestionRecordPrefix);
}

int qv_net_list_answers(online_answer_record*** out, uint32_t category_id) {
  if (online_open_session(true, false, -1, -1) != 0) return -1;
  unsigned char request[5];
  request_u32(9, category_id, request);
  send_request(request, 5);
  return read_item_records(out, "qv_net_list_answers", kAnswerRecordPrefix);
}

int qv_net_get_answer(char** out, uint32_t item_id) {
  if (online_open_session(true, false, -1, -1) != 0) return -1;
  unsigned char request[5];
  request_u32(10, item_id, request);
  send_request(request, 5);

  z_stream z = {};
  if (inflateInit(&z) != Z_OK) return kAnswerFailed;
  std::vector<unsigned char> in(kChunkInputBytes);
  std::vector<char> text;
  unsigned char block[kChunkInputBytes];
  bool ended = false, failed = false;
  for (;;) {
    unsigned char length[2];
    if (read_netdata(socket_fd(), length, 2) != 2) {
      failed = true;
      break;
    }
    int n = get_u16(length);
    bool final_inflate = n == 0;
    if (!final_inflate && read_netdata(socket_fd(), in.data(), n) != n) {
      failed = true;
      break;
    }
    if (ended) {
      if (final_inflate) break;
      continue;
    }
    z.next_in = in.data();
    z.avail_in = static_cast<uInt>(final_inflate ? 0 : n);
    int rc;
    do {
      z.next_out = block;
      z.avail_out = sizeof block;
      rc = inflate(&z, final_inflate ? Z_FINISH : Z_NO_FLUSH);
      if (is_inflate_error(rc)) {
        log_zlib_error("qv_net_get_answer", rc, final_inflate);
        break;
      }
      text.insert(text.end(), reinterpret_cast<char*>(block),
                  reinterpret_cast<char*>(block) + (sizeof block - z.avail_out));
    } while (rc == Z_OK && z.avail_out == 0 && text.size() <= kMaxAnswerBytes);
    if (is_inflate_error(rc) || text.size() > kMaxAnswerBytes) {
      failed = true;
      break;
    }
    if (rc == Z_STREAM_END) ended = true;
    if (final_inflate) {
      failed = !ended;  // the server stopped before its stream was finished
      break;
    }
  }
  inflateEnd(&z);
  if (failed) {
    net_close();
    return kAnswerFailed;
  }
  if (!text.empty()) {
    char* answer = static_cast<char*>(xmalloc(text.size() + 1));
    memcpy(answer, text.data(), text.size());
    answer[text.size()] = 0;
    exec_tags_strip(answer);
    *out = answer;
  }
  return 0;
}

int net_publish_item(const char* question, const char* answer, int32_t parent) {
  if (online_open_session(true, false, 1, 1) != 0) return kOnlineNoSession;
  send_publish_request(11, parent, question, answer);
  return read_reply_or(kOnlineNoReply);
}

int net_publish_item_deferred(const char* question, const char* answer, int32_t category_id) {
  if (!question || !*question || !answer || !*answer) return 0;
  if (direct_open(true) != 0) return 1;
  send_publish_request(12, category_id, question, answer);
  return 0;
}

int net_read_deferred_reply() {
  if (direct_open(false) != 0) return kOnlineNoSession;
  return read_reply_or(kOnlineNoReply);
}

int net_create_category(int32_t parent, const char* name) {
  size_t length = name ? strlen(name) : 0;
  if (length > kMaxCategoryNameBytes) {
    log_error("Too long category name (%s)", name);
    return kOnlineNoReply;
  }
  if (direct_open(true) != 0) return kOnlineNoSession;
  std::vector<unsigned char> request(6 + length);
  request[0] = 13;
  put_u32(&request[1], static_cast<uint32_t>(parent));
  request[5] = static_cast<unsigned char>(length);
  if (length) memcpy(&request[6], name, length);
  send_request(request.data(), static_cast<int>(request.size()));
  return read_reply_or(kOnlineNoReply);
}

int utc_offset_byte(time_t now) {
  tm local;
  localtime_r(&now, &local);
  return static_cast<int>(local.tm_gmtoff / kHourSeconds) + kUtcOffsetBias;
}

int net_remote_db_summary(remote_db_summary* out) {
  int rc = online_open_session(false, false, -10, -11);
  if (rc != 0) return rc;
  int hour = 3, minute = 30;
  get_day_start(&hour, &minute);
  unsigned char request[4] = {15, static_cast<unsigned char>(utc_offset_byte(time(nullptr))),
                              static_cast<unsigned char>(hour), static_cast<unsigned char>(minute)};
  if (send_netdata(socket_fd(), request, 4) != 4) return 1;
  unsigned char length;
  if (read_netdata(socket_fd(), &length, 1) != 1) return 2;
  unsigned char record[256];
  if (length > 0 && read_netdata(socket_fd(), record, length) != length) return 3;
  if (length < kSummaryRecordBytes) return 3;
  int offset = 0;
  unpack_bytes(&out->reserved1, 4, record, &offset);
  unpack_bytes(&out->last_modification, 4, record, &offset);
  unpack_bytes(&out->reserved2, 4, record, &offset);
  unpack_bytes(&out->main_items, 4, record, &offset);
  unpack_bytes(&out->queued_items, 4, record, &offset);
  unpack_bytes(&out->reviews_for_now, 2, record, &offset);
  unpack_bytes(&out->media_files, 4, record, &offset);
  return 0;
}
