/*
 * Turns the cameras, renderers and lights registered in RenderWorld into one FrameData. Cameras
 * are gathered first because lights are culled against their frusta, and the renderer cache and
 * light list must be complete before a view is built, since items and picked lights refer to them
 * by index. Each view then appends its batches and instances to the shared arrays. The shadow pass
 * follows, reusing the cache and the item scratch list, so its batches lie behind those of the
 * views. The mesh list comes last because it is read off the finished batches.
 */
#include "engine/render/FrameBuilder.h"

#include <algorithm>
#include <cstring>

#include "engine/assets/QualityLevel.h"
#include "engine/assets/QualitySettings.h"
#include "engine/core/Bounds.h"
#include "engine/core/Mesh.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderWorld.h"

namespace engine {
namespace {

// Alpha is dropped: w is free for a value that has nothing to do with the colour, here the cosine
// of a light's inner cone.
Vector4 ColorTimes(const Color& c, float k, float w) { return {c.r * k, c.g * k, c.b * k, w}; }

}  // namespace

// Stands in wherever a visible sub-mesh has no material. Batches hold a raw pointer to it, so it
// has to live as long as the builder.
FrameBuilder::FrameBuilder() : defaultMaterial_(std::make_unique<Material>()) {
  defaultMaterial_->SetName("Default");
  defaultMaterial_->baseColor = Color{0.7f, 0.7f, 0.7f, 1.0f};
}

FrameBuilder::~FrameBuilder() = default;

// The returned reference is to a member that the next call overwrites, so a backend must be done
// with one frame before asking for another. Clearing the vectors keeps their capacity.
const FrameData& FrameBuilder::Build(int width, int height, const QualityLevel& quality) {
  frame_.views.clear();
  frame_.batches.clear();
  frame_.instances.clear();
  frame_.lights.clear();
  frame_.meshes.clear();
  frame_.shadow = ShadowView{};
  frame_.sun = SunLight{};
  frame_.targetWidth = width;
  frame_.targetHeight = height;
  // Renderers are marked visible by writing this number into them, which spares resetting a flag
  // on each one. That works only while every frame gets a stamp of its own.
  frame_.stamp = RenderWorld::Get().BeginRenderedFrame();
  visibleCount_ = 0;

  CollectCameras(width, height);
  CollectRenderers();
  CollectLights();
  for (CameraView& view : frame_.views) BuildView(view);
  // Counted after the views rather than inside them, so a renderer seen by two cameras counts
  // once.
  for (const Cached& c : cache_)
    if (c.renderer->visibleStamp_ == frame_.stamp) ++visibleCount_;
  BuildShadow(quality);
  CollectMeshes();
  return frame_;
}

void FrameBuilder::CollectCameras(int width, int height) {
  cameras_.clear();
  for (Camera* c : RenderWorld::Get().cameras)
    if (c->IsActiveAndEnabled()) cameras_.push_back(c);
  // Lower depth first; equal depths keep the order they were enabled in. Insertion sort: a handful of
  // cameras, and unlike std::stable_sort it never allocates.
  for (size_t i = 1; i < cameras_.size(); ++i)
    for (size_t k = i; k > 0 && cameras_[k - 1]->depth > cameras_[k]->depth; --k)
      std::swap(cameras_[k - 1], cameras_[k]);
  // A target of zero height falls back to 16:9 instead of dividing by zero; 1920 by 1080 gives
  // about 1.78.
  const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 16.0f / 9.0f;
  for (Camera* c : cameras_) {
    // Set before the projection is read, so that the matrix fits this frame's target. BuildShadow
    // reads the same aspect later.
    c->SetAspect(aspect);
    CameraView v;
    v.camera = c;
    v.view = c->ViewMatrix();
    v.projection = c->ProjectionMatrix();
    v.viewProjection = v.projection * v.view;
    v.frustum = Frustum(v.viewProjection);
    const SceneObject& o = c->Owner();
    v.position = o.Position();
    v.right = o.Right();
    v.up = o.Up();
    frame_.views.push_back(v);
  }
}

void FrameBuilder::CollectRenderers() {
  cache_.clear();
  for (MeshRenderer* r : RenderWorld::Get().renderers) {
    const Mesh* mesh = r->DrawnMesh();
    // Renderers skipped here are missing from RendererCount too, as that is the size of the cache.
    if (!mesh || mesh->VertexCount() == 0) continue;
    Cached c;
    c.renderer = r;
    c.mesh = mesh;
    c.model = r->Owner().LocalToWorldMatrix();
    // World matrix and box are worked out once here and shared by every view and the shadow pass.
    c.bounds = TransformBounds(c.model, mesh->GetBounds());
    c.layer = r->Owner().Layer();
    // The lights array stays unset until PickLights fills it, which happens only when a view first
    // sees the renderer.
    c.lightsPicked = false;
    cache_.push_back(c);
  }
}

void FrameBuilder::CollectLights() {
  // The sun: the first enabled directional light.
  lightScratch_.clear();
  // Without a camera the origin is used, but then no light passes the frustum test below and only
  // the sun can be recorded.
  const Vector3 eye = frame_.views.empty() ? Vector3::Zero() : frame_.views.front().position;
  for (Light* l : RenderWorld::Get().lights) {
    // Written as a negated comparison so that a NaN intensity is skipped as well as zero and
    // negative ones.
    if (!l->IsActiveAndEnabled() || !(l->intensity > 0.0f)) continue;
    if (l->type == LightType::Directional) {
      // Further directional lights are dropped altogether; they must not fall through to the range
      // test, which is for lights with a position.
      if (!frame_.sun.present) {
        frame_.sun.present = true;
        frame_.sun.towardsLight = -l->Owner().Forward();
        frame_.sun.color = l->color * l->intensity;
      }
      continue;
    }
    if (!(l->range > 0.0f)) continue;
    const Vector3 p = l->Owner().Position();
    // Only lights whose reach touches some view can light anything seen.
    bool seen = false;
    for (const CameraView& v : frame_.views) seen = seen || v.frustum.IntersectsSphere(p, l->range);
    if (!seen) continue;
    // Squared distances order the lights just as true ones would, without a square root.
    lightScratch_.push_back({(p - eye).SqrMagnitude(), l});
  }
  // The nearest to the first camera when there are more than the quality level affords (never more
  // than the shaders take): far headlights go first, the ones that light what is near stay.
  const size_t budget =
      static_cast<size_t>(std::clamp(QualitySettings::Current().lightBudget, 0, kMaxFrameLights));
  if (lightScratch_.size() > budget) {
    // Moves the nearest lights to the front without sorting them fully. With 40 lights and a
    // budget of 32, the first 32 entries are the nearest in no set order, and the resize drops the
    // other 8.
    std::nth_element(lightScratch_.begin(), lightScratch_.begin() + static_cast<std::ptrdiff_t>(budget),
                     lightScratch_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    lightScratch_.resize(budget);
  }
  for (const auto& [distance, l] : lightScratch_) {
    FrameLight f;
    const SceneObject& o = l->Owner();
    const Vector3 p = o.Position();
    f.positionRange = {p.x, p.y, p.z, l->range};
    const Vector3 d = o.Forward();
    if (l->type == LightType::Spot) {
      // spotAngle is the full opening. At 60 degrees the half angle is 30, so the outer cosine is
      // about 0.866, and the inner one, at 24 degrees, about 0.914.
      const float half = Mathf::Clamp(l->spotAngle, 1.0f, 179.0f) * 0.5f * Mathf::Deg2Rad;
      // The beam fades over its outer fifth.
      f.colorInner = ColorTimes(l->color, l->intensity, Mathf::Cos(half * 0.8f));
      f.directionOuter = {d.x, d.y, d.z, Mathf::Cos(half)};
    } else {
      // No cosine is below -1, so -1 and -2 cannot be mistaken for a usable cone, and the outer
      // value still stays below the inner one.
      f.colorInner = ColorTimes(l->color, l->intensity, -1.0f);
      f.directionOuter = {d.x, d.y, d.z, -2.0f};
    }
    f.light = l;
    frame_.lights.push_back(f);
  }
}

// Runs at most once per renderer and frame: the choice depends on the box and the light list, not
// on the camera. It stores indices, so frame_.lights must not be reordered afterwards.
void FrameBuilder::PickLights(Cached& c) {
  c.lightsPicked = true;
  // Keep the kMaxPerDraw nearest lights whose sphere reaches the box (insertion into a short list).
  float best[Light::kMaxPerDraw];
  int index[Light::kMaxPerDraw];
  int n = 0;
  for (size_t i = 0; i < frame_.lights.size(); ++i) {
    const Vector4& pr = frame_.lights[i].positionRange;
    const float d2 = c.bounds.SqrDistance(pr.XYZ());
    if (d2 > pr.w * pr.w) continue;
    // Finds the slot by walking back from the end. With 1, 4 and 9 stored and 5 arriving, it stops
    // at slot 2; 9 moves to slot 3 and 5 takes its place.
    int at = n < Light::kMaxPerDraw ? n : Light::kMaxPerDraw;
    while (at > 0 && best[at - 1] > d2) --at;
    // The list is full and this light is no nearer than the last one kept.
    if (at >= Light::kMaxPerDraw) continue;
    // In a full list the shifting starts at the final slot, which overwrites the farthest light.
    const int last = n < Light::kMaxPerDraw ? n : Light::kMaxPerDraw - 1;
    for (int k = last; k > at; --k) {
      best[k] = best[k - 1];
      index[k] = index[k - 1];
    }
    best[at] = d2;
    index[at] = static_cast<int>(i);
    if (n < Light::kMaxPerDraw) ++n;
  }
  // Writes kMaxPerDraw entries into the fixed array in Cached, so the two sizes have to stay in
  // step.
  for (int k = 0; k < Light::kMaxPerDraw; ++k) c.lights[k] = k < n ? static_cast<float>(index[k]) : -1.0f;
}

void FrameBuilder::BuildView(CameraView& view) {
  const Camera& camera = *view.camera;
  // What faces up sees the whole sky dome, which averages brighter and greyer than its zenith.
  view.ambientTop = Color::Lerp(camera.skyHorizon, camera.skyTop, 0.5f);
  view.ambientBottom = camera.skyBottom;
  items_.clear();
  transparentItems_.clear();
  for (size_t i = 0; i < cache_.size(); ++i) {
    Cached& c = cache_[i];
    if (!camera.cullingMask.Contains(c.layer)) continue;
    if (!view.frustum.Intersects(c.bounds)) continue;
    // Stamped before the sub-meshes are looked at, so visibility depends on layer and box alone.
    c.renderer->visibleStamp_ = frame_.stamp;
    if (!c.lightsPicked) PickLights(c);
    // Measured to the centre of the whole box, so the sub-meshes of one renderer share a distance.
    const float distance = (c.bounds.center - view.position).SqrMagnitude();
    for (int s = 0; s < c.mesh->SubMeshCount(); ++s) {
      if (c.mesh->Triangles(s).empty()) continue;
      const Material* m = c.renderer->MaterialFor(s);
      if (!m) m = defaultMaterial_.get();
      Item item{m, c.mesh, s, static_cast<int>(i), distance};
      (m->transparent ? transparentItems_ : items_).push_back(item);
    }
  }
  view.firstBatch = static_cast<int>(frame_.batches.size());
  // Opaque: grouped so one call draws every instance of a sub-mesh with a material.
  std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
    // Comparing addresses only brings equal materials and meshes together; which group comes first
    // has no meaning. The cache index at the end gives instances within a group a fixed order.
    if (a.material != b.material) return a.material < b.material;
    if (a.mesh != b.mesh) return a.mesh < b.mesh;
    if (a.subMesh != b.subMesh) return a.subMesh < b.subMesh;
    return a.cached < b.cached;
  });
  EmitBatches(items_, false, false);
  view.opaqueCount = static_cast<int>(frame_.batches.size()) - view.firstBatch;
  // Transparent: far to near; neighbours of the same mesh and material share a call.
  std::sort(transparentItems_.begin(), transparentItems_.end(), [](const Item& a, const Item& b) {
    if (a.distance != b.distance) return a.distance > b.distance;
    return a.cached < b.cached;
  });
  EmitBatches(transparentItems_, true, false);
  // EmitBatches only appends, so the counts come from the growth of the array: starting at 10 with
  // 4 opaque batches and ending at 17 leaves 3 transparent ones.
  view.transparentCount = static_cast<int>(frame_.batches.size()) - view.firstBatch - view.opaqueCount;
}

