/*
 * Builds scenes in two phases: when init fails, create releases the half-built object and returns
 * null, not autoreleased.
 */
#include "engine/Scene.h"

namespace engine {

Scene* Scene::create() {
    auto* scene = new Scene;
    if (!scene->init()) {
        scene->release();
        return nullptr;
    }
    return autoreleased(scene);
}

Scene::~Scene() = default;

bool Scene::init() {
    if (!Node::init()) {
        return false;
    }
    placeAsFullWindow();
    return true;
}

} // namespace engine
