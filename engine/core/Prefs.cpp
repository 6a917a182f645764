#include "engine/core/Prefs.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Text.h"

namespace engine {

namespace {

// Reads the complete top-level entries of a damaged file, up to where it breaks. An entry
// counts once the next one begins or the object closes, so a value cut short is not taken
// for a shorter one.
class Salvage : public nlohmann::json_sax<nlohmann::json> {
public:
    nlohmann::json found = nlohmann::json::object();

    bool null() override { return Scalar(nullptr); }
    bool boolean(bool v) override { return Scalar(v); }
    bool number_integer(number_integer_t v) override { return Scalar(v); }
    bool number_unsigned(number_unsigned_t v) override { return Scalar(v); }
    bool number_float(number_float_t v, const string_t&) override { return Scalar(v); }
    bool string(string_t& v) override { return Scalar(v); }
    bool binary(binary_t&) override { return Scalar(nullptr); }
    bool start_object(std::size_t) override { return Open(); }
    bool start_array(std::size_t) override { return Open(); }
    bool end_object() override {
        if (depth_ == 1) Commit();
        --depth_;
        return true;
    }
    bool end_array() override {
        --depth_;
        return true;
    }
    bool key(string_t& k) override {
        if (depth_ == 1) {
            Commit();
            key_ = k;
        }
        return true;
    }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) override {
        // The last value is whole when a comma followed it, or when it is a closed string.
        size_t at = std::min(position, text_.size());
        while (at > 0 && std::isspace(static_cast<unsigned char>(text_[at - 1])))
            --at;
        const char last = at > 0 ? text_[at - 1] : '\0';
        if (depth_ == 1 && (last == ',' || (last == '"' && pending_.is_string()))) Commit();
        return false;
    }
    explicit Salvage(const std::string& text) : text_(text) {}

private:
    bool Scalar(nlohmann::json v) {
        if (depth_ == 1) pending_ = std::move(v);
        return true;
    }
    bool Open() {
        if (depth_ == 1) pending_ = nlohmann::json::array();  // not a value the store keeps
        ++depth_;
        return true;
    }
    void Commit() {
        if (!pending_.is_discarded()) found[key_] = std::move(pending_);
        pending_ = nlohmann::json(nlohmann::json::value_t::discarded);
    }
    const std::string& text_;
    int depth_ = 0;
    std::string key_;
    nlohmann::json pending_ = nlohmann::json(nlohmann::json::value_t::discarded);
};

// Far beyond what a game stores; a file this large is damage, not preferences.
constexpr std::uintmax_t kMaxFileBytes = 4u << 20;

}  // namespace