// Merges only neighbours, so the caller's sort decides how many calls result. Items of kinds A, A,
// B, A become three batches whose instances start at offsets 0, 2 and 3.
void FrameBuilder::EmitBatches(std::vector<Item>& items, bool transparent, bool shadow) {
  DrawBatch* open = nullptr;
  for (const Item& item : items) {
    // Transparent items only join their neighbour in the far-to-near order: instances draw in
    // order, so the blending order holds.
    const bool joins = open && open->mesh == item.mesh && open->subMesh == item.subMesh &&
                       open->material == (shadow ? nullptr : item.material);
    if (!joins) {
      DrawBatch b;
      b.mesh = item.mesh;
      b.material = shadow ? nullptr : item.material;
      b.subMesh = item.subMesh;
      b.firstInstance = static_cast<int>(frame_.instances.size());
      b.transparent = transparent;
      frame_.batches.push_back(b);
      // Taken anew after each push, because growing the vector may move the batches.
      open = &frame_.batches.back();
    }
    const Cached& c = cache_[static_cast<size_t>(item.cached)];
    InstanceData d;
    std::memcpy(d.model, c.model.m, sizeof(d.model));
    const MeshRenderer& r = *c.renderer;
    const Color e = r.HasEmissionOverride() ? r.EmissionOverride() : Color::Black();
    d.emission[0] = e.r;
    d.emission[1] = e.g;
    d.emission[2] = e.b;
    // 0 leaves the material's own emission in force.
    d.emission[3] = r.EmissionOverrideScales() ? 2.0f : (r.HasEmissionOverride() ? 1.0f : 0.0f);
    if (shadow) {
      // A caster outside every view never had its lights picked, so its cached array must not be
      // copied here.
      for (float& l : d.lights) l = -1.0f;
    } else {
      std::memcpy(d.lights, c.lights, sizeof(d.lights));
    }
    frame_.instances.push_back(d);
    ++open->instanceCount;
  }
}

