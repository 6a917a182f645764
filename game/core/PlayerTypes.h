/*
 * Holds the enums that describe characters and turns, together with tables that pair each value
 * with its text. The EnumNames specialisations offer these tables to the engine's reflection and
 * must be visible before code first uses the names of these enums.
 */
#pragma once
// Who a character is, which way a finished walk turns it, and the small tappable characters.
#include <array>
#include <string_view>
#include <utility>

#include "engine/core/Reflection.h"

namespace game {

enum class PlayerType { pepa = 0, dragon = 1, other = 2 };
enum class WalkDirection { left = 0, right = 1, none = 2, inverse = 3 };
enum class CharacterType {
    Crab = 0,
    Fish = 1,
    Fox = 2,
    Frog = 3,
    YellowChicken = 4,
    BlackCrow = 5,
    BrownLizard = 6,
    WhiteBird = 7
};

// Used both to name small characters and by EnumNames below. A new type needs a row and a larger
// size: with a row too few, the spare entry would be zero-filled and read as Crab with an empty
// name.
inline constexpr std::array<std::pair<CharacterType, std::string_view>, 8> kCharacterTypeNames{{
    {CharacterType::Crab, "Crab"},
    {CharacterType::Fish, "Fish"},
    {CharacterType::Fox, "Fox"},
    {CharacterType::Frog, "Frog"},
    {CharacterType::YellowChicken, "YellowChicken"},
    {CharacterType::BlackCrow, "BlackCrow"},
    {CharacterType::BrownLizard, "BrownLizard"},
    {CharacterType::WhiteBird, "WhiteBird"},
}};

}  // namespace game

template <>
struct engine::EnumNames<game::PlayerType> {
    static constexpr std::array<std::pair<game::PlayerType, std::string_view>, 3> values{
        {{game::PlayerType::pepa, "pepa"},
         {game::PlayerType::dragon, "dragon"},
         {game::PlayerType::other, "other"}}};
};
template <>
struct engine::EnumNames<game::WalkDirection> {
    static constexpr std::array<std::pair<game::WalkDirection, std::string_view>, 4> values{
        {{game::WalkDirection::left, "left"},
         {game::WalkDirection::right, "right"},
         {game::WalkDirection::none, "none"},
         {game::WalkDirection::inverse, "inverse"}}};
};
template <>
struct engine::EnumNames<game::CharacterType> {
    // A reference, not a second table, so the two uses cannot drift apart.
    static constexpr const auto& values = game::kCharacterTypeNames;
};
