// The read-only resource store: files in a folder (by default `resources/` beside the
// executable). A byte asset is found by its name as given, or with ".bytes", ".nes", ".bin"
// or ".txt" added; a picture by its name with ".png" added (or as given when it ends in
// ".png"). Pictures are never returned as byte assets, so a name that exists only as a
// picture gives no bytes. Names are relative paths inside the store: absolute paths and ".."
// are refused. Further folders (AddFolder: the game library's games/) are searched after the
// root, in the order added, so the same names reach built-in and added files alike.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace octopad::engine {

class Texture;

class Resources {
  public:
    static constexpr uintmax_t kMaxAssetBytes = 64 * 1024 * 1024;

    explicit Resources(std::string aRoot = "");

    const std::string& Root() const { return _root; }
    void SetRoot(std::string aRoot) { _root = std::move(aRoot); }
    // A folder searched after the root and the folders added before it (added once).
    void AddFolder(std::string aFolder);
    const std::vector<std::string>& Folders() const { return _folders; }

    // The bytes of a byte asset, or none when there is no such entry (or it cannot be read).
    std::optional<std::vector<uint8_t>> LoadBytes(const std::string& aName) const;
    // A picture as a new texture, or null when there is no such picture or it cannot be decoded.
    std::shared_ptr<Texture> LoadTexture(const std::string& aName) const;

    // The file a name resolves to, or empty.
    std::string ResolveBytes(const std::string& aName) const;
    std::string ResolvePicture(const std::string& aName) const;

  private:
    std::string _root;
    std::vector<std::string> _folders;
};

} // namespace octopad::engine
