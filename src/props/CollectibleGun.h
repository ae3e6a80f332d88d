// A gun lying in the level: collecting it unlocks that gun in the shop and shows the gun unlock
// screen.
#pragma once
#include <memory>

#include "props/Collectible.h"

namespace Models {
class ItemModel;
}

class CollectibleGun : public Collectible {
public:
    std::shared_ptr<Models::ItemModel> item;

    void Collect() override;
};
