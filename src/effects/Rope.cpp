/*
 * Simulates a hanging rope as a list of points and hands them to a line renderer. Start sizes the
 * list and finds or adds the renderer; Update then moves those same points each frame and sends
 * them on. When Start rejects the settings the list stays empty, and that is what keeps Update
 * idle.
 */
#include "effects/Rope.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/render/LineRenderer.h"

namespace {
bool Positive(float v) { return std::isfinite(v) && v > 0.0f; }
// Puts `p` at distance `d` from `anchor`, along the line from the anchor to it.
glm::vec3 Keep(const glm::vec3& anchor, const glm::vec3& p, float d) {
    glm::vec3 dir = p - anchor;
    float len = glm::length(dir);
    // A point lying on its anchor gives no direction, so it goes straight down; this also avoids
    // dividing by zero.
    if (len < 1e-6f) return anchor + glm::vec3(0.0f, -d, 0.0f);
    return anchor + dir * (d / len);
}
}  // namespace

void Rope::Start() {
    if (!Positive(Length) || !Positive(Offset) || !std::isfinite(Gravity) || Length / Offset > 10000.0f) {
        engine::Log::Error("Rope {0}: length {1} with segments of {2} (gravity {3}) make no rope; nothing is drawn", GetName(), Length, Offset,
                           Gravity);
        return;
    }
    // With Length 1 and Offset 0.25, n is 4: a pinned rope gets 5 points, a free one 6.
    int n = int(std::ceil(Length / Offset));
    points.assign(size_t(RopeEnd ? n + 1 : n + 2), glm::vec3(0.0f));
    glm::vec3 top = GetTransform().Position();
    // Every point starts on the plumb line below the top, one segment apart.
    for (size_t i = 0; i < points.size(); ++i) points[i] = top + glm::vec3(0.0f, -1.0f, 0.0f) * Offset * float(i + 1);
    auto* line = GetComponent<engine::LineRenderer>();
    if (!line) line = GetSceneObject()->AddComponent<engine::LineRenderer>();
    line_ = line;
    line->SetPositions(points);
}

void Rope::Update() {
    if (points.size() < 2) return;
    float dt = engine::Time::DeltaTime();
    points[0] = GetTransform().Position();
    for (size_t i = 1; i < points.size(); ++i) {
        points[i].y -= Gravity * dt;
        points[i] = Keep(points[i - 1], points[i], Offset);
    }
    if (RopeEnd) {
        points.back() = RopeEnd->GetTransform().Position();
        // The second pass runs from the pinned end back up. It stops at 1 so that points[0] stays
        // on the object, which leaves the first segment to take up any mismatch in length.
        for (size_t i = points.size() - 2; i >= 1; --i) points[i] = Keep(points[i + 1], points[i], Offset);
    }
    if (line_) line_->SetPositions(points);
}

static engine::TypeBuilder<Rope> g_ropeType = engine::TypeBuilder<Rope>("Rope")
                                                  .Base<engine::Component>()
                                                  .Field("Length", &Rope::Length)
                                                  .Field("Offset", &Rope::Offset)
                                                  .Field("Gravity", &Rope::Gravity)
                                                  .Field("RopeEnd", &Rope::RopeEnd);
