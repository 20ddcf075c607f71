/*
 * Turns raw stored integers into values the game can act on. Reads are checked against fixed
 * ranges, and ownership is decided from the price table together with the stored purchase marks,
 * so CarIndex depends on Owned, which depends on PriceOf.
 */
#include "game/GamePreferences.h"

#include "engine/core/Log.h"
#include "engine/platform/PreferenceStore.h"

namespace GamePreferences {

std::string BuyKey(int carNumber) { return "buy" + std::to_string(carNumber); }

int PriceOf(int carNumber) {
  switch (carNumber) {
    case 1:
    case 2:
    case 3:
    case 4:
      return 0;
    case 5:
      return 900;
    case 6:
      return 1500;
    case 7:
      return 2000;
    case 8:
      return 2500;
    default:
      return -1;
  }
}

engine::PreferenceStore* Store() { return engine::PreferenceStore::Current(); }

std::int32_t Score(const engine::PreferenceStore& store) {
  const std::int32_t score = store.GetInt(kScore);
  if (score < 0) {
    engine::log::Error("Preference \"score\" holds {}; read as 0", score);
    return 0;
  }
  return score;
}

bool Owned(const engine::PreferenceStore& store, int carNumber) {
  const int price = PriceOf(carNumber);
  // The price also classifies the number: negative is no car, zero is free without looking at the
  // store, and only a positive price leads to a key lookup.
  if (price < 0) return false;
  if (price == 0) return true;
  return store.GetInt(BuyKey(carNumber)) == 1;
}

std::optional<int> Mode(const engine::PreferenceStore& store) {
  const std::int32_t mode = store.GetInt(kGame);
  if (mode < 1 || mode > kModeCount) {
    engine::log::Error("Preference \"game\" holds {}, not a mode 1..{}; no scene loaded", mode, kModeCount);
    return std::nullopt;
  }
  return mode;
}

std::optional<int> CarIndex(const engine::PreferenceStore& store) {
  const std::int32_t index = store.GetInt(kCar);
  if (index < 0 || index >= kCarCount) {
    engine::log::Error("Preference \"car\" holds {}, not a car index 0..{}; no car spawned", index,
                       kCarCount - 1);
    return std::nullopt;
  }
  // The stored index counts from 0 but car numbers count from 1: index 4 is car 5, so "buy5" must
  // hold 1.
  if (!Owned(store, index + 1)) {
    engine::log::Error("Preference \"car\" holds {}, a car that is not bought; no car spawned", index);
    return std::nullopt;
  }
  return index;
}

}  // namespace GamePreferences
