// Save and load of a model's persisted fields. Every model goes through these four operations;
// which fields are written comes from the model's registered field descriptors, so a new model only
// registers its fields with engine::kFieldSaved.
//
// Files are written through a temporary file and a rename, so a game killed mid-write keeps the
// previous complete file. A file that exists but cannot be read is copied to "<name>.save.corrupt"
// and the model keeps its reset values.
#pragma once
#include <string>

namespace Kernel {

class HyperModel;

class SaveMeEx {
public:
    // <persistent data dir>/<asset name>.save; a model without a name uses its type's name.
    static std::string GetSavePath(const HyperModel& model);
    // The compact form of the marked fields (one line, keys sorted by name).
    static std::string CompactForm(const HyperModel& model);
    // Every authored field, including Id.
    static std::string DeepForm(const HyperModel& model);

    static bool SaveMe(const HyperModel& model);
    static bool SaveMeDeep(const HyperModel& model);
    static bool SaveMeDeep(const HyperModel& model, const std::string& path);
    // Reset, then overwrite from the save file if there is one. False only when a file existed and
    // could not be used (it is kept as .corrupt beside it).
    static bool LoadMe(HyperModel& model);
    // Reset, then read `path`; no .corrupt copy (used for recordings given on the command line).
    static bool LoadFrom(HyperModel& model, const std::string& path, std::string* error = nullptr);
};

}  // namespace Kernel
