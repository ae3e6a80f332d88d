#include "core/kernel/SaveMeEx.h"

#include <filesystem>
#include <random>
#include <set>
#include <typeinfo>

#include "core/kernel/HyperModel.h"
#include "engine/core/JsonFile.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Reflection.h"
#include "engine/serialize/AtomicFile.h"
#include "engine/serialize/CompactJson.h"

namespace Kernel {
namespace {

const engine::TypeInfo* InfoOf(const HyperModel& model) {
    const engine::TypeInfo* ti = engine::TypeRegistry::Get().OfObject(&model);
    if (!ti) engine::Log::Error("model {0} has an unregistered type {1}; nothing is saved or loaded", model.GetName(), typeid(model).name());
    return ti;
}

// Field accessors expect a pointer to the registered (most derived) type.
const void* Self(const HyperModel& model) { return dynamic_cast<const void*>(&model); }
void* Self(HyperModel& model) { return dynamic_cast<void*>(&model); }

std::string Form(const HyperModel& model, bool savedOnly) {
    const engine::TypeInfo* ti = InfoOf(model);
    if (!ti) return "{}";
    return engine::CompactJson(ti->Write(Self(model), savedOnly));
}

bool WriteForm(const HyperModel& model, const std::string& path, const std::string& text) {
    std::filesystem::path dir = std::filesystem::path(path).parent_path();
    if (!dir.empty()) engine::Paths::EnsureDir(dir.string());
    std::string error;
    if (!engine::AtomicWriteFile(path, text, &error)) {
        engine::Log::Error("cannot save {0} to {1}: {2}", model.GetName(), path, error);
        return false;
    }
    return true;
}

// Parses and applies a file's text; `error` says why it could not be used at all. Fields of the
// wrong type are reported and keep their reset values.
bool Apply(HyperModel& model, const std::string& path, const std::string& text, std::string& error, bool savedOnly) {
    const engine::TypeInfo* ti = InfoOf(model);
    if (!ti) {
        error = "unregistered model type";
        return false;
    }
    nlohmann::json doc;
    if (text.empty()) {
        error = "the file is empty";
        return false;
    }
    if (!engine::ParseJson(text, doc, error)) {
        error = "the file is " + error;
        return false;
    }
    if (!doc.is_object()) {
        error = "the file does not hold a JSON object";
        return false;
    }
    // A null value says no more than a missing key: the field keeps its reset value.
    for (auto it = doc.begin(); it != doc.end();) {
        if (it.value().is_null()) it = doc.erase(it);
        else ++it;
    }
    engine::LoadContext ctx;
    ctx.file = path;
    ctx.strict = false;
    ctx.savedOnly = savedOnly;
    std::string escaped;
    if (!engine::GuardJson(path, escaped, [&] {
            ti->Read(Self(model), doc, ctx);
            for (auto& d : ctx.deferred) d();
            return true;
        })) {
        error = escaped;
        return false;
    }
    for (const std::string& e : ctx.errors) engine::Log::Error("{0}; the field keeps its reset value", e);
    return true;
}

// Save files whose profile could not be read at start: writing them would lose that profile.
std::set<std::string>& Blocked() {
    static std::set<std::string> paths;
    return paths;
}

bool SaveAllowed(const HyperModel& model, const std::string& path) {
    if (path.empty()) {
        engine::Log::Error("model name \"{0}\" cannot name a save file (it would leave the data folder); not saved", model.GetName());
        return false;
    }
    if (Blocked().count(path)) return false;  // said once, when it was blocked
    return true;
}

}  // namespace

bool SaveMeEx::IsSafeName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == '\0') return false;
    return true;
}

std::string SaveMeEx::GetSavePath(const HyperModel& model) {
    std::string name = model.GetName();
    if (name.empty()) {
        const engine::TypeInfo* ti = engine::TypeRegistry::Get().OfObject(&model);
        name = ti ? ti->name : "HyperModel";
    }
    if (!IsSafeName(name)) return std::string();
    return engine::Paths::Data(name + ".save");
}

std::string SaveMeEx::CompactForm(const HyperModel& model) { return Form(model, true); }
std::string SaveMeEx::DeepForm(const HyperModel& model) { return Form(model, false); }

