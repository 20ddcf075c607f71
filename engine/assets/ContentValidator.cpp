/*
 * Runs content files through the engine's own readers and collects the errors they log. Run turns
 * the given paths into a sorted list of files below the root, then passes them one by one to
 * CheckFile, which picks a reader by the file's path or its top-level keys. Readers report through
 * the log, so a capture around each file turns error records into problems, while Run adds path
 * mistakes directly. The lists and counters belong to the object and keep growing if Run is called
 * again.
 */
#include "engine/assets/ContentValidator.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

#include "engine/assets/ContentJson.h"
#include "engine/assets/FileAssetStore.h"
#include "engine/assets/LayerTable.h"
#include "engine/assets/SceneBuilder.h"
#include "engine/assets/TagTable.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace engine {

namespace fs = std::filesystem;

ContentValidator::ContentValidator(std::string assetsRoot) {
  std::error_code ec;
  const fs::path p = fs::weakly_canonical(fs::absolute(assetsRoot, ec), ec);
  root_ = ec ? assetsRoot : p.string();
}

// Keeps the first copy of each text. A shared template is read again for every file that uses it,
// so the same error can arrive many times.
void ContentValidator::Problem(std::string text) {
  if (std::find(problems_.begin(), problems_.end(), text) == problems_.end())
    problems_.push_back(std::move(text));
}

size_t ContentValidator::Run(const std::vector<std::string>& paths) {
  std::error_code ec;
  if (!fs::is_directory(root_, ec)) {
    Problem("assets folder \"" + root_ + "\" does not exist");
    return problems_.size();
  }
  // Names in content refer to the project's own layers and tags.
  if (fs::exists(root_ + "/settings/layers.json", ec))
    LayerTable::Global().LoadFile(root_ + "/settings/layers.json");
  if (fs::exists(root_ + "/settings/tags.json", ec))
    TagTable::Global().LoadFile(root_ + "/settings/tags.json");

  std::vector<std::string> files;
  auto addFolder = [&](const fs::path& folder) {
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (it->is_regular_file(ec) && it->path().extension() == ".json") {
        files.push_back(fs::relative(it->path(), root_, ec).generic_string());
      }
    }
  };
  if (paths.empty()) addFolder(root_);
  for (const std::string& given : paths) {
    fs::path p = given;
    // A relative path is tried from the working folder first, then from the assets folder.
    if (!p.is_absolute() && !fs::exists(p, ec)) p = fs::path(root_) / given;
    const std::string canonical = fs::weakly_canonical(fs::absolute(p, ec), ec).string();
    // The slash is part of the comparison so that a sibling folder does not pass: with root
    // "/x/assets" (9 characters), the first 10 of "/x/assets2" differ from "/x/assets/".
    if (canonical != root_ && canonical.compare(0, root_.size() + 1, root_ + "/") != 0) {
      Problem(given + ": outside the assets folder " + root_);
      continue;
    }
    if (fs::is_directory(canonical, ec)) {
      addFolder(canonical);
    } else if (fs::is_regular_file(canonical, ec)) {
      files.push_back(fs::relative(canonical, root_, ec).generic_string());
    } else {
      Problem(given + ": no such file or folder");
    }
  }
  // unique drops only neighbouring duplicates, so the sort must come first. A file named both
  // directly and through its folder is then checked once.
  std::sort(files.begin(), files.end());
  files.erase(std::unique(files.begin(), files.end()), files.end());

  // Declared outside the block below so that it outlives the store: cached templates hold objects
  // that live in a runtime.
  std::unique_ptr<Runtime> own;
  if (!Runtime::Current()) own = std::make_unique<Runtime>();
  {
    FileAssetStore store(root_);
    ScopedAssetStore scope(store);
    for (const std::string& f : files) {
      LogCapture capture;
      // Each file with a fresh cache, so problems of shared templates are found from every file.
      store.UnloadAll();
      CheckFile(store, f);
      for (const LogRecord& r : capture.Records())
        if (r.level == LogLevel::Error) Problem(r.message);
    }
  }
  return problems_.size();
}

