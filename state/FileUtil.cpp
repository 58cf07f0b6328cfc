#include "state/FileUtil.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <utility>

#include "engine/base/log.h"
#include "engine/platform/durable_file.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/save_writer.h"
#include "engine/platform/settings_store.h"
#include "framework/Game.h"
#include "state/Purse.h"

namespace quvora {

namespace {

// Counts the terminating zero. The limit covers the final path only; the ".tmp" that saveRecords
// appends comes on top.
constexpr std::size_t kPathBuffer = 200;

// What a check found in one record: nothing, a field it fixed, or a reason
// to drop the record.
struct Check {
  // False makes readRecords put the default in the record's place; true with a non-empty problem
  // means the repaired record is used and the repair logged.
  bool keep = true;
  std::string problem;  // empty when the record was sound
};

Check rejected(std::string why) { return {false, std::move(why)}; }

// Works on a raw byte because a bool holding anything but 0 or 1 is undefined to read. The note is
// built before the byte changes, so an owned byte of 7 becomes 1 and the log still shows the 7.
std::string fixedFlag(const char* field, uint8_t& b) {
  if (b <= 1) return "";
  const std::string note = std::string(field) + " byte " + std::to_string(b) + " read as 1";
  b = 1;
  return note;
}

void addNote(std::string& to, const std::string& note) {
  if (note.empty()) return;
  if (!to.empty()) to += ", ";
  to += note;
}

// Each check fixes what it can and says whether the record may be kept.
Check checkRecord(PassInfo& r, int i) {
  // Levels count from 1 and positions from 0, so record 0 must hold level 1. A mismatch means the
  // bytes belong to some other record, so no field is worth repairing.
  if (r.level != i + 1) return rejected("level " + std::to_string(r.level) + " instead of " + std::to_string(i + 1));
  Check c;
  // Stars of 5 become 3 and stars of -2 become 0; the rest of the record is kept.
  if (r.stars < 0 || r.stars > 3) {
    const int clamped = std::clamp(r.stars, 0, 3);
    addNote(c.problem, "stars " + std::to_string(r.stars) + " out of range, clamped to " + std::to_string(clamped));
    r.stars = clamped;
  }
  addNote(c.problem, fixedFlag("unlocked", r.unlocked));
  addNote(c.problem, fixedFlag("opened", r.opened));
  r.pad[0] = r.pad[1] = 0;
  return c;
}

Check checkRecord(WeaponInfo& r, int i) {
  if (r.id != i) return rejected("weapon id " + std::to_string(r.id) + " instead of " + std::to_string(i));
  Check c;
  addNote(c.problem, fixedFlag("owned", r.owned));
  std::memset(r.pad, 0, sizeof r.pad);
  return c;
}

// A score record carries no number of its own, so its position goes unchecked; the unnamed
// parameter only keeps the call in readRecords the same for every type.
Check checkRecord(ScoreInfo& r, int) {
  if (r.score < 0) return rejected("negative score " + std::to_string(r.score));
  // Year 0 passes besides 1970 to 9999, and so do month 0 and day 0, so an all-zero date is
  // accepted. The parts are not checked against each other: February 31 passes.
  if (r.year != 0 && (r.year < 1970 || r.year > 9999)) return rejected("year " + std::to_string(r.year));
  if (r.month < 0 || r.month > 12 || r.day < 0 || r.day > 31)
    return rejected("date " + std::to_string(r.month) + "/" + std::to_string(r.day));
  Check c;
  addNote(c.problem, fixedFlag("finished", r.finished));
  std::memset(r.pad, 0, sizeof r.pad);
  return c;
}

// Declared without a general body, so a record type that lacks a specialization fails to build
// instead of getting an arbitrary default.
template <class T>
T defaultRecord(int i);
template <>
PassInfo defaultRecord<PassInfo>(int i) {
  return defaultPass(i);
}
template <>
WeaponInfo defaultRecord<WeaponInfo>(int i) {
  return defaultWeapon(i);
}
template <>
ScoreInfo defaultRecord<ScoreInfo>(int) {
  return ScoreInfo();
}

// Save files that could not be read nor kept aside: nothing is written over
// them in this process.
std::set<std::string>& unkeptFiles() {
  static std::set<std::string> files;
  return files;
}

// A save file that exists but cannot be read may still hold the progress: it
// is kept aside before the next save can replace it.
void keepUnreadable(const std::string& path, const char* error) {
  if (!engine::keepAside(path, std::string("cannot be read: ") + error, "read")) unkeptFiles().insert(path);
}

// The bytes are taken now (the records may change before the frame's end);
// the writer replaces the file with them.
template <class T>
bool saveRecords(const char* name, const T* records, int count, engine::SaveWriter::Done done) {
  const std::string path = FileUtil::savePath(name);
  if (path.empty()) return false;  // logged by savePath
  if (unkeptFiles().count(path)) {
    engine::log(engine::LogLevel::kError, "save: %s could not be read nor kept aside; nothing is written over it",
                path.c_str());
    return false;
  }
  if (!records || count < 0) {
    engine::log("save: %s: no records to write; the previous save is kept", path.c_str());
    return false;
  }
  std::string bytes(sizeof(T) * static_cast<std::size_t>(count), '\0');
  for (int i = 0; i < count; ++i) {
    // The records have no hidden padding; their pad bytes go out as zeros.
    T rec = records[i];
    std::memset(rec.pad, 0, sizeof rec.pad);
    std::memcpy(&bytes[sizeof(T) * static_cast<std::size_t>(i)], &rec, sizeof rec);
  }
  return engine::SaveWriter::instance().save(
      path, "save", [bytes = std::move(bytes)] { return bytes; }, std::move(done));
}

template <class T>
bool readRecords(const char* name, T* records, int count) {
  const std::string path = FileUtil::savePath(name);
  if (path.empty() || !records || count < 0) return false;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    if (errno != ENOENT) keepUnreadable(path, std::strerror(errno));
    return false;
  }
  int firstMissing = -1;
  int readError = 0;
  for (int i = 0; i < count; ++i) {
    T rec;
    // A record is taken only when read whole.
    if (std::fread(&rec, sizeof rec, 1, f) != 1) {
      if (std::ferror(f)) {
        readError = errno;
        break;
      }
      // Told once for the whole file below, with its length.
      if (firstMissing < 0) firstMissing = i;
      continue;
    }
    const Check c = checkRecord(rec, i);
    if (c.keep) {
      records[i] = rec;
      if (!c.problem.empty())
        engine::log(engine::LogLevel::kWarning, "read: %s record %d: %s", path.c_str(), i, c.problem.c_str());
    } else {
      records[i] = defaultRecord<T>(i);
      engine::log(engine::LogLevel::kWarning, "read: %s record %d is damaged (%s); reset to its default", path.c_str(),
                  i, c.problem.c_str());
    }
  }
  const bool longer = readError == 0 && std::fgetc(f) != EOF;
  if (readError == 0 && std::ferror(f)) readError = errno;
  const long length = std::ftell(f);
  std::fclose(f);
  if (readError != 0) {
    keepUnreadable(path, std::strerror(readError));
    return false;
  }
  unkeptFiles().erase(path);
  // A good file newer than every kept copy: the oldest copies may go.
  engine::pruneCorruptCopies(path);
  if (firstMissing >= 0) {
    const std::size_t whole = sizeof(T) * static_cast<std::size_t>(count);
    if (firstMissing == count - 1) {
      engine::log(engine::LogLevel::kWarning,
                  "read: %s is short (%ld of %zu bytes): record %d is missing and keeps its previous contents",
                  path.c_str(), length, whole, firstMissing);
    } else {
      engine::log(engine::LogLevel::kWarning,
                  "read: %s is short (%ld of %zu bytes): records %d to %d are missing and keep their previous contents",
                  path.c_str(), length, whole, firstMissing, count - 1);
    }
  }
  if (longer)
    engine::log(engine::LogLevel::kWarning, "read: %s is longer than %d records; the rest is ignored", path.c_str(),
                count);
  return true;
}

// The formats must hold a single %d, and their text is the stored key: changing one orphans the
// saved values. 32 bytes hold the longest prefix with any int.
std::string key(const char* format, int i) {
  char buf[32];
  std::snprintf(buf, sizeof buf, format, i);
  return buf;
}

engine::SettingsStore& store() { return engine::SettingsStore::instance(); }

}  // namespace

