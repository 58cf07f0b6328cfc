#include "battle/AStar.h"

#include <cmath>
#include <cstdlib>

#include "battle/GameMap.h"

namespace quvora {

Node* NodePool::freeList_ = nullptr;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kNodeBlock = false;  // let the sanitizer see every node's life
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kNodeBlock = false;
#else
constexpr bool kNodeBlock = true;
#endif
#else
constexpr bool kNodeBlock = true;
#endif

// Room for the nodes of a few dozen searches alive at once (a monster keeps
// its last finder until its next route query).
constexpr std::size_t kBlockNodes = 2048;
alignas(Node) unsigned char g_block[kBlockNodes * sizeof(Node)];
std::size_t g_blockUsed = 0;  // slots handed out at least once
void* g_blockFree = nullptr;  // slots given back, linked through their first word

// Compares integers, since ordering pointers into different objects has no specified result.
bool inBlock(const void* p) {
  const auto a = reinterpret_cast<std::uintptr_t>(p);
  const auto b = reinterpret_cast<std::uintptr_t>(g_block);
  return a >= b && a < b + sizeof g_block;
}

}  // namespace

void* Node::operator new(std::size_t size) {
  // Returned slots are used first, then fresh ones, and the heap once all 2048 are taken. A
  // request of another size does not fit a slot and goes to the heap.
  if (kNodeBlock && size == sizeof(Node)) {
    if (void* p = g_blockFree) {
      g_blockFree = *static_cast<void**>(p);
      return p;
    }
    if (g_blockUsed < kBlockNodes) return g_block + sizeof(Node) * g_blockUsed++;
  }
  return ::operator new(size);
}

void Node::operator delete(void* p) noexcept {
  if (!p) return;
  // Block and heap nodes can be mixed, so the address decides where a node goes back.
  if (kNodeBlock && inBlock(p)) {
    *static_cast<void**>(p) = g_blockFree;
    g_blockFree = p;
    return;
  }
  ::operator delete(p);
}

namespace {

// Field by field: a whole-struct copy from a temporary is slower here.
inline void clearNode(Node* node) {
  node->x = node->y = 0.0f;
  node->f = 0;
  node->g = node->h = 0;
  node->cell = -1;
  node->parent = node->next = nullptr;
}

}  // namespace

Node* NodePool::allocNode() {
  Node* node = freeList_;
  if (node) {
    freeList_ = node->next;
  } else {
    node = new Node;
  }
  clearNode(node);
  return node;
}

void NodePool::freeNode(Node* node) {
  if (!node) return;
  clearNode(node);
  node->next = freeList_;
  freeList_ = node;
}

void NodePool::freeAll() {
  while (Node* node = freeList_) {
    freeList_ = node->next;
    delete node;
  }
}

const int AStar::xoff_[4] = {0, 1, -1, 0};
const int AStar::yoff_[4] = {1, 0, 0, -1};

namespace {

// A tile coordinate as a grid index; negative or huge values land outside
// the grid instead of wrapping through an undefined conversion.
inline unsigned cellOf(float v) {
  // The negated comparison also catches NaN. Fractions are cut off, so 3.5 lands in cell 3, while
  // -0.5 is off the grid.
  if (!(v >= 0.0f) || v >= 65536.0f) return 0xFFFFFFFFu;
  return static_cast<unsigned>(v);
}

// Compares exact positions: (3.5, 2) and (3, 2) differ here although both lie in cell (3, 2).
bool sameCell(const Node* a, const Node* b) { return a->x == b->x && a->y == b->y; }

inline int cellIndex(unsigned x, unsigned y) { return isGridCell(x, y) ? static_cast<int>(gridIndex(x, y)) : -1; }

// The grid index of a node's cell, or -1 when it lies off the grid.
inline int indexOf(const Node* node) { return cellIndex(cellOf(node->x), cellOf(node->y)); }

}  // namespace

