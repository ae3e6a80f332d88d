// A headless world that steps fixed frames, with helpers to build grounds, boxes and balls and a
// listener that records every physics event it receives.
#pragma once
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ICollisionListener.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace phystest {

using namespace engine;

// Entries are appended in the order the callbacks arrive, so a test can check both how often and
// in what order events came. Nothing clears the log between steps; counts run over the recorder's
// whole life.
struct Recorder : Component, ICollisionListener {
    struct Entry {
        std::string kind;
        std::string other;
        glm::vec3 impulse{0.0f};
        glm::vec3 normal{0.0f};
        glm::vec3 relativeVelocity{0.0f};
        int contacts = 0;
        float force = 0;
    };
    std::vector<Entry> log;
    // Copies names and values out of the Collision, so an entry stays readable after the callback
    // returns. A missing collider is logged with an empty name.
    void Add(const char* kind, const Collision& c) {
        Entry e;
        e.kind = kind;
        e.other = c.collider ? c.collider->GetSceneObject()->GetName() : "";
        e.impulse = c.impulse;
        e.relativeVelocity = c.relativeVelocity;
        e.contacts = c.contactCount;
        // Only the first contact's normal is kept. With no contacts it stays zero, so check
        // contacts before relying on it.
        if (c.contactCount > 0) e.normal = c.GetContact(0).normal;
        log.push_back(e);
    }
    void OnCollisionEnter(const Collision& c) override { Add("enter", c); }
    void OnCollisionStay(const Collision& c) override { Add("stay", c); }
    void OnCollisionExit(const Collision& c) override { Add("exit", c); }
    // Trigger entries fill only kind and other; impulse, normal, contacts and force keep their
    // zero defaults.
    void OnTriggerEnter(Collider* o) override { log.push_back({"trigger-enter", o->GetSceneObject()->GetName()}); }
    void OnTriggerExit(Collider* o) override { log.push_back({"trigger-exit", o->GetSceneObject()->GetName()}); }
    void OnJointBreak(float f) override {
        Entry e;
        e.kind = "break";
        e.force = f;
        log.push_back(e);
    }
    // An empty other matches every name, so Count("enter") totals all enters while Count("enter",
    // "Ground") takes only those against Ground.
    int Count(const std::string& kind, const std::string& other = "") const {
        int n = 0;
        for (auto& e : log)
            if (e.kind == kind && (other.empty() || e.other == other)) ++n;
        return n;
    }
    // The pointer leads into log, and a later event may reallocate the vector, so use it before
    // stepping again. Null means no such event was logged.
    const Entry* First(const std::string& kind) const {
        for (auto& e : log)
            if (e.kind == kind) return &e;
        return nullptr;
    }
};

class PhysicsTest : public ::testing::Test {
protected:
    App app;
    // Must stay below app: members are initialised in declaration order, so Get() runs once the
    // App exists.
    PhysicsWorld* world = PhysicsWorld::Get();

    // A static slab whose top face is at y = top.
    SceneObject* Ground(float top = 0.0f, glm::vec3 size = {40, 1, 40}, int layer = 0) {
        SceneObject* o = app.CreateObject("Ground");
        o->SetLayer(layer);
        // The centre sits half the thickness below the top: top 0 with height 1 gives y = -0.5.
        o->GetTransform().SetPosition({0, top - size.y * 0.5f, 0});
        o->AddComponent<BoxCollider>()->SetSize(size);
        return o;
    }
    SceneObject* Box(const std::string& name, glm::vec3 pos, glm::vec3 size = glm::vec3(1), float mass = 1, bool kinematic = false) {
        SceneObject* o = app.CreateObject(name);
        o->GetTransform().SetPosition(pos);
        o->AddComponent<BoxCollider>()->SetSize(size);
        auto* rb = o->AddComponent<Rigidbody>();
        rb->SetMass(mass);
        rb->SetIsKinematic(kinematic);
        return o;
    }
    SceneObject* Ball(const std::string& name, glm::vec3 pos, float radius = 0.5f, float mass = 1) {
        SceneObject* o = app.CreateObject(name);
        o->GetTransform().SetPosition(pos);
        o->AddComponent<SphereCollider>()->SetRadius(radius);
        o->AddComponent<Rigidbody>()->SetMass(mass);
        return o;
    }
    // Adds no Rigidbody, unlike Box and Ball, so a query that hits it has no body to report.
    SceneObject* StaticBox(const std::string& name, glm::vec3 pos, glm::vec3 size = glm::vec3(1), bool trigger = false) {
        SceneObject* o = app.CreateObject(name);
        o->GetTransform().SetPosition(pos);
        auto* c = o->AddComponent<BoxCollider>();
        c->SetSize(size);
        c->SetIsTrigger(trigger);
        return o;
    }
    void Steps(int n) {
        // Each frame is 0.02 s, so 50 steps cover one second.
        for (int i = 0; i < n; ++i) app.Frame(0.02f);
    }
    static glm::vec3 Pos(SceneObject* o) { return o->GetTransform().Position(); }
};

}  // namespace phystest
