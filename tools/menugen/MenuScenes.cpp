/*
 * Builds two scenes and one UI template as JSON trees in memory, then writes them under the assets
 * folder. Small helpers make components, rectangles, labels and buttons, and the scene functions
 * assemble these into nodes. Nodes point at each other by id strings, so a button's target, the
 * fields of the logic components and the focus lists work only while those strings agree. Car data
 * passes through in order: ShopCars gives names and prices, MeasureCars adds the driving figures,
 * CarSelectionScene turns them into stands and panels, and WriteMenuScenes saves the result.
 */
#include "menugen/MenuScenes.h"

#include <fmt/format.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "game/GamePreferences.h"
#include "tools/CarTestBench.h"

namespace menugen {

using engine::Json;

namespace {

// The buttons' colours: the tour and the end-to-end run find a screen by them.
const Json kButtonColor = {0.16, 0.38, 0.78, 1};
const Json kBackColor = {0.35, 0.35, 0.4, 1};
// Worn only by the buy buttons on the locks of priced cars, which sets them apart from the Drive
// button.
const Json kBuyColor = {0.85, 0.55, 0.1, 1};
// The backing of the settings panel, the car locks and the pause box; its alpha of 0.85 lets a
// little of what lies behind show through.
const Json kPanelColor = {0.05, 0.07, 0.12, 0.85};

// A link to the node whose "id" equals `id`. Nothing here checks that such a node exists, so
// renaming an id means changing each Ref to it as well.
Json Ref(const std::string& id) { return {{"ref", id}}; }

// Leaves "fields" out when there are none, so Component("Button") becomes just {"type": "Button"}.
Json Component(const std::string& type, Json fields = Json::object()) {
  Json c = {{"type", type}};
  if (!fields.empty()) c["fields"] = std::move(fields);
  return c;
}

// A rectangle anchored at one point of its parent (0..1 each way), `position` pixels from it.
Json Rect(double ax, double ay, double x, double y, double w, double h) {
  // Both anchors are the same point, so the rectangle does not stretch with its parent and
  // sizeDelta carries w and h as its plain size.
  return Component("RectTransform", {{"anchorMin", {ax, ay}},
                                     {"anchorMax", {ax, ay}},
                                     {"anchoredPosition", {x, y}},
                                     {"sizeDelta", {w, h}}});
}
// Anchored to opposite corners of the parent with nothing added, so it covers the parent whatever
// its size.
Json FullRect() {
  return Component("RectTransform", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}});
}

// Id, active state and the like are not parameters: callers set them on the returned object
// afterwards. An empty child list is left out of the output.
Json Node(const std::string& name, Json components, Json children = Json::array()) {
  Json o = {{"name", name}, {"components", std::move(components)}};
  if (!children.empty()) o["children"] = std::move(children);
  return o;
}

// Text is never a raycast target, so a click on a button's caption is not caught by the caption
// but reaches the button behind it.
Json TextComponent(const std::string& text, int size, const std::string& alignment = "MiddleCenter",
                   Json color = {1, 1, 1, 1}) {
  return Component("Text", {{"text", text},
                            {"fontSize", size},
                            {"alignment", alignment},
                            {"color", std::move(color)},
                            {"raycastTarget", false}});
}

Json Label(const std::string& name, const std::string& text, int size, Json rect,
           const std::string& alignment = "MiddleCenter") {
  return Node(name, Json::array({std::move(rect), TextComponent(text, size, alignment)}));
}

// Stretched over its parent with 12 added to width and height, so it shows as a border around the
// button. It takes no raycasts, which keeps it from catching the button's clicks.
Json Focus() {
  Json focus =
      Node("Focus",
           Json::array({Component("RectTransform",
                                  {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {12, 12}}}),
                        Component("Image", {{"color", {1, 0.85, 0.25, 0.45}}, {"raycastTarget", false}})}));
  // Starts hidden, otherwise each button would look focused as soon as the scene opens.
  focus["active"] = false;
  return focus;
}

// One call made by a click: `target` is a node id, `component` a component type on that node and
// `method` the name of its action. All three are plain strings, so a misspelt one still compiles.
struct Action {
  std::string target, component, method;
};

