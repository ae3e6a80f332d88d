// Find-or-create access to the one instance of a service component (the level loader, the core
// service, the analytics service). A destroyed instance reads as missing, so the next access finds
// or creates a new one; a created one is kept across level loads.
#pragma once
#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>

#include "engine/core/App.h"
#include "engine/core/Object.h"

namespace Kernel {

// "Kernel::HyperCore" for Kernel::HyperCore.
template <class T>
std::string FullTypeName() {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(typeid(T).name());
}

template <class T>
class Singleton {
public:
    // Null only when no runtime is running.
    static T* Instance() {
        std::lock_guard<std::recursive_mutex> lock(Lock());
        engine::Ref<T>& stored = Stored();
        if (!stored) {
            engine::App* app = engine::App::Current();
            if (!app) return nullptr;
            T* found = app->template FindObjectOfType<T>();
            if (!found) {
                engine::SceneObject* obj = app->CreateObject(FullTypeName<T>() + " (Singleton)");
                found = obj->template AddComponent<T>();
                app->DontDestroyOnLoad(obj);
            }
            stored = engine::Ref<T>(found);
        }
        return stored.Get();
    }
    // Forgets the stored instance.
    static void Init() {
        std::lock_guard<std::recursive_mutex> lock(Lock());
        Stored().Reset();
    }

private:
    static std::recursive_mutex& Lock() {
        static std::recursive_mutex m;  // a T created here may ask for itself in its Awake
        return m;
    }
    static engine::Ref<T>& Stored() {
        static engine::Ref<T> m_Instance;
        return m_Instance;
    }
};

}  // namespace Kernel
