#include "battle/AStar.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <vector>

using quvora::AStar;
using quvora::gridIndex;
using quvora::isGridCell;
using quvora::kMapCells;
using quvora::kMapColumns;
using quvora::kMapRows;
using quvora::Node;
using quvora::NodePool;

namespace {

using engine::Vec2;
using Path = std::vector<Vec2>;

Path search(const uint8_t* grid, Vec2 start, Vec2 goal) {
  auto* finder = new AStar;
  finder->setBlockedGrid(grid);
  finder->setStartPoint(start);
  finder->setEndPoint(goal);
  EXPECT_TRUE(finder->startSearch());
  Path points;
  finder->getPathList(points);
  delete finder;
  return points;
}

struct Wall {
  int x, y;
};

struct Case {
  const char* name;
  Vec2 start, goal;
  std::vector<Wall> walls;
  Path expected;
};

std::vector<Wall> columnTwoRowsZeroToFive() {
  std::vector<Wall> w;
  for (int y = 0; y <= 5; ++y) w.push_back({2, y});
  return w;
}

TEST(AStar, EdgeCasesGiveTheListedPoints) {
  const std::vector<Case> cases = {
      {"diagonal", {0, 0}, {2, 2}, {}, {{2, 2}, {2, 1}, {2, 0}, {1, 0}, {0, 0}}},
      {"toward origin", {5, 3}, {0, 0}, {}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {5, 1}, {5, 2}, {5, 3}}},
      {"straight", {0, 0}, {3, 0}, {}, {{3, 0}, {2, 0}, {1, 0}, {0, 0}}},
      {"start is goal", {4, 3}, {4, 3}, {}, {}},
      {"round the wall",
       {0, 0},
       {4, 0},
       columnTwoRowsZeroToFive(),
       {{4, 0},
        {3, 0},
        {3, 1},
        {3, 2},
        {3, 3},
        {3, 4},
        {3, 5},
        {3, 6},
        {2, 6},
        {1, 6},
        {1, 5},
        {1, 4},
        {1, 3},
        {1, 2},
        {1, 1},
        {1, 0},
        {0, 0}}},
      {"start blocked", {0, 0}, {1, 1}, {{0, 0}}, {{1, 1}, {1, 0}, {0, 0}}},
      {"goal blocked", {0, 0}, {3, 3}, {{3, 3}}, {}},
      {"goal walled off", {0, 0}, {5, 3}, {{5, 2}, {5, 4}, {4, 3}, {6, 3}}, {}},
  };
  for (const Case& c : cases) {
    uint8_t grid[kMapCells] = {};
    for (Wall w : c.walls) grid[gridIndex(w.x, w.y)] = 1;
    EXPECT_EQ(search(grid, c.start, c.goal), c.expected) << c.name;
  }
}

TEST(AStar, NoMapGivesNoPath) {
  AStar finder;
  finder.setStartPoint({0, 0});
  finder.setEndPoint({1, 0});
  finder.startSearch();
  Path points;
  finder.getPathList(points);
  EXPECT_TRUE(points.empty());
}

TEST(AStar, AppendsAfterPointsAlreadyHeld) {
  uint8_t grid[kMapCells] = {};
  AStar finder;
  finder.setBlockedGrid(grid);
  finder.setStartPoint({0, 0});
  finder.setEndPoint({1, 0});
  finder.startSearch();
  Path points = {{7, 7}};
  finder.getPathList(points);
  EXPECT_EQ(points, (Path{{7, 7}, {1, 0}, {0, 0}}));
}

TEST(AStar, PointsOutsideTheGridAreWalls) {
  uint8_t grid[kMapCells] = {};
  // A start beyond the right edge can only step back in; a goal outside is blocked.
  EXPECT_EQ(search(grid, {10, 3}, {8, 3}), (Path{{8, 3}, {9, 3}, {10, 3}}));
  EXPECT_TRUE(search(grid, {0, 0}, {10, 0}).empty());
  EXPECT_TRUE(search(grid, {0, 0}, {0, 7}).empty());
  EXPECT_TRUE(search(grid, {0, 0}, {-1, 0}).empty());
  EXPECT_TRUE(search(grid, {-3, -3}, {0, 0}).empty());
}

