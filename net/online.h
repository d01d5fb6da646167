// The small request-reply commands of the online knowledge base (2, 4, 5,
// 7-13) and the remote summary (15), each a free function over the one
// server session. Lists come back as null-terminated arrays of records, each
// record and the array malloc'd; the caller frees them (online_list_free).
#pragma once

#include <cstdint>
#include <ctime>

// Record layouts: fixed binary prefix, then a NUL-ended text.
constexpr int kCategoryLinePrefix = 4;    // u32 online category id
constexpr int kQuestionRecordPrefix = 12; // u32 item id, u32 parent item id, f32 evaluation
constexpr int kAnswerRecordPrefix = 4;    // u32 item id

// Views of the raw records (the bytes are little-endian on the wire; these
// read them portably).
typedef char online_category_line;
typedef char online_question_record;
typedef char online_answer_record;
uint32_t online_record_id(const char* record);
uint32_t online_question_parent(const online_question_record* record);
float online_question_evaluation(const online_question_record* record);
const char* online_category_name(const online_category_line* record);
const char* online_question_text(const online_question_record* record);
const char* online_answer_text(const online_answer_record* record);
void online_list_free(char** list);

struct remote_db_summary {
  uint32_t reserved1;
  uint32_t last_modification;  // 0: no database on the server
  uint32_t reserved2;
  uint32_t main_items;
  uint32_t queued_items;
  uint32_t media_files;
  uint16_t reviews_for_now;
};

// Results shared by several commands.
constexpr int kOnlineNoReply = -100;       // 11, 12 (deferred), 13: the reply did not come
// Commands 11, 13 and the deferred reply: no connection or login failed. Not
// a valid online id (those are positive) and not a refusal (negative).
constexpr int kOnlineNoSession = 0;
// Whether a result of commands 11, 12 (the deferred reply) or 13 names a new
// online item or category: not a refusal, a missing reply or no session.
inline bool online_id_valid(int result) { return result > kOnlineNoSession; }
constexpr int kOwnEvaluationNoReply = -4;  // command 4: no reply byte
constexpr int kOwnEvaluationAuthor = 7;
constexpr int kAnswerFailed = -2;          // command 10: the answer did not come whole

// Command 2, no login: the newest version text (empty for "400"), in a
// buffer valid until the next call; null when no connection.
const char* net_latest_version();
// Command 4: 0-5, 7 author, -1 no connection, -3 login failed, -4 no reply.
int net_own_evaluation(uint32_t item_id);
// Command 5: the new average; -1.0 no connection, -3.0 login failed, -4.0 no reply.
float net_evaluate_item(uint32_t item_id, int grade);
// Command 7 (and for a category other than 0 the request of command 8):
// record count, or -1/-3 (no connection), -100 login refused, -4 login
// failed, -1 when the reply did not come whole.
int qv_net_list_categories(online_category_line*** out, uint32_t category_id);
// The pending command-8 reply: count; -1 no connection or login failed; 0
// after a failed reply (empty array).
int qv_net_list_questions(online_question_record*** out);
// Command 9: as qv_net_list_questions.
int qv_net_list_answers(online_answer_record*** out, uint32_t category_id);
// Command 10: 0 with the text in *out (new allocation; stays null when the
// server sent no text), -1 no connection or login failed, kAnswerFailed when
// the answer came broken (nothing stored).
int qv_net_get_answer(char** out, uint32_t item_id);
// Command 11: the new online item id; negative = refused; kOnlineNoReply;
// kOnlineNoSession.
int net_publish_item(const char* question, const char* answer, int32_t parent);
// Command 12: 0 sent (or nothing sent for an empty text), 1 no connection or
// login failed. The reply waits for net_read_deferred_reply.
int net_publish_item_deferred(const char* question, const char* answer, int32_t category_id);
int net_read_deferred_reply();
// Command 13: the new online category id; negative = refused; kOnlineNoReply
// (also for a name over 255 bytes); kOnlineNoSession.
int net_create_category(int32_t parent, const char* name);
// Command 15: 0 filled; -1/-3 no connection; -10 refused; -11 login failed;
// 1 request not sent; 2 no length byte; 3 record not whole.
int net_remote_db_summary(remote_db_summary* out);
// The UTC offset byte of command 15: the local offset at that moment
// (daylight-saving time included) in whole hours toward zero, plus 24.
int utc_offset_byte(time_t now);

// Used by the ready-made catalogue commands as well.
// Standard opening: reuses or opens the connection and logs in. anonymous:
// commands 20 and 21, which work without an account. Returns 0, the
// net_connect result, login_refused or login_failed (and 1 for an anonymous
// command whose challenge did not come).
int online_open_session(bool test_peer, bool anonymous, int login_refused, int login_failed);
