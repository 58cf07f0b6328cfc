// Four-way A* over the 10x7 battle grid. One AStar serves one search:
//   new AStar; setMapHandler(map); setStartPoint/setEndPoint; startSearch();
//   getPathList(points); delete.
// Every step costs 10 and the heuristic is 10 x Manhattan distance. The open
// list is kept ascending by f, a new node going in front of the first node
// with f >= its own, so among equal f the newest is expanded first; together
// with the fixed move order this decides which of several shortest paths
// comes out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "battle/MapGrid.h"
#include "engine/base/geometry.h"

namespace quvora {

class GameMap;

struct Node {
  float x;
  float y;
  uint32_t f;
  int g;
  int h;
  // The grid index of (x, y) while the node is on a list, -1 off the grid;
  // set by the lists themselves.
  int32_t cell = -1;
  Node* parent;
  Node* next;

  // `new Node` and `delete` take and give back slots of a block reserved once
  // for the process, so a search that makes a few dozen nodes does not go to
  // the general heap for each (render thread only, like the pool). Past the
  // block, and in sanitizer builds, nodes come from the heap as usual.
  static void* operator new(std::size_t size);
  static void operator delete(void* p) noexcept;
};

// Process-wide free list of nodes, shared by every AStar (render thread only).
class NodePool {
 public:
  static Node* allocNode();
  static void freeNode(Node* node);
  static void freeAll();

  static Node* freeList_;
};

class AStar {
 public:
  AStar();
  virtual ~AStar();

  void setMapHandler(GameMap* map);
  // Walls from a plain 70-byte grid (cell x*7+y, 1 = blocked) instead of a map;
  // the grid is read, never copied, so it must outlive the search.
  void setBlockedGrid(const uint8_t* grid);
  void setStartPoint(const engine::Vec2& tile);
  void setEndPoint(const engine::Vec2& tile);
  // Always true; the outcome is what getPathList appends.
  bool startSearch();
  // Appends goal ... start (both included), nothing without a path. Never
  // clears the vector.
  void getPathList(std::vector<engine::Vec2>& points);
  // One whole search on a map: the path goal ... start, empty without one.
  static std::vector<engine::Vec2> pathOnMap(GameMap* map, engine::Vec2 start, engine::Vec2 goal);

  void clearStatus();
  bool isBlocked(unsigned x, unsigned y) const;
  void setGn(Node* node);
  void setHn(Node* node);
  void setFn(Node* node);
  void addToOpenList(Node* node);
  void removeFromOpenList(Node* node);
  Node* getBestOpenNode();
  void addToCloseList(Node* node);
  bool isSearchFinished(Node* node);
  // list 0 = open, 1 = closed; anything else gives null.
  Node* getFromList(unsigned x, unsigned y, int list) const;
  bool isInList(Node* node, int list) const;
  void validAddToOpenList(Node* node);

  static const int xoff_[4];
  static const int yoff_[4];

  GameMap* map_ = nullptr;
  engine::Vec2 startPoint_;
  engine::Vec2 endPoint_;
  Node* openList_ = nullptr;
  Node* closeList_ = nullptr;

 private:
  // For each list and grid cell: how many of the list's nodes sit there and
  // the first of them in list order, kept beside the lists so a membership
  // test is one look-up; the lists themselves, and their order, are
  // untouched. A search puts at most one node of a list on a cell; more only
  // come from nodes added by hand, and then the first is found by a walk.
  struct CellIndex {
    Node* first[kMapCells] = {};
    uint16_t count[kMapCells] = {};
  };
  void indexAdd(int list, Node* node);
  void indexRemove(int list, Node* node);
  Node* scanList(unsigned x, unsigned y, int list) const;
  Node* firstAt(int list, int cell, unsigned x, unsigned y) const;
  // The sorted insert and the closed push for a node whose cell is set.
  void insertOpen(Node* node);
  void pushClosed(Node* node);
  // The search when both ends are whole cells on the grid and the walls a
  // plain grid; false (nothing done) otherwise.
  bool searchWholeCells();

  const uint8_t* grid_ = nullptr;
  CellIndex index_[2];
};

}  // namespace quvora
