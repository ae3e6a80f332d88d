// The level-design overlay of the running game (with --debug, toggled by F6): finders place their
// surface slices, slices solve and draw their outline and line, cutting planes draw where they cut
// what entered them. What an editor's scene view would show, drawn with the debug lines.
#pragma once
#include <vector>

#include "engine/physics/PhysicsTypes.h"

class AuthoringView {
public:
    static constexpr const char* kSource = "authoring";
    static void SetEnabled(bool on);
    static bool IsEnabled();
    // One pass over the loaded scenes: place, solve, cut, and the lines to draw.
    static void Fill(std::vector<engine::DebugLine>& lines);
};
