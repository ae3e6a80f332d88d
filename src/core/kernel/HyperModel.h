// Base of every model whose marked fields survive a restart (game model, inventory, items,
// analytics, recorded input). A model is an authored data asset; its save file is named after the
// asset, and its persisted fields are the ones registered with engine::kFieldSaved.
#pragma once
#include <string>

#include "engine/core/Asset.h"

namespace Kernel {

class HyperModel : public engine::Asset {
public:
    // Stable identity set by the authoring tools (a lower-case hyphenated GUID). Not persisted by
    // SaveMe; SaveMeDeep writes it.
    std::string Id;

    // Start values of the model's fields; LoadMe applies it before reading the file.
    virtual void Reset() {}
    // True for a document kept in its full form (a recording): LoadMe reads every field of it.
    // A profile's save file may set only its saved fields, never the authored ones.
    virtual bool LoadsFullForm() const { return false; }

    // Authoring commands (inspector buttons), kept for tools and the developer console.
    void GenerateIdButton();
    void ResetButton() { Reset(); }
    void SaveToFile();
    void SaveToFileEx();
    void LoadFromFile();
    void PrintPath() const;

    // A new random GUID in the 36-character lower-case form.
    static std::string NewGuid();
};

}  // namespace Kernel
