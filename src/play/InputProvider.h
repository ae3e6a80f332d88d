// The live input source: this frame's pointer and keyboard state of the runtime.
#pragma once
#include "play/IInputProvider.h"

class InputProvider : public IInputProvider {
public:
    glm::vec3 mousePosition() override;
    bool GetMouseButtonUp(int button) override;
    bool GetMouseButton(int button) override;
    bool GetMouseButtonDown(int button) override;
    bool GetKeyDown(engine::Key key) override;
    bool GetKeyUp(engine::Key key) override;
};