// A button calling `actions` in turn when clicked, with its caption as a child.
Json ButtonNode(const std::string& name, const std::string& caption, Json rect,
                const std::vector<Action>& actions, Json color = kButtonColor) {
  // Keeps the order of `actions`. The pause button relies on this to name PauseTimer's Pause
  // before PausePanel's Open.
  Json onClick = Json::array();
  for (const Action& a : actions)
    onClick.push_back({{"target", Ref(a.target)}, {"component", a.component}, {"method", a.method}});
  return Node(
      name,
      Json::array({std::move(rect), Component("Image", {{"color", std::move(color)}}), Component("Button"),
                   Component("ButtonActions", {{"onClick", std::move(onClick)}})}),
      // The frame the keyboard and gamepad focus shows, under the caption.
      Json::array({Focus(), Label("Label", caption, 28, FullRect())}));
}

// Gives a node the id that Ref uses. It takes the node by value and returns it, so a freshly built
// button can be wrapped in place inside a list.
Json WithId(Json node, const std::string& id) {
  node["id"] = id;
  return node;
}

// Positions and sizes in the two scenes are in units of this 1280 x 720 reference.
// GameMenuTemplate does not use this helper, because its canvas needs a sort order and sits on the
// same node as the menu logic.
Json Canvas(Json children) {
  return Node(
      "Canvas",
      Json::array(
          {Component("Canvas", {{"referenceResolution", {1280, 720}}, {"minScaleFactor", 0.5}}), FullRect()}),
      std::move(children));
}

// What turns the mouse and the fingers into clicks on the buttons.
Json EventSystem() { return Node("Event System", Json::array({Component("EventSystem")})); }

// The loading screen every switch shows, with its progress bar; hidden until a load starts.
Json LoadingScreen() {
  Json screen = Node(
      "Loading Screen", Json::array({FullRect(), Component("Image", {{"color", {0.02, 0.03, 0.06, 1}}})}),
      Json::array({Label("Loading", "Loading...", 40, Rect(0.5, 0.5, 0, 60, 600, 60)),
                   Node("Progress Back", Json::array({Rect(0.5, 0.5, 0, -20, 640, 24),
                                                      Component("Image", {{"color", {0.2, 0.2, 0.25, 1}}})})),
                   Node("Progress Bar", Json::array({Rect(0.5, 0.5, 0, -20, 640, 24),
                                                     Component("Image", {{"color", {1, 0.85, 0.25, 1}},
                                                                         {"fillMethod", "Horizontal"},
                                                                         {"fillAmount", 0}})}))}));
  // The ids "loading" and "progress" are fixed and the Menu component refers to both, so a scene
  // or template should add this screen just once.
  screen["id"] = "loading";
  screen["active"] = false;
  // Index 2 is the Progress Bar, after the label and the bar's background. Adding or moving a
  // child before it would put the id on the wrong node, and the load would then drive that one
  // instead.
  screen["children"][2]["id"] = "progress";
  return screen;
}

// Sits in the top right corner: the anchor is (1, 1), and the negative offsets move it left and
// down. The "score" id is what ScoreManager's scoreText points to.
Json ScoreLabel() {
  Json score = Label("Score", "0", 30, Rect(1, 1, -150, -40, 260, 50), "MiddleRight");
  score["id"] = "score";
  return score;
}

// Shared by both scenes, so lens and sky colours are the same in each; only the position and
// rotation differ.
Json Camera(const Json& position, const Json& rotation) {
  return {{"name", "Main Camera"},
          {"tag", "MainCamera"},
          {"position", position},
          {"rotation", rotation},
          {"components", Json::array({Component("Camera", {{"fieldOfView", 40},
                                                           {"nearClip", 0.1},
                                                           {"farClip", 200},
                                                           {"clear", "Sky"},
                                                           {"skyTop", {0.05, 0.06, 0.1}},
                                                           {"skyHorizon", {0.16, 0.17, 0.22}},
                                                           {"skyBottom", {0.08, 0.08, 0.09}}})})}};
}

// `light` becomes the component's fields unchanged, so each caller supplies the ones its type
// needs, such as spotAngle for the spot light.
Json LightObject(const std::string& name, const Json& position, const Json& rotation, Json light) {
  return {{"name", name},
          {"position", position},
          {"rotation", rotation},
          {"components", Json::array({Component("Light", std::move(light))})}};
}

