// Finding scene objects below a parent by name: direct children first, then each child's
// subtree in child order (breadth before depth at every level).
#pragma once

#include <string>

namespace octopad::engine {
class Object;
}

namespace octopad::app {

class ObjectSearch {
  public:
    static engine::Object* FindDeepChild(engine::Object* aParent, const std::string& aName);
};

} // namespace octopad::app
