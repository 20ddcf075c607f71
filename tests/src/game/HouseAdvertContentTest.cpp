// The shipped house advert: it loads without a complaint, and the local advertising service shows it
// and closes it with its close button.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "bootstrap/GameSession.h"
#include "engine/assets/Template.h"
#include "engine/platform/LocalAdvertService.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/InterstitialAdController.h"
#include "support/ShippedContent.h"

namespace {

// Loads the panel template from the shipped assets, hands it to a LocalAdvertService and takes an
// InterstitialAdController through one request, show and close. The service and its content are in
// place before the controller is added, because the controller sends its first request at start.
// Closing goes through the button's own event, so the panel's wiring is tested along with the
// service.
TEST(HouseAdvert, TheShippedPanelShowsThroughTheSceneControllerAndCloses) {
  test::ShippedContent content;
  test::SceneTestContext& ctx = content.ctx;
  const engine::Template* panel = static_cast<engine::AssetStore&>(content.store)
                                      .Load<engine::Template>(Zavrin::GameSession::kAdvertContent);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(ctx.log.ErrorCount(), 0);

  engine::LocalAdvertService service(ctx.runtime);
  service.SetContent(panel);
  InterstitialAdController* ads = ctx.Add<InterstitialAdController>("adverts");
  ctx.Step(2);  // requested at start, loaded the frame after
  ASSERT_NE(ads->Loaded(), nullptr);
  ads->ShowInterstitial();
  ctx.Step();
  engine::SceneObject* shown = service.ShownPanel();
  ASSERT_NE(shown, nullptr);
  std::string words;
  std::vector<engine::Text*> texts;
  shown->GetComponentsInChildren(texts);
  // Joins the texts of all labels under the panel, so the price is found whichever label carries
  // it.
  for (const engine::Text* t : texts) words += t->text + "\n";
  EXPECT_NE(words.find("900"), std::string::npos) << "it names the price of car 5";

  // Keeps the panel up for a while; the last Loaded() check expects the next advert to have
  // arrived by then.
  ctx.Simulate(2);
  engine::SceneObject* close = shown->FindChild("Close");
  ASSERT_NE(close, nullptr);
  ASSERT_NE(close->GetComponent<engine::Button>(), nullptr);
  close->GetComponent<engine::Button>()->onClick.Invoke();
  EXPECT_EQ(service.ShownPanel(), nullptr);
  EXPECT_TRUE(ctx.log.Contains("HandleAdDismissed event received"));
  EXPECT_NE(ads->Loaded(), nullptr) << "the next one was loaded while it was up";
  EXPECT_EQ(ctx.log.ErrorCount(), 0);
}

}  // namespace
