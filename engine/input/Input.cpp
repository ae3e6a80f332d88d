#include "engine/input/Input.h"

namespace engine {

namespace {
bool ValidButton(int b) { return b >= 0 && b < Input::kButtons; }
size_t K(Key k) { return static_cast<size_t>(k); }
bool ValidKey(Key k) { return k > Key::None && k < Key::Count; }
}  // namespace

bool Input::GetMouseButtonDown(int b) { return ValidButton(b) && down_[b]; }
bool Input::GetMouseButton(int b) { return ValidButton(b) && held_[b]; }
bool Input::GetMouseButtonUp(int b) { return ValidButton(b) && up_[b]; }
glm::vec2 Input::MousePosition() { return position_; }
bool Input::GetKeyDown(Key k) { return ValidKey(k) && keyDown_[K(k)]; }
bool Input::GetKey(Key k) { return ValidKey(k) && keyHeld_[K(k)]; }
bool Input::GetKeyUp(Key k) { return ValidKey(k) && keyUp_[K(k)]; }
int Input::TouchCount() { return held_[0] || down_[0] ? 1 : 0; }
glm::vec2 Input::ScreenSize() { return screen_; }
bool Input::PointerOverUI() { return overUI_; }
void Input::SetPointerOverUI(bool v) { overUI_ = v; }

void Input::QueueButton(int button, bool down, glm::vec2 position) {
    if (ValidButton(button)) buttonQueue_.push_back({button, down, position});
}
void Input::QueueMove(glm::vec2 position) { buttonQueue_.push_back({-1, false, position}); }
void Input::QueueKey(Key k, bool down) {
    if (ValidKey(k)) keyQueue_.push_back({k, down});
}
void Input::SetScreenSize(glm::vec2 size) { screen_ = size; }

void Input::BeginFrame() {
    down_.fill(false);
    up_.fill(false);
    keyDown_.fill(false);
    keyUp_.fill(false);
    // Events held back from the previous frame (a release that followed a press) come first.
    // Reused buffer: polling input allocates nothing once it has grown to a frame's worth.
    std::vector<ButtonEvent>& events = frameEvents_;
    events.clear();
    events.insert(events.end(), deferredButtons_.begin(), deferredButtons_.end());
    deferredButtons_.clear();
    events.insert(events.end(), buttonQueue_.begin(), buttonQueue_.end());
    buttonQueue_.clear();
    for (size_t i = 0; i < events.size(); ++i) {
        const ButtonEvent& e = events[i];
        if (e.button < 0) {
            position_ = e.position;
            continue;
        }
        // A press and a release of one button in one frame both show in that frame (a quick tap
        // is down and up at once); an edge that this frame already has (the second tap of a
        // double tap) waits for the next frame.
        const bool makesEdge = e.down != held_[e.button];
        if (makesEdge && (e.down ? down_[e.button] : up_[e.button])) {
            deferredButtons_.insert(deferredButtons_.end(), events.begin() + static_cast<std::ptrdiff_t>(i), events.end());
            break;
        }
        position_ = e.position;
        if (e.down && !held_[e.button]) {
            held_[e.button] = true;
            down_[e.button] = true;
        } else if (!e.down && held_[e.button]) {
            held_[e.button] = false;
            up_[e.button] = true;
        }
    }
    for (const KeyEvent& e : keyQueue_) {
        size_t k = K(e.key);
        if (e.down && !keyHeld_[k]) { keyHeld_[k] = true; keyDown_[k] = true; }
        else if (!e.down && keyHeld_[k]) { keyHeld_[k] = false; keyUp_[k] = true; }
    }
    keyQueue_.clear();
}

void Input::Reset() {
    held_.fill(false);
    down_.fill(false);
    up_.fill(false);
    keyHeld_.fill(false);
    keyDown_.fill(false);
    keyUp_.fill(false);
    buttonQueue_.clear();
    keyQueue_.clear();
    deferredButtons_.clear();
    position_ = {0, 0};
    overUI_ = false;
}

}  // namespace engine
