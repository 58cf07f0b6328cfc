// The key-value settings store: ints, bools, floats and doubles kept as text,
// written to "settings.xml" in the writable folder by flush().
//
// File: <settings><entry key="gold" type="int">100</entry>...</settings>,
// read with libxml2 (no network, no entity expansion, no DTD) and written
// atomically (a temporary file renamed over the old one, then the folder
// synced). A corrupt or truncated file, or one that exists but cannot be
// read, is logged, kept aside as "<file>.corrupt-YYYYMMDD-HHMMSS-mmm" (UTC)
// and the store starts from defaults; when it cannot be kept aside, nothing
// is written over it. Once a good file has been read, all but the three
// newest copies go. Values set without a flush live in memory only and
// reach the disk with the next flush of any key.
//
// An entry that appears twice, or that holds child elements, keeps its
// default, with a log line naming the key and the values.
//
// A get of another type parses the stored text: bool takes "true"/"1" and
// "false"/"0"; int takes the leading decimal number; float/double the
// leading number; anything else gives the caller's default, with one log
// line per key naming it and its text. getString gives the stored text of
// any type as it is.
//
// Texts (type "string") are kept exactly, line breaks and tabs included. A
// text that XML cannot hold (not UTF-8, or with a control character other
// than tab, line feed and carriage return) is refused with a log line, so
// that one bad value can never make the whole file unreadable.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

namespace engine {

class SettingsStore {
 public:
  static constexpr const char* kFileName = "settings.xml";

  // The store of the writable folder, opened at first use.
  static SettingsStore& instance();
  // Drops the shared store without flushing (tests; reopen reads the file).
  static void reset();

  // A store on the given file, loaded now. It needs no director.
  explicit SettingsStore(std::string path);
  // A save staged and not yet handed over is dropped.
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  int getInt(const std::string& key, int def = 0) const;
  bool getBool(const std::string& key, bool def = false) const;
  float getFloat(const std::string& key, float def = 0.f) const;
  double getDouble(const std::string& key, double def = 0.0) const;
  std::string getString(const std::string& key, const std::string& def = std::string()) const;

  void setInt(const std::string& key, int v);
  void setBool(const std::string& key, bool v);
  void setFloat(const std::string& key, float v);
  void setDouble(const std::string& key, double v);
  // False (logged, the old value kept) for a text the file cannot hold.
  bool setString(const std::string& key, const std::string& v);
  // Whether a text can be stored: UTF-8 that XML 1.0 allows.
  static bool isStorableText(const std::string& v);

  bool hasKey(const std::string& key) const { return values_.count(key) != 0; }
  // Writes every value; false (logged) when the file cannot be written,
  // in which case the previous file stays as it was. Inside a Batch it only
  // marks the store for the batch's one write and returns true. While frames
  // run, the write is the writer's (save_writer.h): the file gets one
  // snapshot of the store at the frame's end, flush() says true, and a write
  // that fails later is logged then.
  bool flush();

  // One logical change made of several keys, each saved by code that
  // flushes: while a Batch lives, flushes are held back, and the batch
  // writes the file once at its end (or at commit()), so a crash leaves
  // either all of the change or none of it. When that write fails, every
  // value goes back to what it was when the batch began, so a later flush
  // cannot store half of a change its maker was told had failed. Batches
  // nest; the outermost one writes.
  class Batch {
   public:
    explicit Batch(SettingsStore& store);
    ~Batch() { commit(); }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
    // Ends the batch now; the result of its write (true when nothing was
    // flushed inside it, or when an outer batch will write). While frames
    // run, the snapshot goes with the frame's end and true is returned.
    bool commit();
    // The same, but returns only once the batch's snapshot is on the disk,
    // with the write's result (a failed one puts the values back) even
    // while frames run: for a change the player is told about at once.
    bool commitDurably();

   private:
    bool end(bool wait);

    SettingsStore& store_;
    bool done_ = false;
  };

  const std::string& path() const { return path_; }

  // Tests: called on the frame thread once a write has replaced the file
  // (while frames run, when its result comes back), so a test can take the
  // file as a kill right after that write would have left it.
  using WriteObserver = void (*)(const std::string& path, void* data);
  static void observeWrites(WriteObserver observer, void* data);

 private:
  struct Value {
    std::string type;
    std::string text;
  };
  void load();
  void moveAside(const char* why);
  const std::string* text(const std::string& key) const;
  // Logs, once per key, a stored text that does not read as `type`.
  void notParsed(const std::string& key, const char* type) const;

  // The file's bytes for the current values.
  std::string serialized() const;
  // `wait`: until it is on the disk, even while frames run.
  bool write(bool wait);

  std::string path_;
  std::map<std::string, Value> values_;
  int batchDepth_ = 0;
  bool flushHeld_ = false;
  std::map<std::string, Value> beforeBatch_;
  bool writeBlocked_ = false;  // the file could not be kept aside
  mutable std::set<std::string> notParsedLogged_;
};

}  // namespace engine