AStar::AStar() = default;

AStar::~AStar() {
  for (Node* head : {openList_, closeList_}) {
    while (Node* node = head) {
      head = node->next;
      delete node;
    }
  }
  openList_ = closeList_ = nullptr;
  NodePool::freeAll();
}

void AStar::setMapHandler(GameMap* map) { map_ = map; }

void AStar::setBlockedGrid(const uint8_t* grid) { grid_ = grid; }

void AStar::setStartPoint(const engine::Vec2& tile) { startPoint_ = tile; }

void AStar::setEndPoint(const engine::Vec2& tile) { endPoint_ = tile; }

bool AStar::isBlocked(unsigned x, unsigned y) const {
  if (grid_ && !map_) return !isGridCell(x, y) || grid_[gridIndex(x, y)] != 0;
  if (map_) return map_->isBlockedPoint(x, y) != 0;
  return true;
}

bool AStar::startSearch() {
  if (startPoint_.x == endPoint_.x && startPoint_.y == endPoint_.y) return true;
  if (isBlocked(cellOf(endPoint_.x), cellOf(endPoint_.y))) return true;
  clearStatus();
  if (searchWholeCells()) return true;

  // Any other start (half a cell in, or off the grid): the plain search.
  Node* current = NodePool::allocNode();
  current->x = startPoint_.x;
  current->y = startPoint_.y;
  current->g = 0;
  current->parent = nullptr;
  while (!isSearchFinished(current)) {
    for (int i = 0; i < 4; ++i) {
      if (i == 0 && current->y == kMapRows - 1) continue;
      if (i == 1 && current->x == kMapColumns - 1) continue;
      if (i == 2 && current->x == 0) continue;
      if (i == 3 && current->y == 0) continue;
      Node* candidate = NodePool::allocNode();
      candidate->parent = current;
      candidate->x = current->x + static_cast<float>(xoff_[i]);
      candidate->y = current->y + static_cast<float>(yoff_[i]);
      validAddToOpenList(candidate);
    }
    addToCloseList(current);
    current = getBestOpenNode();
  }
  return true;
}

