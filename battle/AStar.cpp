#include "battle/AStar.h"

#include <cmath>

#include "battle/GameMap.h"

Node* NodePool::m_freeList = nullptr;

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

bool inBlock(const void* p) {
  const auto a = reinterpret_cast<std::uintptr_t>(p);
  const auto b = reinterpret_cast<std::uintptr_t>(g_block);
  return a >= b && a < b + sizeof g_block;
}

}  // namespace

void* Node::operator new(std::size_t size) {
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
  if (kNodeBlock && inBlock(p)) {
    *static_cast<void**>(p) = g_blockFree;
    g_blockFree = p;
    return;
  }
  ::operator delete(p);
}

Node* NodePool::allocNode() {
  Node* node = m_freeList;
  if (node) {
    m_freeList = node->next;
  } else {
    node = new Node;
  }
  *node = Node{};
  return node;
}

void NodePool::freeNode(Node* node) {
  if (!node) return;
  *node = Node{};
  node->next = m_freeList;
  m_freeList = node;
}

void NodePool::freeAll() {
  while (Node* node = m_freeList) {
    m_freeList = node->next;
    delete node;
  }
}

const int AStar::m_xoff[4] = {0, 1, -1, 0};
const int AStar::m_yoff[4] = {1, 0, 0, -1};

namespace {

// A tile coordinate as a grid index; negative or huge values land outside
// the grid instead of wrapping through an undefined conversion.
unsigned cellOf(float v) {
  if (!(v >= 0.0f) || v >= 65536.0f) return 0xFFFFFFFFu;
  return static_cast<unsigned>(v);
}

bool sameCell(const Node* a, const Node* b) { return a->x == b->x && a->y == b->y; }

// The grid index of a node's cell, or -1 when it lies off the grid.
int indexOf(const Node* node) {
  const unsigned x = cellOf(node->x), y = cellOf(node->y);
  return isGridCell(x, y) ? static_cast<int>(gridIndex(x, y)) : -1;
}

}  // namespace

AStar::AStar() = default;

AStar::~AStar() {
  for (Node* head : {m_openList, m_closeList}) {
    while (Node* node = head) {
      head = node->next;
      delete node;
    }
  }
  m_openList = m_closeList = nullptr;
  NodePool::freeAll();
}

void AStar::setMapHandler(GameMap* map) { m_map = map; }

void AStar::setBlockedGrid(const uint8_t* grid) { m_grid = grid; }

void AStar::setStartPoint(const engine::Vec2& tile) { m_startPoint = tile; }

void AStar::setEndPoint(const engine::Vec2& tile) { m_endPoint = tile; }

bool AStar::isBlocked(unsigned x, unsigned y) const {
  if (m_grid && !m_map) return !isGridCell(x, y) || m_grid[gridIndex(x, y)] != 0;
  if (m_map) return m_map->isBlockedPoint(x, y) != 0;
  return true;
}

bool AStar::startSearch() {
  if (m_startPoint.x == m_endPoint.x && m_startPoint.y == m_endPoint.y) return true;
  if (isBlocked(cellOf(m_endPoint.x), cellOf(m_endPoint.y))) return true;
  clearStatus();

  Node* current = NodePool::allocNode();
  current->x = m_startPoint.x;
  current->y = m_startPoint.y;
  current->g = 0;
  current->parent = nullptr;

  while (!isSearchFinished(current)) {
    // A neighbour's cell is the current cell moved by one, as long as the
    // current node is on the grid (cellOf truncates, and below zero gives the
    // same off-grid value as the unsigned step).
    const unsigned cx = cellOf(current->x), cy = cellOf(current->y);
    const bool onGrid = isGridCell(cx, cy);
    for (int i = 0; i < 4; ++i) {
      if (i == 0 && current->y == kMapRows - 1) continue;
      if (i == 1 && current->x == kMapColumns - 1) continue;
      if (i == 2 && current->x == 0) continue;
      if (i == 3 && current->y == 0) continue;
      const float x = current->x + static_cast<float>(m_xoff[i]);
      const float y = current->y + static_cast<float>(m_yoff[i]);
      const unsigned nx = onGrid ? cx + static_cast<unsigned>(m_xoff[i]) : cellOf(x);
      const unsigned ny = onGrid ? cy + static_cast<unsigned>(m_yoff[i]) : cellOf(y);
      if (isWallOrClosed(nx, ny)) {
        // What validAddToOpenList would do with it: a node from the pool
        // goes straight back, so the pool ends as it would have.
        if (!NodePool::m_freeList) NodePool::freeNode(new Node);
        continue;
      }
      Node* candidate = NodePool::allocNode();
      candidate->parent = current;
      candidate->x = x;
      candidate->y = y;
      setGn(candidate);
      setHn(candidate);
      setFn(candidate);
      offerOpen(candidate, nx, ny);
    }
    addToCloseList(current);
    current = getBestOpenNode();
  }
  return true;
}