// The cars on their stands read the ground under their wheels: the showroom floor is asphalt.
Json GroundDetection() {
  const Json asphalt = {{"Caption", "asphalt"},
                        {"GroundType", "Asphalt"},
                        {"WheelStiffness", 1.0},
                        {"RollingResistance", 0.013}};
  // The default type names the one entry in Configs; keep the two strings the same when changing
  // the floor.
  return {{"name", "Ground Detection"},
          {"components", Json::array({Component("GroundDetection", {{"DefaultGroundType", "Asphalt"},
                                                                    {"Configs", Json::array({asphalt})}})})}};
}

std::string OneDecimal(float v) { return fmt::format("{:.1f}", v); }

}  // namespace

std::vector<ShowroomCar> ShopCars() {
  // Position decides a car's number, and the number decides its price, so reordering the names
  // reassigns prices. The array has kCarCount slots: raising that constant without adding names
  // would leave null pointers at the end.
  const char* names[GamePreferences::kCarCount] = {"Hatchback", "Saloon", "Pickup",    "Van",
                                                   "HotHatch",  "Coupe",  "MuscleCar", "Supercar"};
  std::vector<ShowroomCar> cars;
  for (int i = 0; i < GamePreferences::kCarCount; ++i) {
    ShowroomCar car;
    car.name = names[i];
    // The name doubles as the template's file name, so "HotHatch" needs
    // templates/cars/HotHatch.json. It is also the text shown to the player.
    car.templatePath = fmt::format("templates/cars/{}.json", names[i]);
    // Car numbers start at 1 while the index starts at 0, so the Hatchback at i = 0 is priced as
    // car 1.
    car.price = GamePreferences::PriceOf(i + 1);
    cars.push_back(car);
  }
  return cars;
}

// Fills the cars in place and stops at the first one that fails: those before it keep their new
// figures, those after it stay at zero. The program's main registers the types and loads the
// settings before calling this.
bool MeasureCars(const std::string& assetsRoot, std::vector<ShowroomCar>& cars) {
  for (ShowroomCar& car : cars) {
    Zavrin::TemplateCarCourse course(assetsRoot, car.templatePath);
    Zavrin::CarTestBench bench(course);
    Zavrin::CarBenchFigures figures;
    // False here means the run itself failed. A car that is merely too slow for 100 km/h still
    // counts as measured and gets a NaN time, which FiguresText shows as a dash.
    if (!bench.RunFullThrottle(figures)) {
      engine::log::Error("menugen: {} cannot be driven on the test bench", car.templatePath);
      return false;
    }
    car.zeroTo100 = figures.zeroTo100;
    car.topSpeedKmh = figures.topSpeedKmh;
  }
  return true;
}

// Each figure is tested separately, so one can be a dash while the other is a number. For example,
// 12.64 s and 175.6 km/h give "12.6 s" and "176 km/h". Zero is finite, so a car that was never
// measured reads "0.0 s" and "0 km/h", not dashes.
std::string FiguresText(const ShowroomCar& car) {
  const std::string sprint = std::isfinite(car.zeroTo100) ? OneDecimal(car.zeroTo100) + " s" : "-";
  const std::string top = std::isfinite(car.topSpeedKmh)
                              ? fmt::format("{} km/h", static_cast<int>(std::lround(car.topSpeedKmh)))
                              : "-";
  return "0-100 km/h " + sprint + "   Top speed " + top;
}

// Also supplies the buy button's caption, so a price of 900 reads "Buy 900 points" there.
std::string PriceText(const ShowroomCar& car) {
  return car.price > 0 ? fmt::format("{} points", car.price) : "Free";
}

