// Where the game is: screens show and hide themselves from it, tape input is only taken in Game.
#pragma once
#include <cstdint>

namespace Models {

enum class GameState : int32_t {
    Unknown = 0,         // after a reset, before the first load
    Loading = 1,         // a level scene is being loaded
    StartMenu = 2,       // level loaded, waiting for the first touch
    Game = 3,            // the level is being played
    LevelCompleted = 4,  // victory screen
    LevelFailed = 5,     // lose screen
    Advertisement = 6,   // an advertisement is showing
    ItemUnlocked = 7,    // unlock screen after a victory
    Shop = 8,            // the shop is open
};

// "Loading", "StartMenu", ... ("Unknown" for values outside the list).
const char* GameStateName(GameState s);

}  // namespace Models