void AStar::getPathList(std::vector<engine::Vec2>& points) {
  Node* const goal = getFromList(cellOf(m_endPoint.x), cellOf(m_endPoint.y), 1);
  std::size_t length = 0;
  for (Node* node = goal; node; node = node->parent) ++length;
  points.reserve(points.size() + length);
  for (Node* node = goal; node; node = node->parent) points.emplace_back(node->x, node->y);
}

void AStar::clearStatus() {
  for (int list = 0; list < 2; ++list) {
    Node** head = list == 0 ? &m_openList : &m_closeList;
    CellIndex& ix = m_index[list];
    while (Node* node = *head) {
      *head = node->next;
      if (const int i = indexOf(node); i >= 0) ix.count[i] = 0;
      NodePool::freeNode(node);
    }
  }
}

void AStar::indexAdd(int list, Node* node) {
  const int i = indexOf(node);
  if (i < 0) return;
  ++m_index[list].count[i];
}

void AStar::indexRemove(int list, Node* node) {
  const int i = indexOf(node);
  if (i < 0) return;
  CellIndex& ix = m_index[list];
  if (ix.count[i] > 0) --ix.count[i];
}

void AStar::setGn(Node* node) { node->g = (node->parent ? node->parent->g : 0) + 10; }

void AStar::setHn(Node* node) {
  const int dx = static_cast<int>(std::fabs(node->x - m_endPoint.x));
  const int dy = static_cast<int>(std::fabs(node->y - m_endPoint.y));
  node->h = 10 * (dx + dy);
}

void AStar::setFn(Node* node) { node->f = static_cast<uint32_t>(node->g + node->h); }

void AStar::addToOpenList(Node* node) {
  Node** link = &m_openList;
  while (*link && (*link)->f < node->f) link = &(*link)->next;
  node->next = *link;
  *link = node;
  indexAdd(0, node);
}

void AStar::removeFromOpenList(Node* node) {
  for (Node** link = &m_openList; *link; link = &(*link)->next) {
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
  Node* node = m_openList;
  if (node) {
    m_openList = node->next;
    node->next = nullptr;
    indexRemove(0, node);
  }
  return node;
}

void AStar::addToCloseList(Node* node) {
  if (!node) return;
  node->next = m_closeList;
  m_closeList = node;
  indexAdd(1, node);
}

bool AStar::isSearchFinished(Node* node) {
  if (!node) return true;
  if (node->x == m_endPoint.x && node->y == m_endPoint.y) {
    addToCloseList(node);
    return true;
  }
  return false;
}

bool AStar::isWallOrClosed(unsigned x, unsigned y) const {
  if (isBlocked(x, y)) return true;
  if (isGridCell(x, y)) return m_index[1].count[gridIndex(x, y)] != 0;
  return scanList(x, y, 1) != nullptr;
}

Node* AStar::getFromList(unsigned x, unsigned y, int list) const {
  // A cell that is on no list is answered at once; otherwise the list is
  // walked, which finds the first node there as before.
  if ((list == 0 || list == 1) && isGridCell(x, y) && m_index[list].count[gridIndex(x, y)] == 0) return nullptr;
  return scanList(x, y, list);
}

Node* AStar::scanList(unsigned x, unsigned y, int list) const {
  Node* node = list == 0 ? m_openList : list == 1 ? m_closeList : nullptr;
  for (; node; node = node->next) {
    if (cellOf(node->x) == x && cellOf(node->y) == y) return node;
  }
  return nullptr;
}

bool AStar::isInList(Node* node, int list) const {
  return node && getFromList(cellOf(node->x), cellOf(node->y), list) != nullptr;
}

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
  offerOpen(node, x, y);
}

void AStar::offerOpen(Node* node, unsigned x, unsigned y) {
  if (Node* open = getFromList(x, y, 0)) {
    if (node->f < open->f) {
      open->f = node->f;
      open->g = node->g;
      open->h = node->h;
      open->parent = node->parent;
      removeFromOpenList(open);
      addToOpenList(open);
    }
    NodePool::freeNode(node);
    return;
  }
  addToOpenList(node);
}