// Must run with a current Runtime and inside Run's LogCapture, since errors leave here only
// through the log. A file that cannot be read counts neither as checked nor as skipped.
void ContentValidator::CheckFile(FileAssetStore& store, const std::string& relative) {
  std::string text;
  std::string reason;
  if (!store.ReadText(relative, text, reason)) {
    log::Error("{}: cannot be read: {}", relative, reason);
    return;
  }
  // Read into a temporary table, so the check does not load this text into the global one that Run
  // filled.
  if (relative == "settings/layers.json") {
    ++checked_;
    LayerTable().LoadText(text, relative);
    return;
  }
  if (relative == "settings/tags.json") {
    ++checked_;
    TagTable().LoadText(text, relative);
    return;
  }
  LoadResult<Json> parsed = ParseJson(text);
  if (!parsed) {
    ++checked_;
    log::Error("{}: malformed JSON at {}", relative, parsed.Error());
    return;
  }
  Json& json = parsed.Value();
  // Tested before the object check below, so that a build list with, say, an array at the top is
  // an error and not a skipped file.
  if (relative == "settings/build.json") {
    ++checked_;
    CheckBuildList(store, relative, json);
    return;
  }
  if (!json.is_object()) {
    ++skipped_;
    return;
  }
  // The first matching key decides: a file with both "objects" and "type" is read as a scene.
  if (json.contains("objects")) {
    ++checked_;
    // A scene that never runs: the objects are built, checked and dropped without any hook.
    Runtime& runtime = *Runtime::Current();
    Scene& scene = runtime.CreateScene("Validating " + relative, false);
    runtime.BeginConstruction();
    {
      SceneBuilder builder(scene, relative, std::move(json), &store);
      if (builder.Valid()) builder.BuildAll();
    }
    runtime.EndConstruction();
    runtime.UnloadScene(scene);
  } else if (json.contains("root")) {
    ++checked_;
    store.Load<Template>(relative);
  } else if (json.contains("type")) {
    ++checked_;
    // Asking for plain Asset accepts whatever type the file names. The result is ignored, as only
    // the logged errors matter.
    store.Load<Asset>(relative);
  } else {
    ++skipped_;  // another tool's file (quality levels, input map)
  }
}

// A malformed entry or refused path is an error, while a scene file that does not exist is only a
// warning.
void ContentValidator::CheckBuildList(FileAssetStore& store, const std::string& relative, const Json& json) {
  std::string reason;
  if (!json.is_object() || !json.contains("scenes") || !json["scenes"].is_array()) {
    log::Error("{}: expected {{\"scenes\": [{{\"name\": ..., \"path\": ...}}, ...]}}", relative);
    return;
  }
  size_t i = 0;
  for (const Json& e : json["scenes"]) {
    const bool ok = e.is_object() && e.contains("name") && e["name"].is_string() && e.contains("path") &&
                    e["path"].is_string();
    if (!ok) {
      // The index moves on here too, so later messages keep the entry's place in the array: after
      // a bad scenes[0], the next entry is still scenes[1].
      log::Error("{}: scenes[{}]: expected {{\"name\": ..., \"path\": ...}}", relative, i++);
      continue;
    }
    const std::string& path = e["path"].get_ref<const std::string&>();
    std::string file;
    std::error_code ec;
    if (!store.Resolve(path, file, reason)) {
      log::Error("{}: scenes[{}].path: \"{}\" refused: {}", relative, i, path, reason);
    } else if (!fs::is_regular_file(file, ec)) {
      warnings_.push_back(relative + ": scenes[" + std::to_string(i) + "]: scene \"" +
                          e["name"].get<std::string>() + "\" has no file " + path + " yet");
    }
    ++i;
  }
}

}  // namespace engine
