// The messages of the game service. Requests encode their fields after the
// body id; responses decode theirs and apply them in process(), which runs
// only after the whole frame decoded.
//
//   1001 qsgGSPUserInvalid_        response  -
//   1002 qsgGSPUserLogin           request   i32 service id, i32 version+2000,
//                                            i16 view size type, i32 channel
//                                            (negative as 0), text phone,
//                                            text device id, text user agent
//   1003 qsgGSPUserLogin_          response  i32 result, text message; when
//                                            result > 0: i64 user id, i16 n,
//                                            n x (text key, text value)
//   1004 qsgGSPUserDeviceInfo      request   i64 user id, text device id,
//                                            text user agent (proxied)
//   1005 qsgGSPUserDeviceInfo_     response  -
//   1100 qsgGSPUserGameProgress    request   i64 user id, i32 type, i32 value,
//                                            i32 force
//   1101 qsgGSPUserGameProgress_   response  i32 type, i32 value
//   1104 qsgGSPUserData            request   i64 user id, i16 kind, i32 key,
//                                            kind 1: i32 value, kind 2: text
//   1105 qsgGSPUserData_           response  -
//   1106 qsgGSPUserScore           request   i64 user id, i16 type, i32 score
//   1107 qsgGSPUserScore_          response  -
//   1108 qsgGSPUserScoreRankList   request   i64 user id, i16 count of ids
//   1109 qsgGSPUserScoreRankList_  response  i16 (not registered: skipped)
//
// qsgUserScoreRankList is the rank list's record, read and written with the
// same fields (see its class).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/base/ref.h"
#include "online/GSProtocol.h"

namespace quvora {

namespace gspid {
constexpr int16_t kUserInvalid = 1001;
constexpr int16_t kUserLogin = 1002;
constexpr int16_t kUserLoginReply = 1003;
constexpr int16_t kDeviceInfo = 1004;
constexpr int16_t kDeviceInfoReply = 1005;
constexpr int16_t kGameProgress = 1100;
constexpr int16_t kGameProgressReply = 1101;
constexpr int16_t kUserData = 1104;
constexpr int16_t kUserDataReply = 1105;
constexpr int16_t kUserScore = 1106;
constexpr int16_t kUserScoreReply = 1107;
constexpr int16_t kRankList = 1108;
constexpr int16_t kRankListReply = 1109;
}  // namespace gspid

// "QVSG_GAMEPROCESS_%i" for a progress type.
std::string gameProgressKey(int type);
// The progress types the game reports; only their confirmations are kept.
bool isReportedProgressType(int type);

class qsgGSPBody : public GSPBody {
 public:
  // "http://%s/gsi?%i-%i-%lli" with the endpoint, service id, body id and
  // user id; empty while no valid endpoint is set (online off).
  std::string getUrl() override;
  void process() override {}
  // Registers the response bodies 1001, 1003, 1005, 1101, 1105 and 1107.
  static void configGSP();
};

class qsgGSPUserInvalid_ : public qsgGSPBody {
 public:
  int16_t getId() override { return gspid::kUserInvalid; }
  static GSPBody* createInstance() { return new qsgGSPUserInvalid_(); }
};

class qsgGSPUserLogin : public qsgGSPBody {
 public:
  int16_t getId() override { return gspid::kUserLogin; }
  void encode(ByteBuffer* out) override;
};

class qsgGSPUserLogin_ : public qsgGSPBody {
 public:
  int16_t getId() override { return gspid::kUserLoginReply; }
  void decode(ByteBuffer* in) override;
  void process() override;
  static GSPBody* createInstance() { return new qsgGSPUserLogin_(); }

  int32_t result() const { return result_; }
  int64_t userId() const { return userId_; }

 private:
  int32_t result_ = 0;
  std::string message_;
  int64_t userId_ = 0;
  std::map<std::string, std::string> properties_;
};

class qsgGSPUserDeviceInfo : public qsgGSPBody {
 public:
  int16_t getId() override { return gspid::kDeviceInfo; }
  bool useProxy() override { return true; }
  void encode(ByteBuffer* out) override;
};

class qsgGSPUserDeviceInfo_ : public qsgGSPBody {
 public:
  int16_t getId() override { return gspid::kDeviceInfoReply; }
  static GSPBody* createInstance() { return new qsgGSPUserDeviceInfo_(); }
};

class qsgGSPUserGameProgress : public qsgGSPBody {
 public:
  qsgGSPUserGameProgress(int type, int value, int force) : type_(type), value_(value), force_(force) {}
  int16_t getId() override { return gspid::kGameProgress; }
  void encode(ByteBuffer* out) override;

