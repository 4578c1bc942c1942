/*
 * Recursive name lookup in the object tree: the first match ends the search, and a null parent or
 * no match gives null.
 */
#include "app/ui/ObjectSearch.h"

#include "engine/Object.h"

namespace octopad::app {

engine::Object* ObjectSearch::FindDeepChild(engine::Object* aParent, const std::string& aName) {
    if (aParent == nullptr) return nullptr;
    if (engine::Object* direct = aParent->FindChild(aName)) return direct;
    for (int i = 0; i < aParent->ChildCount(); ++i) {
        if (engine::Object* found = FindDeepChild(&aParent->Child(i), aName)) return found;
    }
    return nullptr;
}

} // namespace octopad::app
