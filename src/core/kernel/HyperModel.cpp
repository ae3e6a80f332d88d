/*
 * Makes random identifiers for models and offers their save, load and path commands, which log the
 * file's path and leave the file work to SaveMeEx.
 */
#include "core/kernel/HyperModel.h"

#include <cstdio>
#include <random>

#include "core/kernel/SaveMeEx.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

namespace Kernel {

static engine::TypeBuilder<HyperModel> reg_ = engine::TypeBuilder<HyperModel>("HyperModel").Field("Id", &HyperModel::Id);

std::string HyperModel::NewGuid() {
    static std::random_device rd;
    std::uniform_int_distribution<int> byte(0, 255);
    unsigned char b[16];
    for (auto& x : b) x = static_cast<unsigned char>(byte(rd));
    // Keeps the low four bits and sets the high ones to 4, so 0xAB becomes 0x4B.
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // variant
    // Room for 32 hex digits, 4 hyphens and the terminator.
    char out[37];
    std::snprintf(out, sizeof out, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1], b[2], b[3], b[4],
                  b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return out;
}

void HyperModel::GenerateIdButton() { Id = NewGuid(); }

void HyperModel::SaveToFile() {
    engine::Log::Info("Saving scriptable object to {0}", SaveMeEx::GetSavePath(*this));
    SaveMeEx::SaveMe(*this);
}

// Writes every registered field to the same path as SaveToFile, so each replaces the other's file.
void HyperModel::SaveToFileEx() {
    engine::Log::Info("Saving scriptable object to {0}", SaveMeEx::GetSavePath(*this));
    SaveMeEx::SaveMeDeep(*this);
}

// LoadMe calls Reset before it reads, so unsaved values that Reset covers are lost even when the
// load fails.
void HyperModel::LoadFromFile() {
    engine::Log::Info("Loading scriptable object from {0}", SaveMeEx::GetSavePath(*this));
    SaveMeEx::LoadMe(*this);
}

void HyperModel::PrintPath() const { engine::Log::Info("Object path: {0}", SaveMeEx::GetSavePath(*this)); }

}  // namespace Kernel
