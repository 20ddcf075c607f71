#pragma once
// The preference keys that carry the player's progress from scene to scene and from one launch to the
// next, and the checked reads the menu, shop and spawner share. A hand-edited or damaged value is
// clamped or refused here, with a log line, so nothing downstream ever acts on it: a bad "car" never
// spawns a car the player has not paid for.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {
class PreferenceStore;
}

namespace GamePreferences {

inline constexpr std::string_view kGame = "game";      // mode 1..4
inline constexpr std::string_view kCar = "car";        // car index 0..7
inline constexpr std::string_view kScore = "score";    // accumulated score
inline constexpr std::string_view kVolume = "volume";  // float master volume 0..1
inline constexpr std::string_view kFirst = "first";    // 1 once the volume was initialised

inline constexpr int kModeCount = 4;
inline constexpr int kCarCount = 8;
// Cars 1..4 are free; 5..8 are bought with score.
inline constexpr int kFirstLockedCar = 5;

// "buy5" .. "buy8".
std::string BuyKey(int carNumber);
// Price of car 5..8 (1-based), 0 for a free car, -1 for a number that is no car.
int PriceOf(int carNumber);

// The player's store, or null (logged once per caller site by the callers that need it).
engine::PreferenceStore* Store();

// "score", never below 0: a negative value is logged and read as 0.
std::int32_t Score(const engine::PreferenceStore& store);
// Whether car 5..8 is bought: its key holds exactly 1. Free cars are always owned.
bool Owned(const engine::PreferenceStore& store, int carNumber);
// "game" when it names a mode 1..4; otherwise logged and empty.
std::optional<int> Mode(const engine::PreferenceStore& store);
// "car" when it names a car index 0..7 the player owns; otherwise logged and empty.
std::optional<int> CarIndex(const engine::PreferenceStore& store);

}  // namespace GamePreferences
