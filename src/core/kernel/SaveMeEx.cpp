#include "core/kernel/SaveMeEx.h"

#include <filesystem>
#include <random>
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
bool Apply(HyperModel& model, const std::string& path, const std::string& text, std::string& error) {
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

}  // namespace

std::string SaveMeEx::GetSavePath(const HyperModel& model) {
    std::string name = model.GetName();
    if (name.empty()) {
        const engine::TypeInfo* ti = engine::TypeRegistry::Get().OfObject(&model);
        name = ti ? ti->name : "HyperModel";
    }
    return engine::Paths::Data(name + ".save");
}

std::string SaveMeEx::CompactForm(const HyperModel& model) { return Form(model, true); }
std::string SaveMeEx::DeepForm(const HyperModel& model) { return Form(model, false); }

bool SaveMeEx::SaveMe(const HyperModel& model) { return WriteForm(model, GetSavePath(model), CompactForm(model)); }
bool SaveMeEx::SaveMeDeep(const HyperModel& model) { return SaveMeDeep(model, GetSavePath(model)); }
bool SaveMeEx::SaveMeDeep(const HyperModel& model, const std::string& path) { return WriteForm(model, path, DeepForm(model)); }

bool SaveMeEx::LoadFrom(HyperModel& model, const std::string& path, std::string* errorOut) {
    model.Reset();
    std::string text, error;
    if (!engine::ReadTextFile(path, text, &error) || !Apply(model, path, text, error)) {
        model.Reset();  // a half-applied file must not leave a mix of values
        if (errorOut) *errorOut = error;
        return false;
    }
    return true;
}

bool SaveMeEx::LoadMe(HyperModel& model) {
    model.Reset();
    const std::string path = GetSavePath(model);
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return true;
    std::string error;
    if (LoadFrom(model, path, &error)) return true;
    // Keep the unreadable file for inspection; the next save replaces the original.
    const std::string copy = path + ".corrupt";
    std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing, ec);
    engine::Log::Error("save file {0} cannot be read ({1}); starting from the reset values, the file is kept as {2}", path, error,
                       ec ? std::string("(copy failed: ") + ec.message() + ")" : copy);
    return false;
}

}  // namespace Kernel