bool AStar::searchWholeCells() {
  // The usual case: both ends whole cells on the grid and the walls a plain
  // grid. Every node then sits on a whole cell, a neighbour off the grid is a
  // wall, and the costs are whole numbers, so the search runs on cell
  // indices; it visits, keeps and orders exactly what the general loop does.
  const uint8_t* walls = map_ ? map_->blockedGrid : grid_;
  if (!walls) return false;
  const float sxf = startPoint_.x, syf = startPoint_.y, exf = endPoint_.x, eyf = endPoint_.y;
  if (!(sxf >= 0.0f && sxf < kMapColumns && syf >= 0.0f && syf < kMapRows)) return false;
  if (!(exf >= 0.0f && exf < kMapColumns && eyf >= 0.0f && eyf < kMapRows)) return false;
  const int sx = static_cast<int>(sxf), sy = static_cast<int>(syf);
  const int ex = static_cast<int>(exf), ey = static_cast<int>(eyf);
  if (static_cast<float>(sx) != sxf || static_cast<float>(sy) != syf || static_cast<float>(ex) != exf ||
      static_cast<float>(ey) != eyf)
    return false;

  constexpr int kRows = static_cast<int>(kMapRows);
  const int goal = ex * kRows + ey;
  Node** const openAt = index_[0].first;
  uint16_t* const openCount = index_[0].count;
  uint16_t* const closedCount = index_[1].count;
  Node** const closedAt = index_[1].first;

  auto close = [&](Node* node) {
    node->next = closeList_;
    closeList_ = node;
    closedCount[node->cell] = 1;
    closedAt[node->cell] = node;
  };

  Node* current = NodePool::allocNode();
  current->x = sxf;
  current->y = syf;
  current->cell = sx * kRows + sy;
  int cx = sx, cy = sy;

  // Tries the neighbour (nx, ny) of `current`, in the move order.
  auto offer = [&, walls, openAt, openCount, closedCount ](int nx, int ny) __attribute__((always_inline)) {
    const int cell = nx * kRows + ny;
    if (walls[cell] != 0 || closedCount[cell] != 0) return;
    const int g = current->g + 10;
    const int h = 10 * (std::abs(nx - ex) + std::abs(ny - ey));
    const uint32_t f = static_cast<uint32_t>(g + h);
    Node* node = openAt[cell];
    if (node) {
      if (f >= node->f) return;
      node->f = f;
      node->g = g;
      node->h = h;
      node->parent = current;
      // Out of the list, to go back in at its new place.
      Node** link = &openList_;
      while (*link != node) link = &(*link)->next;
      *link = node->next;
    } else {
      node = NodePool::allocNode();
      node->parent = current;
      node->x = static_cast<float>(nx);
      node->y = static_cast<float>(ny);
      node->g = g;
      node->h = h;
      node->f = f;
      node->cell = cell;
      openAt[cell] = node;
      openCount[cell] = 1;
    }
    Node** link = &openList_;
    while (*link && (*link)->f < f) link = &(*link)->next;
    node->next = *link;
    *link = node;
  };

  for (;;) {
    if (current->cell == goal) {
      close(current);
      break;
    }
    if (cy < kRows - 1) offer(cx, cy + 1);
    if (cx < static_cast<int>(kMapColumns) - 1) offer(cx + 1, cy);
    if (cx > 0) offer(cx - 1, cy);
    if (cy > 0) offer(cx, cy - 1);
    close(current);
    current = openList_;
    if (!current) break;
    openList_ = current->next;
    current->next = nullptr;
    openAt[current->cell] = nullptr;
    openCount[current->cell] = 0;
    cx = current->cell / kRows;
    cy = current->cell - cx * kRows;
  }
  return true;
}

std::vector<engine::Vec2> AStar::pathOnMap(GameMap* map, engine::Vec2 start, engine::Vec2 goal) {
  AStar finder;
  finder.setMapHandler(map);
  finder.setStartPoint(start);
  finder.setEndPoint(goal);
  finder.startSearch();
  std::vector<engine::Vec2> path;
  finder.getPathList(path);
  return path;
}

void AStar::getPathList(std::vector<engine::Vec2>& points) {
  Node* const goal = getFromList(cellOf(endPoint_.x), cellOf(endPoint_.y), 1);
  std::size_t length = 0;
  for (Node* node = goal; node; node = node->parent) ++length;
  points.reserve(points.size() + length);
  for (Node* node = goal; node; node = node->parent) points.emplace_back(node->x, node->y);
}

void AStar::clearStatus() {
  for (int list = 0; list < 2; ++list) {
    Node** head = list == 0 ? &openList_ : &closeList_;
    CellIndex& ix = index_[list];
    while (Node* node = *head) {
      *head = node->next;
      if (node->cell >= 0) {
        ix.count[node->cell] = 0;
        ix.first[node->cell] = nullptr;
      }
      NodePool::freeNode(node);
    }
  }
}

void AStar::indexAdd(int list, Node* node) {
  const int i = node->cell;
  if (i < 0) return;
  CellIndex& ix = index_[list];
  if (ix.count[i]++ == 0) {
    ix.first[i] = node;
  } else {
    ix.first[i] = scanList(cellOf(node->x), cellOf(node->y), list);
  }
}

void AStar::indexRemove(int list, Node* node) {
  const int i = node->cell;
  if (i < 0) return;
  CellIndex& ix = index_[list];
  if (ix.count[i] == 0) return;
  if (--ix.count[i] == 0) {
    ix.first[i] = nullptr;
  } else if (ix.first[i] == node) {
    ix.first[i] = scanList(cellOf(node->x), cellOf(node->y), list);
  }
}

