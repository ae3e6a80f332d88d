// The renderer's lists of what is enabled this frame: components join on OnEnable and leave on
// OnDisable, so drawing never searches the scenes.
#pragma once
#include <algorithm>
#include <vector>

namespace engine {

class MeshRenderer;
class Camera;
class Light;
class ParticleSystem;
class LineRenderer;
class TextMesh;

class RenderWorld {
public:
    static std::vector<MeshRenderer*>& Renderers() { static std::vector<MeshRenderer*> v; return v; }
    static std::vector<Camera*>& Cameras() { static std::vector<Camera*> v; return v; }
    static std::vector<Light*>& Lights() { static std::vector<Light*> v; return v; }
    static std::vector<ParticleSystem*>& Particles() { static std::vector<ParticleSystem*> v; return v; }
    static std::vector<LineRenderer*>& Lines() { static std::vector<LineRenderer*> v; return v; }
    static std::vector<TextMesh*>& Texts() { static std::vector<TextMesh*> v; return v; }

    template <class T> static void Add(std::vector<T*>& list, T* item) {
        if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
    }
    // Keeps the order (cameras and lights are picked by it).
    template <class T> static void Remove(std::vector<T*>& list, T* item) {
        auto it = std::find(list.begin(), list.end(), item);
        if (it != list.end()) list.erase(it);
    }
    // Counts frames the renderer has drawn; visibility is "seen in the last drawn frame".
    static inline uint64_t renderedFrame = 0;
};

}  // namespace engine
