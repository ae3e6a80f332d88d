/*
 * Looks for its own body among those the tape has just caught and, on a match, pushes it with an
 * impulse along the tape's forward axis. Without a Rigidbody, Awake logs an error and the callback
 * returns early.
 */
#include "props/ObstacleForce.h"

#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "props/PropFields.h"
#include "tape/Tape.h"

static engine::TypeBuilder<ObstacleForce> reg_ =
    engine::TypeBuilder<ObstacleForce>("ObstacleForce").Base<engine::Component>().Field("force", &ObstacleForce::force);

void ObstacleForce::Awake() {
    Props::CheckNonNegative(*this, "ObstacleForce", "force", force, 0.0f);
    myBody = GetComponent<engine::Rigidbody>();
    if (!myBody) Props::MissingField(*this, "ObstacleForce", "myBody (a Rigidbody on its object)");
}

void ObstacleForce::OnTapeAttached(const std::vector<TapeBodyRef>&, const std::vector<TapeBodyRef>& just, Tape* tape) {
    engine::Rigidbody* rb = myBody.Get();
    if (!rb || !tape) return;
    for (const TapeBodyRef& b : just)
        if (b.Get() == rb) {
            // Returning after the first match means a body listed twice is still pushed once.
            rb->AddForce(tape->GetTransform().Forward() * force, engine::ForceMode::Impulse);
            return;
        }
}