// Each early return leaves the inactive ShadowView that Build put in place.
void FrameBuilder::BuildShadow(const QualityLevel& quality) {
  if (!frame_.sun.present || !quality.shadows || frame_.views.empty()) return;
  const Light* sun = nullptr;
  // Must apply the same test as CollectLights, so that the light whose shadows flag is read is the
  // one stored as the sun.
  for (Light* l : RenderWorld::Get().lights)
    if (l->IsActiveAndEnabled() && l->type == LightType::Directional && l->intensity > 0.0f) {
      sun = l;
      break;
    }
  if (!sun || !sun->shadows) return;

  // A sphere around the first camera's view out to the shadow distance, seen along the sun.
  const CameraView& v = frame_.views.front();
  const Camera& cam = *v.camera;
  const float reach = Mathf::Min(quality.shadowDistance, cam.farClip);
  const float tanHalf = Mathf::Tan(Mathf::Clamp(cam.fieldOfView, 1.0f, 179.0f) * 0.5f * Mathf::Deg2Rad);
  const Vector3 forward = cam.Owner().Forward();
  // Halfway along the view, the sphere also takes in the camera itself, half the reach away.
  const Vector3 centre = v.position + forward * (reach * 0.5f);
  const Vector3 corner =
      v.position + forward * reach + v.right * (reach * tanHalf * cam.Aspect()) + v.up * (reach * tanHalf);
  // With a reach of 100, tanHalf 0.5 and aspect 2, the corner lies 50 forward, 100 right and 50 up
  // from the centre, a radius of about 122. Turning the camera does not change it, which keeps the
  // texel size steady for the snapping. The minimum of 1 keeps the texel above zero.
  const float radius = Mathf::Max((corner - centre).Magnitude(), 1.0f);

  const Vector3 along = -frame_.sun.towardsLight;
  // A sun almost straight overhead is nearly parallel to the up axis, which would leave the
  // rotation undefined, so forward serves as the up hint.
  const Quaternion rot =
      Quaternion::LookRotation(along, Mathf::Abs(along.y) > 0.99f ? Vector3::Forward() : Vector3::Up());
  // Snap the centre to whole texels in light space so the shadows do not crawl as the camera moves.
  const float texel = 2.0f * radius / static_cast<float>(quality.shadowMapSize);
  const Quaternion inv = Quaternion::Inverse(rot);
  Vector3 lc = inv * centre;
  // With a texel of 0.1, 12.37 becomes 12.3. Depth along the sun is left alone, as it does not
  // shift the texel grid.
  lc.x = Mathf::Floor(lc.x / texel) * texel;
  lc.y = Mathf::Floor(lc.y / texel) * texel;
  const Vector3 snapped = rot * lc;
  const float back = radius + 150.0f;  // casters up to this far towards the sun still shadow the view
  const Vector3 eye = snapped - along * back;
  const Matrix4x4 lightView = Matrix4x4::TRS(eye, rot, Vector3::One()).Inverse();
  // The eye sits at depth 0 and the range ends at the far side of the sphere: radius 50 puts the
  // eye 200 back and the end at 250.
  const Matrix4x4 proj = Matrix4x4::Ortho(-radius, radius, -radius, radius, 0.0f, back + radius);
  frame_.shadow.viewProjection = proj * lightView;
  frame_.shadow.worldTexel = texel;
  // Casters are tested against the sun's volume, not the camera's, so something off screen can
  // still throw its shadow into view.
  const Frustum box(frame_.shadow.viewProjection);

  items_.clear();
  for (size_t i = 0; i < cache_.size(); ++i) {
    const Cached& c = cache_[i];
    if (!c.renderer->castShadows || !box.Intersects(c.bounds)) continue;
    for (int s = 0; s < c.mesh->SubMeshCount(); ++s) {
      if (c.mesh->Triangles(s).empty()) continue;
      const Material* m = c.renderer->MaterialFor(s);
      if (m && m->transparent) continue;  // glass lets the sun through
      // Without a material in the item, casters that differ only in material share a batch.
      items_.push_back({nullptr, c.mesh, s, static_cast<int>(i), 0.0f});
    }
  }
  std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
    if (a.mesh != b.mesh) return a.mesh < b.mesh;
    if (a.subMesh != b.subMesh) return a.subMesh < b.subMesh;
    return a.cached < b.cached;
  });
  frame_.shadow.firstBatch = static_cast<int>(frame_.batches.size());
  EmitBatches(items_, false, true);
  frame_.shadow.batchCount = static_cast<int>(frame_.batches.size()) - frame_.shadow.firstBatch;
  frame_.shadow.active = true;
}

// Has to run after BuildShadow, so that meshes drawn only as casters are listed. Sorting comes
// first because std::unique removes only adjacent duplicates.
void FrameBuilder::CollectMeshes() {
  for (const DrawBatch& b : frame_.batches) frame_.meshes.push_back(b.mesh);
  std::sort(frame_.meshes.begin(), frame_.meshes.end());
  frame_.meshes.erase(std::unique(frame_.meshes.begin(), frame_.meshes.end()), frame_.meshes.end());
}

}  // namespace engine
