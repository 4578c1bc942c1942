// Storage that needs engine services, over one application object: the boolean and integer
// preferences, files of the data folder, textures saved as PNG files (atomically) and loaded
// from them, and the read-only resource store (game images and thumbnails). A screen makes one
// from its application (ScreenBase::Storage()); two applications in one process keep their own
// folders and preferences. Failures return false or null, with one log line; nothing raises.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace octopad::engine {
class Application;
class Texture;
} // namespace octopad::engine

namespace octopad::app {

class EngineStorage {
  public:
    explicit EngineStorage(engine::Application& aApp) : _app(aApp) {}

    bool SaveBoolSetting(const std::string& aName, bool aValue); // false: not written (kept for this run)
    bool LoadBoolSetting(const std::string& aName) const;
    bool SaveIntSetting(const std::string& aName, int32_t aValue);
    int32_t LoadIntSetting(const std::string& aName, int32_t aDefault) const;
    void SaveStringSetting(const std::string& aName, const std::string& aValue);
    std::string LoadStringSetting(const std::string& aName) const;

    // The full path of a file in the application's data folder.
    std::string DataFile(const std::string& aName) const;

    std::optional<std::vector<uint8_t>> LoadResources(const std::string& aFileName) const;
    std::shared_ptr<engine::Texture> LoadResourcesTexture(const std::string& aFileName) const;

    // PNG of the texture, written atomically (a temporary file renamed over the target).
    static bool SaveTexture(const engine::Texture& aTexture, const std::string& aPath, bool aIsOverWrite);
    // The decoder's result: false for a missing file or bytes that are not a picture.
    static bool LoadTexture(const std::string& aPath, engine::Texture& aTexture);

  private:
    engine::Application& _app;
};

} // namespace octopad::app
