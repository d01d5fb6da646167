// The in-process hand-over of dragged online nodes (see online_drag.h).
#include "net/online_drag.h"

#include <unistd.h>

#include <cstring>
#include <random>
#include <string>

namespace {

online_drag_set offered;
std::string token;  // empty while nothing is offered

std::string new_token() {
  // Unguessable by another process, and new for every offer.
  std::random_device entropy;
  static unsigned long serial = 0;
  return "tellumo-online-drag " + std::to_string(getpid()) + " " + std::to_string(++serial) + " " +
         std::to_string(entropy()) + std::to_string(entropy());
}

}  // namespace

void online_drag_offer(FXTreeList* tree, const std::vector<FXTreeItem*>& nodes, FXuchar** data,
                       FXuint* size) {
  offered.tree = tree;
  offered.nodes = nodes;
  token = new_token();
  *size = static_cast<FXuint>(token.size());
  FXMALLOC(data, FXuchar, token.size());
  memcpy(*data, token.data(), token.size());
}

online_drag_set* online_drag_take(const FXuchar* data, FXuint size) {
  if (token.empty() || !data || size != token.size() || memcmp(data, token.data(), size) != 0) return nullptr;
  return new online_drag_set(offered);
}

void online_drag_forget() {
  token.clear();
  offered = online_drag_set();
}
