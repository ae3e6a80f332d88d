// Small components that record what the runtime does to them, shared by the core tests.
#pragma once
#include <string>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Reflection.h"

namespace coretest {

// Every hook appends "<name>.<Hook>" to one shared journal.
struct Journal {
    static std::vector<std::string>& Lines() {
        static std::vector<std::string> l;
        return l;
    }
    static void Add(const std::string& s) { Lines().push_back(s); }
    static size_t IndexOf(const std::string& s) {
        auto& l = Lines();
        for (size_t i = 0; i < l.size(); ++i)
            if (l[i] == s) return i;
        return static_cast<size_t>(-1);
    }
    static size_t Count(const std::string& s) {
        size_t n = 0;
        for (auto& x : Lines()) n += x == s;
        return n;
    }
};

class Recorder : public engine::Component {
public:
    std::string Label = "r";
    int Number = 0;
    float Speed = 1.0f;
    engine::Ref<engine::SceneObject> Target;
    engine::Ref<Recorder> Peer;
    std::vector<int> Values;

    void Awake() override { Journal::Add(Label + ".Awake"); }
    void OnEnable() override { Journal::Add(Label + ".OnEnable"); }
    void OnDisable() override { Journal::Add(Label + ".OnDisable"); }
    void Start() override { Journal::Add(Label + ".Start"); }
    void Update() override { Journal::Add(Label + ".Update"); }
    void LateUpdate() override { Journal::Add(Label + ".LateUpdate"); }
    void FixedUpdate() override { Journal::Add(Label + ".FixedUpdate"); }
    void OnDestroy() override { Journal::Add(Label + ".OnDestroy"); }
};

// Runs before ordinary components, like the game controller does.
class EarlyRecorder : public Recorder {};

}  // namespace coretest