TEST(AStar, TwoSearchesAliveShareThePool) {
  uint8_t grid[kMapCells] = {};
  auto* first = new AStar;
  auto* second = new AStar;
  for (AStar* f : {first, second}) {
    f->setBlockedGrid(grid);
    f->setStartPoint({0, 0});
    f->setEndPoint({9, 6});
    f->startSearch();
  }
  Path before;
  second->getPathList(before);
  delete first;  // empties the shared pool
  EXPECT_EQ(NodePool::freeList_, nullptr);
  Path after;
  second->getPathList(after);
  EXPECT_EQ(after, before);
  EXPECT_EQ(after.size(), 16u);
  delete second;
}

TEST(NodePool, ReusesFreedNodesZeroed) {
  NodePool::freeAll();
  Node* a = NodePool::allocNode();
  a->x = 3;
  a->g = 40;
  a->parent = a;
  NodePool::freeNode(a);
  EXPECT_EQ(NodePool::freeList_, a);
  Node* b = NodePool::allocNode();
  EXPECT_EQ(b, a);
  EXPECT_EQ(b->x, 0);
  EXPECT_EQ(b->g, 0);
  EXPECT_EQ(b->parent, nullptr);
  EXPECT_EQ(b->next, nullptr);
  EXPECT_EQ(NodePool::freeList_, nullptr);
  delete b;
}

// Breadth-first distance from start to goal in steps, -1 when unreachable;
// the start cell may itself be a wall.
int bfsSteps(const uint8_t* grid, int sx, int sy, int gx, int gy) {
  int dist[kMapCells];
  std::fill(std::begin(dist), std::end(dist), -1);
  std::deque<std::pair<int, int>> queue{{sx, sy}};
  dist[gridIndex(sx, sy)] = 0;
  while (!queue.empty()) {
    auto [x, y] = queue.front();
    queue.pop_front();
    if (x == gx && y == gy) return dist[gridIndex(x, y)];
    const int dx[] = {0, 1, -1, 0}, dy[] = {1, 0, 0, -1};
    for (int i = 0; i < 4; ++i) {
      int nx = x + dx[i], ny = y + dy[i];
      if (!isGridCell(nx, ny) || grid[gridIndex(nx, ny)] || dist[gridIndex(nx, ny)] >= 0) continue;
      dist[gridIndex(nx, ny)] = dist[gridIndex(x, y)] + 1;
      queue.push_back({nx, ny});
    }
  }
  return -1;
}

TEST(AStar, RandomLayoutsGiveShortestConnectedPaths) {
  std::mt19937 rng(12345);
  int found = 0;
  for (int layout = 0; layout < 1000; ++layout) {
    uint8_t grid[kMapCells];
    const int density = static_cast<int>(rng() % 45);
    for (uint8_t& cell : grid) cell = static_cast<int>(rng() % 100) < density ? 1 : 0;
    const int sx = rng() % kMapColumns, sy = rng() % kMapRows;
    const int gx = rng() % kMapColumns, gy = rng() % kMapRows;
    const Path path = search(grid, Vec2(sx, sy), Vec2(gx, gy));

    int expected = (sx == gx && sy == gy) || grid[gridIndex(gx, gy)] ? -1 : bfsSteps(grid, sx, sy, gx, gy);
    SCOPED_TRACE(::testing::Message() << "layout " << layout);
    if (expected < 0) {
      EXPECT_TRUE(path.empty());
      continue;
    }
    ++found;
    ASSERT_EQ(path.size(), static_cast<size_t>(expected) + 1);
    EXPECT_EQ(path.front(), Vec2(gx, gy));
    EXPECT_EQ(path.back(), Vec2(sx, sy));
    for (size_t i = 0; i + 1 < path.size(); ++i) {
      EXPECT_EQ(std::abs(path[i].x - path[i + 1].x) + std::abs(path[i].y - path[i + 1].y), 1.0f);
      EXPECT_EQ(grid[gridIndex(path[i].x, path[i].y)], 0);
    }
  }
  EXPECT_GT(found, 500);  // the layouts exercise real searches, not only early outs
}

}  // namespace

