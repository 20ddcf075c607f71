// The scene-switch overlay: its buttons jump to a scene by name, Escape shows and hides it, and the
// cursor is freed while it is up.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bootstrap/GameTypes.h"
#include "engine/assets/FileAssetStore.h"
#include "engine/assets/SceneBuilder.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Application.h"
#include "engine/platform/EngineTypes.h"
#include "engine/platform/SceneManager.h"
#include "game/overlay/Menu.h"

namespace {

// Each test gets a small game on disk and a running runtime, in which an overlay is loaded from a
// file or built in code. Escape is fed in as SDL key events and clicks by invoking the button's
// event directly; nothing takes effect until runtime.Frame runs, so checks follow a frame. The
// cursor lock and the mobile flag are static state shared between tests, so the destructor puts
// them back.
class Overlay : public ::testing::Test {
 protected:
  // Static because it runs as the initializer of root, before the other members exist.
  static std::filesystem::path WriteFiles() {
    engine::RegisterEngineTypes();
    Zavrin::RegisterGameTypes();
    // The process id keeps test processes running at the same time out of each other's files.
    const auto root =
        std::filesystem::temp_directory_path() / ("zavrin-overlay-" + std::to_string(::getpid()));
    // The folders must come first: an ofstream does not create them, and would fail without a
    // word.
    std::filesystem::create_directories(root / "settings");
    std::filesystem::create_directories(root / "scenes");
    // Order sets the build index: Start is 0, Town is 1. Each temporary stream closes at the end
    // of its statement, so the file is complete before the store reads it.
    std::ofstream(root / "settings/build.json")
        << R"({"scenes": [{"name": "Start", "path": "scenes/Start.json"}, {"name": "Town", "path": "scenes/Town.json"}]})";
    std::ofstream(root / "scenes/Start.json") << R"({"objects": [{"name": "Start"}]})";
    std::ofstream(root / "scenes/Town.json") << R"({"objects": [{"name": "Town"}]})";
    // The overlay as a scene file authors it.
    std::ofstream(root / "scenes/Overlay.json") << R"({"objects": [
        {"name": "Main", "id": 1, "active": false, "children": [{"name": "Go", "id": 2, "components": [{"type": "Button"}]}]},
        {"name": "Overlay", "components": [{"type": "Zavrin.Menu", "fields": {
          "ButtonScenes": [{"Btn": {"ref": 2}, "Scene": {"SceneAsset": "scenes/Town.json", "SceneName": "Town"}}],
          "CanHideMainMenu": true, "MainParent": {"ref": 1}, "CursorMode": "Confined"}}]}]})";
    return root;
  }
  Overlay() {
    runtime.AddSystem(&input);
    scenes.LoadScene(0);
  }
  ~Overlay() override {
    // The body runs before any member is destroyed. Input is declared after runtime and so dies
    // first; it has to be taken out while both still exist.
    runtime.RemoveSystem(&input);
    engine::Application::SetMobilePlatform(false);
    engine::Input::SetLockState(engine::CursorLockMode::None);
    std::filesystem::remove_all(root);
  }

  // An overlay in the active scene, its panel authored hidden, its one button going to "Town".
  Zavrin::Menu* MakeOverlay(bool canHide) {
    // All fields are filled in before EndConstruction, so the first frame finds a complete
    // overlay.
    runtime.BeginConstruction();
    engine::Scene& scene = runtime.ActiveScene();
    panel = scene.CreateObject("Main");
    panel->SetActive(false);
    button = scene.CreateObject("Town button", panel)->AddComponent<engine::Button>();
    help = scene.CreateObject("Help");
    split = scene.CreateObject("Split screen");
    Zavrin::Menu* menu = scene.CreateObject("Overlay")->AddComponent<Zavrin::Menu>();
    menu->MainParent = panel;
    menu->HelpTextGO = help;
    menu->SplitScreenParent = split;
    menu->CanHideMainMenu = canHide;
    // Locked differs from both None and Confined, so a test can tell this mode from a freed or an
    // untouched cursor.
    menu->CursorMode = engine::CursorLockMode::Locked;
    Zavrin::ButtonScene entry;
    entry.Btn = button;
    entry.Scene.SceneName = "Town";
    menu->ButtonScenes.push_back(entry);
    runtime.EndConstruction();
    return menu;
  }
  // One full key press: a frame with the key down, then one with it up, so that a second call
  // counts as a new press.
  void Escape() {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    input.HandleSdlEvent(e);
    runtime.Frame(0.02);
    e.type = SDL_KEYUP;
    input.HandleSdlEvent(e);
    runtime.Frame(0.02);
  }

  // Declaration order matters from here on: the files are written first, the store opens their
  // folder, and scenes needs both runtime and store.
  const std::filesystem::path root = WriteFiles();
  engine::LogCapture log;
  engine::FileAssetStore store{root.string()};
  engine::ScopedAssetStore scope{store};
  engine::Runtime runtime;
  engine::InputSystem input;
  engine::SceneManager scenes{runtime, store};
  engine::SceneObject* panel = nullptr;
  engine::SceneObject* help = nullptr;
  engine::SceneObject* split = nullptr;
  engine::Button* button = nullptr;
};