 private:
  int type_, value_, force_;
};

class qsgGSPUserGameProgress_ : public qsgGSPBody {
 public:
  int16_t getId() override { return gspid::kGameProgressReply; }
  void decode(ByteBuffer* in) override;
  void process() override;
  static GSPBody* createInstance() { return new qsgGSPUserGameProgress_(); }

 private:
  int32_t type_ = 0;
  int32_t value_ = 0;
};

class qsgGSPUserData : public qsgGSPBody {
 public:
  static constexpr int16_t kIntKind = 1;
  static constexpr int16_t kTextKind = 2;
  qsgGSPUserData(int16_t kind, int key, int value, std::string text = std::string())
      : kind_(kind), key_(key), value_(value), text_(std::move(text)) {}
  int16_t getId() override { return gspid::kUserData; }
  void encode(ByteBuffer* out) override;

 private:
  int16_t kind_;
  int key_;
  int value_;
  std::string text_;
};

class qsgGSPUserData_ : public qsgGSPBody {
 public:
  int16_t getId() override { return gspid::kUserDataReply; }
  static GSPBody* createInstance() { return new qsgGSPUserData_(); }
};

class qsgGSPUserScore : public qsgGSPBody {
 public:
  qsgGSPUserScore(int16_t scoreType, int score) : scoreType_(scoreType), score_(score) {}
  int16_t getId() override { return gspid::kUserScore; }
  void encode(ByteBuffer* out) override;

 private:
  int16_t scoreType_;
  int score_;
};

class qsgGSPUserScore_ : public qsgGSPBody {
 public:
  int16_t getId() override { return gspid::kUserScoreReply; }
  static GSPBody* createInstance() { return new qsgGSPUserScore_(); }
};

// The rank-list request: the exchange is unfinished (the ids themselves are
// not sent and the reply is not registered), so no game code sends it.
class qsgGSPUserScoreRankList : public qsgGSPBody {
 public:
  static constexpr int kMaxIds = 10;
  // At most kMaxIds ids are kept.
  explicit qsgGSPUserScoreRankList(std::initializer_list<int> ids);
  int16_t getId() override { return gspid::kRankList; }
  void encode(ByteBuffer* out) override;
  int count() const { return count_; }
  int id(int i) const { return i >= 0 && i < count_ ? ids_[i] : 0; }

  // Sends a request for `first` and the ids after it up to the first 0, at
  // most kMaxIds in all: send(3, 8, 0). Type-checked: every id is an int,
  // and a missing 0 only ends the list at the last argument.
  template <class... More>
  static bool send(int first, More... more) {
    static_assert((std::is_convertible_v<More, int> && ...), "rank-list ids are ints");
    return sendIds({first, static_cast<int>(more)...});
  }
  // The same on a list: the first id, then the others until a 0.
  static bool sendIds(std::initializer_list<int> ids);

 private:
  int ids_[kMaxIds] = {};
  int count_ = 0;
};

// A rank list as the service writes it; no message carries it yet.
//   encode: i16 kind, i32 value, i64 longValue
//   decode: u8 flag (the rest follows only when it is 1), i32 value,
//           i64 longValue, i32 n, n x RankUser
class qsgUserScoreRankList {
 public:
  // One entry: i64 user id, text name, i32 value1, i32 value2.
  class RankUser : public engine::Ref {
   public:
    // Reads the entry from `in` (the service's name for its reader); false
    // when the buffer ends inside it.
    bool gspEncode(ByteBuffer* in);

    int64_t userId = 0;
    std::string name;
    int32_t value1 = 0;
    int32_t value2 = 0;
  };

  // The smallest entry on the wire: id, an empty name, two values.
  static constexpr int kLeastEntryBytes = 8 + 2 + 4 + 4;

  void gspEncode(ByteBuffer* out) const;
  // True when a whole list was read. A flag other than 1 reads nothing more
  // and leaves the record as it was (false). A list cut short, or a count
  // the bytes left cannot hold, sets the buffer's error and leaves no entries;
  // a count of 0 or less is an empty list.
  bool gspDecode(ByteBuffer* in);

  int16_t kind = 0;
  int32_t value = 0;
  int64_t longValue = 0;
  std::vector<engine::RefPtr<RankUser>> users;
};

class qsgGSPUserScoreRankList_ : public qsgGSPBody {
 public:
  int16_t getId() override { return gspid::kRankListReply; }
  void decode(ByteBuffer* in) override { in->readShort(); }
  static GSPBody* createInstance() { return new qsgGSPUserScoreRankList_(); }
};

}  // namespace quvora
