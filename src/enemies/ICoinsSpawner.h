// The coin drop of an enemy: a component beside the enemy that throws the coins of one bind or
// of the death, which then fly to the coin counter.
#pragma once

class ICoinsSpawner {
public:
    virtual ~ICoinsSpawner() = default;
    virtual void Spawn() = 0;
};
