// Scene registry, deferred loading and unloading, and the per-frame walks over the scenes.
#include "engine/SceneManager.h"

#include <algorithm>

#include "common/Log.h"
#include "engine/Canvas.h"
#include "engine/Component.h"

namespace octopad::engine {

// Keeps the loaded scenes and takes them through loading, waking, layout and teardown. LoadScene
// and UnloadScene only check the name and queue a request; ProcessRequests later takes the queue,
// runs DoLoad or DoUnload, then sweeps destroyed objects. New components wait in _pendingAwake
// until FlushAwake, and teardown flushes first so that they get Awake before OnDestroy. That list
// holds bare pointers, so ForgetPending must drop a subtree's entries before its objects are
// freed. _scenes stays in load order, which lookups and collection follow.
SceneManager::SceneManager(Application& aApp) : _app(aApp) {}

SceneManager::~SceneManager() {
    // Unloading here lets OnDestroy run while the manager's members still exist.
    UnloadAll();
}

void SceneManager::Register(const std::string& aName, Builder aBuilder) {
    // Registering a name again replaces its builder; scenes already built from the old one stay as
    // they are.
    _builders[aName] = std::move(aBuilder);
}

bool SceneManager::LoadScene(const std::string& aName, LoadSceneMode aMode) {
    // Checked at request time so that the at() lookup in DoLoad finds its builder.
    if (!_builders.contains(aName)) {
        Log::Write("ENGINE: no scene is registered under the name \"" + aName + "\"; call Register first");
        return false;
    }
    _requests.push_back({true, aName, aMode});
    return true;
}

bool SceneManager::UnloadScene(const std::string& aName) {
    // Only scenes already loaded count: a scene whose load is still queued cannot be unloaded yet.
    if (!GetSceneByName(aName)) {
        Log::Write("ENGINE: cannot unload \"" + aName + "\": no such scene is loaded");
        return false;
    }
    _requests.push_back({false, aName, LoadSceneMode::Additive});
    return true;
}

Scene* SceneManager::GetSceneByName(const std::string& aName) const {
    for (const auto& s : _scenes) {
        // When a name was loaded twice, the earliest scene still staying is returned.
        if (s->_name == aName && !s->_unloading) return s.get();
    }
    return nullptr;
}

bool SceneManager::SetActiveScene(Scene* aScene) {
    for (const auto& s : _scenes) {
        // The argument is only compared with the owned scenes and not dereferenced before it
        // matches. Null matches none, so it returns false and leaves the active scene alone.
        if (s.get() == aScene && !s->_unloading) {
            _active = aScene;
            return true;
        }
    }
    return false;
}

Object* SceneManager::Find(const std::string& aName) const {
    for (const auto& s : _scenes) {
        if (s->_unloading) continue;
        if (Object* o = s->Find(aName)) return o;
    }
    return nullptr;
}

void SceneManager::ProcessRequests() {
    // Requests made while carrying these out (by Awake or a scene-loaded listener) wait for
    // the next frame, so one frame does a bounded amount of work.
    std::vector<Request> requests;
    requests.swap(_requests);
    for (const Request& r : requests) {
        if (r.load) {
            DoLoad(r.name, r.mode);
        } else if (Scene* s = GetSceneByName(r.name)) {
            DoUnload(s);
        }
    }
    if (_haveDestroyed) {
        // Cleared before the sweep, so a destruction noted by an Awake or OnDestroy running below
        // sets it again and is handled next time.
        _haveDestroyed = false;
        // Components still waiting on doomed objects wake now, since DestroyTree calls OnDestroy
        // only on woken ones.
        FlushAwake();
        for (const auto& s : _scenes)
            SweepDestroyed(*s->_root);
    }
}

void SceneManager::DoLoad(const std::string& aName, LoadSceneMode aMode) {
    if (aMode == LoadSceneMode::Single) {
        // Newest scene first; DoUnload removes its scene from the list, which ends the loop.
        while (!_scenes.empty())
            DoUnload(_scenes.back().get());
    }
    // The scene joins the list before its builder runs, so lookups by name already find it while
    // it is being built.
    _scenes.push_back(std::unique_ptr<Scene>(new Scene(aName, this)));
    Scene& scene = *_scenes.back();
    _builders.at(aName)(scene);
    if (aMode == LoadSceneMode::Single || !_active) _active = &scene;
    // Waking comes before the event, so listeners meet components that have had their Awake.
    FlushAwake();
    Log::Write("ENGINE: scene \"" + aName + "\" loaded");
    sceneLoaded.Invoke(scene, aMode);
}

void SceneManager::DoUnload(Scene* aScene) {
    // Set first, so that lookups made from Awake or OnDestroy below no longer return this scene.
    aScene->_unloading = true;
    FlushAwake();
    DestroyTree(*aScene->_root);
    // Drops components that an OnDestroy has just added; they would otherwise point into freed
    // memory at the next flush.
    ForgetPending(*aScene->_root);
    auto it =
        std::find_if(_scenes.begin(), _scenes.end(), [aScene](const auto& s) { return s.get() == aScene; });
    // The scene is held here until the list and the active scene are settled, so its destructor
    // runs with neither referring to it.
    std::unique_ptr<Scene> doomed = std::move(*it);
    _scenes.erase(it);
    if (_active == aScene) _active = _scenes.empty() ? nullptr : _scenes.front().get();
    doomed.reset();
}

void SceneManager::DestroyTree(Object& aObject) {
    // By index, and through the object each time: an OnDestroy may add children or components
    // (to this object or another), which moves the vectors' storage.
    for (size_t i = 0; i < aObject._children.size(); ++i)
        DestroyTree(*aObject._children[i]);
    for (size_t i = 0; i < aObject._components.size(); ++i) {
        Component& comp = *aObject._components[i];
        if (comp._awoken) {
            comp._awoken = false; // OnDestroy once; what it adds is never woken
            comp.OnDestroy();
        }
    }
}

void SceneManager::ForgetPending(Object& aObject) {
    std::erase_if(_pendingAwake, [&aObject](Component* c) {
        // Membership is found by climbing the parent links, which also works for a subtree already
        // taken out of its parent's child list.
        for (const Object* o = c->_object; o; o = o->_parent) {
            if (o == &aObject) return true;
        }
        return false;
    });
}

void SceneManager::SweepDestroyed(Object& aObject) {
    auto& kids = aObject._children;
    for (size_t i = 0; i < kids.size();) {
        if (kids[i]->_destroyed) {
            // The child leaves the list before its OnDestroy calls run, so additions to this list
            // cannot disturb the removal. The index stays put because the next child has moved
            // into its place.
            std::unique_ptr<Object> doomed = std::move(kids[i]);
            kids.erase(kids.begin() + static_cast<long>(i));
            DestroyTree(*doomed);
            ForgetPending(*doomed);
        } else {
            SweepDestroyed(*kids[i]);
            ++i;
        }
    }
}

void SceneManager::FlushAwake() {
    // Awake may add components (their Awake follows in the same flush).
    for (size_t i = 0; i < _pendingAwake.size(); ++i) {
        Component* c = _pendingAwake[i];
        if (c->_awoken) continue;
        // Marked before the call, so a second entry or a nested flush cannot wake the component
        // again.
        c->_awoken = true;
        c->Awake();
    }
    _pendingAwake.clear();
}

void SceneManager::UnloadAll() {
    // Queued loads are dropped first, as nothing should be opened during shutdown.
    _requests.clear();
    while (!_scenes.empty())
        DoUnload(_scenes.back().get());
    _pendingAwake.clear();
}

void SceneManager::Layout(int aScreenWidth, int aScreenHeight) {
    for (const auto& s : _scenes) {
        Object& holder = *s->_root;
        holder.size = {static_cast<float>(aScreenWidth), static_cast<float>(aScreenHeight)};
        for (auto& c : holder._children)
            LayoutObject(*c, aScreenWidth, aScreenHeight);
    }
}

void SceneManager::LayoutObject(Object& aObject, int aScreenWidth, int aScreenHeight) {
    // A canvas sizes its object from the screen only directly under the scene holder; a deeper one
    // is laid out like an ordinary object.
    Canvas* canvas =
        aObject._parent && aObject._parent->_isSceneRoot ? aObject.GetComponent<Canvas>() : nullptr;
    if (canvas) {
        canvas->Layout(aScreenWidth, aScreenHeight);
    } else if (aObject.fillParent && aObject._parent) {
        const Rect r = aObject._parent->LocalRect();
        aObject.size = {r.w, r.h};
        // Puts the pivot at its fraction of the parent's rectangle: for r = {-100, -50, 200, 100}
        // and pivot (0.25, 0.5) the position is (-50, 0).
        aObject.localPosition = {r.x + aObject.pivot.x * r.w, r.y + aObject.pivot.y * r.h};
    }
    // Children come after their parent because fillParent reads the size the parent has just been
    // given.
    for (auto& c : aObject._children)
        LayoutObject(*c, aScreenWidth, aScreenHeight);
}

namespace {
void CollectFrom(const Object& aObject, std::vector<Component*>& aOut) {
    // An inactive or destroyed object cuts off its whole subtree, while a disabled component below
    // skips only itself.
    if (!aObject.ActiveSelf() || aObject.IsDestroyed()) return;
    for (int i = 0; i < aObject.ComponentCount(); ++i) {
        Component& c = aObject.ComponentAt(i);
        if (c.enabled) aOut.push_back(&c);
    }
    for (int i = 0; i < aObject.ChildCount(); ++i)
        CollectFrom(aObject.Child(i), aOut);
}
} // namespace

void SceneManager::CollectActive(std::vector<Component*>& aOut) const {
    for (const auto& s : _scenes) {
        for (int i = 0; i < s->RootCount(); ++i)
            CollectFrom(s->Root(i), aOut);
    }
}

void SceneManager::CollectDrawOrder(std::vector<Object*>& aRoots) const {
    for (const auto& s : _scenes) {
        for (int i = 0; i < s->RootCount(); ++i)
            aRoots.push_back(&s->Root(i));
    }
    // Canvases with a higher sorting order draw later (on top); ties keep load order.
    std::stable_sort(aRoots.begin(), aRoots.end(), [](Object* a, Object* b) {
        const Canvas* ca = a->GetComponent<Canvas>();
        const Canvas* cb = b->GetComponent<Canvas>();
        // A root without a canvas counts as order 0: orders 2, none, -1 become -1, none, 2.
        return (ca ? ca->sortingOrder : 0) < (cb ? cb->sortingOrder : 0);
    });
}

} // namespace octopad::engine
