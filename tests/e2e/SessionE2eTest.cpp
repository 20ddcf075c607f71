// A new player's first session in the real game under a virtual display, from one input script: a
// fresh data folder, the main menu, the race mode, the car selection (a locked car cannot be driven),
// the race behind its advert, driving into the barrier, pause, respawn, pause again and back to the
// main menu with the score kept; and a returning player's shop: the score of earlier sessions buys the
// hot hatch, whose lock goes, and it is driven. Once with the mouse and keys, once on a phone (--mobile) with
// fingers only, both in a 640 x 360 window. Each screen is told by what it shows: a known button's colour
// where it sits.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/assets/ContentJson.h"
#include "engine/platform/PreferenceStore.h"
#include "support/GameRunner.h"

namespace {

namespace fs = std::filesystem;
using test::GameRun;
using test::Image;

// The buttons' colours in the generated menus.
constexpr std::array<float, 3> kBlue = {0.16f, 0.38f, 0.78f};
constexpr std::array<float, 3> kGrey = {0.35f, 0.35f, 0.4f};
constexpr std::array<float, 3> kCloseRed = {0.8f, 0.2f, 0.2f};

// Where things are, in a canvas's units from an anchor of the window, as window pixels.
struct Layout {
  int width, height;
  // Pixels per unit of the menu scenes' canvases (reference 1280 x 720, at least 0.5) and of the
  // game menu over the mode scenes (at least 0.6).
  float Menu() const { return std::max(width / 1280.0f, 0.5f); }
  float Game() const { return std::max(width / 1280.0f, 0.6f); }
  float Touch() const { return width / 1280.0f; }
  // Bottom-left pixel coordinates (the input script's) of a point `x, y` units from anchor `ax, ay`.
  std::array<float, 2> At(float ax, float ay, float x, float y, float scale) const {
    return {ax * width + x * scale, ay * height + y * scale};
  }
};

bool Near(const std::array<float, 3>& got, const std::array<float, 3>& want, float tolerance = 0.06f) {
  for (size_t c = 0; c < 3; ++c)
    if (std::abs(got[c] - want[c]) > tolerance) return false;
  return true;
}

std::string Show(const std::array<float, 3>& c) {
  std::ostringstream s;
  s << "(" << c[0] << ", " << c[1] << ", " << c[2] << ")";
  return s.str();
}

// The input script, a line per change, built in frame order.
class Script {
 public:
  explicit Script(bool touch) : touch_(touch) { text_ = "{\"frame\": 1, \"dt\": 0.016666668}\n"; }
  void Line(int frame, const std::string& body) {
    text_ += "{\"frame\": " + std::to_string(frame) + ", " + body + "}\n";
  }
  // A click with the left button, or a finger's tap, at window pixel `p` (bottom-left origin).
  void Press(int frame, const std::array<float, 2>& p) {
    const std::string pos = "[" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + "]";
    if (touch_) {
      Line(frame, "\"touches\": [{\"id\": 5, \"pos\": " + pos + "}]");
      Line(frame + 1, "\"touches\": [{\"id\": 5, \"up\": true}]");
    } else {
      Line(frame, "\"mouse\": " + pos);
      Line(frame + 1, "\"keyDown\": [\"Mouse0\"]");
      Line(frame + 2, "\"keyUp\": [\"Mouse0\"]");
    }
  }
  void Key(int frame, const std::string& key) {
    Line(frame, "\"keyDown\": [\"" + key + "\"]");
    Line(frame + 1, "\"keyUp\": [\"" + key + "\"]");
  }
  std::string Text(int end) const {
    return text_ + "{\"frame\": " + std::to_string(end) + ", \"end\": true}\n";
  }

