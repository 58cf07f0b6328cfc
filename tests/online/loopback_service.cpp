#include "tests/online/loopback_service.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <stdexcept>

namespace qvtest {

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kLifetimeSeconds = 120;
constexpr size_t kMaxHead = 16 * 1024;
constexpr size_t kMaxBody = 1 << 20;

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool sendAll(int fd, const void* data, size_t n) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// Reads what is available within the deadline; false on close or timeout.
bool readSome(int fd, std::string* into, Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  if (left <= 0) return false;
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, static_cast<int>(left)) <= 0) return false;
  char buf[4096];
  ssize_t r = ::recv(fd, buf, sizeof buf, 0);
  if (r <= 0) return false;
  into->append(buf, static_cast<size_t>(r));
  return true;
}

// The service's request reader, written apart from the client's.
struct Reader {
  const Bytes& b;
  size_t pos;
  void need(size_t n) {
    if (pos + n > b.size()) throw std::runtime_error("short at byte " + std::to_string(pos));
  }
  uint64_t big(int n) {
    need(static_cast<size_t>(n));
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | b[pos++];
    return v;
  }
  long long i16() { return static_cast<int16_t>(big(2)); }
  long long i32() { return static_cast<int32_t>(big(4)); }
  long long i64() { return static_cast<int64_t>(big(8)); }
  std::string text() {
    long long n = i16();
    if (n < 0) return "";
    need(static_cast<size_t>(n));
    std::string s(b.begin() + static_cast<long>(pos), b.begin() + static_cast<long>(pos + n));
    pos += static_cast<size_t>(n);
    return s;
  }
};

void decodeRequest(Received* r) {
  try {
    const Bytes& b = r->body;
    if (b.size() < 7) throw std::runtime_error("frame shorter than 7 bytes");
    Reader rd{b, 0};
    if (rd.big(1) != 0xEE) throw std::runtime_error("marker is not EE");
    const long long len = rd.i32();
    if (len != static_cast<long long>(b.size()) - 5) throw std::runtime_error("length field does not match");
    const long long id = rd.i16();
    if (id != r->bid) throw std::runtime_error("body id differs from the URL");
    auto& f = r->fields;
    auto num = [&](long long v) { f.push_back(std::to_string(v)); };
    switch (id) {
      case 1002:
        num(rd.i32());
        num(rd.i32());
        num(rd.i16());
        num(rd.i32());
        f.push_back(rd.text());
        f.push_back(rd.text());
        f.push_back(rd.text());
        break;
      case 1004:
        num(rd.i64());
        f.push_back(rd.text());
        f.push_back(rd.text());
        break;
      case 1100:
        num(rd.i64());
        num(rd.i32());
        num(rd.i32());
        num(rd.i32());
        break;
      case 1104: {
        num(rd.i64());
        const long long kind = rd.i16();
        num(kind);
        num(rd.i32());
        if (kind == 1) num(rd.i32());
        if (kind == 2) f.push_back(rd.text());
        break;
      }
      case 1106:
        num(rd.i64());
        num(rd.i16());
        num(rd.i32());
        break;
      case 1108:
        num(rd.i64());
        num(rd.i16());
        break;
      default:
        throw std::runtime_error("unknown request id");
    }
    if (rd.pos != b.size()) throw std::runtime_error("bytes left over");
    if (r->sid != 1001) throw std::runtime_error("service id is not 1001");
    if (id == 1002 && r->uid != 0) throw std::runtime_error("login with a user id");
    if (id != 1002 && f.front() != std::to_string(r->uid)) throw std::runtime_error("user id differs from the URL");
  } catch (const std::exception& e) {
    r->decodeError = e.what();
  }
}

bool parseQuery(const std::string& query, Received* r) {
  // sid-bid-uid, split at the first two '-' (a negative uid has a third).
  const size_t a = query.find('-');
  if (a == std::string::npos) return false;
  const size_t b = query.find('-', a + 1);
  if (b == std::string::npos) return false;
  try {
    r->sid = std::stoi(query.substr(0, a));
    r->bid = std::stoi(query.substr(a + 1, b - a - 1));
    r->uid = std::stoll(query.substr(b + 1));
  } catch (...) {
    return false;
  }
  return true;
}

std::string statusText(int code) {
  switch (code) {
    case 200:
      return "OK";
    case 302:
      return "Found";
    case 400:
      return "Bad Request";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    default:
      return "Status";
  }
}

std::string head(int status, size_t length, const std::vector<std::string>& extra) {
  std::string h = "HTTP/1.1 " + std::to_string(status) + " " + statusText(status) + "\r\n";
  h += "Content-Type: application/octet-stream\r\n";
  h += "Content-Length: " + std::to_string(length) + "\r\n";
  for (const auto& line : extra) h += line + "\r\n";
  h += "Connection: close\r\n\r\n";
  return h;
}

}  // namespace

