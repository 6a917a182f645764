#pragma once
// The language identifier: the platform's device-language numbers plus Hindi and Filipino.
// Its value names name voice folders, text tables and table columns.
#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/Reflection.h"

namespace framework {

enum class Language {
    None = 0,
    Arabic = 1,
    Belarusian = 3,
    Catalan = 5,
    Chinese = 6,
    Czech = 7,
    Danish = 8,
    Dutch = 9,
    English = 10,
    Finnish = 13,
    French = 14,
    German = 15,
    Greek = 16,
    Hebrew = 17,
    Indonesian = 20,
    Italian = 21,
    Japanese = 22,
    Korean = 23,
    Norwegian = 26,
    Polish = 27,
    Portuguese = 28,
    Romanian = 29,
    Russian = 30,
    Spanish = 34,
    Swedish = 35,
    Thai = 36,
    Turkish = 37,
    Ukrainian = 38,
    Vietnamese = 39,
    Hindi = 50,
    Filipino = 51,
};

inline constexpr std::array<std::pair<Language, std::string_view>, 31> kLanguageNames{{
    {Language::None, "None"},         {Language::Arabic, "Arabic"},         {Language::Belarusian, "Belarusian"},
    {Language::Catalan, "Catalan"},   {Language::Chinese, "Chinese"},       {Language::Czech, "Czech"},
    {Language::Danish, "Danish"},     {Language::Dutch, "Dutch"},           {Language::English, "English"},
    {Language::Finnish, "Finnish"},   {Language::French, "French"},         {Language::German, "German"},
    {Language::Greek, "Greek"},       {Language::Hebrew, "Hebrew"},         {Language::Indonesian, "Indonesian"},
    {Language::Italian, "Italian"},   {Language::Japanese, "Japanese"},     {Language::Korean, "Korean"},
    {Language::Norwegian, "Norwegian"}, {Language::Polish, "Polish"},       {Language::Portuguese, "Portuguese"},
    {Language::Romanian, "Romanian"}, {Language::Russian, "Russian"},       {Language::Spanish, "Spanish"},
    {Language::Swedish, "Swedish"},   {Language::Thai, "Thai"},             {Language::Turkish, "Turkish"},
    {Language::Ukrainian, "Ukrainian"}, {Language::Vietnamese, "Vietnamese"}, {Language::Hindi, "Hindi"},
    {Language::Filipino, "Filipino"},
}};

// The value's name ("English"); the decimal number for a value without a name.
std::string LanguageName(Language l);
// The language named exactly `name`; false when none is.
bool TryParseLanguage(const std::string& name, Language& out);
// Whether the number is one of the language values.
bool IsDefinedLanguage(int value);

// The language the game speaks now, for code below the localization service (it installs
// the source when it starts); None before that.
Language CurrentLanguage();
void SetCurrentLanguageSource(Language (*source)());

}  // namespace framework

template <>
struct engine::EnumNames<framework::Language> {
    static constexpr const auto& values = framework::kLanguageNames;
};