TEST_F(Overlay, AButtonLoadsItsSceneByNameInTheNextFrame) {
  MakeOverlay(false);
  runtime.Frame(0.02);
  button->onClick.Invoke();
  EXPECT_NE(runtime.ActiveScene().Find("Start"), nullptr) << "not from inside the click";
  runtime.Frame(0.02);
  EXPECT_NE(runtime.ActiveScene().Find("Town"), nullptr);
  EXPECT_EQ(scenes.ActiveSceneBuildIndex(), 1);
}

TEST_F(Overlay, AsAuthoredInASceneFile) {
  // Starting from None, the Confined expected below can only come from the overlay's own
  // CursorMode.
  engine::Input::SetLockState(engine::CursorLockMode::None);
  ASSERT_TRUE(engine::SceneBuilder::LoadFile(runtime.ActiveScene(), store, "scenes/Overlay.json"));
  runtime.Frame(0.02);
  EXPECT_EQ(log.ErrorCount(), 0) << (log.Records().empty() ? "" : log.Records().front().message);
  const Zavrin::Menu* menu = runtime.ActiveScene().FindObjectOfType<Zavrin::Menu>();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->ButtonScenes.size(), 1u);
  EXPECT_EQ(menu->ButtonScenes[0].Scene.SceneName, "Town");
  EXPECT_EQ(engine::Input::LockState(), engine::CursorLockMode::Confined);
  engine::Button* go = menu->ButtonScenes[0].Btn.Get();
  ASSERT_NE(go, nullptr);
  // Invoking the event works although the button's parent is still hidden.
  go->onClick.Invoke();
  runtime.Frame(0.02);
  EXPECT_NE(runtime.ActiveScene().Find("Town"), nullptr);
}

TEST_F(Overlay, AtStartItShowsUnlessItCanHideAndSplitScreenIsNeverOffered) {
  struct Case {
    bool canHide;
    bool mobile;
    bool panelShown;
    engine::CursorLockMode cursor;
    bool helpShown;
  };
  // Second row: the overlay can hide on a desktop, so the panel stays hidden, the cursor takes
  // CursorMode (Locked) and the help text shows.
  const Case cases[] = {
      {false, false, true, engine::CursorLockMode::None, true},
      {true, false, false, engine::CursorLockMode::Locked, true},
      {false, true, true, engine::CursorLockMode::Confined, false},  // a phone leaves the cursor be
      {true, true, false, engine::CursorLockMode::Confined, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "can hide " << c.canHide << ", mobile " << c.mobile);
    scenes.LoadScene(0);
    engine::Application::SetMobilePlatform(c.mobile);
    // Neither None nor Locked, so a Confined result in the mobile rows proves the cursor was left
    // alone.
    engine::Input::SetLockState(engine::CursorLockMode::Confined);
    MakeOverlay(c.canHide);
    runtime.Frame(0.02);
    EXPECT_EQ(panel->ActiveSelf(), c.panelShown);
    EXPECT_EQ(engine::Input::LockState(), c.cursor);
    EXPECT_EQ(help->ActiveSelf(), c.helpShown);
    EXPECT_FALSE(split->ActiveSelf());
  }
}

TEST_F(Overlay, EscapeTogglesItAndFreesTheCursorWhileItIsUp) {
  MakeOverlay(true);
  runtime.Frame(0.02);
  ASSERT_FALSE(panel->ActiveSelf());
  Escape();
  EXPECT_TRUE(panel->ActiveSelf());
  EXPECT_EQ(engine::Input::LockState(), engine::CursorLockMode::None);
  Escape();
  EXPECT_FALSE(panel->ActiveSelf());
  EXPECT_EQ(engine::Input::LockState(), engine::CursorLockMode::Locked);
}

// The overlay is already up with the cursor free after the first frame, and Escape must change
// neither.
TEST_F(Overlay, EscapeDoesNothingForAnOverlayThatCannotHide) {
  MakeOverlay(false);
  runtime.Frame(0.02);
  Escape();
  EXPECT_TRUE(panel->ActiveSelf());
  EXPECT_EQ(engine::Input::LockState(), engine::CursorLockMode::None);
}

// Same steps as the toggle test, but the build list holds one scene, so there is nowhere to switch
// to.
TEST_F(Overlay, WithASingleSceneEscapeKeepsItHidden) {
  scenes.SetBuildList({{"Start", "scenes/Start.json"}});
  MakeOverlay(true);
  runtime.Frame(0.02);
  Escape();
  EXPECT_FALSE(panel->ActiveSelf());
  EXPECT_EQ(engine::Input::LockState(), engine::CursorLockMode::Locked);
}

}  // namespace
