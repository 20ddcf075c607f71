/*
 * Sells the locked cars for score and shows the result in the menu: ownership lives in the
 * preference store, and CheckBuy sets the buttons and locks from it.
 */
#include "game/BuyCar.h"

#include "engine/core/Log.h"
#include "engine/platform/PreferenceStore.h"
#include "game/GamePreferences.h"

void BuyCar::CheckBuy() {
  const engine::PreferenceStore* store = GamePreferences::Store();
  engine::Ref<engine::Button>* buttons[] = {&Button5, &Button6, &Button7, &Button8};
  engine::Ref<engine::SceneObject>* locks[] = {&Lock5, &Lock6, &Lock7, &Lock8};
  for (int i = 0; i < 4; ++i) {
    // Index 0 pairs Button5 and Lock5 with kFirstLockedCar; without a store all four cars show as
    // locked.
    const bool bought = store && GamePreferences::Owned(*store, GamePreferences::kFirstLockedCar + i);
    if (engine::Button* button = buttons[i]->Get()) button->interactable = bought;
    if (engine::SceneObject* lock = locks[i]->Get()) lock->SetActive(!bought);
  }
}

void BuyCar::Buy(int carNumber) {
  engine::PreferenceStore* store = GamePreferences::Store();
  const int price = GamePreferences::PriceOf(carNumber);
  if (!store || price <= 0) return;
  if (GamePreferences::Owned(*store, carNumber)) return;
  const std::int32_t score = GamePreferences::Score(*store);
  // An exact match is enough: a score of 500 at price 500 leaves 0.
  if (score < price) return;
  store->SetInt(GamePreferences::kScore, score - price);
  store->SetInt(GamePreferences::BuyKey(carNumber), 1);
  engine::log::Info("Car {} bought for {} score", carNumber, price);
  CheckBuy();
}