std::string FileUtil::savePath(const char* name) {
  std::string path = engine::FileUtils::instance().getWritablePath();
  if (path.empty() || path.back() != '/') path += '/';
  path += name ? name : "";
  if (path.size() >= kPathBuffer) {
    engine::log("save path too long (%zu bytes): %s", path.size(), path.c_str());
    return "";
  }
  return path;
}

bool FileUtil::savePassInfo(const char* name, PassInfo* records, int count, engine::SaveWriter::Done done) {
  return saveRecords(name, records, count, std::move(done));
}
bool FileUtil::readPassInfo(const char* name, PassInfo* records, int count) {
  return readRecords(name, records, count);
}
bool FileUtil::saveWeaponInfo(const char* name, WeaponInfo* records, int count, engine::SaveWriter::Done done) {
  return saveRecords(name, records, count, std::move(done));
}
bool FileUtil::readWeaponInfo(const char* name, WeaponInfo* records, int count) {
  return readRecords(name, records, count);
}
bool FileUtil::saveScoreInfo(const char* name, ScoreInfo* records, int count, engine::SaveWriter::Done done) {
  return saveRecords(name, records, count, std::move(done));
}
bool FileUtil::readScoreInfo(const char* name, ScoreInfo* records, int count) {
  return readRecords(name, records, count);
}

