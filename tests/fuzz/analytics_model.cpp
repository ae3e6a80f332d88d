// The analytics model's save file (launch, session and level timing).
#include "FuzzSupport.h"
#include "analytics/AnalyticsModel.h"
#include "core/kernel/SaveMeEx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Runtime();
    Kernel::Analysis::AnalyticsModel model;
    Kernel::SaveMeEx::LoadFromText(model, fuzz::Text(data, size), "AnalyticsModel.save");
    // What was read must write back as a save the reader takes again.
    Kernel::Analysis::AnalyticsModel again;
    Kernel::SaveMeEx::LoadFromText(again, Kernel::SaveMeEx::CompactForm(model), "AnalyticsModel.save");
    if (Kernel::SaveMeEx::CompactForm(again) != Kernel::SaveMeEx::CompactForm(model)) __builtin_trap();
    return 0;
}