Json MainMenuScene() {
  const char* modes[] = {"Race", "Drift", "Pursuit", "Free Roam"};
  // Matched to `modes` by position; the first action carries no number, so the names cannot be
  // built from the index.
  const char* actions[] = {"GoToChoose", "GoToChoose2", "GoToChoose3", "GoToChoose4"};
  Json ui = Json::array();
  ui.push_back(Label("Title", "ZAVRIN", 72, Rect(0.5, 1, 0, -110, 800, 100)));
  // The buttons step down by 80 from y = 90, giving 90, 10, -70 and -150; at 64 high they leave
  // gaps of 16. Their ids run from "mode 1" to "mode 4", as the focus list below expects.
  for (int i = 0; i < 4; ++i)
    ui.push_back(WithId(ButtonNode(fmt::format("{} Button", modes[i]), modes[i],
                                   Rect(0.5, 0.5, 0, 90 - 80.0 * i, 360, 64), {{"menu", "Menu", actions[i]}}),
                        fmt::format("mode {}", i + 1)));
  ui.push_back(ScoreLabel());
  ui.push_back(WithId(ButtonNode("Settings Button", "Settings", Rect(0, 0, 120, 50, 200, 56),
                                 {{"menu", "SoundControl", "Settings"}}, kBackColor),
                      "settings button"));

  // The settings panel: the volume slider and a way to close it.
  Json fill = Node("Fill", Json::array({FullRect(), Component("Image", {{"color", {1, 0.85, 0.25, 1}}})}));
  fill["id"] = "volume fill";
  Json handle = Node("Handle", Json::array({Rect(0, 0.5, 0, 0, 28, 40), Component("Image")}));
  handle["id"] = "volume handle";
  // The slider finds its moving parts by id, so the fill and the handle must carry the same ids as
  // fillRect and handleRect name. It runs from 0 to 1 and starts full.
  Json slider =
      Node("Volume Slider",
           Json::array({Rect(0.5, 0.5, 0, 0, 440, 24), Component("Image", {{"color", {0.2, 0.2, 0.25, 1}}}),
                        Component("Slider", {{"minValue", 0},
                                             {"maxValue", 1},
                                             {"value", 1},
                                             {"fillRect", Ref("volume fill")},
                                             {"handleRect", Ref("volume handle")}})}),
           Json::array({fill, handle}));
  slider["id"] = "volume";
  // Close calls the same SoundControl action as the Settings button.
  Json panel =
      Node("Settings Panel",
           Json::array({Rect(0.5, 0.5, 0, 0, 600, 320), Component("Image", {{"color", kPanelColor}})}),
           Json::array({Label("Volume Label", "Volume", 32, Rect(0.5, 1, 0, -50, 400, 50)), slider,
                        WithId(ButtonNode("Close Settings", "Close", Rect(0.5, 0, 0, 50, 200, 56),
                                          {{"menu", "SoundControl", "Settings"}}, kBackColor),
                               "close settings")}));
  // SoundControl's field named "slider" points to this whole panel; the slider itself, "volume",
  // goes into "sliderSound".
  panel["id"] = "settings";
  panel["active"] = false;
  ui.push_back(panel);
  // Added last so that it lies over the buttons and the settings panel while a load runs.
  ui.push_back(LoadingScreen());

  // The logic lives on one object outside the canvas. Its id "menu" is the target of each button
  // in this scene, so the components the buttons name must all be on it.
  Json menu = {
      {"name", "Menu"},
      {"id", "menu"},
      {"components",
       Json::array({Component("Menu", {{"loadScreen", Ref("loading")}, {"progressBar", Ref("progress")}}),
                    Component("SoundControl", {{"sliderSound", Ref("volume")}, {"slider", Ref("settings")}}),
                    Component("ScoreManager", {{"scoreText", Ref("score")}}),
                    // Down the modes, then settings; with the panel up, Close is the only one there
                    // and Cancel closes it.
                    Component("MenuFocus", {{"buttons",
                                             {Ref("mode 1"), Ref("mode 2"), Ref("mode 3"), Ref("mode 4"),
                                              Ref("settings button"), Ref("close settings")}},
                                            {"cancel", Ref("close settings")}})})}};
  return {
      {"format", 1},
      {"objects", Json::array({Camera({0, 1, -10}, {0, 0, 0}), menu, Canvas(std::move(ui)), EventSystem()})}};
}

