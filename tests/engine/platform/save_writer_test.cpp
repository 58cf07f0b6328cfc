// The save writer: saves asked for during a frame reach the disk after it,
// once per file, in order, on the writer's thread; a newer snapshot replaces
// a waiting one; a kill at any step leaves each file as one of its
// snapshots; failures come back to the frame thread.
#include "engine/platform/save_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/base/log.h"
#include "engine/director/director.h"
#include "engine/platform/settings_store.h"
#include "engine/testing/headless_fixture.h"

namespace engine {
namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// What the writer did, as its thread told it.
struct Seen {
  std::string path;
  SaveWriter::Step step;
  std::string bytes;
  bool onFrameThread;
};

class SaveWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    writer().attachToFrames();
    writer().observeSteps([this, frame = std::this_thread::get_id()](const std::string& p, SaveWriter::Step step,
                                                                     const std::string& bytes) {
      std::lock_guard<std::mutex> lock(mutex);
      seen.push_back(Seen{p, step, bytes, std::this_thread::get_id() == frame});
      if (step == SaveWriter::Step::TempWritten) gate.wait(mutex, [this] { return !holdWrites; });
    });
  }
  void TearDown() override {
    release();
    writer().detachFromFrames();
    writer().observeSteps(nullptr);
  }

  static SaveWriter& writer() { return SaveWriter::instance(); }
  void frame() { fx.step(1, 1.0f / 60.0f); }

  // The writes that replaced a file, in their order.
  std::vector<std::pair<std::string, std::string>> replaced() {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& s : seen)
      if (s.step == SaveWriter::Step::Replaced) out.emplace_back(s.path, s.bytes);
    return out;
  }
  std::size_t stepsSeen() {
    std::lock_guard<std::mutex> lock(mutex);
    return seen.size();
  }
  // The writer stops before its next rename until release().
  void hold() {
    std::lock_guard<std::mutex> lock(mutex);
    holdWrites = true;
  }
  void release() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      holdWrites = false;
    }
    gate.notify_all();
  }
  void waitUntilHeld(const std::string& p) {
    for (;;) {
      {
        std::lock_guard<std::mutex> lock(mutex);
        if (!seen.empty() && seen.back().path == p && seen.back().step == SaveWriter::Step::TempWritten) return;
      }
      std::this_thread::yield();
    }
  }
  // A save of `p` with these bytes; `told` gets its result.
  static void saveBytes(const std::string& p, std::string bytes, std::vector<int>* told = nullptr) {
    writer().save(
        p, "test", [bytes = std::move(bytes)] { return bytes; },
        [told](bool ok) {
          if (told) told->push_back(ok ? 1 : 0);
        });
  }

  testing::HeadlessFixture fx;
  const std::string dir = fx.writablePath();
  std::mutex mutex;
  std::condition_variable_any gate;
  bool holdWrites = false;
  std::vector<Seen> seen;
};

// Ten saves of the settings in a frame (a batch among them) and two of a
// record file are two writes after the frame, settings first as they came
// first, each with the frame's last values, none on the frame thread.
TEST_F(SaveWriterTest, AFrameWritesEachChangedFileOnceInTheOrderOfItsChanges) {
  SettingsStore store(dir + "settings.xml");
  const std::string records = dir + "st_passInfo.txt";
  for (int i = 1; i <= 10; ++i) {
    if (i == 5) {
      SettingsStore::Batch change(store);
      store.setInt("gold", 500);
      store.flush();
      store.setInt("prop0", 5);
      store.flush();
      EXPECT_TRUE(change.commit());
    }
    store.setInt("coins", i);
    EXPECT_TRUE(store.flush());
    if (i == 3) saveBytes(records, "first");
    if (i == 7) saveBytes(records, "second");
  }
  EXPECT_EQ(stepsSeen(), 0u) << "no save during the frame";
  EXPECT_FALSE(std::filesystem::exists(dir + "settings.xml"));

  frame();
  writer().waitAll();
  const auto writes = replaced();
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[0].first, dir + "settings.xml");
  EXPECT_EQ(writes[1].first, records);
  EXPECT_EQ(writes[1].second, "second");
  EXPECT_EQ(slurp(records), "second");
  SettingsStore back(dir + "settings.xml");
  EXPECT_EQ(back.getInt("coins"), 10);
  EXPECT_EQ(back.getInt("gold"), 500);
  EXPECT_EQ(back.getInt("prop0"), 5);
  for (const auto& s : seen) {
    EXPECT_FALSE(s.onFrameThread) << s.path;
  }

  frame();
  writer().waitAll();
  EXPECT_EQ(replaced().size(), 2u) << "a frame without changes writes nothing";
}

// While the writer is busy with one file, two frames change another: only
// the newer snapshot is written, and both frames are told it was stored.
TEST_F(SaveWriterTest, ANewerSnapshotReplacesOneNotYetWritten) {
  const std::string a = dir + "a.txt";
  const std::string b = dir + "b.txt";
  std::vector<int> told;
  hold();
  saveBytes(a, "a1", &told);
  frame();
  waitUntilHeld(a);
  saveBytes(b, "b1", &told);
  frame();
  saveBytes(b, "b2", &told);
  saveBytes(a, "a2", &told);
  frame();
  release();
  writer().waitAll();
  const auto writes = replaced();
  const std::vector<std::pair<std::string, std::string>> expected = {{a, "a1"}, {b, "b2"}, {a, "a2"}};
  EXPECT_EQ(writes, expected);
  EXPECT_EQ(told, (std::vector<int>{1, 1, 1, 1}));
  EXPECT_EQ(slurp(b), "b2");
}

