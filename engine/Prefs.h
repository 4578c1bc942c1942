// Integer and string preferences, kept in one text file in the data folder. Every change is
// written at once and atomically (a temporary file in the same folder, flushed, then renamed
// over the old one), so a crash or a full disk leaves the previous file whole. A damaged
// file loses only its unreadable lines. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace octopad::engine {

class Prefs {
  public:
    // aFile: the preference file's full path (it need not exist yet).
    explicit Prefs(std::string aFile);

    // Reads the file again (missing: no preferences). False when it exists but cannot be read.
    bool Load();

    int32_t GetInt(const std::string& aKey, int32_t aDefault = 0) const;
    std::string GetString(const std::string& aKey, const std::string& aDefault = "") const;
    bool HasKey(const std::string& aKey) const;
    // The setters store the value and write the file; false (logged) when writing failed, in
    // which case the value is still kept in memory for this run.
    bool SetInt(const std::string& aKey, int32_t aValue);
    bool SetString(const std::string& aKey, const std::string& aValue);
    bool DeleteKey(const std::string& aKey);
    // Removes every key that starts with aPrefix, then stores aStrings, in one write (a
    // group of values that belong together never reaches the file half changed).
    bool ReplaceStrings(const std::string& aPrefix, const std::map<std::string, std::string>& aStrings);
    bool DeleteAll();

    const std::string& File() const { return _file; }

    // The file's bytes for the current values (for the writer and for tests).
    std::string Serialize() const;

  private:
    struct Value {
        bool isInt = false;
        int32_t i = 0;
        std::string s;
    };
    bool Write();
    std::string _file;
    std::map<std::string, Value> _values;
};

} // namespace octopad::engine
