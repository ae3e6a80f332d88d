// Animation clips and animator controllers.
#include "FuzzSupport.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/JsonFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Runtime();
    nlohmann::json doc;
    std::string error;
    if (!engine::ParseJson(fuzz::Text(data, size), doc, error)) return 0;
    // Both readers get the same document whatever its kind, so each also meets input shaped for
    // the other. The results are dropped, as only a crash matters here.
    engine::AnimationClip::FromJson(doc, "anim/Fuzz.json", &error);
    engine::AnimatorController::FromJson(doc, "anim/Fuzz.controller.json", &error);
    fuzz::TrimAssetCache();
    return 0;
}