Node* AStar::firstAt(int list, int cell, unsigned x, unsigned y) const {
  if (cell >= 0) return index_[list].first[cell];
  return scanList(x, y, list);
}

// Even a node without a parent gets 10 here; startSearch therefore sets the start's 0 itself.
void AStar::setGn(Node* node) { node->g = (node->parent ? node->parent->g : 0) + 10; }

void AStar::setHn(Node* node) {
  const int dx = static_cast<int>(std::fabs(node->x - endPoint_.x));
  const int dy = static_cast<int>(std::fabs(node->y - endPoint_.y));
  node->h = 10 * (dx + dy);
}

void AStar::setFn(Node* node) { node->f = static_cast<uint32_t>(node->g + node->h); }

void AStar::addToOpenList(Node* node) {
  node->cell = static_cast<int32_t>(indexOf(node));
  insertOpen(node);
}

void AStar::insertOpen(Node* node) {
  Node** link = &openList_;
  while (*link && (*link)->f < node->f) link = &(*link)->next;
  node->next = *link;
  *link = node;
  indexAdd(0, node);
}

void AStar::removeFromOpenList(Node* node) {
  for (Node** link = &openList_; *link; link = &(*link)->next) {
    if (sameCell(*link, node)) {
      Node* found = *link;
      *link = found->next;
      found->next = nullptr;
      indexRemove(0, found);
      return;
    }
  }
}

Node* AStar::getBestOpenNode() {
  Node* node = openList_;
  if (node) {
    openList_ = node->next;
    node->next = nullptr;
    indexRemove(0, node);
  }
  return node;
}

void AStar::addToCloseList(Node* node) {
  if (!node) return;
  node->cell = static_cast<int32_t>(indexOf(node));
  pushClosed(node);
}

void AStar::pushClosed(Node* node) {
  node->next = closeList_;
  closeList_ = node;
  indexAdd(1, node);
}

bool AStar::isSearchFinished(Node* node) {
  if (!node) return true;
  if (node->x == endPoint_.x && node->y == endPoint_.y) {
    addToCloseList(node);
    return true;
  }
  return false;
}

Node* AStar::getFromList(unsigned x, unsigned y, int list) const {
  if (list != 0 && list != 1) return nullptr;
  return firstAt(list, cellIndex(x, y), x, y);
}

Node* AStar::scanList(unsigned x, unsigned y, int list) const {
  Node* node = list == 0 ? openList_ : list == 1 ? closeList_ : nullptr;
  for (; node; node = node->next) {
    if (cellOf(node->x) == x && cellOf(node->y) == y) return node;
  }
  return nullptr;
}

bool AStar::isInList(Node* node, int list) const {
  return node && getFromList(cellOf(node->x), cellOf(node->y), list) != nullptr;
}

// Takes over the node, whose position and parent must be set. The caller must not use it
// afterwards, as it may be back in the pool.
void AStar::validAddToOpenList(Node* node) {
  if (isBlocked(cellOf(node->x), cellOf(node->y))) {
    NodePool::freeNode(node);
    return;
  }
  setGn(node);
  setHn(node);
  setFn(node);
  const unsigned x = cellOf(node->x), y = cellOf(node->y);
  if (getFromList(x, y, 1)) {
    NodePool::freeNode(node);
    return;
  }
  // Kept when new, or when cheaper than the open node on its cell.
  if (Node* open = getFromList(x, y, 0)) {
    if (node->f < open->f) {
      open->f = node->f;
      open->g = node->g;
      open->h = node->h;
      open->parent = node->parent;
      // The lower f may belong further forward, so the open node is taken out and sorted in again.
      // Its cell has not changed, so insertOpen is enough.
      removeFromOpenList(open);
      insertOpen(open);
    }
    NodePool::freeNode(node);
    return;
  }
  addToOpenList(node);
}

}  // namespace quvora
