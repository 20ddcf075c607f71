/*
 * Turns build-list entries into running scenes, either within one call or spread over frames. Both
 * ways share two steps: Prepare() parses the scene file and makes a scene with its builder, and
 * Activate() swaps that scene in for the active one. LoadScene() runs them back to back on a local
 * Pending, while LoadSceneAsync() only queues one, which BeginFrame() moves along through
 * Advance(). The queue is served from the front, so a load still waiting for permission to
 * activate holds up those behind it.
 */
#include "engine/platform/SceneManager.h"

#include "engine/assets/ContentJson.h"
#include "engine/assets/FileAssetStore.h"
#include "engine/assets/SceneBuilder.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace engine {

// One load on its way. A successful Prepare() sets both scene and builder; a null builder in a
// prepared load means nothing is left to build or activate.
struct SceneManager::Pending {
  std::shared_ptr<AsyncOperation> op;  // null for a load at once
  int index = -1;
  bool prepared = false;
  Scene* scene = nullptr;
  std::unique_ptr<SceneBuilder> builder;
};

namespace {
SceneManager* currentManager = nullptr;
}  // namespace

SceneManager* SceneManager::Current() { return currentManager; }

SceneManager::SceneManager(Runtime& runtime, FileAssetStore& store, std::string_view buildList)
    : runtime_(runtime), store_(store) {
  previousManager_ = currentManager;
  currentManager = this;
  runtime_.AddSystem(this);
  if (!buildList.empty()) LoadBuildList(buildList);
}

SceneManager::~SceneManager() {
  if (currentManager == this) currentManager = previousManager_;
  runtime_.RemoveSystem(this);
  // A scene half built in the background goes with the manager.
  for (auto& load : queue_) {
    // The builder works on this scene, so it goes first.
    load->builder.reset();
    if (load->scene) runtime_.UnloadScene(*load->scene);
  }
}

// Empties the current list before reading, then fills a local one that replaces it only if every
// entry is valid, so one bad entry leaves no list at all. Position gives the build index: the
// second element of "scenes" is index 1.
bool SceneManager::LoadBuildList(std::string_view path) {
  entries_.clear();
  std::string text, reason;
  if (!store_.ReadText(path, text, reason)) {
    log::Error("Build list {} not read: {}", path, reason);
    return false;
  }
  LoadResult<Json> parsed = ParseJson(text);
  if (!parsed) {
    log::Error("{}: malformed JSON at {}", path, parsed.Error());
    return false;
  }
  Json& json = parsed.Value();
  if (!json.is_object() || !json.contains("scenes") || !json["scenes"].is_array()) {
    log::Error("{}: expected {{\"scenes\": [{{\"name\": ..., \"path\": ...}}, ...]}}", path);
    return false;
  }
  std::vector<BuildListEntry> entries;
  size_t i = 0;
  for (const Json& e : json["scenes"]) {
    if (!e.is_object() || !e.contains("name") || !e["name"].is_string() || !e.contains("path") ||
        !e["path"].is_string()) {
      log::Error("{}: scenes[{}]: expected {{\"name\": ..., \"path\": ...}}", path, i);
      return false;
    }
    entries.push_back({e["name"].get<std::string>(), e["path"].get<std::string>()});
    ++i;
  }
  entries_ = std::move(entries);
  return true;
}

// Exact, case-sensitive match; of two entries with the same name the first wins.
int SceneManager::BuildIndexOf(std::string_view name) const {
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].name == name) return static_cast<int>(i);
  return -1;
}

int SceneManager::ActiveSceneBuildIndex() const { return runtime_.ActiveScene().BuildIndex(); }

bool SceneManager::CheckIndex(int index) const {
  if (index >= 0 && index < SceneCountInBuildSettings()) return true;
  log::Error("Scene index {} is not in the build list ({} scenes); nothing is loaded", index,
             SceneCountInBuildSettings());
  return false;
}

// Needs load.index to be inside entries_. After a failure scene and builder are both null, so the
// caller has no half-made scene to undo.
bool SceneManager::Prepare(Pending& load) {
  const BuildListEntry& entry = entries_[static_cast<size_t>(load.index)];
  std::string text, reason;
  if (!store_.ReadText(entry.path, text, reason)) {
    log::Error("Scene \"{}\" ({}) not loaded: {}", entry.name, entry.path, reason);
    return false;
  }
  LoadResult<Json> parsed = ParseJson(text);
  if (!parsed) {
    log::Error("{}: malformed JSON at {}; scene \"{}\" not loaded", entry.path, parsed.Error(), entry.name);
    return false;
  }
  Json& json = parsed.Value();
  if (!json.is_object() || !json.contains("objects")) {
    log::Error("{}: not a scene file (expected {{\"objects\": [...]}}); scene \"{}\" not loaded", entry.path,
               entry.name);
    return false;
  }
  load.scene = &runtime_.CreateScene(entry.name, true);
  load.builder = std::make_unique<SceneBuilder>(*load.scene, entry.path, std::move(json), &store_);
  if (!load.builder->Valid()) {
    load.builder.reset();
    Scene* scene = load.scene;
    // Cleared before the unload, because SceneUnloading() finds queued loads by this pointer and
    // would report this one as dropped.
    load.scene = nullptr;
    runtime_.UnloadScene(*scene);
    return false;
  }
  // A load at once has no op and keeps its roots as they are; it is built and activated within a
  // single construction batch.
  load.builder->HoldRootsInactive(load.op != nullptr);
  return true;
}