namespace {

// The first node of a list at a cell, found by walking the list.
Node* walk(Node* list, unsigned x, unsigned y) {
  for (; list; list = list->next)
    if (static_cast<unsigned>(list->x) == x && static_cast<unsigned>(list->y) == y) return list;
  return nullptr;
}

}  // namespace

TEST(AStarIndex, MembershipAnswersAreThoseOfTheListsThemselves) {
  // Random walls, random ends; after each search (and after moving nodes by
  // hand) every cell's answer for both lists is the node a walk finds.
  std::mt19937 rng(7);
  auto check = [](const AStar& a) {
    for (unsigned x = 0; x < kMapColumns; ++x)
      for (unsigned y = 0; y < kMapRows; ++y) {
        ASSERT_EQ(a.getFromList(x, y, 0), walk(a.openList_, x, y)) << x << "," << y;
        ASSERT_EQ(a.getFromList(x, y, 1), walk(a.closeList_, x, y)) << x << "," << y;
      }
  };
  for (int round = 0; round < 200; ++round) {
    uint8_t grid[kMapCells] = {};
    for (uint8_t& c : grid) c = rng() % 4 == 0;
    const Vec2 start(float(rng() % kMapColumns), float(rng() % kMapRows));
    const Vec2 goal(float(rng() % kMapColumns), float(rng() % kMapRows));
    grid[gridIndex(unsigned(goal.x), unsigned(goal.y))] = 0;
    AStar a;
    a.setBlockedGrid(grid);
    a.setStartPoint(start);
    a.setEndPoint(goal);
    a.startSearch();
    check(a);
    // Two nodes on one cell of the open list, then one taken off again.
    if (Node* best = a.getBestOpenNode()) {
      Node* twin = NodePool::allocNode();
      twin->x = best->x;
      twin->y = best->y;
      twin->f = best->f + 1;
      a.addToOpenList(best);
      a.addToOpenList(twin);
      check(a);
      a.removeFromOpenList(best);
      check(a);
      NodePool::freeNode(best);
    }
    // A second search on the same object starts clean.
    a.setStartPoint(goal);
    a.setEndPoint(start);
    grid[gridIndex(unsigned(start.x), unsigned(start.y))] = 0;
    a.startSearch();
    check(a);
  }
}

namespace {

// FNV-1a over every point of every path, so a change in which of several
// shortest paths comes out shows up, not only a change in length.
uint64_t pathFingerprint() {
  std::mt19937 rng(2024);
  uint64_t hash = 1469598103934665603ull;
  auto mix = [&hash](float v) {
    hash ^= static_cast<uint64_t>(static_cast<int64_t>(v * 4.0f));
    hash *= 1099511628211ull;
  };
  for (int layout = 0; layout < 3000; ++layout) {
    uint8_t grid[kMapCells];
    const int density = static_cast<int>(rng() % 40);
    for (uint8_t& cell : grid) cell = static_cast<int>(rng() % 100) < density ? 1 : 0;
    // Mostly whole cells; some starts half a cell in or just off the grid,
    // as a monster between tiles or a start beyond an edge would give.
    float sx = static_cast<float>(rng() % kMapColumns), sy = static_cast<float>(rng() % kMapRows);
    const int kind = static_cast<int>(rng() % 10);
    if (kind == 0) sx += 0.5f;
    if (kind == 1) sx = -1.0f;
    if (kind == 2) sy = static_cast<float>(kMapRows);
    const Vec2 goal(static_cast<float>(rng() % kMapColumns), static_cast<float>(rng() % kMapRows));
    const Path path = search(grid, Vec2(sx, sy), goal);
    mix(static_cast<float>(path.size()));
    for (const Vec2& p : path) {
      mix(p.x);
      mix(p.y);
    }
  }
  return hash;
}

}  // namespace

TEST(AStar, TieBreakingGivesTheSamePathsAsEver) {
  const uint64_t fingerprint = pathFingerprint();
  EXPECT_EQ(fingerprint, 0x26f525925908b0dbull) << std::hex << fingerprint;
}
