#include "engine/platform/save_writer.h"

#include <algorithm>

#include "engine/director/director.h"
#include "engine/platform/durable_file.h"

namespace engine {

SaveWriter& SaveWriter::instance() {
  static SaveWriter writer;
  return writer;
}

SaveWriter::~SaveWriter() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

bool SaveWriter::save(const std::string& path, const char* who, Snapshot snapshot, Done done) {
  auto it = std::find_if(staged_.begin(), staged_.end(), [&](const Staged& s) { return s.path == path; });
  if (it == staged_.end()) {
    staged_.push_back(Staged{path, who, std::move(snapshot), {}});
    it = staged_.end() - 1;
  } else {
    it->snapshot = std::move(snapshot);
  }
  if (deferred_) {
    if (done) it->done.push_back(std::move(done));
    return true;
  }
  bool stored = false;
  it->done.push_back([&stored](bool ok) { stored = ok; });
  if (done) it->done.push_back(std::move(done));
  waitAll();
  return stored;
}

void SaveWriter::discard(const std::string& path) {
  staged_.erase(std::remove_if(staged_.begin(), staged_.end(), [&](const Staged& s) { return s.path == path; }),
                staged_.end());
}

void SaveWriter::handOver() {
  if (staged_.empty()) return;
  std::vector<Staged> staged;
  staged.swap(staged_);
  std::vector<Job> jobs;
  jobs.reserve(staged.size());
  for (auto& s : staged) jobs.push_back(Job{s.path, s.who, s.snapshot(), std::move(s.done)});
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& job : jobs) {
      auto waiting = std::find_if(queue_.begin(), queue_.end(), [&](const Job& j) { return j.path == job.path; });
      if (waiting != queue_.end()) {
        waiting->bytes = std::move(job.bytes);
        for (auto& d : job.done) waiting->done.push_back(std::move(d));
        continue;
      }
      queue_.push_back(std::move(job));
    }
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
  }
  wake_.notify_one();
}

void SaveWriter::deliver() {
  std::vector<Result> results;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    results.swap(results_);
  }
  for (auto& r : results)
    for (auto& d : r.done)
      if (d) d(r.stored);
}

void SaveWriter::attachToFrames() {
  deferred_ = true;
  Director::instance().setSaveHook([this] { endFrame(); });
}

void SaveWriter::detachFromFrames() {
  Director::instance().setSaveHook({});
  waitAll();
  deferred_ = false;
}

void SaveWriter::endFrame() {
  handOver();
  deliver();
}

void SaveWriter::waitAll() {
  // A Done may save again; its save is written before this returns.
  for (;;) {
    handOver();
    {
      std::unique_lock<std::mutex> lock(mutex_);
      idle_.wait(lock, [this] { return queue_.empty() && !writing_; });
    }
    deliver();
    if (staged_.empty()) return;
  }
}

void SaveWriter::observeSteps(StepObserver observer) {
  std::lock_guard<std::mutex> lock(mutex_);
  observer_ = std::move(observer);
}

void SaveWriter::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, and nothing is left
    Job job = std::move(queue_.front());
    queue_.pop_front();
    writing_ = true;
    const StepObserver observer = observer_;
    lock.unlock();
    std::function<void()> beforeRename;
    if (observer) beforeRename = [&] { observer(job.path, Step::TempWritten, job.bytes); };
    const bool stored = writeFileDurably(job.path, job.bytes, job.who, beforeRename);
    if (stored && observer) observer(job.path, Step::Replaced, job.bytes);
    lock.lock();
    results_.push_back(Result{std::move(job.done), stored});
    writing_ = false;
    if (queue_.empty()) idle_.notify_all();
  }
}

}  // namespace engine