// Needs a fully built load. sceneChanging is raised while the old scene is still active, and the
// new scene takes over before the old one is unloaded, so the runtime is not left pointing at an
// unloaded scene. The persistent scene is kept even if it was the active one.
void SceneManager::Activate(Pending& load) {
  sceneChanging.Invoke();
  Scene& next = *load.scene;
  runtime_.BeginConstruction();
  // Built over several frames with the roots off: join the batch, then switch them on, so every
  // OnCreate of the scene runs at the batch's end, before any OnStart.
  for (SceneObject* root : load.builder->Roots()) runtime_.JoinConstruction(*root);
  load.builder->ActivateRoots();
  load.builder.reset();
  Scene& old = runtime_.ActiveScene();
  next.SetBuildIndex(load.index);
  runtime_.SetActiveScene(next);
  if (&old != &next && &old != &runtime_.PersistentScene()) runtime_.UnloadScene(old);
  runtime_.MarkLevelLoaded();
  runtime_.EndConstruction();
}

bool SceneManager::LoadScene(int index) {
  if (!CheckIndex(index)) return false;
  Pending load;
  load.index = index;
  // This batch encloses the one in Activate() and must be closed on both ways out. sceneLoaded
  // waits until it has ended, so listeners find the objects created.
  runtime_.BeginConstruction();
  if (!Prepare(load)) {
    runtime_.EndConstruction();
    return false;
  }
  load.builder->BuildAll();
  Scene& scene = *load.scene;
  Activate(load);
  runtime_.EndConstruction();
  sceneLoaded.Invoke(scene);
  return true;
}

bool SceneManager::LoadScene(std::string_view name) {
  const int index = BuildIndexOf(name);
  if (index < 0) {
    log::Error("Scene \"{}\" is not in the build list; nothing is loaded", name);
    return false;
  }
  return LoadScene(index);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int index) {
  if (!CheckIndex(index)) return nullptr;
  auto load = std::make_unique<Pending>();
  load->op = std::make_shared<AsyncOperation>();
  load->index = index;
  // Copied before the move below empties `load`. The caller and the queue then share the
  // operation; a bad scene file shows up there later, not in this return value.
  auto op = load->op;
  queue_.push_back(std::move(load));
  return op;
}

// The pointer is borrowed: it stays valid while the load is queued or someone else holds the
// operation.
const AsyncOperation* SceneManager::PendingLoad() const {
  return queue_.empty() ? nullptr : queue_.front()->op.get();
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name) {
  const int index = BuildIndexOf(name);
  if (index < 0) {
    log::Error("Scene \"{}\" is not in the build list; nothing is loaded", name);
    return nullptr;
  }
  return LoadSceneAsync(index);
}

// Runs one frame's share of a background load: the first call prepares, later ones build, and the
// last activates. Finish(true) marks a load that failed or was dropped, Finish(false) one that
// succeeded.
void SceneManager::Advance(Pending& load) {
  AsyncOperation& op = *load.op;
  if (!load.prepared) {
    // The first frame reads and parses the file.
    load.prepared = true;
    if (!Prepare(load)) {
      op.Finish(true);
      return;
    }
    op.progress_ = 0.09f;
    return;
  }
  if (!load.builder) return;  // its scene was unloaded meanwhile (SceneUnloading finished it)
  if (!load.builder->Done()) {
    load.builder->Step(unitsPerFrame_);
    // Building fills the span from 0.09 to 0.9: a builder halfway through gives 0.9 * (0.1 + 0.45)
    // = 0.495. If this step completes the scene, activation can follow in the same frame.
    op.progress_ = 0.9f * (0.1f + 0.9f * load.builder->Progress());
    if (!load.builder->Done()) return;
  }
  op.progress_ = 0.9f;
  if (!op.AllowSceneActivation()) return;
  Scene& scene = *load.scene;
  Activate(load);
  // The load is over but still queued, so forget the scene before listeners run; one that replaces
  // it at once would otherwise make SceneUnloading() treat it as dropped.
  load.scene = nullptr;
  op.Finish(false);
  sceneLoaded.Invoke(scene);
}

void SceneManager::BeginFrame() {
  // One load at a time; the next one starts on the frame after.
  if (queue_.empty()) return;
  // This reference survives a listener queuing another load, since each Pending has its own heap
  // allocation. A load already finished by SceneUnloading() skips Advance() and is just removed.
  Pending& front = *queue_.front();
  if (!front.op->IsDone()) Advance(front);
  if (front.op->IsDone()) queue_.pop_front();
}

// Drops a background load whose scene is taken away. The entry stays in the queue for BeginFrame()
// to remove; clearing its scene pointer keeps the destructor from unloading that scene again.
void SceneManager::SceneUnloading(Scene& scene) {
  for (auto& load : queue_) {
    if (load->scene != &scene) continue;
    log::Error("Scene \"{}\" was unloaded while it loaded in the background; the load is dropped",
               scene.Name());
    load->builder.reset();
    load->scene = nullptr;
    if (load->op) load->op->Finish(true);
  }
}

}  // namespace engine
