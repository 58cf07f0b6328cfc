// Durable replaces of the save files (see durable_file.h) done on a thread of
// their own, so that no frame waits on the disk.
//
// While frames run (setDeferred(true)), a save asked for during a frame is
// only staged and the frame goes on. At the frame's end each staged file is
// handed to the writer once, as one snapshot taken then, in the order the
// files were first staged in that frame; the writer writes them one after
// another in the order they were handed. A newer snapshot of a file replaces
// one that is still waiting, and those who waited on the older one are told
// the fate of the newer, which holds their change too. A kill at any moment
// leaves each file as one of its snapshots.
//
// Without frames (tools, a lone store) a save is handed over at once and
// waited for, so save() returns the write's result.
//
// Results reach the frame thread: `Done` runs there, at a frame's end or in
// waitAll(), never on the writer.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace engine {

class SaveWriter {
 public:
  // Gives the file's bytes; called on the frame thread at the hand-over.
  using Snapshot = std::function<std::string()>;
  // Told whether the snapshot holding the change is on the disk.
  using Done = std::function<void(bool stored)>;

  static SaveWriter& instance();

  SaveWriter() = default;
  ~SaveWriter();
  SaveWriter(const SaveWriter&) = delete;
  SaveWriter& operator=(const SaveWriter&) = delete;

  // Stages a save of `path` (a later one of the same file in the same frame
  // takes its place); `who` starts the log lines of a failed write. Deferred:
  // true. Otherwise the result of the write, which has happened.
  bool save(const std::string& path, const char* who, Snapshot snapshot, Done done = {});
  // Forgets a staged save of `path` not yet handed over (its maker is gone).
  void discard(const std::string& path);

  // The frame's end: hands the staged saves over and runs the Done of those
  // written since.
  void endFrame();
  // Hands everything over and returns once all of it is on the disk (or has
  // failed), with every Done run. Background, leaving a battle, the end.
  void waitAll();

  void setDeferred(bool on) { deferred_ = on; }
  bool deferred() const { return deferred_; }
  // Deferred, with endFrame() run at the end of every director frame; off
  // again after waiting for everything (the application's end).
  void attachToFrames();
  void detachFromFrames();

  // Tests: told, on the writer thread, once a snapshot's temporary file is
  // complete and once it has replaced the file, so a kill at either moment
  // can be taken from the disk; `bytes` is the snapshot. Null to stop.
  enum class Step { TempWritten, Replaced };
  using StepObserver = std::function<void(const std::string& path, Step step, const std::string& bytes)>;
  void observeSteps(StepObserver observer);

 private:
  struct Staged {
    std::string path;
    const char* who;
    Snapshot snapshot;
    std::vector<Done> done;
  };
  struct Job {
    std::string path;
    const char* who;
    std::string bytes;
    std::vector<Done> done;
  };
  struct Result {
    std::vector<Done> done;
    bool stored;
  };

  void handOver();
  void deliver();
  void run();

  bool deferred_ = false;
  std::vector<Staged> staged_;  // frame thread only

  std::mutex mutex_;
  std::condition_variable wake_;  // the writer: work or stop
  std::condition_variable idle_;  // waitAll: the queue is empty
  std::deque<Job> queue_;
  std::vector<Result> results_;
  bool writing_ = false;
  bool stop_ = false;
  StepObserver observer_;
  std::thread thread_;
};

}  // namespace engine
