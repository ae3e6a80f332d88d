// A loaded scene: the boot scene that lives for the whole run, or a level scene loaded beside it.
// Scenes own their root objects; unloading a scene destroys everything in it.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"

namespace engine {

class SceneObject;

class Scene {
public:
    Scene(int buildIndex, std::string path, std::string name) : buildIndex_(buildIndex), path_(std::move(path)), name_(std::move(name)) {}
    int BuildIndex() const { return buildIndex_; }
    const std::string& Path() const { return path_; }
    const std::string& Name() const { return name_; }
    bool IsLoaded() const { return loaded_; }
    // Boot scenes hold the long-lived services; they are recognised by "Boot" in their path.
    bool IsBoot() const { return path_.find("Boot") != std::string::npos; }
    std::vector<SceneObject*> RootObjects() const;

private:
    friend class App;
    int buildIndex_;
    std::string path_;
    std::string name_;
    bool loaded_ = false;
    bool unloading_ = false;
};

// Progress of an asynchronous scene load or unload. Completed is raised once, on the frame it ends.
struct AsyncOperation {
    bool isDone = false;
    bool failed = false;
    float progress = 0.0f;
    Scene* scene = nullptr;
    Event<> Completed;
};
using AsyncOp = std::shared_ptr<AsyncOperation>;

}  // namespace engine
