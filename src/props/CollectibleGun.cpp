#include "props/CollectibleGun.h"

#include "economy/controllers/ShopController.h"
#include "economy/models/ItemModel.h"
#include "engine/core/App.h"
#include "engine/core/Reflection.h"
#include "props/PropFields.h"
#include "stages/IGunUnlockView.h"

static engine::TypeBuilder<CollectibleGun> reg_ =
    engine::TypeBuilder<CollectibleGun>("CollectibleGun").Base<Collectible>().Field("item", &CollectibleGun::item);

void CollectibleGun::Collect() {
    if (collected) return;
    if (!item) {
        Props::MissingField(*this, "CollectibleGun", "item");
    } else if (!item->IsPurchased) {
        // A gun the player already owns is simply picked up: offering it again for a video would
        // sell him what he has.
        if (auto* shop = engine::FindObjectOfType<Controllers::ShopController>()) shop->UnlockItem(item);
        for (engine::Component* c : engine::App::Current()->AllComponents(true))
            if (auto* view = dynamic_cast<IGunUnlockView*>(c)) {
                view->SetUnlock(item);
                view->ShowView();
                break;
            }
    }
    Collectible::Collect();
}
