/*
 * Sets the body's kinematic flag on every Update from whether the enemy has been killed, so a
 * change made elsewhere lasts only until the next one. Once the enemy reference no longer
 * resolves, the flag keeps its last value.
 */
#include "props/Car.h"

#include "enemies/Enemy.h"
#include "engine/core/Reflection.h"
#include "engine/physics/Rigidbody.h"
#include "props/PropFields.h"

static engine::TypeBuilder<Car> reg_ = engine::TypeBuilder<Car>("Car").Base<engine::Component>().Field("enemy", &Car::enemy);

void Car::Awake() {
    body = GetComponent<engine::Rigidbody>();
    if (!body) Props::MissingField(*this, "Car", "body (a Rigidbody on its object)");
}

void Car::Update() {
    Enemy* e = enemy.Get();
    engine::Rigidbody* rb = body.Get();
    if (!e || !rb) return;
    rb->SetIsKinematic(!e->IsKilled());
}