// A kill at any step of the writer leaves the disk as it is at that step:
// every file is absent or one whole snapshot, and the settings always hold
// both halves of each batched change.
TEST_F(SaveWriterTest, AKillAtAnyStepLeavesEachFileAsOneOfItsSnapshots) {
  SettingsStore store(dir + "settings.xml");
  const std::string records = dir + "st_scoreInfo.txt";
  std::vector<std::string> kills;  // settings.xml as a kill at each step leaves it
  std::map<std::string, std::set<std::string>> snapshots;
  std::vector<std::string> recordsAtKills;
  writer().observeSteps([&](const std::string& p, SaveWriter::Step, const std::string& bytes) {
    std::lock_guard<std::mutex> lock(mutex);
    snapshots[p].insert(bytes);
    kills.push_back(slurp(dir + "settings.xml"));
    recordsAtKills.push_back(slurp(records));
  });
  for (int f = 1; f <= 40; ++f) {
    {
      SettingsStore::Batch change(store);
      store.setInt("gold", f);
      store.flush();
      store.setInt("goldCopy", f);
      store.flush();
    }
    store.setInt("kills", f);
    store.flush();
    if (f % 3 == 0) saveBytes(records, std::string(static_cast<std::size_t>(f), 'r'));
    frame();
  }
  writer().waitAll();
  writer().observeSteps(nullptr);
  ASSERT_FALSE(kills.empty());
  for (std::size_t i = 0; i < kills.size(); ++i) {
    if (!kills[i].empty()) {
      EXPECT_EQ(snapshots[dir + "settings.xml"].count(kills[i]), 1u) << "kill " << i;
      std::ofstream(dir + "copy.xml", std::ios::binary) << kills[i];
      SettingsStore atKill(dir + "copy.xml");
      EXPECT_EQ(atKill.getInt("gold", -1), atKill.getInt("goldCopy", -2)) << "kill " << i;
    }
    if (!recordsAtKills[i].empty()) {
      EXPECT_EQ(snapshots[records].count(recordsAtKills[i]), 1u) << "kill " << i;
    }
  }
  SettingsStore last(dir + "settings.xml");
  EXPECT_EQ(last.getInt("gold"), 40);
  EXPECT_EQ(last.getInt("kills"), 40);
}

// A write that fails is logged and told to the frame thread; a durable batch
// says so at once and puts its values back; the old file stays.
TEST_F(SaveWriterTest, AFailedWriteIsReportedBackToTheFrameThatAsked) {
  SettingsStore store(dir + "settings.xml");
  store.setInt("gold", 100);
  store.flush();
  frame();
  writer().waitAll();
  const std::string before = slurp(dir + "settings.xml");
  ASSERT_EQ(mkdir((dir + "settings.xml.tmp").c_str(), 0755), 0);  // fails even for root

  LogCapture cap;
  const std::thread::id frameThread = std::this_thread::get_id();
  std::vector<bool> onFrameThread;
  std::vector<int> told;
  store.setInt("gold", 50);
  EXPECT_TRUE(store.flush()) << "staged; the frame goes on";
  writer().save(
      dir + "settings.xml", "test", [] { return std::string("<settings/>"); },
      [&](bool ok) {
        told.push_back(ok ? 1 : 0);
        onFrameThread.push_back(std::this_thread::get_id() == frameThread);
      });
  frame();
  writer().waitAll();
  EXPECT_EQ(told, std::vector<int>{0});
  EXPECT_EQ(onFrameThread, std::vector<bool>{true});
  EXPECT_TRUE(cap.contains("cannot write"));

  {
    SettingsStore::Batch purchase(store);
    store.setInt("gold", 10);
    store.flush();
    EXPECT_FALSE(purchase.commitDurably());
  }
  EXPECT_EQ(store.getInt("gold"), 50) << "the values from before the batch";
  EXPECT_EQ(slurp(dir + "settings.xml"), before);
}

// Without frames (tools, a lone store) a save is written before it returns,
// still on the writer's thread, and says how it went.
TEST_F(SaveWriterTest, WithoutFramesASaveIsWrittenAtOnce) {
  writer().detachFromFrames();
  SettingsStore store(dir + "settings.xml");
  store.setInt("gold", 7);
  EXPECT_TRUE(store.flush());
  EXPECT_EQ(SettingsStore(dir + "settings.xml").getInt("gold"), 7);
  ASSERT_EQ(mkdir((dir + "settings.xml.tmp").c_str(), 0755), 0);
  EXPECT_FALSE(store.flush());
  for (const auto& s : seen) {
    EXPECT_FALSE(s.onFrameThread);
  }
  EXPECT_FALSE(seen.empty());
}

}  // namespace
}  // namespace engine