 private:
  bool touch_;
  std::string text_;
};

// The frames the screens are looked at, and the script's actions between them.
namespace frames {
constexpr int kMainMenu = 30, kClickRace = 40;
constexpr int kCarSelection = 170, kFirstNext = 180;  // four times "next", 12 frames apart
constexpr int kLockedCar = 240, kClickLockedDrive = 250, kStillLocked = 320;
constexpr int kFirstPrevious = 330;  // four times "previous", back to the hatchback
constexpr int kClickDrive = 390, kAdvert = 420, kCloseAdvert = 500;
constexpr int kRace = 520, kThrottle = 530, kSteer = 660, kLetGo = 1000;
constexpr int kPause = 1010, kPausePanel = 1030, kClickRespawn = 1040;
constexpr int kCloseSecondAdvert = 1160, kRespawned = 1190, kPauseAgain = 1200, kClickMenu = 1220;
constexpr int kBackInMenu = 1270, kEnd = 1280;
constexpr int kEvery = 10;
}  // namespace frames

class SessionE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    ZAVRIN_REQUIRE_VIRTUAL_DISPLAY();
    ASSERT_FALSE(test::GameBinary().empty()) << "the zavrin binary was not found (set ZAVRIN_BIN)";
    dir_ = fs::path(::testing::TempDir()) / ("zavrin-session-e2e-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data");  // a fresh install: no preferences yet
  }
  void TearDown() override {
    std::error_code ec;
    if (!dir_.empty() && !std::getenv("ZAVRIN_KEEP_SESSION")) fs::remove_all(dir_, ec);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  // The whole session; the screens are checked afterwards from the screenshots.
  GameRun Play(const Layout& at, bool mobile) {
    using namespace frames;
    Script s(mobile);
    s.Press(kClickRace, at.At(0.5f, 0.5f, 0, 90, at.Menu()));
    for (int i = 0; i < 4; ++i) s.Press(kFirstNext + 12 * i, at.At(1, 0.5f, -70, 0, at.Menu()));
    s.Press(kClickLockedDrive, at.At(0.5f, 0, 0, 50, at.Menu()));
    for (int i = 0; i < 4; ++i) s.Press(kFirstPrevious + 12 * i, at.At(0, 0.5f, 70, 0, at.Menu()));
    s.Press(kClickDrive, at.At(0.5f, 0, 0, 50, at.Menu()));
    // An advert may be closed once it has been up 1.5 s: a tap anywhere on it.
    s.Press(kCloseAdvert, at.At(0.5f, 0.5f, 0, 0, 1));
    // Full throttle, then hard left off the pole, over the run-off into the barrier, and on along it:
    // each contact adds a little to what the next one scores.
    if (mobile) {
      s.Line(kThrottle,
             "\"touches\": [{\"id\": 0, \"pos\": [" + Coords(at.At(1, 0, -110, 130, at.Touch())) + "]}]");
      s.Line(kSteer,
             "\"touches\": [{\"id\": 1, \"pos\": [" + Coords(at.At(0, 0, 110, 110, at.Touch())) + "]}]");
      s.Line(kLetGo, "\"touches\": [{\"id\": 0, \"up\": true}, {\"id\": 1, \"up\": true}]");
      s.Press(kPause, at.At(0.5f, 0, 90, 44, at.Game()));
    } else {
      s.Line(kThrottle, "\"keyDown\": [\"UpArrow\"]");
      s.Line(kSteer, "\"keyDown\": [\"LeftArrow\"]");
      s.Line(kLetGo, "\"keyUp\": [\"UpArrow\", \"LeftArrow\"]");
      s.Key(kPause, "Escape");
    }
    s.Press(kClickRespawn, at.At(0.5f, 0.5f, 0, -40, at.Game()));
    s.Press(kCloseSecondAdvert, at.At(0.5f, 0.5f, 0, 0, 1));
    if (mobile)
      s.Press(kPauseAgain, at.At(0.5f, 0, 90, 44, at.Game()));
    else
      s.Key(kPauseAgain, "Escape");
    s.Press(kClickMenu, at.At(0.5f, 0.5f, 0, -120, at.Game()));

    std::ofstream(Path("session.jsonl")) << s.Text(kEnd);
    return test::RunGame("--scene scenes/MainMenu.json --quality Low --width " + std::to_string(at.width) +
                             " --height " + std::to_string(at.height) + " --frames " + std::to_string(kEnd) +
                             " --script '" + Path("session.jsonl") + "' --screenshot '" + Path("shot.png") +
                             "' --screenshot-every " + std::to_string(kEvery) + (mobile ? " --mobile" : ""),
                         true, "ZAVRIN_DATA_DIR='" + Path("data") + "'");
  }
  static std::string Coords(const std::array<float, 2>& p) {
    return std::to_string(p[0]) + ", " + std::to_string(p[1]);
  }

  Image Shot(int frame) {
    Image image;
    EXPECT_TRUE(test::LoadPng(Path("shot-" + std::to_string(frame) + ".png"), image));
    return image;
  }
  // The mean colour of a small square around a point given in the script's coordinates.
  static std::array<float, 3> ColourAt(const Image& image, const Layout& at, const std::array<float, 2>& p,
                                       int half = 3) {
    if (image.width == 0) return {-1, -1, -1};
    const float sx = static_cast<float>(image.width) / at.width,
                sy = static_cast<float>(image.height) / at.height;
    const int x = static_cast<int>(p[0] * sx), y = static_cast<int>((at.height - p[1]) * sy);
    return image.Mean(std::max(0, x - half), std::max(0, y - half), std::min(image.width, x + half + 1),
                      std::min(image.height, y + half + 1));
  }
  // Which pixels of the main menu's score label are bright: the digits drawn there.
  static std::vector<bool> ScoreInk(const Image& image, const Layout& at) {
    const float k = at.Menu();
    const auto a = at.At(1, 1, -280, -65, k), b = at.At(1, 1, -20, -15, k);
    const float sx = static_cast<float>(image.width) / at.width,
                sy = static_cast<float>(image.height) / at.height;
    std::vector<bool> ink;
    for (int y = static_cast<int>((at.height - b[1]) * sy); y < static_cast<int>((at.height - a[1]) * sy);
         ++y)
      for (int x = static_cast<int>(a[0] * sx); x < static_cast<int>(b[0] * sx); ++x) {
        const uint8_t* p = &image.rgb[(static_cast<size_t>(y) * image.width + x) * 3];
        ink.push_back(p[0] > 200 && p[1] > 200 && p[2] > 200);
      }
    return ink;
  }
  // The leftmost column of the score's ink, in pixels from the region's left edge (the region's width
  // when there is none): the score is right-aligned, so each further digit moves it left.
  static int InkLeft(const Image& image, const Layout& at) {
    const float k = at.Menu();
    const auto a = at.At(1, 1, -280, -65, k), b = at.At(1, 1, -20, -15, k);
    const float sx = static_cast<float>(image.width) / at.width,
                sy = static_cast<float>(image.height) / at.height;
    const int x0 = static_cast<int>(a[0] * sx), x1 = static_cast<int>(b[0] * sx);
    for (int x = x0; x < x1; ++x)
      for (int y = static_cast<int>((at.height - b[1]) * sy); y < static_cast<int>((at.height - a[1]) * sy);
           ++y) {
        const uint8_t* p = &image.rgb[(static_cast<size_t>(y) * image.width + x) * 3];
        if (p[0] > 200 && p[1] > 200 && p[2] > 200) return x - x0;
      }
    return x1 - x0;
  }
  static int Differ(const std::vector<bool>& a, const std::vector<bool>& b) {
    int n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
    return n;
  }
  // The stored "score" (the preference file is JSON: entries by key).
  int StoredScore() {
    std::ifstream in(Path("data/prefs.json"));
    std::stringstream text;
    text << in.rdbuf();
    engine::LoadResult<engine::Json> parsed = engine::ParseJson(text.str());
    if (!parsed) return -1;
    const engine::Json& entries = parsed.Value()["entries"];
    return entries.contains("score") ? entries["score"]["int"].get<int>() : 0;
  }
  int StoredInt(const std::string& key) {
    engine::PreferenceStore store(Path("data/prefs.json"));
    return store.GetInt(key, -1);
  }

  // Every screen of the session, by what it shows.
  void CheckSession(const GameRun& run, const Layout& at) {
    using namespace frames;
    ASSERT_EQ(run.status, 0) << run.output;
    const float menu = at.Menu(), game = at.Game();

    const Image mainMenu = Shot(kMainMenu);
    // The drift button (not the focused race button, which wears the focus frame).
    EXPECT_TRUE(Near(ColourAt(mainMenu, at, at.At(0.5f, 0.5f, -140, 10, menu)), kBlue))
        << "main menu: " << Show(ColourAt(mainMenu, at, at.At(0.5f, 0.5f, -140, 10, menu)));
    const std::vector<bool> inkBefore = ScoreInk(mainMenu, at);

    const std::array<float, 2> next = at.At(1, 0.5f, -70, -30, menu);
    EXPECT_FALSE(Near(ColourAt(mainMenu, at, next), kGrey)) << "no car selection yet";
    const Image selection = Shot(kCarSelection);
    EXPECT_TRUE(Near(ColourAt(selection, at, next), kGrey))
        << "car selection: " << Show(ColourAt(selection, at, next));

    // The hot hatch is locked: its buy button (orange, wearing the focus) sits on the lock.
    const std::array<float, 2> buy = at.At(0.5f, 0, 300 - 150 - 115, 50, menu);
    for (int frame : {kLockedCar, kStillLocked}) {
      const auto c = ColourAt(Shot(frame), at, buy);
      EXPECT_TRUE(c[0] > 0.75f && c[1] > 0.45f && c[1] < 0.8f && c[2] < 0.3f)
          << "frame " << frame << ": the buy button of the locked car " << Show(c);
    }
    EXPECT_TRUE(Near(ColourAt(Shot(kStillLocked), at, next), kGrey)) << "a locked car is not driven";

    const Image advert = Shot(kAdvert);
    // The close button hangs 24 units in from the corner; its left side, clear of the "X".
    const std::array<float, 2> close = at.At(1, 1, -24 - 32 - 24, -24 - 32, at.width / 1280.0f);
    EXPECT_TRUE(Near(ColourAt(advert, at, close, 1), kCloseRed, 0.1f))
        << "the advert's close button " << Show(ColourAt(advert, at, close, 1));

    // The race: the pause button over the driving, the car selection gone.
    const std::array<float, 2> pause = at.At(0.5f, 0, 90 - 16, 44, game);
    const Image race = Shot(kRace);
    EXPECT_TRUE(Near(ColourAt(race, at, pause), kGrey))
        << "race: pause button " << Show(ColourAt(race, at, pause));
    EXPECT_FALSE(Near(ColourAt(race, at, next), kGrey)) << "the car selection is gone";
    EXPECT_FALSE(Near(ColourAt(race, at, close, 1), kCloseRed, 0.1f)) << "the advert was closed";

    // Paused: respawn (blue) on the panel, the pause button hidden.
    const std::array<float, 2> respawn = at.At(0.5f, 0.5f, -140, -40, game);
    const Image paused = Shot(kPausePanel);
    EXPECT_TRUE(Near(ColourAt(paused, at, respawn), kBlue))
        << "pause panel " << Show(ColourAt(paused, at, respawn));
    EXPECT_FALSE(Near(ColourAt(paused, at, pause), kGrey));
    EXPECT_FALSE(Near(ColourAt(race, at, respawn), kBlue)) << "no panel while driving";

    const Image respawned = Shot(kRespawned);
    EXPECT_TRUE(Near(ColourAt(respawned, at, pause), kGrey)) << "the race again, unpaused";
    EXPECT_FALSE(Near(ColourAt(respawned, at, respawn), kBlue));

    const int score = StoredScore();
    EXPECT_GT(score, 0) << "grinding along the barrier scored";
    const Image back = Shot(kBackInMenu);
    EXPECT_TRUE(Near(ColourAt(back, at, at.At(0.5f, 0.5f, -140, 10, menu)), kBlue))
        << "back in the main menu";
    // The kept score in place of the fresh install's 0: other ink, and one digit's width further
    // left for each digit past the first (a 4 px digit at the smallest window).
    EXPECT_GT(Differ(ScoreInk(back, at), inkBefore), 2) << "the menu shows the score kept, " << score;
    const int digits = static_cast<int>(std::to_string(score).size());
    EXPECT_LE(InkLeft(back, at), InkLeft(mainMenu, at) - 4 * (digits - 1))
        << "the menu shows the score kept, " << score;
    EXPECT_GT(std::count(inkBefore.begin(), inkBefore.end(), true), 10) << "a fresh install shows its 0";

    EXPECT_NE(run.output.find("Player for Hatchback is initialized"), std::string::npos)
        << "the chosen car is the player's";
    EXPECT_NE(run.output.find("scene switch to RaceMode"), std::string::npos) << run.output;
  }

  fs::path dir_;
};

