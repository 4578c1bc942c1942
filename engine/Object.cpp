// Scene objects: hierarchy, transform and component ownership.
#include "engine/Object.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/Component.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"

namespace octopad::engine {

// Holds only a weak pointer to the object's life token, which expires when the object is freed.
// Destroy() merely sets a flag, so Get() still returns the object until then. A null object leaves
// the token empty, which counts as expired.
ObjectRef::ObjectRef(Object* aObject) : _ptr(aObject) {
    if (aObject) _life = aObject->_life;
}

// Solves screen = offset + scale * local for local: offset 10, scale 2 and screen 30 give 10. A
// zero scale is replaced by a tiny one to keep the division finite.
Vec2 Transform2D::Inverse(Vec2 s) const {
    const float sx = scale.x == 0.0f ? 1e-6f : scale.x;
    const float sy = scale.y == 0.0f ? 1e-6f : scale.y;
    return {(s.x - offset.x) / sx, (s.y - offset.y) / sy};
}

Object::Object(std::string aName, Scene* aScene, Object* aParent)
    : _name(std::move(aName)), _scene(aScene), _parent(aParent) {}

Object::~Object() {
    // Children first, then components in reverse order of adding, so a component added later
    // (which may use an earlier one) goes first.
    _children.clear();
    // Popped one at a time because the standard does not fix the order in which a vector destroys
    // its elements.
    while (!_components.empty())
        _components.pop_back();
}

bool Object::IsActiveInHierarchy() const {
    for (const Object* o = this; o; o = o->_parent) {
        if (!o->_active || o->_destroyed) return false;
    }
    return true;
}

// Hides the scene's holder object from callers; code that must walk the whole chain uses _parent
// instead.
Object* Object::Parent() const {
    return (_parent && !_parent->_isSceneRoot) ? _parent : nullptr;
}

// The constructor is private, so make_unique cannot be used here. The returned reference survives
// later growth of the vector, which moves only the owning pointers.
Object& Object::AddChild(std::string aName) {
    _children.push_back(std::unique_ptr<Object>(new Object(std::move(aName), _scene, this)));
    return *_children.back();
}

Object* Object::FindChild(const std::string& aName) const {
    for (const auto& c : _children) {
        if (c->_name == aName && !c->_destroyed) return c.get();
    }
    return nullptr;
}

// A destroyed child is skipped with its whole subtree. A match deep under an earlier child wins
// over a later direct child.
Object* Object::FindDescendant(const std::string& aName) const {
    for (const auto& c : _children) {
        if (c->_destroyed) continue;
        if (c->_name == aName) return c.get();
        if (Object* found = c->FindDescendant(aName)) return found;
    }
    return nullptr;
}

// Destroyed siblings still count until they are removed from the vector.
int Object::SiblingIndex() const {
    if (!_parent) return 0;
    const auto& sib = _parent->_children;
    for (size_t i = 0; i < sib.size(); ++i) {
        if (sib[i].get() == this) return static_cast<int>(i);
    }
    return 0;
}

// The index is the final position, counted after this object has been taken out: moving A to 2 in
// A B C D gives B C A D. SetAsLastSibling relies on the clamp.
void Object::SetSiblingIndex(int aIndex) {
    if (!_parent) return;
    auto& sib = _parent->_children;
    const int from = SiblingIndex();
    const int to = std::clamp(aIndex, 0, static_cast<int>(sib.size()) - 1);
    if (from == to) return;
    std::unique_ptr<Object> me = std::move(sib[static_cast<size_t>(from)]);
    sib.erase(sib.begin() + from);
    sib.insert(sib.begin() + to, std::move(me));
}

void Object::SetParent(Object& aNewParent) {
    assert(_parent && "SetParent: a scene's holder object cannot move");
    assert(aNewParent._scene == _scene && "SetParent: the new parent must be in the same scene");
    // Starts at the new parent itself, so making an object its own parent is caught too. A cycle
    // would make every walk up the parents endless; with asserts compiled out, the call returns
    // without a change.
    for (const Object* o = &aNewParent; o; o = o->_parent) {
        assert(o != this && "SetParent: an object cannot move under its own child");
        if (o == this) return;
    }
    if (&aNewParent == _parent) return;
    auto& sib = _parent->_children;
    const int from = SiblingIndex();
    std::unique_ptr<Object> me = std::move(sib[static_cast<size_t>(from)]);
    sib.erase(sib.begin() + from);
    _parent = &aNewParent;
    aNewParent._children.push_back(std::move(me));
}

// Only marks the object and tells the manager; a repeated call does nothing, and neither does a
// call on a scene's holder object.
void Object::Destroy() {
    if (_destroyed || _isSceneRoot) return;
    _destroyed = true;
    _scene->_manager->NoteDestroyed();
}

// Set the pivot first, since it is used here: (10, 20, 100, 40) with a pivot of 0.5 gives the
// local position (60, 40). localScale is not taken into account.
void Object::SetRect(float aX, float aY, float aWidth, float aHeight) {
    size = {aWidth, aHeight};
    localPosition = {aX + pivot.x * aWidth, aY + pivot.y * aHeight};
}

Vec2 Object::CenterInParent() const {
    return {localPosition.x + (0.5f - pivot.x) * size.x * localScale.x,
            localPosition.y + (0.5f - pivot.y) * size.y * localScale.y};
}

// Recomputed up the whole chain on each call, so the cost grows with depth and a changed ancestor
// takes effect at once.
Transform2D Object::WorldTransform() const {
    if (!_parent) return Transform2D{}.Then(localPosition, localScale);
    return _parent->WorldTransform().Then(localPosition, localScale);
}

// Two opposite corners are enough because there is no rotation. With offset 50, scale -1, width 20
// and pivot 0 they land at 50 and 30, giving x 30 and width 20.
Rect Object::ScreenRect() const {
    const Transform2D t = WorldTransform();
    const Rect r = LocalRect();
    const Vec2 a = t.Apply({r.x, r.y});
    const Vec2 b = t.Apply({r.x + r.w, r.y + r.h});
    return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

// The owner is set before the manager hears of the component. It is not yet set while the
// component's constructor runs, so constructors must not reach for the object or scene.
void Object::Attach(std::unique_ptr<Component> aComponent) {
    aComponent->_object = this;
    Component* raw = aComponent.get();
    _components.push_back(std::move(aComponent));
    _scene->_manager->NoteAdded(raw);
}

// Built from the object upwards: Play under Menu in scene Main gives "Main:Menu/Play".
std::string Object::Path() const {
    std::string path = _name;
    for (const Object* o = Parent(); o; o = o->Parent())
        path = o->_name + "/" + path;
    return _scene->Name() + ":" + path;
}

Scene& Component::GetScene() const {
    return _object->GetScene();
}

Application& Component::App() const {
    return _object->GetScene().App();
}

bool Component::IsActiveAndEnabled() const {
    return enabled && _object->IsActiveInHierarchy();
}

} // namespace octopad::engine
