// Pointer and keyboard state as gameplay reads it each frame: pointer button 0 is the mouse's left
// button or the first finger, positions are in window pixels with the origin at the bottom left.
// The window layer feeds raw events in; BeginFrame() turns them into pressed / held / released
// edges that stay valid for the whole frame.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

enum class Key : int32_t {
    None = 0,
    Escape, Space, Return, Backspace, Tab,
    Left, Right, Up, Down,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    BackQuote, LeftShift, LeftControl,
    Count
};

class Input {
public:
    static constexpr int kButtons = 3;

    // ---- read by gameplay ----
    static bool GetMouseButtonDown(int button);  // pressed this frame
    static bool GetMouseButton(int button);      // held
    static bool GetMouseButtonUp(int button);    // released this frame
    static glm::vec2 MousePosition();            // pixels, origin bottom-left
    static bool GetKeyDown(Key k);
    static bool GetKey(Key k);
    static bool GetKeyUp(Key k);
    static int TouchCount();                     // 1 while button 0 is held, else 0
    static glm::vec2 ScreenSize();               // window size in pixels
    // Set by the UI when the press of this frame landed on a UI element: gameplay ignores it.
    static bool PointerOverUI();
    static void SetPointerOverUI(bool v);

    // ---- fed by the window layer (or tests, or the bot) ----
    static void QueueButton(int button, bool down, glm::vec2 position);
    static void QueueMove(glm::vec2 position);
    static void QueueKey(Key k, bool down);
    static void SetScreenSize(glm::vec2 size);
    // Applies the queued events: edges of the previous frame are cleared first. A press and a
    // release queued in the same frame both show (down this frame, up the next).
    static void BeginFrame();
    static void Reset();

private:
    struct ButtonEvent { int button; bool down; glm::vec2 position; };
    struct KeyEvent { Key key; bool down; };
    static inline std::array<bool, kButtons> held_{};
    static inline std::array<bool, kButtons> down_{};
    static inline std::array<bool, kButtons> up_{};
    static inline std::array<bool, static_cast<size_t>(Key::Count)> keyHeld_{};
    static inline std::array<bool, static_cast<size_t>(Key::Count)> keyDown_{};
    static inline std::array<bool, static_cast<size_t>(Key::Count)> keyUp_{};
    static inline glm::vec2 position_{0.0f};
    static inline glm::vec2 screen_{540.0f, 960.0f};
    static inline bool overUI_ = false;
    static inline std::vector<ButtonEvent> buttonQueue_;
    static inline std::vector<KeyEvent> keyQueue_;
    static inline std::vector<ButtonEvent> deferredButtons_;
    static inline std::vector<ButtonEvent> frameEvents_;
};

}  // namespace engine
