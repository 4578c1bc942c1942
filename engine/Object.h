// A scene object: a name, an active flag, ordered children, a 2D transform (local position
// of its pivot in the parent's units, local scale where a negative value flips), a
// rectangle (size and pivot) and its components. Objects belong to a scene and are created
// through Scene::CreateObject or Object::AddChild; Destroy removes one at the end of the frame.
//
// Units: a root object's parent space is the screen in pixels (origin top-left, y down).
// A child's local position is measured from its parent's pivot point, in the parent's units.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Vec2.h"

namespace octopad::engine {

class Component;
class Scene;
class Object;

// A weak reference to an object: Get() gives null once the object is destroyed.
class ObjectRef {
  public:
    ObjectRef() = default;
    ObjectRef(Object* aObject);
    Object* Get() const { return _life.expired() ? nullptr : _ptr; }
    explicit operator bool() const { return Get() != nullptr; }

  private:
    Object* _ptr = nullptr;
    std::weak_ptr<int> _life;
};

// The mapping from an object's local units to screen pixels: screen = offset + scale * local.
struct Transform2D {
    Vec2 offset;
    Vec2 scale{1.0f, 1.0f};
    Vec2 Apply(Vec2 p) const { return offset + scale.Scale(p); }
    Vec2 Inverse(Vec2 s) const;
    Transform2D Then(Vec2 aLocalPosition, Vec2 aLocalScale) const {
        return {Apply(aLocalPosition), scale.Scale(aLocalScale)};
    }
};

class Object {
  public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    ~Object();

    const std::string& Name() const { return _name; }
    void SetName(std::string aName) { _name = std::move(aName); }
    Scene& GetScene() const { return *_scene; }

    // Active flag: an inactive object and all its children neither update, draw nor catch pointers.
    bool ActiveSelf() const { return _active; }
    bool IsActiveInHierarchy() const;
    void SetActive(bool aActive) { _active = aActive; }

    // Hierarchy. Parent() is null for a scene's root objects.
    Object* Parent() const;
    Object& AddChild(std::string aName);
    int ChildCount() const { return static_cast<int>(_children.size()); }
    Object& Child(int aIndex) const { return *_children.at(static_cast<size_t>(aIndex)); }
    Object* FindChild(const std::string& aName) const;      // a direct child, active or not
    Object* FindDescendant(const std::string& aName) const; // depth-first, pre-order
    int SiblingIndex() const;
    void SetSiblingIndex(int aIndex); // clamped to the valid range; later siblings draw on top
    void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    // Moves this object under a new parent (same scene), keeping its local values.
    void SetParent(Object& aNewParent);

    // Removes the object with its children at the end of the frame (OnDestroy is called then).
    void Destroy();
    bool IsDestroyed() const { return _destroyed; }

    // Transform and rectangle.
    Vec2 localPosition;
    Vec2 localScale{1.0f, 1.0f};
    Vec2 size;                 // width and height of the rectangle in local units
    Vec2 pivot;                // 0..1 in each axis; (0, 0) is the top-left corner
    bool fillParent = false;   // layout keeps the rectangle equal to the parent's rectangle
    bool clipChildren = false; // children are drawn and hit only inside this rectangle

    // Places the rectangle's top-left corner at (x, y) in parent units with the given size.
    void SetRect(float aX, float aY, float aWidth, float aHeight);
    // The rectangle in local units: (-pivot * size, size).
    Rect LocalRect() const { return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y}; }
    // The rectangle's centre in the parent's units.
    Vec2 CenterInParent() const;
    Transform2D WorldTransform() const; // local units to screen pixels
    Rect ScreenRect() const;            // the rectangle in screen pixels (flips normalised)
    Vec2 ScreenToLocal(Vec2 aScreen) const { return WorldTransform().Inverse(aScreen); }
    Vec2 LocalToScreen(Vec2 aLocal) const { return WorldTransform().Apply(aLocal); }

    // Components.
    template <typename T, typename... Args> T& AddComponent(Args&&... aArgs) {
        static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
        auto owned = std::make_unique<T>(std::forward<Args>(aArgs)...);
        T& ref = *owned;
        Attach(std::move(owned));
        return ref;
    }
    template <typename T> T* GetComponent() const {
        for (const auto& c : _components) {
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        }
        return nullptr;
    }
    template <typename T> T* GetComponentInChildren() const; // this object first, then depth-first
    int ComponentCount() const { return static_cast<int>(_components.size()); }
    Component& ComponentAt(int aIndex) const { return *_components.at(static_cast<size_t>(aIndex)); }

    // "Scene/Parent/Child" for messages.
    std::string Path() const;

  private:
    friend class Scene;
    friend class SceneManager;
    friend class ObjectRef;
    Object(std::string aName, Scene* aScene, Object* aParent);
    void Attach(std::unique_ptr<Component> aComponent);

    std::string _name;
    Scene* _scene;
    Object* _parent;
    bool _active = true;
    bool _destroyed = false;
    bool _isSceneRoot = false;
    std::vector<std::unique_ptr<Object>> _children;
    std::vector<std::unique_ptr<Component>> _components;
    std::shared_ptr<int> _life = std::make_shared<int>(0);
};

template <typename T> T* Object::GetComponentInChildren() const {
    if (T* t = GetComponent<T>()) return t;
    for (const auto& c : _children) {
        if (T* t = c->GetComponentInChildren<T>()) return t;
    }
    return nullptr;
}

template <typename T> T* Component::GetComponent() const {
    return GetObject().GetComponent<T>();
}

} // namespace octopad::engine
