// The input source gameplay reads: pointer position and primary-button edges (a touch is button
// 0), and keyboard keys. The live source and a recorded-session playback both implement it.
#pragma once
#include <glm/glm.hpp>

#include "engine/input/Input.h"

class IInputProvider {
public:
    virtual ~IInputProvider() = default;
    // Screen position in pixels (origin bottom-left), z 0.
    virtual glm::vec3 mousePosition() = 0;
    virtual bool GetMouseButtonUp(int button) = 0;
    virtual bool GetMouseButton(int button) = 0;
    virtual bool GetMouseButtonDown(int button) = 0;
    virtual bool GetKeyDown(engine::Key key) = 0;
    virtual bool GetKeyUp(engine::Key key) = 0;
};
