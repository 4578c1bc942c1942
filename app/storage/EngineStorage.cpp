/*
 * Passes settings, resource loads and data folder paths on to the application, which is held by
 * reference and must outlive this object. Booleans share the integer preferences as 1 or 0. The
 * two texture methods are static and use no application: they join the texture's own encoding and
 * decoding with the file access of SaveUtils.
 */
#include "app/storage/EngineStorage.h"

#include "common/Log.h"
#include "common/SaveUtils.h"
#include "engine/Application.h"
#include "engine/Prefs.h"
#include "engine/Resources.h"
#include "engine/Texture.h"

namespace octopad::app {

bool EngineStorage::SaveBoolSetting(const std::string& aName, bool aValue) {
    return _app.GetPrefs().SetInt(aName, aValue ? 1 : 0);
}

bool EngineStorage::LoadBoolSetting(const std::string& aName) const {
    // A name without a value reads as false through the default 0, and so does a negative number.
    return _app.GetPrefs().GetInt(aName, 0) > 0;
}

bool EngineStorage::SaveIntSetting(const std::string& aName, int32_t aValue) {
    return _app.GetPrefs().SetInt(aName, aValue);
}

int32_t EngineStorage::LoadIntSetting(const std::string& aName, int32_t aDefault) const {
    return _app.GetPrefs().GetInt(aName, aDefault);
}

void EngineStorage::SaveStringSetting(const std::string& aName, const std::string& aValue) {
    _app.GetPrefs().SetString(aName, aValue);
}

std::string EngineStorage::LoadStringSetting(const std::string& aName) const {
    return _app.GetPrefs().GetString(aName);
}

std::string EngineStorage::DataFile(const std::string& aName) const {
    return _app.DataPathWithSeparator() + aName;
}

std::optional<std::vector<uint8_t>> EngineStorage::LoadResources(const std::string& aFileName) const {
    return _app.GetResources().LoadBytes(aFileName);
}

std::shared_ptr<engine::Texture> EngineStorage::LoadResourcesTexture(const std::string& aFileName) const {
    return _app.GetResources().LoadTexture(aFileName);
}

bool EngineStorage::SaveTexture(const engine::Texture& aTexture, const std::string& aPath,
                                bool aIsOverWrite) {
    const std::vector<uint8_t> png = aTexture.EncodeToPNG();
    // Caught before SaveFile, so a failed encoding does not replace a picture already at aPath
    // with an empty file.
    if (png.empty()) {
        Log::Write("SAVE: could not encode the picture for " + aPath);
        return false;
    }
    return SaveUtils::SaveFile(png, aPath, aIsOverWrite);
}

bool EngineStorage::LoadTexture(const std::string& aPath, engine::Texture& aTexture) {
    const auto bytes = SaveUtils::LoadFile(aPath);
    // aTexture is untouched when the file cannot be loaded.
    if (!bytes) return false;
    return aTexture.LoadImage(*bytes);
}

} // namespace octopad::app
