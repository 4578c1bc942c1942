#include "app/storage/EngineStorage.h"

#include "common/Log.h"
#include "common/SaveUtils.h"
#include "engine/Prefs.h"
#include "engine/Resources.h"
#include "engine/Texture.h"

namespace octopad::app {

namespace {
engine::Prefs* gPrefs = nullptr;
engine::Resources* gResources = nullptr;
} // namespace

void EngineStorage::Bind(engine::Prefs* aPrefs, engine::Resources* aResources) {
    gPrefs = aPrefs;
    gResources = aResources;
}

void EngineStorage::SaveBoolSetting(const std::string& aName, bool aValue) {
    if (gPrefs != nullptr) gPrefs->SetInt(aName, aValue ? 1 : 0);
}

bool EngineStorage::LoadBoolSetting(const std::string& aName) {
    return gPrefs != nullptr && gPrefs->GetInt(aName, 0) > 0;
}

void EngineStorage::SaveIntSetting(const std::string& aName, int32_t aValue) {
    if (gPrefs != nullptr) gPrefs->SetInt(aName, aValue);
}

int32_t EngineStorage::LoadIntSetting(const std::string& aName, int32_t aDefault) {
    return gPrefs != nullptr ? gPrefs->GetInt(aName, aDefault) : aDefault;
}

bool EngineStorage::SaveTexture(const engine::Texture& aTexture, const std::string& aPath,
                                bool aIsOverWrite) {
    const std::vector<uint8_t> png = aTexture.EncodeToPNG();
    if (png.empty()) {
        Log::Write("SAVE: could not encode the picture for " + aPath);
        return false;
    }
    return SaveUtils::SaveFile(png, aPath, aIsOverWrite);
}

bool EngineStorage::LoadTexture(const std::string& aPath, engine::Texture& aTexture) {
    const auto bytes = SaveUtils::LoadFile(aPath);
    if (!bytes) return false;
    return aTexture.LoadImage(*bytes);
}

std::optional<std::vector<uint8_t>> EngineStorage::LoadResources(const std::string& aFileName) {
    if (gResources == nullptr) return std::nullopt;
    return gResources->LoadBytes(aFileName);
}

std::shared_ptr<engine::Texture> EngineStorage::LoadResourcesTexture(const std::string& aFileName) {
    if (gResources == nullptr) return nullptr;
    return gResources->LoadTexture(aFileName);
}

} // namespace octopad::app