void PrefsStore::Open(const std::filesystem::path& dir) {
    dir_ = dir;
    file_ = dir / "prefs.json";
    values_.clear();
    dirty_ = false;
    std::error_code ec;
    if (!std::filesystem::exists(file_, ec)) return;
    nlohmann::json j;
    std::string problem;
    const std::uintmax_t size = std::filesystem::file_size(file_, ec);
    if (!ec && size > kMaxFileBytes) {
        problem = "it holds " + std::to_string(size) + " bytes";
    } else {
        std::ifstream in(file_, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        // A letter cut in half in one value must not cost the others.
        const std::string text = LossyUtf8(ss.str());
        try {
            j = nlohmann::json::parse(text);
            if (!j.is_object()) problem = "the file does not hold a JSON object";
        } catch (const std::exception& e) {
            problem = e.what();
            Salvage salvage(text);
            nlohmann::json::sax_parse(text, &salvage);
            j = std::move(salvage.found);
        }
    }
    if (!problem.empty()) {
        if (!j.is_object()) j = nlohmann::json::object();
        // Keep the damaged file for inspection; what could be read of it stays.
        std::filesystem::path aside = file_;
        aside += ".damaged";
        for (int i = 1; std::filesystem::exists(aside, ec) && i < 100; ++i) {
            aside = file_;
            aside += ".damaged." + std::to_string(i);
        }
        std::filesystem::rename(file_, aside, ec);
        const std::string where = ec ? "could not move it aside (" + ec.message() + ")" : "moved it to " + aside.string();
        const std::string kept = j.empty() ? "started with defaults"
                                           : "kept the " + std::to_string(j.size()) + " entries before the damage";
        Debug::LogError("Preferences file " + file_.string() + " is damaged (" + problem + "); " + where + " and " +
                        kept);
        if (!j.empty()) dirty_ = true;  // the next save writes a whole file again
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        const auto& v = *it;
        if (v.is_number_integer()) {
            long long n = v.get<long long>();
            if (n >= INT32_MIN && n <= INT32_MAX) values_[it.key()] = static_cast<int>(n);
            else values_[it.key()] = static_cast<float>(n);
        } else if (v.is_number_float() && std::isfinite(v.get<float>())) {
            values_[it.key()] = v.get<float>();
        } else if (v.is_string()) {
            values_[it.key()] = v.get<std::string>();
        } else {
            Debug::LogWarning("Preferences file " + file_.string() + ": key \"" + it.key() +
                              "\" has a value that is no int, finite float or string; ignored");
        }
    }
}

bool PrefsStore::Save() {
    if (file_.empty()) return false;
    nlohmann::json j = nlohmann::json::object();
    for (auto& [k, v] : values_) {
        if (auto* i = std::get_if<int>(&v)) j[k] = *i;
        else if (auto* f = std::get_if<float>(&v)) j[k] = static_cast<double>(*f);
        else j[k] = std::get<std::string>(v);
    }
    // A string that is no valid UTF-8 (a letter cut in half) is saved with a replacement
    // character rather than failing the save.
    std::string text = j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::filesystem::path tmp = file_;
    tmp += ".tmp";
    // Write, flush to disk, then rename over the old file: the old file stays whole until
    // the new one is complete.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        Debug::LogError("Cannot write preferences to " + tmp.string());
        return false;
    }
    size_t off = 0;
    while (off < text.size()) {
        ssize_t n = ::write(fd, text.data() + off, text.size() - off);
        if (n <= 0) {
            ::close(fd);
            Debug::LogError("Cannot write preferences to " + tmp.string());
            return false;
        }
        off += static_cast<size_t>(n);
    }
    ::fsync(fd);
    ::close(fd);
    if (std::rename(tmp.c_str(), file_.c_str()) != 0) {
        Debug::LogError("Cannot replace " + file_.string());
        return false;
    }
    dirty_ = false;
    ++saves_;
    return true;
}

int PrefsStore::GetInt(const std::string& key, int def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (auto* i = std::get_if<int>(&it->second)) return *i;
    return def;
}

float PrefsStore::GetFloat(const std::string& key, float def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (auto* f = std::get_if<float>(&it->second)) return *f;
    return def;
}

std::string PrefsStore::GetString(const std::string& key, const std::string& def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (auto* s = std::get_if<std::string>(&it->second)) return *s;
    return def;
}

void PrefsStore::Set(const std::string& key, Value v) {
    if (auto* f = std::get_if<float>(&v); f && !std::isfinite(*f)) {
        Debug::LogWarning("Preferences: \"" + key + "\" set to a non-finite number; stored 0");
        v = 0.0f;
    }
    values_[key] = std::move(v);
    dirty_ = true;
}

void PrefsStore::DeleteKey(const std::string& key) {
    if (values_.erase(key)) dirty_ = true;
}

void PrefsStore::DeleteAll() {
    values_.clear();
    dirty_ = true;
}

PrefsStore& PlayerPrefs::Store() { return Engine::Current()->prefs; }
int PlayerPrefs::GetInt(const std::string& key, int def) { return Store().GetInt(key, def); }
float PlayerPrefs::GetFloat(const std::string& key, float def) { return Store().GetFloat(key, def); }
std::string PlayerPrefs::GetString(const std::string& key, const std::string& def) {
    return Store().GetString(key, def);
}
void PlayerPrefs::SetInt(const std::string& key, int v) { Store().SetInt(key, v); }
void PlayerPrefs::SetFloat(const std::string& key, float v) { Store().SetFloat(key, v); }
void PlayerPrefs::SetString(const std::string& key, const std::string& v) { Store().SetString(key, v); }
bool PlayerPrefs::HasKey(const std::string& key) { return Store().HasKey(key); }
void PlayerPrefs::DeleteKey(const std::string& key) { Store().DeleteKey(key); }
void PlayerPrefs::DeleteAll() { Store().DeleteAll(); }
void PlayerPrefs::Save() { Store().Save(); }

}  // namespace engine
