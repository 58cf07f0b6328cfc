// Reads and writes the three save files in the writable folder, and copies
// the prop counts, tutorial flags and prop-unlock flags between the settings
// store and the Game record.
//
// Saving writes "<name>.tmp" next to the file and renames it over the old one
// only after a complete write, then syncs the folder, so a crash, a power
// loss or a full disk never costs the previous save. The write is the save
// writer's (engine/platform/save_writer.h): while frames run, a save takes
// the records' bytes, returns true and the file is written after the frame;
// `done` then tells on the frame thread whether it was stored. Otherwise a
// save returns whether the file now holds the records. A failure is logged
// and the records stay in memory for the next save. Reading copies a record only when it was
// read whole and passes its checks; a record that fails them goes back to
// its default. A short file, a dropped record and a fixed field each get a
// log line naming the file and the record.
//
// The table saves (savePropNum, saveNewGuide, saveUnlockProp) write all
// their keys with one flush of the settings store. A caller whose one change
// spans several saves (a prop bought: its count and the gold; the first
// launch's gifts: all three tables) holds an engine::SettingsStore::Batch
// around them, so the change reaches the file in one write.
#pragma once

#include <string>

#include "engine/platform/save_writer.h"
#include "framework/Singleton.h"
#include "state/Records.h"

namespace quvora {

class FileUtil : public Singleton<FileUtil> {
 public:
  static constexpr const char* kPassFile = "st_passInfo.txt";
  static constexpr const char* kWeaponFile = "st_weaponInfo.txt";
  static constexpr const char* kScoreFile = "st_scoreInfo.txt";

  bool savePassInfo(const char* name, PassInfo* records, int count, engine::SaveWriter::Done done = {});
  bool readPassInfo(const char* name, PassInfo* records, int count);
  bool saveWeaponInfo(const char* name, WeaponInfo* records, int count, engine::SaveWriter::Done done = {});
  bool readWeaponInfo(const char* name, WeaponInfo* records, int count);
  bool saveScoreInfo(const char* name, ScoreInfo* records, int count, engine::SaveWriter::Done done = {});
  bool readScoreInfo(const char* name, ScoreInfo* records, int count);

  // The settings keys, on the Game record's tables.
  static void savePropNum();
  static void readPropNum();
  static void savePropOneNum(int i);
  static void saveNewGuide();
  static void readNewGuide();
  static void saveUnlockProp();
  static void readUnlockProp();

  // The same on explicit tables.
  static void savePropNum(const int* counts);
  static void readPropNum(int* counts);
  static void savePropOneNum(int i, int count);
  static void saveNewGuide(const bool* done);
  static void readNewGuide(bool* done);
  static void saveOneNewGuide(int i, bool done);
  static void saveUnlockProp(const bool* pending);
  static void readUnlockProp(bool* pending);
  static void saveOneUnlockProp(int i, bool pending);

  // A file of the resource tree with a zero byte after its last byte; null
  // when it cannot be read. The caller frees it with free().
  static char* readFile(const char* name);

  // Writable folder + "/" + name; "" (logged) when that exceeds 199 bytes.
  static std::string savePath(const char* name);

 private:
  friend class Singleton<FileUtil>;
  FileUtil() = default;
};

}  // namespace quvora