Bytes hex(const std::string& text) {
  Bytes out;
  std::istringstream in(text);
  std::string byte;
  while (in >> byte) out.push_back(static_cast<uint8_t>(std::stoul(byte, nullptr, 16)));
  return out;
}

std::string toHex(const Bytes& bytes) {
  std::string s;
  char buf[4];
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(buf, sizeof buf, i ? " %02X" : "%02X", bytes[i]);
    s += buf;
  }
  return s;
}

std::vector<char> hexChars(const std::string& text) {
  const Bytes b = hex(text);
  return std::vector<char>(b.begin(), b.end());
}

std::string toHex(const std::vector<char>& bytes) { return toHex(Bytes(bytes.begin(), bytes.end())); }

FrameWriter& FrameWriter::big(int64_t v, int bytes) {
  for (int s = 8 * (bytes - 1); s >= 0; s -= 8) payload.push_back(static_cast<uint8_t>((v >> s) & 0xFF));
  return *this;
}
FrameWriter& FrameWriter::i16(int v) { return big(v, 2); }
FrameWriter& FrameWriter::i32(int64_t v) { return big(v, 4); }
FrameWriter& FrameWriter::i64(int64_t v) { return big(v, 8); }
FrameWriter& FrameWriter::text(const std::string& s) {
  i16(static_cast<int>(s.size()));
  payload.insert(payload.end(), s.begin(), s.end());
  return *this;
}
Bytes FrameWriter::frame() const {
  FrameWriter out;
  out.payload.push_back(0xEE);
  out.i32(static_cast<int64_t>(payload.size()));
  out.payload.insert(out.payload.end(), payload.begin(), payload.end());
  return out.payload;
}

Bytes frame(int id, FrameWriter fields) {
  FrameWriter w;
  w.i16(id);
  w.payload.insert(w.payload.end(), fields.payload.begin(), fields.payload.end());
  return w.frame();
}

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Action Action::reply(int status, Bytes body, std::vector<std::string> headers) {
  Action a;
  a.kind = kReply;
  a.status = status;
  a.body = std::move(body);
  a.headers = std::move(headers);
  return a;
}
Action Action::rawText(std::string text) {
  Action a;
  a.kind = kRaw;
  a.raw = std::move(text);
  return a;
}
Action Action::stall(int millis) {
  Action a;
  a.kind = kStall;
  a.millis = millis;
  return a;
}
Action Action::trickle(int declared, int millisPerByte) {
  Action a;
  a.kind = kTrickle;
  a.declared = declared;
  a.millis = millisPerByte;
  return a;
}
Action Action::closeNow() {
  Action a;
  a.kind = kCloseNow;
  return a;
}

LoopbackService::LoopbackService() {
  listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  if (listen_ < 0 || ::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listen_, 16) != 0)
    throw std::runtime_error("loopback service: cannot listen on 127.0.0.1");
  socklen_t len = sizeof addr;
  ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  acceptor_ = std::thread([this] { acceptLoop(); });
}

LoopbackService::~LoopbackService() {
  stop_ = true;
  if (acceptor_.joinable()) acceptor_.join();
  std::list<std::thread> threads;
  {
    std::lock_guard<std::mutex> lock(threadsMutex_);
    threads.swap(threads_);
  }
  for (auto& t : threads) t.join();
  if (listen_ >= 0) ::close(listen_);
}

int LoopbackService::closedPort() {
  // The socket stays bound, never listening, for the whole run: connections
  // to it are refused, and no other test process can be handed the port
  // (a port closed again could go to another test's service at once).
  static const int port = [] {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    return static_cast<int>(ntohs(addr.sin_port));
  }();
  return port;
}

void LoopbackService::setLoginPairs(std::vector<std::pair<std::string, std::string>> pairs) {
  std::lock_guard<std::mutex> lock(mutex_);
  loginPairs_ = std::move(pairs);
}

void LoopbackService::addRule(int bid, int occurrence, Action action) {
  std::lock_guard<std::mutex> lock(mutex_);
  rules_.push_back(Rule{bid, occurrence, std::move(action)});
}

std::vector<Received> LoopbackService::received() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}

size_t LoopbackService::count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_.size();
}

size_t LoopbackService::countOf(int bid) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<size_t>(
      std::count_if(received_.begin(), received_.end(), [bid](const Received& r) { return r.bid == bid; }));
}

bool LoopbackService::waitFor(size_t n, int timeoutMs) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return received_.size() >= n; });
}

void LoopbackService::record(Received r) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    received_.push_back(std::move(r));
  }
  cv_.notify_all();
}