TEST_F(SessionE2e, ANewPlayerRacesPausesRespawnsAndReturnsWithTheScore) {
  // Small, as the phone's: the software renderer draws every frame of the race.
  const Layout at{640, 360};
  CheckSession(Play(at, false), at);
}

TEST_F(SessionE2e, TheSameSessionOnAPhoneByFingersAlone) {
  const Layout at{640, 360};
  CheckSession(Play(at, true), at);
}

// A returning player with score to spend: the car selection, four times next to the locked hot hatch,
// buy it, drive it. Short, so the race is only loaded, not driven.
namespace shop {
constexpr int kSaved = 1000, kPrice = 900;
constexpr int kFirstNext = 180, kLockedCar = 240, kClickBuy = 250;
constexpr int kBought = 270, kClickDrive = 280, kEnd = 360;
}  // namespace shop

class ShopE2e : public SessionE2e {
 protected:
  GameRun Buy(const Layout& at, bool mobile) {
    using namespace shop;
    {
      // The score kept from earlier sessions, stored as the game stores it.
      engine::PreferenceStore store(Path("data/prefs.json"));
      store.SetInt("score", kSaved);
      if (!store.Flush()) ADD_FAILURE() << "no preference file";
    }
    Script s(mobile);
    s.Press(frames::kClickRace, at.At(0.5f, 0.5f, 0, 90, at.Menu()));
    for (int i = 0; i < 4; ++i) s.Press(kFirstNext + 12 * i, at.At(1, 0.5f, -70, 0, at.Menu()));
    s.Press(kClickBuy, BuyButton(at));
    s.Press(kClickDrive, at.At(0.5f, 0, 0, 50, at.Menu()));
    std::ofstream(Path("session.jsonl")) << s.Text(kEnd);
    return test::RunGame("--scene scenes/MainMenu.json --quality Low --width " + std::to_string(at.width) +
                             " --height " + std::to_string(at.height) + " --frames " + std::to_string(kEnd) +
                             " --script '" + Path("session.jsonl") + "' --screenshot '" + Path("shot.png") +
                             "' --screenshot-every " + std::to_string(frames::kEvery) +
                             (mobile ? " --mobile" : ""),
                         true, "ZAVRIN_DATA_DIR='" + Path("data") + "'");
  }
  // The buy button, right on the lock; once bought, the drive button under it shows there.
  static std::array<float, 2> BuyButton(const Layout& at) {
    return at.At(0.5f, 0, 300 - 150 - 115, 50, at.Menu());
  }
  // The lock's panel left of its "Locked", clear of the drive button: dark while it is up.
  static std::array<float, 2> LockPanel(const Layout& at) { return at.At(0.5f, 0, -280, 50, at.Menu()); }

