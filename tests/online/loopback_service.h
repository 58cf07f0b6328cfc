// A small game-service double for the online tests: an HTTP/1.1 server on
// 127.0.0.1 only, one thread per connection, every connection answered and
// closed. It decodes the request frames with its own reader (nothing shared
// with the client's code), records what came in, and answers like the
// service, or by a scripted rule matched on (body id, occurrence).
//
// Bounded in time: sockets poll with deadlines, scripted stalls stop at
// shutdown, and the server stops accepting after two minutes.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace qvtest {

using Bytes = std::vector<uint8_t>;

// "EE 00 0A" → bytes.
Bytes hex(const std::string& text);
std::string toHex(const Bytes& bytes);
// The same for the client's byte vectors.
std::vector<char> hexChars(const std::string& text);
std::string toHex(const std::vector<char>& bytes);

// Independent big-endian encoder for replies.
struct FrameWriter {
  Bytes payload;
  FrameWriter& i16(int v);
  FrameWriter& i32(int64_t v);
  FrameWriter& i64(int64_t v);
  FrameWriter& text(const std::string& s);
  // The low `bytes` bytes of v, most significant first.
  FrameWriter& big(int64_t v, int bytes);
  // EE, length, the payload (which starts with the id).
  Bytes frame() const;
};
Bytes frame(int id, FrameWriter fields = FrameWriter());
Bytes concat(std::initializer_list<Bytes> parts);

struct Received {
  std::string method;
  std::string target;
  bool absoluteForm = false;
  std::map<std::string, std::string> headers;  // lower-case names
  int sid = -1;
  int bid = -1;
  long long uid = 0;
  Bytes body;
  // Decoded fields in wire order, or the reason they could not be.
  std::vector<std::string> fields;
  std::string decodeError;
};

struct Action {
  enum Kind { kNormal, kReply, kRaw, kStall, kTrickle, kCloseNow };
  Kind kind = kNormal;
  int status = 200;
  Bytes body;
  std::vector<std::string> headers;
  std::string raw;
  int millis = 0;    // stall length, or the pause between trickled bytes
  int declared = 0;  // trickle: the Content-Length announced

  static Action normal() { return Action(); }
  static Action reply(int status, Bytes body, std::vector<std::string> headers = {});
  static Action rawText(std::string text);
  static Action stall(int millis);
  static Action trickle(int declared, int millisPerByte);
  static Action closeNow();
};

class LoopbackService {
 public:
  LoopbackService();
  ~LoopbackService();
  LoopbackService(const LoopbackService&) = delete;
  LoopbackService& operator=(const LoopbackService&) = delete;

  int port() const { return port_; }
  std::string endpoint() const { return "127.0.0.1:" + std::to_string(port_); }

  // occurrence 0 matches every request of the id.
  void addRule(int bid, int occurrence, Action action);
  void setLoginUid(long long uid) { loginUid_ = uid; }
  void setLoginPairs(std::vector<std::pair<std::string, std::string>> pairs);
  void setRefuseLogin(bool refuse) { refuse_ = refuse; }

  std::vector<Received> received() const;
  size_t count() const;
  size_t countOf(int bid) const;
  // Waits (bounded) until `n` requests have been recorded.
  bool waitFor(size_t n, int timeoutMs = 8000) const;

  // A loopback port that refuses connections: bound for the whole run, never
  // listening.
  static int closedPort();

 private:
  void acceptLoop();
  void serve(int fd);
  Action choose(const Received& r);
  Bytes normalReply(const Received& r) const;
  void record(Received r);
  // Sleeps up to `millis`, cut short by shutdown.
  void pause(int millis) const;

  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread acceptor_;
  std::mutex threadsMutex_;
  std::list<std::thread> threads_;

  mutable std::mutex mutex_;
  mutable std::condition_variable cv_;
  std::vector<Received> received_;
  std::map<int, int> seen_;
  struct Rule {
    int bid;
    int occurrence;
    Action action;
  };
  std::vector<Rule> rules_;
  std::atomic<long long> loginUid_{42};
  std::vector<std::pair<std::string, std::string>> loginPairs_;
  std::atomic<bool> refuse_{false};
};

}  // namespace qvtest
