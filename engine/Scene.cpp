// A loaded scene and its root objects.
#include "engine/Scene.h"

#include "engine/SceneManager.h"

namespace octopad::engine {

// Hangs a scene's root objects under one holder object, so creating, counting and finding roots
// are operations on its children, and reaches the application through the manager.
Scene::Scene(std::string aName, SceneManager* aManager)
    : _name(std::move(aName)), _manager(aManager), _root(new Object("<scene root>", this, nullptr)) {
    // LayoutObject tests this mark to tell a top-level object from a nested one.
    _root->_isSceneRoot = true;
}

Scene::~Scene() = default;

Application& Scene::App() const {
    return _manager->App();
}

Object& Scene::CreateObject(std::string aName) {
    return _root->AddChild(std::move(aName));
}

Object* Scene::Find(const std::string& aName) const {
    return _root->FindDescendant(aName);
}

} // namespace octopad::engine
