// The base class of everything that lives on a scene object: scripts, pictures, buttons,
// audio. The engine calls the virtual callbacks on the main thread, in this order for one
// component: Awake (once, after the object's components of the same build are all added),
// Start (once, before the first FixedUpdate/Update while its object is active), then
// FixedUpdate at the fixed tick rate and Update once per frame; OnDestroy when the object or
// its scene goes away.
#pragma once

#include <cassert>

#include "engine/KeyEvent.h"
#include "engine/PointerEvent.h"

namespace octopad::engine {

class Application;
class Object;
class Painter;
class Scene;

class Component {
  public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    Object& GetObject() const {
        assert(_object && "a component used before AddComponent attached it: do this work in Awake or Start, "
                          "not in the constructor");
        return *_object;
    }
    Scene& GetScene() const;
    Application& App() const;
    template <typename T> T* GetComponent() const; // on the same object

    // A disabled component gets no Update, FixedUpdate, key or pointer events and does not draw.
    bool enabled = true;
    // Whether the object is active in the hierarchy and this component enabled.
    bool IsActiveAndEnabled() const;

    // Engine callbacks (main thread).
    virtual void Awake() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void OnApplicationPause(bool /*aPaused*/) {} // true: sent to the background
    virtual void OnDestroy() {}
    virtual void OnKey(const KeyEvent& /*aEvent*/) {} // every active component hears every key
    virtual void OnScreenSizeChanged(int /*aWidth*/, int /*aHeight*/) {}

    // Pointer events: a component that handles some returns their PointerEventKind bits.
    virtual unsigned HandledPointerEvents() const { return 0; }
    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}
    virtual void OnPointerClick(const PointerEvent&) {}
    virtual void OnDrag(const PointerEvent&) {}
    virtual void OnScroll(const PointerEvent&) {}
    virtual void OnPointerContext(const PointerEvent&) {}
    // Whether the object's rectangle catches pointers in hit-testing: +1 yes, -1 no, 0 no
    // opinion. An object is hit when some component says yes, or when none says no and one
    // handles pointer events. So an Image with raycastTarget off lets touches pass through
    // its object even when the object carries a Button.
    virtual int RaycastVote() const { return 0; }

    // Drawing, in the object's order in the scene (children draw over their parent).
    virtual void Draw(Painter& /*aPainter*/) {}

  private:
    friend class Object;
    friend class SceneManager;
    friend class Application;
    Object* _object = nullptr;
    bool _awoken = false;
    bool _started = false;
};

} // namespace octopad::engine

// Object.h defines GetComponent's body; it needs the whole Object.
#include "engine/Object.h"