// Every count is stored, 0 included, so a count that fell to 0 does not come
// back at the next read. All counts go out in one flush, so the file never
// holds a mix of old and new counts.
void FileUtil::savePropNum(const int* counts) {
  for (int i = 0; i < kPropKinds; ++i) store().setInt(key("prop%d", i), counts[i]);
  store().flush();
}

void FileUtil::readPropNum(int* counts) {
  for (int i = 0; i < kPropKinds; ++i) counts[i] = purse::readPropCount(i);
}

// An index outside the table is ignored without a flush.
void FileUtil::savePropOneNum(int i, int count) {
  if (i < 0 || i >= kPropKinds) return;
  store().setInt(key("prop%d", i), count);
  store().flush();
}

void FileUtil::saveNewGuide(const bool* done) {
  for (int i = 0; i < kGuideParts; ++i) store().setBool(key("newGuide%d", i), done[i]);
  store().flush();
}

void FileUtil::readNewGuide(bool* done) {
  // A key that was never stored reads as true.
  for (int i = 0; i < kGuideParts; ++i) done[i] = store().getBool(key("newGuide%d", i), true);
}

void FileUtil::saveOneNewGuide(int i, bool done) {
  if (i < 0 || i >= kGuideParts) return;
  store().setBool(key("newGuide%d", i), done);
  store().flush();
}

void FileUtil::saveUnlockProp(const bool* pending) {
  for (int i = 0; i < kPropKinds; ++i) store().setBool(key("unlockprop%d", i), pending[i]);
  store().flush();
}

void FileUtil::readUnlockProp(bool* pending) {
  // Missing keys read as true here too, unlike the prop counts, which fall back to 0.
  for (int i = 0; i < kPropKinds; ++i) pending[i] = store().getBool(key("unlockprop%d", i), true);
}

void FileUtil::saveOneUnlockProp(int i, bool pending) {
  if (i < 0 || i >= kPropKinds) return;
  store().setBool(key("unlockprop%d", i), pending);
  store().flush();
}

// The length is not returned, so content with zero bytes inside looks shorter to string functions.
// An empty file gives an empty string, not null.
char* FileUtil::readFile(const char* name) {
  auto data = engine::FileUtils::instance().getFileData(name ? name : "");
  if (!data) return nullptr;
  char* out = static_cast<char*>(std::malloc(data->size() + 1));
  if (!out) return nullptr;
  // An empty buffer may have a null data pointer, which memcpy must not receive even for zero
  // bytes.
  if (!data->empty()) std::memcpy(out, data->data(), data->size());
  out[data->size()] = 0;
  return out;
}

void FileUtil::savePropNum() { savePropNum(Game::getInstance()->propCount); }
void FileUtil::readPropNum() { readPropNum(Game::getInstance()->propCount); }
// The range is tested here as well because propCount[i] is read before the other overload can
// check i.
void FileUtil::savePropOneNum(int i) {
  if (i >= 0 && i < kPropKinds) savePropOneNum(i, Game::getInstance()->propCount[i]);
}
void FileUtil::saveNewGuide() { saveNewGuide(Game::getInstance()->newGuide); }
void FileUtil::readNewGuide() { readNewGuide(Game::getInstance()->newGuide); }
void FileUtil::saveUnlockProp() { saveUnlockProp(Game::getInstance()->unlockProp); }
void FileUtil::readUnlockProp() { readUnlockProp(Game::getInstance()->unlockProp); }

}  // namespace quvora
