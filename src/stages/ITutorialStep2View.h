// The tutorial hint of the second tutorial stage: shown when that stage begins, hidden at the
// first bind on one of its enemies.
#pragma once

class ITutorialStep2View {
public:
    virtual ~ITutorialStep2View() = default;
    virtual void ShowView() = 0;
    virtual void HideView() = 0;
};