void LoopbackService::pause(int millis) const {
  const auto until = Clock::now() + std::chrono::milliseconds(millis);
  while (!stop_ && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void LoopbackService::acceptLoop() {
  const auto end = Clock::now() + std::chrono::seconds(kLifetimeSeconds);
  while (!stop_ && Clock::now() < end) {
    pollfd p{listen_, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0) continue;
    int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard<std::mutex> lock(threadsMutex_);
    threads_.emplace_back([this, fd] {
      serve(fd);
      ::close(fd);
    });
  }
}

Action LoopbackService::choose(const Received& r) {
  std::lock_guard<std::mutex> lock(mutex_);
  const int occurrence = ++seen_[r.bid];
  for (const auto& rule : rules_)
    if (rule.bid == r.bid && (rule.occurrence == 0 || rule.occurrence == occurrence)) return rule.action;
  return Action::normal();
}

Bytes LoopbackService::normalReply(const Received& r) const {
  switch (r.bid) {
    case 1002: {
      if (refuse_) return frame(1003, FrameWriter().i32(0).text("no"));
      FrameWriter w;
      w.i32(1).text("ok").i64(loginUid_);
      std::lock_guard<std::mutex> lock(mutex_);
      w.i16(static_cast<int>(loginPairs_.size()));
      for (const auto& [k, v] : loginPairs_) w.text(k).text(v);
      return frame(1003, w);
    }
    case 1004:
      return frame(1005);
    case 1100: {
      FrameWriter w;
      w.i32(std::stoll(r.fields[1])).i32(std::stoll(r.fields[2]));
      return frame(1101, w);
    }
    case 1104:
      return frame(1105);
    case 1106:
      return frame(1107);
    case 1108:
      return frame(1109, FrameWriter().i16(0));
    default:
      return frame(1001);
  }
}

void LoopbackService::serve(int fd) {
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  std::string data;
  size_t headEnd;
  while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
    if (data.size() > kMaxHead || !readSome(fd, &data, deadline)) return;
  }
  Received r;
  std::istringstream lines(data.substr(0, headEnd));
  std::string line;
  std::getline(lines, line);
  {
    std::istringstream rl(line);
    rl >> r.method >> r.target;
  }
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(' '));
    r.headers[lower(line.substr(0, colon))] = value;
  }
  size_t length = 0;
  if (r.headers.count("content-length")) length = std::stoul(r.headers["content-length"]);
  if (length > kMaxBody) return;
  if (lower(r.headers["expect"]) == "100-continue") sendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n", 25);
  std::string body = data.substr(headEnd + 4);
  while (body.size() < length)
    if (!readSome(fd, &body, deadline)) return;
  r.body.assign(body.begin(), body.begin() + static_cast<long>(length));

  std::string path = r.target;
  if (path.rfind("http://", 0) == 0) {
    r.absoluteForm = true;
    const size_t slash = path.find('/', 7);
    path = slash == std::string::npos ? "/" : path.substr(slash);
  }
  if (r.method == "GET") {
    std::string reply;
    if (path == "/redirect") {
      reply = "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:" + std::to_string(port_) +
              "/final\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    } else if (path == "/final") {
      reply = head(200, 5, {}) + "final";
    } else {
      reply = head(404, 0, {});
    }
    record(r);
    sendAll(fd, reply.data(), reply.size());
    return;
  }
  const size_t q = path.find('?');
  const bool queryOk = path.compare(0, 4, "/gsi") == 0 && q != std::string::npos && parseQuery(path.substr(q + 1), &r);
  if (queryOk)
    decodeRequest(&r);
  else
    r.decodeError = "bad URL";
  Action action = choose(r);
  std::string out;
  if (action.kind == Action::kNormal) {
    if (!r.decodeError.empty()) {
      out = head(400, 0, {});
    } else {
      Bytes reply = normalReply(r);
      out = head(200, reply.size(), {}) + std::string(reply.begin(), reply.end());
    }
  } else if (action.kind == Action::kReply) {
    out = head(action.status, action.body.size(), action.headers) + std::string(action.body.begin(), action.body.end());
  } else if (action.kind == Action::kRaw) {
    out = action.raw;
  }
  record(r);
  if (action.kind == Action::kStall) {
    pause(action.millis);
    return;
  }
  if (action.kind == Action::kTrickle) {
    std::string h = head(200, static_cast<size_t>(action.declared), {});
    if (!sendAll(fd, h.data(), h.size())) return;
    for (int i = 0; i < action.declared && !stop_; ++i) {
      pause(action.millis);
      const char byte = 'x';
      if (!sendAll(fd, &byte, 1)) return;
    }
    return;
  }
  if (!out.empty()) sendAll(fd, out.data(), out.size());
}

}  // namespace qvtest
