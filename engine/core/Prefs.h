#pragma once
// The preference store: int, float and string values under string keys, kept in memory and
// saved to `prefs.json` in the data folder. Saving writes and syncs a temporary file, renames
// it and syncs the folder, so a crash or a power cut never damages the previous file; a damaged
// file is moved aside with a clear error and the game keeps every complete entry before the
// damage.
#include <filesystem>
#include <map>
#include <string>
#include <variant>

namespace engine {

class PrefsStore {
public:
    using Value = std::variant<int, float, std::string>;

    // Reads `dir`/prefs.json (a missing file is an empty store).
    void Open(const std::filesystem::path& dir);
    // The values of a preferences file's text: all of a whole file; of a damaged one, every
    // complete entry before the damage, with `problem` saying what is wrong. `where` names
    // the file in warnings.
    static std::map<std::string, Value> Parse(const std::string& text, const std::string& where,
                                              std::string& problem);
    bool Save();
    const std::filesystem::path& FilePath() const { return file_; }

    int GetInt(const std::string& key, int def = 0) const;
    float GetFloat(const std::string& key, float def = 0) const;
    std::string GetString(const std::string& key, const std::string& def = "") const;
    void SetInt(const std::string& key, int v) { Set(key, v); }
    void SetFloat(const std::string& key, float v) { Set(key, v); }
    void SetString(const std::string& key, const std::string& v) { Set(key, v); }
    bool HasKey(const std::string& key) const { return values_.count(key) != 0; }
    void DeleteKey(const std::string& key);
    void DeleteAll();
    const std::map<std::string, Value>& Values() const { return values_; }
    bool Dirty() const { return dirty_; }
    int SaveCount() const { return saves_; }

private:
    void Set(const std::string& key, Value v);
    std::filesystem::path dir_, file_;
    std::map<std::string, Value> values_;
    bool dirty_ = false;
    int saves_ = 0;
};

class PlayerPrefs {
public:
    static int GetInt(const std::string& key, int def = 0);
    static float GetFloat(const std::string& key, float def = 0);
    static std::string GetString(const std::string& key, const std::string& def = "");
    static void SetInt(const std::string& key, int v);
    static void SetFloat(const std::string& key, float v);
    static void SetString(const std::string& key, const std::string& v);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    static void Save();
    static PrefsStore& Store();
};

}  // namespace engine
