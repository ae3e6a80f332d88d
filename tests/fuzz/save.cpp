// Profile save files: every model the game loads with LoadMe, fed the same bytes.
#include "FuzzSupport.h"
#include "core/kernel/SaveMeEx.h"
#include "core/models/GameModel.h"
#include "core/models/VictoryModel.h"
#include "economy/models/InventoryModel.h"
#include "economy/models/ItemModel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Runtime();
    const std::string text = fuzz::Text(data, size);
    Models::GameModel game;
    Kernel::SaveMeEx::LoadFromText(game, text, "GameModel.save");
    Models::InventoryModel inventory;
    Kernel::SaveMeEx::LoadFromText(inventory, text, "InventoryModel.save");
    Models::ItemModel item;
    Kernel::SaveMeEx::LoadFromText(item, text, "TapeClassic.save");
    Models::VictoryModel victory;
    Kernel::SaveMeEx::LoadFromText(victory, text, "VictoryModel.save");
    // What was read must write back as a save the reader takes again.
    Models::GameModel again;
    Kernel::SaveMeEx::LoadFromText(again, Kernel::SaveMeEx::CompactForm(game), "GameModel.save");
    if (Kernel::SaveMeEx::CompactForm(again) != Kernel::SaveMeEx::CompactForm(game)) __builtin_trap();
    return 0;
}