// Each car yields a stand in the world, a full-screen panel in the UI and one or two focus
// entries, tied together by the car's number. The lists are gathered first and handed to the Menu
// object at the end.
Json CarSelectionScene(const std::vector<ShowroomCar>& cars) {
  Json objects = Json::array();
  objects.push_back(Camera({0, 1.8, -7.5}, {8, 0, 0}));
  // The showroom: a concrete floor under a key light, a fill light and a rim light behind the car.
  objects.push_back(
      {{"name", "Floor"},
       {"position", {0, -0.05, 0}},
       {"scale", {30, 0.1, 30}},
       {"components",
        Json::array({Component("BoxCollider"), Component("MeshFilter", {{"sharedMesh", "meshes/Cube.gltf"}}),
                     Component("MeshRenderer", {{"materials", {"materials/Concrete.json"}}})})}});
  objects.push_back(
      LightObject("Key Light", {3, 6, -4}, {50, 330, 0},
                  {{"type", "Directional"}, {"color", "#fff2dc"}, {"intensity", 1.2}, {"shadows", true}}));
  objects.push_back(LightObject("Fill Light", {-4, 3, -3}, {30, 50, 0},
                                {{"type", "Spot"}, {"intensity", 2}, {"range", 15}, {"spotAngle", 60}}));
  objects.push_back(
      LightObject("Rim Light", {0, 3, 4}, {30, 180, 0},
                  {{"type", "Point"}, {"color", "#bcd4ff"}, {"intensity", 1.5}, {"range", 10}}));

  objects.push_back(GroundDetection());

  // `stands` and `panels` hold references and grow together, one entry per car, so the same index
  // means the same car in both. `ui` holds the nodes themselves.
  Json stands = Json::array(), panels = Json::array(), ui = Json::array();
  // Has entries for priced cars only, keyed by car number and not by position. If car 1 is free
  // and car 2 costs 900, it holds Button2 and Lock2 but no Button1.
  Json shop = Json::object();
  Json focusOrder = Json::array();
  for (size_t i = 0; i < cars.size(); ++i) {
    const ShowroomCar& car = cars[i];
    // The second car, i = 1, gets "stand 2", "panel 2", "choose 2" and the action Choose2. These
    // numbers must follow the shop's order, since prices were assigned by it.
    const int number = static_cast<int>(i) + 1;
    const std::string standId = fmt::format("stand {}", number), panelId = fmt::format("panel {}", number);
    // The id goes on a wrapping node with the car's template as its child, so CarShowroom refers
    // to the stand without depending on any id inside the template.
    objects.push_back(
        {{"name", car.name + " Stand"},
         {"id", standId},
         {"children",
          Json::array({{{"template", car.templatePath}, {"name", car.name}, {"rotation", {0, 150, 0}}}})}});
    stands.push_back(Ref(standId));

    Json children = Json::array({Label("Name", car.name, 48, Rect(0.5, 1, 0, -50, 600, 60)),
                                 Label("Price", PriceText(car), 28, Rect(0.5, 1, 0, -100, 600, 40)),
                                 Label("Figures", FiguresText(car), 24, Rect(0.5, 1, 0, -140, 700, 40)),
                                 ButtonNode("Choose", "Drive", Rect(0.5, 0, 0, 50, 240, 60),
                                            {{"menu", "Menu", fmt::format("Choose{}", number)}})});
    // Must come before the lock is appended, because back() has to be the Drive button at this
    // point.
    children.back()["id"] = fmt::format("choose {}", number);
    if (car.price > 0) {
      // The lock covers the drive button until the car is bought; its buy button goes with it.
      Json lock = Node(
          "Lock", Json::array({Rect(0.5, 0, 0, 50, 600, 72), Component("Image", {{"color", kPanelColor}})}),
          Json::array({Label("Locked", "Locked", 28, Rect(0, 0.5, 120, 0, 200, 60)),
                       WithId(ButtonNode("Buy", "Buy " + PriceText(car), Rect(1, 0.5, -150, 0, 260, 56),
                                         {{"menu", "BuyCar", fmt::format("Buy{}", number)}}, kBuyColor),
                              fmt::format("buy {}", number))}));
      // At 600 x 72 on the same centre, the lock is larger than the 240 x 60 Drive button, and it
      // is appended after it, so it covers the button completely.
      lock["id"] = fmt::format("lock {}", number);
      children.push_back(lock);
      shop[fmt::format("Button{}", number)] = Ref(fmt::format("choose {}", number));
      shop[fmt::format("Lock{}", number)] = Ref(fmt::format("lock {}", number));
    }
    Json panel = Node(car.name + " Panel",
                      // The whole screen: the words above the car, drive and the lock below it.
                      Json::array({FullRect()}), std::move(children));
    panel["id"] = panelId;
    // A priced car lists both its buttons, Drive first and then Buy. With car 1 free and car 2
    // priced, the order begins "choose 1", "choose 2", "buy 2".
    focusOrder.push_back(Ref(fmt::format("choose {}", number)));
    if (car.price > 0) focusOrder.push_back(Ref(fmt::format("buy {}", number)));
    panels.push_back(Ref(panelId));
    ui.push_back(std::move(panel));
  }
  // The arrows and the back button are shared by all cars, so they sit beside the panels and not
  // in them. They come after the full-screen panels in order to lie on top.
  ui.push_back(WithId(ButtonNode("Previous", "<", Rect(0, 0.5, 70, 0, 80, 80),
                                 {{"menu", "CarShowroom", "Previous"}}, kBackColor),
                      "previous"));
  ui.push_back(WithId(
      ButtonNode("Next", ">", Rect(1, 0.5, -70, 0, 80, 80), {{"menu", "CarShowroom", "Next"}}, kBackColor),
      "next"));
  ui.push_back(WithId(ButtonNode("Back", "Menu", Rect(0, 1, 110, -40, 180, 56),
                                 {{"menu", "SoundControl", "Menu"}}, kBackColor),
                      "back"));
  // Drive (or buy) the car shown, then the arrows and back; hidden panels' buttons are skipped.
  focusOrder.push_back(Ref("next"));
  focusOrder.push_back(Ref("previous"));
  focusOrder.push_back(Ref("back"));
  ui.push_back(ScoreLabel());
  ui.push_back(LoadingScreen());

  // Built only now because the shop, stand, panel and focus lists are moved into it; anything
  // added to them afterwards would not reach the scene.
  objects.push_back(
      {{"name", "Menu"},
       {"id", "menu"},
       {"components",
        Json::array(
            {Component("Menu", {{"loadScreen", Ref("loading")}, {"progressBar", Ref("progress")}}),
             Component("BuyCar", std::move(shop)),
             Component("CarShowroom", {{"stands", std::move(stands)}, {"panels", std::move(panels)}}),
             Component("ScoreManager", {{"scoreText", Ref("score")}}),
             // Keeps the volume and takes the back button to the main menu.
             Component("SoundControl"),
             // Choosing a car shows an advert over the load.
             Component("InterstitialAdController"),
             Component("MenuFocus", {{"buttons", std::move(focusOrder)}, {"cancel", Ref("back")}})})}});
  objects.push_back(Canvas(std::move(ui)));
  objects.push_back(EventSystem());
  return {{"format", 1}, {"objects", std::move(objects)}};
}

