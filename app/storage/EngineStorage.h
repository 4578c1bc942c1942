// Storage that needs engine services: the boolean and integer preferences, textures saved as
// PNG files (atomically) and loaded from them, and the read-only resource store (game images
// and thumbnails). Failures return false or null, with one log line; nothing raises.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace octopad::engine {
class Texture;
class Prefs;
class Resources;
} // namespace octopad::engine

namespace octopad::app {

class EngineStorage {
  public:
    // The application's stores; set by the application at start-up, cleared at shutdown.
    static void Bind(engine::Prefs* aPrefs, engine::Resources* aResources);

    static void SaveBoolSetting(const std::string& aName, bool aValue);
    static bool LoadBoolSetting(const std::string& aName);
    static void SaveIntSetting(const std::string& aName, int32_t aValue);
    static int32_t LoadIntSetting(const std::string& aName, int32_t aDefault);

    // PNG of the texture, written atomically (a temporary file renamed over the target).
    static bool SaveTexture(const engine::Texture& aTexture, const std::string& aPath, bool aIsOverWrite);
    // The decoder's result: false for a missing file or bytes that are not a picture.
    static bool LoadTexture(const std::string& aPath, engine::Texture& aTexture);
    static std::optional<std::vector<uint8_t>> LoadResources(const std::string& aFileName);
    static std::shared_ptr<engine::Texture> LoadResourcesTexture(const std::string& aFileName);
};

} // namespace octopad::app
