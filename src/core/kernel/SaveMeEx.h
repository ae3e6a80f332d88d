// Save and load of a model's persisted fields. Every model goes through these four operations;
// which fields are written comes from the model's registered field descriptors, so a new model only
// registers its fields with engine::kFieldSaved.
//
// Files are written through a temporary file and a rename, so a game killed mid-write keeps the
// previous complete file. A file that exists but does not parse is copied to "<name>.save.corrupt"
// (one over the size limit is moved there unread) and the model keeps its reset values.
#pragma once
#include <string>

namespace Kernel {

class HyperModel;

class SaveMeEx {
public:
    // <persistent data dir>/<asset name>.save; a model without a name uses its type's name. Empty
    // when the name would leave the data folder ("../x", "a/b"): such a model is never saved.
    static std::string GetSavePath(const HyperModel& model);
    // A name that stays a plain file name in its folder.
    static bool IsSafeName(const std::string& name);
    // The compact form of the marked fields (one line, keys sorted by name).
    static std::string CompactForm(const HyperModel& model);
    // Every authored field, including Id.
    static std::string DeepForm(const HyperModel& model);

    // False (nothing written) also for a model whose save file could not be read at start.
    static bool SaveMe(const HyperModel& model);
    static bool SaveMeDeep(const HyperModel& model);
    static bool SaveMeDeep(const HyperModel& model, const std::string& path);
    // Reset, then overwrite the saved fields (only those) from the save file if there is one.
    // False when a file existed and could not be used: a corrupt one is kept as .corrupt beside
    // it; one that cannot be read at all (permissions) is left alone and the model is not saved
    // over it for the rest of the run.
    static bool LoadMe(HyperModel& model);
    // Reset, then read `path`; no .corrupt copy (used for recordings given on the command line).
    static bool LoadFrom(HyperModel& model, const std::string& path, std::string* error = nullptr);
    // Reset, then apply a file's text; `source` names it in messages.
    static bool LoadFromText(HyperModel& model, const std::string& text, const std::string& source, std::string* error = nullptr,
                             bool savedOnly = true);
    // Removes the temporary files of writes killed before their rename. Returns how many.
    static int RemoveStaleTemporaries(const std::string& dir);
};

}  // namespace Kernel