// Unlike the scenes, this returns a single "root" node, with no camera, lights or separate Menu
// object. The root is the canvas and also carries the logic under the id "menu", so the buttons
// address it just as they do in the scenes.
Json GameMenuTemplate() {
  Json ui = Json::array();
  // The score and the pause button at the bottom centre: the one stretch of screen that the key
  // help, the dashboard, the race standings and every touch scheme leave free.
  ui.push_back(Label("Score Caption", "Score", 26, Rect(0.5, 0, -140, 44, 120, 44), "MiddleRight"));
  // Placed by hand instead of through ScoreLabel, which uses the top right corner. With each
  // rectangle centred on its x, the caption spans -200 to -80, the score -75 to 35 and the pause
  // button 58 to 122, so a wider one would overlap its neighbour.
  Json score = Label("Score", "0", 30, Rect(0.5, 0, -20, 44, 110, 44), "MiddleLeft");
  score["id"] = "score";
  ui.push_back(score);
  // Stops the game and opens the panel as two calls on two components; Resume makes the opposite
  // pair, Play and Close. Changing one button means changing the other too.
  ui.push_back(
      WithId(ButtonNode("Pause Button", "II", Rect(0.5, 0, 90, 44, 64, 56),
                        {{"menu", "PauseTimer", "Pause"}, {"menu", "PausePanel", "Open"}}, kBackColor),
             "pause button"));

  // While paused: a dimmed screen (it takes the touches meant for the controls below) and the three
  // ways on.
  Json box =
      Node("Box", Json::array({Rect(0.5, 0.5, 0, 0, 440, 380), Component("Image", {{"color", kPanelColor}})}),
           Json::array({Label("Title", "Paused", 44, Rect(0.5, 1, 0, -50, 400, 60)),
                        WithId(ButtonNode("Resume", "Resume", Rect(0.5, 0.5, 0, 40, 320, 64),
                                          {{"menu", "PauseTimer", "Play"}, {"menu", "PausePanel", "Close"}}),
                               "resume"),
                        WithId(ButtonNode("Respawn", "Respawn", Rect(0.5, 0.5, 0, -40, 320, 64),
                                          {{"menu", "Menu", "Respawn"}}),
                               "respawn"),
                        WithId(ButtonNode("Main Menu", "Main menu", Rect(0.5, 0.5, 0, -120, 320, 64),
                                          {{"menu", "SoundControl", "Menu"}}, kBackColor),
                               "main menu")}));
  Json panel =
      Node("Pause Panel", Json::array({FullRect(), Component("Image", {{"color", {0, 0, 0, 0.55}}})}),
           Json::array({box}));
  panel["id"] = "pause panel";
  panel["active"] = false;
  // Follows the score and the pause button so that the dimming lies over them.
  ui.push_back(panel);
  ui.push_back(LoadingScreen());

  Json root = Node(
      "Game Menu",
      Json::array(
          {// Over the dashboard (1) and the touch controls (2), under an advert (100).
           Component("Canvas", {{"referenceResolution", {1280, 720}},
                                {"matchWidthOrHeight", 0.5},
                                {"minScaleFactor", 0.6},
                                {"sortOrder", 5}}),
           FullRect(), Component("Menu", {{"loadScreen", Ref("loading")}, {"progressBar", Ref("progress")}}),
           Component("PauseTimer"),
           Component("PausePanel", {{"panel", Ref("pause panel")}, {"pauseButton", Ref("pause button")}}),
           Component("ScoreManager", {{"scoreText", Ref("score")}}),
           // Sets the stored volume; its menu action is the way back to the main menu.
           Component("SoundControl"),
           // Respawn shows an advert.
           Component("InterstitialAdController"),
           // The pointer for the pause button and the panel; on a phone the touch controls bring
           // their own, and one of the two delivers.
           Component("EventSystem"),
           // Only the panel's buttons: hidden while playing, so driving keys never reach them.
           Component("MenuFocus", {{"buttons", {Ref("resume"), Ref("respawn"), Ref("main menu")}},
                                   {"cancel", Ref("resume")}})}),
      std::move(ui));
  root["id"] = "menu";
  return {{"format", 1}, {"root", std::move(root)}};
}