  void CheckBuy(const GameRun& run, const Layout& at) {
    using namespace shop;
    ASSERT_EQ(run.status, 0) << run.output;
    // Previous, as the focus moves on to next when the buy button goes.
    const std::array<float, 2> previous = at.At(0, 0.5f, 70, -30, at.Menu());
    const Image locked = Shot(kLockedCar), bought = Shot(kBought);
    const auto buyBefore = ColourAt(locked, at, BuyButton(at)),
               buyAfter = ColourAt(bought, at, BuyButton(at));
    EXPECT_TRUE(buyBefore[0] > 0.75f && buyBefore[1] > 0.45f && buyBefore[1] < 0.8f && buyBefore[2] < 0.3f)
        << "the hot hatch's buy button " << Show(buyBefore);
    EXPECT_TRUE(Near(buyAfter, kBlue))
        << "bought: its drive button in place of the buy button " << Show(buyAfter);
    const auto panelBefore = ColourAt(locked, at, LockPanel(at)),
               panelAfter = ColourAt(bought, at, LockPanel(at));
    // The dark panel over the lit floor, then the floor itself.
    EXPECT_LT(std::max({panelBefore[0], panelBefore[1], panelBefore[2]}), 0.3f)
        << "the lock " << Show(panelBefore);
    EXPECT_GT(std::min({panelAfter[0], panelAfter[1], panelAfter[2]}), 0.5f)
        << "the lock is gone " << Show(panelAfter);
    EXPECT_TRUE(Near(ColourAt(bought, at, previous), kGrey)) << "still in the car selection";

    EXPECT_NE(run.output.find("Car 5 bought for 900 score"), std::string::npos) << run.output;
    EXPECT_EQ(StoredScore(), kSaved - kPrice) << "the price is paid from the stored score";
    EXPECT_EQ(StoredInt("buy5"), 1);
    EXPECT_EQ(StoredInt("car"), 4) << "the hot hatch is the chosen car";
    EXPECT_NE(run.output.find("scene switch to RaceMode"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Player for Hot Hatch is initialized"), std::string::npos)
        << "the bought car is the player's\n"
        << run.output;
  }
};

TEST_F(ShopE2e, StoredScoreBuysTheHotHatchWhichIsThenDriven) {
  const Layout at{640, 360};
  CheckBuy(Buy(at, false), at);
}

TEST_F(ShopE2e, TheSameOnAPhoneByFingersAlone) {
  const Layout at{640, 360};
  CheckBuy(Buy(at, true), at);
}

}  // namespace