bool SaveMeEx::SaveMe(const HyperModel& model) {
    const std::string path = GetSavePath(model);
    return SaveAllowed(model, path) && WriteForm(model, path, CompactForm(model));
}
bool SaveMeEx::SaveMeDeep(const HyperModel& model) {
    const std::string path = GetSavePath(model);
    return SaveAllowed(model, path) && SaveMeDeep(model, path);
}
bool SaveMeEx::SaveMeDeep(const HyperModel& model, const std::string& path) { return WriteForm(model, path, DeepForm(model)); }

bool SaveMeEx::LoadFromText(HyperModel& model, const std::string& text, const std::string& source, std::string* errorOut, bool savedOnly) {
    model.Reset();
    std::string error;
    if (!Apply(model, source, text, error, savedOnly)) {
        model.Reset();  // a half-applied file must not leave a mix of values
        if (errorOut) *errorOut = error;
        return false;
    }
    return true;
}

bool SaveMeEx::LoadFrom(HyperModel& model, const std::string& path, std::string* errorOut) {
    model.Reset();
    std::string text, error;
    if (!engine::ReadLimitedFile(path, text, error)) {
        if (errorOut) *errorOut = error;
        return false;
    }
    return LoadFromText(model, text, path, errorOut, /*savedOnly*/ false);
}

bool SaveMeEx::LoadMe(HyperModel& model) {
    model.Reset();
    const std::string path = GetSavePath(model);
    if (path.empty()) {
        engine::Log::Error("model name \"{0}\" cannot name a save file (it would leave the data folder); it keeps its reset values",
                           model.GetName());
        return false;
    }
    Blocked().erase(path);
    std::error_code ec;
    const bool exists = std::filesystem::exists(path, ec);
    if (ec) {
        // The folder itself cannot be looked into: the profile may well be there.
        Blocked().insert(path);
        engine::Log::Error("save file {0} cannot be checked ({1}); the game plays on without saving over it", path, ec.message());
        return false;
    }
    if (!exists) return true;
    std::string text, error;
    bool tooBig = false;
    if (!engine::ReadLimitedFile(path, text, error, engine::kMaxDataFileBytes, &tooBig)) {
        if (tooBig) {
            // Far bigger than any profile: corrupt. Moved aside whole rather than copied.
            const std::string aside = path + ".corrupt";
            std::filesystem::rename(path, aside, ec);
            engine::Log::Error("save file {0} is corrupt ({1}); starting from the reset values, the file is kept as {2}", path, error,
                               ec ? std::string("(move failed: ") + ec.message() + ")" : aside);
            if (ec) Blocked().insert(path);
            return false;
        }
        // There but unreadable (permissions, a folder in its place): the profile may be fine, so
        // it must not be replaced by a fresh one.
        Blocked().insert(path);
        engine::Log::Error("save file {0} cannot be read ({1}); the game plays on from the reset values and does not save over it", path,
                           error);
        return false;
    }
    if (LoadFromText(model, text, path, &error, /*savedOnly*/ !model.LoadsFullForm())) return true;
    // Keep the unreadable file for inspection; the next save replaces the original.
    const std::string copy = path + ".corrupt";
    std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing, ec);
    engine::Log::Error("save file {0} cannot be read ({1}); starting from the reset values, the file is kept as {2}", path, error,
                       ec ? std::string("(copy failed: ") + ec.message() + ")" : copy);
    return false;
}

int SaveMeEx::RemoveStaleTemporaries(const std::string& dir) {
    // Only a writer killed between writing and renaming leaves these; the file they were meant to
    // replace is still whole.
    std::error_code ec;
    int removed = 0;
    for (auto it = std::filesystem::directory_iterator(dir, ec); !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (engine::IsAbandonedTemp(it->path().filename().string(), ".save")) {
            std::error_code rm;
            if (std::filesystem::remove(it->path(), rm)) ++removed;
        }
    }
    if (removed > 0) engine::Log::Info("removed {0} unfinished save file(s) left by an interrupted run", removed);
    return removed;
}

}  // namespace Kernel