bool WriteMenuScenes(const std::string& assetsRoot, const std::vector<ShowroomCar>& cars,
                     std::string& error) {
  // All three documents are built before the first is written. Each gets a header of // lines,
  // which strict JSON does not allow, so whatever reads these files has to accept comments.
  const std::pair<const char*, std::pair<const char*, Json>> files[] = {
      {"scenes/MainMenu.json",
       {"// The main menu: the four modes, the settings panel with the volume, the score. Generated by\n"
        "// zavrin-menugen.\n",
        MainMenuScene()}},
      {"scenes/CarSelection.json",
       {"// The car selection: the eight cars one at a time in the showroom, with price, lock and test "
        "bench\n"
        "// figures. Generated by zavrin-menugen.\n",
        CarSelectionScene(cars)}},
      {"templates/ui/GameMenu.json",
       {"// What every mode scene puts over the driving: the score, pause with resume, respawn and the way\n"
        "// back to the main menu, and the loading screen. Generated by zavrin-menugen.\n",
        GameMenuTemplate()}},
  };
  // Stops at the first file that fails, leaving the ones already written in place; `error` is set
  // only in that case.
  for (const auto& [path, content] : files) {
    const std::string full = assetsRoot + "/" + path;
    std::error_code ec;
    // The error code is not looked at here: if the folder could not be made, opening the file
    // fails and the test below reports it.
    std::filesystem::create_directories(std::filesystem::path(full).parent_path(), ec);
    // Binary mode keeps line ends as plain \n on Windows too, so the output does not vary with the
    // platform.
    std::ofstream out(full, std::ios::binary);
    out << content.first << engine::DumpJson(content.second);
    // A stream that failed to open stays failed through the writes, so this one test covers that
    // case as well.
    if (!out) {
      error = "cannot write " + full;
      return false;
    }
  }
  return true;
}

}  // namespace menugen
