#include "state/FileUtil.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/base/log.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/settings_store.h"
#include "framework/Game.h"

namespace {

constexpr std::size_t kPathBuffer = 200;

uint8_t asFlag(uint8_t b) { return b ? 1 : 0; }

// Each check fixes what it can and says whether the record may be kept.
bool checkRecord(PassInfo& r, int i) {
  if (r.level != i + 1) return false;
  r.stars = std::clamp(r.stars, 0, 3);
  r.unlocked = asFlag(r.unlocked);
  r.opened = asFlag(r.opened);
  r.pad[0] = r.pad[1] = 0;
  return true;
}

bool checkRecord(WeaponInfo& r, int i) {
  if (r.id != i) return false;
  r.owned = asFlag(r.owned);
  std::memset(r.pad, 0, sizeof r.pad);
  return true;
}

bool checkRecord(ScoreInfo& r, int) {
  if (r.score < 0) return false;
  if (r.year != 0 && (r.year < 1970 || r.year > 9999)) return false;
  if (r.month < 0 || r.month > 12 || r.day < 0 || r.day > 31) return false;
  r.finished = asFlag(r.finished);
  std::memset(r.pad, 0, sizeof r.pad);
  return true;
}

template <class T>
T defaultRecord(int i);
template <>
PassInfo defaultRecord<PassInfo>(int i) { return defaultPass(i); }
template <>
WeaponInfo defaultRecord<WeaponInfo>(int i) { return defaultWeapon(i); }
template <>
ScoreInfo defaultRecord<ScoreInfo>(int) { return ScoreInfo(); }

template <class T>
void saveRecords(const char* name, const T* records, int count) {
  const std::string path = FileUtil::savePath(name);
  if (path.empty() || !records || count < 0) return;
  const std::string tmp = path + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) {
    engine::log("save: cannot write %s: %s", tmp.c_str(), std::strerror(errno));
    return;
  }
  bool ok = true;
  for (int i = 0; i < count; ++i) {
    // The records have no hidden padding; their pad bytes go out as zeros.
    T rec = records[i];
    std::memset(rec.pad, 0, sizeof rec.pad);
    if (std::fwrite(&rec, sizeof rec, 1, f) != 1) {
      std::printf("file write error\n");
      ok = false;
    }
  }
  if (std::fflush(f) != 0 || fsync(fileno(f)) != 0) ok = false;
  if (std::fclose(f) != 0) ok = false;
  if (!ok) {
    engine::log("save: %s not written completely; the previous save is kept", path.c_str());
    std::remove(tmp.c_str());
    return;
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    engine::log("save: cannot replace %s: %s", path.c_str(), std::strerror(errno));
    std::remove(tmp.c_str());
  }
}

template <class T>
bool readRecords(const char* name, T* records, int count) {
  const std::string path = FileUtil::savePath(name);
  if (path.empty() || !records || count < 0) return false;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    if (errno != ENOENT) engine::log("read: cannot open %s: %s", path.c_str(), std::strerror(errno));
    return false;
  }
  int rejected = 0;
  for (int i = 0; i < count; ++i) {
    T rec;
    // A record is taken only when read whole.
    if (std::fread(&rec, sizeof rec, 1, f) != 1) {
      std::printf("file write error\n");
      continue;
    }
    if (checkRecord(rec, i)) {
      records[i] = rec;
    } else {
      records[i] = defaultRecord<T>(i);
      ++rejected;
    }
  }
  const bool longer = std::fgetc(f) != EOF;
  std::fclose(f);
  if (rejected) engine::log("read: %s: %d damaged record(s) reset to their defaults", path.c_str(), rejected);
  if (longer) engine::log("read: %s is longer than %d records; the rest is ignored", path.c_str(), count);
  return true;
}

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

void FileUtil::savePassInfo(const char* name, PassInfo* records, int count) { saveRecords(name, records, count); }
bool FileUtil::readPassInfo(const char* name, PassInfo* records, int count) { return readRecords(name, records, count); }
void FileUtil::saveWeaponInfo(const char* name, WeaponInfo* records, int count) { saveRecords(name, records, count); }
bool FileUtil::readWeaponInfo(const char* name, WeaponInfo* records, int count) {
  return readRecords(name, records, count);
}
void FileUtil::saveScoreInfo(const char* name, ScoreInfo* records, int count) { saveRecords(name, records, count); }
bool FileUtil::readScoreInfo(const char* name, ScoreInfo* records, int count) {
  return readRecords(name, records, count);
}

// Every count is stored, 0 included, so a count that fell to 0 does not come
// back at the next read.
void FileUtil::savePropNum(const int* counts) {
  for (int i = 0; i < kPropKinds; ++i) savePropOneNum(i, counts[i]);
}

void FileUtil::readPropNum(int* counts) {
  for (int i = 0; i < kPropKinds; ++i) counts[i] = store().getInt(key("prop%d", i), 0);
}

void FileUtil::savePropOneNum(int i, int count) {
  if (i < 0 || i >= kPropKinds) return;
  store().setInt(key("prop%d", i), count);
  store().flush();
}

void FileUtil::saveNewGuide(const bool* done) {
  for (int i = 0; i < kGuideParts; ++i) saveOneNewGuide(i, done[i]);
}

void FileUtil::readNewGuide(bool* done) {
  for (int i = 0; i < kGuideParts; ++i) done[i] = store().getBool(key("newGuide%d", i), true);
}

void FileUtil::saveOneNewGuide(int i, bool done) {
  if (i < 0 || i >= kGuideParts) return;
  store().setBool(key("newGuide%d", i), done);
  store().flush();
}

void FileUtil::saveUnlockProp(const bool* pending) {
  for (int i = 0; i < kPropKinds; ++i) saveOneUnlockProp(i, pending[i]);
}

void FileUtil::readUnlockProp(bool* pending) {
  for (int i = 0; i < kPropKinds; ++i) pending[i] = store().getBool(key("unlockprop%d", i), true);
}

void FileUtil::saveOneUnlockProp(int i, bool pending) {
  if (i < 0 || i >= kPropKinds) return;
  store().setBool(key("unlockprop%d", i), pending);
  store().flush();
}

char* FileUtil::readFile(const char* name) {
  auto data = engine::FileUtils::instance().getFileData(name ? name : "");
  if (!data) return nullptr;
  char* out = static_cast<char*>(std::malloc(data->size() + 1));
  if (!out) return nullptr;
  if (!data->empty()) std::memcpy(out, data->data(), data->size());
  out[data->size()] = 0;
  return out;
}

void FileUtil::savePropNum() { savePropNum(Game::getInstance()->propCount); }
void FileUtil::readPropNum() { readPropNum(Game::getInstance()->propCount); }
void FileUtil::savePropOneNum(int i) {
  if (i >= 0 && i < kPropKinds) savePropOneNum(i, Game::getInstance()->propCount[i]);
}
void FileUtil::saveNewGuide() { saveNewGuide(Game::getInstance()->newGuide); }
void FileUtil::readNewGuide() { readNewGuide(Game::getInstance()->newGuide); }
void FileUtil::saveUnlockProp() { saveUnlockProp(Game::getInstance()->unlockProp); }
void FileUtil::readUnlockProp() { readUnlockProp(Game::getInstance()->unlockProp); }
