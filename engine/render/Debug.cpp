#include "engine/render/Debug.h"

#include <algorithm>

namespace engine {
namespace {
std::vector<Debug::Line>& Store() {
  static std::vector<Debug::Line> lines;
  return lines;
}
std::vector<Debug::Drawer*>& Drawers() {
  static std::vector<Debug::Drawer*> drawers;
  return drawers;
}
// A runaway component drawing every frame with a long duration must not eat the memory.
constexpr size_t kMaxLines = 65536;
}  // namespace

void Debug::DrawLine(const Vector3& from, const Vector3& to, const Color& color, float duration) {
  auto& lines = Store();
  if (lines.size() >= kMaxLines) return;
  lines.push_back({from, to, color, duration > 0.0f ? duration : 0.0f});
}

void Debug::DrawRay(const Vector3& start, const Vector3& direction, const Color& color, float duration) {
  DrawLine(start, start + direction, color, duration);
}

void Debug::AddDrawer(Drawer& drawer) {
  if (!HasDrawer(drawer)) Drawers().push_back(&drawer);
}

void Debug::RemoveDrawer(Drawer& drawer) { std::erase(Drawers(), &drawer); }

bool Debug::HasDrawer(const Drawer& drawer) {
  const auto& drawers = Drawers();
  return std::find(drawers.begin(), drawers.end(), &drawer) != drawers.end();
}

void Debug::RunDrawers() {
  // By index: a drawer may switch itself (or another) off while it draws.
  auto& drawers = Drawers();
  for (size_t i = 0; i < drawers.size(); ++i) drawers[i]->DrawDebug();
}

size_t Debug::LineCount() { return Store().size(); }
const std::vector<Debug::Line>& Debug::Lines() { return Store(); }
void Debug::Clear() { Store().clear(); }

void Debug::EndFrame(float realSeconds) {
  auto& lines = Store();
  for (auto& l : lines) l.remaining -= realSeconds;
  // A line drawn with no duration has been shown once now; timed ones go when their time is up.
  std::erase_if(lines, [](const Line& l) { return l.remaining <= 0.0f; });
}

}  // namespace engine
