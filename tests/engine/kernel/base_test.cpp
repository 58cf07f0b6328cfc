#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "engine/base/geometry.h"
#include "engine/base/log.h"
#include "engine/base/ref.h"
#include "engine/director/director.h"

using namespace engine;

namespace {
// The count is static and outlives a test, so each test that uses it sets it to zero first.
struct Counted : Ref {
  static inline int alive = 0;
  Counted() { ++alive; }
  ~Counted() override { --alive; }
};
}  // namespace

TEST(RefTest, PoolDrainDestroysOnlyWhatNobodyRetained) {
  Counted::alive = 0;
  auto* kept = makeAutoreleased<Counted>();
  // Only the pool refers to this one, so the drain destroys it.
  makeAutoreleased<Counted>();
  kept->retain();
  EXPECT_EQ(Counted::alive, 2);
  AutoreleasePool::current().drain();
  EXPECT_EQ(Counted::alive, 1);
  // The pool's reference is gone and the one from retain is left.
  EXPECT_EQ(kept->retainCount(), 1u);
  kept->release();
  EXPECT_EQ(Counted::alive, 0);
}

TEST(RefTest, RefArrayRetainsAndReleases) {
  Counted::alive = 0;
  RefArray<Counted> arr;
  {
    // adopt takes over the reference that new hands out. Retaining on top of it would leave one
    // too many, and the count of live objects could not fall to 0.
    RefPtr<Counted> a = RefPtr<Counted>::adopt(new Counted());
    arr.append(a);
    arr.append(RefPtr<Counted>::adopt(new Counted()));
  }
  EXPECT_EQ(Counted::alive, 2);
  arr.removeAt(0);
  EXPECT_EQ(Counted::alive, 1);
  arr.remove(nullptr);  // absent: ignored
  arr.removeAll();
  EXPECT_EQ(Counted::alive, 0);
}

TEST(GeometryTest, RectContainsIncludesEveryEdge) {
  // The arguments are x, y, width and height, so the far corner is (700, 420).
  const Rect r(100, 0, 600, 420);
  struct Case {
    Vec2 p;
    bool inside;
  } cases[] = {
      {{100, 0}, true},     {{700, 420}, true},    {{100, 420}, true},    {{700, 0}, true},       {{400, 210}, true},
      {{99.9f, 10}, false}, {{700.1f, 10}, false}, {{200, -0.1f}, false}, {{200, 420.1f}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(r.containsPoint(c.p), c.inside) << c.p.x << "," << c.p.y;
  EXPECT_TRUE(Rect(0, 0, 10, 10).intersectsRect(Rect(10, 10, 5, 5)));  // touching corners
  // A gap of 0.5 on the x axis is enough to part them, although they overlap in y.
  EXPECT_FALSE(Rect(0, 0, 10, 10).intersectsRect(Rect(10.5f, 0, 5, 5)));
}

TEST(GeometryTest, TransformComposeAndInvert) {
  // The rightmost factor acts on the point first, so changing the order of the factors changes the
  // result.
  const AffineTransform m =
      AffineTransform::translation(10, 20) * AffineTransform::rotationDegrees(90) * AffineTransform::scaling(2, 3);
  // (1, 0) → scaled (2, 0) → turned clockwise (0, −2) → moved (10, 18).
  const Vec2 p = m.apply(Vec2(1, 0));
  EXPECT_NEAR(p.x, 10, 1e-4);
  EXPECT_NEAR(p.y, 18, 1e-4);
  const Vec2 back = m.inverted().apply(p);
  EXPECT_NEAR(back.x, 1, 1e-4);
  EXPECT_NEAR(back.y, 0, 1e-4);
  EXPECT_TRUE((m * m.inverted()).apply(Vec2(5, 7)).distance(Vec2(5, 7)) < 1e-3f);
}

TEST(LogTest, CaptureSeesLines) {
  LogCapture cap;
  log("texture %s missing", "a.png");
  EXPECT_TRUE(cap.contains("a.png missing"));
  EXPECT_EQ(cap.lines().size(), 1u);
}

// Each line keeps its level beside it; the text is the same at every level,
// on stderr too.
TEST(LogTest, LevelsGoBesideTheLinesAndLeaveTheirTextAlone) {
  {
    LogCapture cap;
    log("told %d", 1);
    log(LogLevel::kWarning, "told %d", 2);
    log(LogLevel::kError, "told %d\n", 3);
    logLine("told 4", LogLevel::kError);
    EXPECT_EQ(cap.lines(), (std::vector<std::string>{"told 1", "told 2", "told 3", "told 4"}));
    EXPECT_EQ(cap.levels(),
              (std::vector<LogLevel>{LogLevel::kInfo, LogLevel::kWarning, LogLevel::kError, LogLevel::kError}));
    cap.clear();
    EXPECT_TRUE(cap.levels().empty());
  }
  LevelLogSink none = setLevelLogSink(nullptr);
  ::testing::internal::CaptureStderr();
  log(LogLevel::kError, "save: cannot write");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "save: cannot write\n");
  setLevelLogSink(std::move(none));
}

// A sink put aside by a plain setLogSink (as the runner and the fuzz targets
// do) and given back still sees the levels; the plain one sees the text.
TEST(LogTest, ACaptureSetAsideAndRestoredKeepsItsLevels) {
  LogCapture cap;
  std::vector<std::string> plain;
  LogSink aside = setLogSink([&plain](const std::string& line) { plain.push_back(line); });
  log(LogLevel::kError, "while aside");
  setLogSink(std::move(aside));
  log(LogLevel::kError, "after");
  EXPECT_EQ(plain, std::vector<std::string>{"while aside"});
  EXPECT_EQ(cap.lines(), std::vector<std::string>{"after"});
  EXPECT_EQ(cap.levels(), std::vector<LogLevel>{LogLevel::kError});
}

TEST(SchedulerPostTest, TasksFromOtherThreadsRunNextTickInOrder) {
  Director::reset();
  Scheduler& s = Director::instance().scheduler();
  std::vector<int> seen;
  std::thread worker([&] {
    // i is captured by value, since the loop moves on before the task runs. A single worker posts
    // them all, which makes the expected order definite.
    for (int i = 0; i < 100; ++i) s.post([&seen, i] { seen.push_back(i); });
  });
  // Joining first means all 100 tasks are queued before the tick, and that seen is touched by one
  // thread only.
  worker.join();
  // Posting only queues a task; it must not run on the worker.
  EXPECT_TRUE(seen.empty());
  s.tick(0.016f);
  ASSERT_EQ(seen.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(seen[static_cast<std::size_t>(i)], i);
  Director::reset();
}
