// What the shared frame builder hands to a backend: batching by material and mesh, transparent order,
// per-renderer overrides, light picking, shadow casters and the once-per-frame mesh uploads.
#include <gtest/gtest.h>

#include <algorithm>

#include "RenderSceneFixture.h"

namespace {

// These tests build a small scene through the fixture, call ctx.Step() to produce a frame, then
// read the result from Frame() and renderer.Stats(). The frame data is a chain of indices: a view
// gives a range of batches, a batch gives a range of instances, and an instance holds slots into
// the frame's light list. Scene or quality changes are made before the step that should show them,
// and the figures describe the latest step rather than a running total.
class RenderFrame : public test::RenderSceneTest {};

TEST_F(RenderFrame, SharedMeshAndMaterialDrawAsOneBatchPerMaterial) {
  AddCamera({0, 5, -20}, {0, 0, 0});
  engine::Material* other = AddMaterial("other", false);
  for (int i = 0; i < 10; ++i) AddBox("a", {static_cast<float>(i) - 5.0f, 0, 0});
  for (int i = 0; i < 5; ++i) AddBox("b", {static_cast<float>(i) - 2.0f, 2, 0}, other);
  ctx.Step();
  EXPECT_EQ(renderer.Stats().drawCalls, 2);
  EXPECT_EQ(renderer.Stats().instances, 15);
  const engine::CameraView& v = Frame().views.at(0);
  ASSERT_EQ(v.opaqueCount, 2);
  // The counts are sorted before comparing, so the test does not depend on which material's batch
  // comes first.
  std::vector<int> counts;
  for (int i = 0; i < v.opaqueCount; ++i)
    counts.push_back(Frame().batches[static_cast<size_t>(v.firstBatch + i)].instanceCount);
  std::sort(counts.begin(), counts.end());
  EXPECT_EQ(counts, (std::vector<int>{5, 10}));
}

TEST_F(RenderFrame, TransparentDrawsComeAfterOpaqueFarToNearJoiningOnlyNeighbours) {
  AddCamera({0, 0, -10}, {0, 0, 0});
  engine::Material* glass = AddMaterial("glass", true);
  engine::Material* tinted = AddMaterial("tinted", true);
  // Boxes are added in an order that is neither far to near nor near to far, so insertion order
  // cannot pass for sorting. From the camera at z = -10 they lie 5, 30, 15 and 35 units away.
  AddBox("near", {0, 0, -5}, glass);
  AddBox("far", {0, 0, 20}, glass);
  AddBox("middle", {0, 0, 5}, tinted);
  AddBox("farther", {0, 0, 25}, glass);
  AddBox("solid", {3, 0, 0});
  ctx.Step();
  const engine::CameraView& v = Frame().views.at(0);
  EXPECT_EQ(v.opaqueCount, 1);
  // Far to near: glass 25 and 20 share a call; the tinted box between them and the near glass box
  // splits the rest.
  ASSERT_EQ(v.transparentCount, 3);
  std::vector<int> counts;
  std::vector<float> z;
  for (int i = 0; i < v.transparentCount; ++i) {
    // A view's transparent batches sit directly after its opaque ones in the same array, hence the
    // opaqueCount offset.
    const engine::DrawBatch& b = Frame().batches[static_cast<size_t>(v.firstBatch + v.opaqueCount + i)];
    EXPECT_TRUE(b.transparent);
    counts.push_back(b.instanceCount);
    // Order matters inside a batch too: the shared glass call must hold z = 25 before z = 20, or
    // the nearer box would blend first.
    for (int k = 0; k < b.instanceCount; ++k)
      z.push_back(Frame().instances[static_cast<size_t>(b.firstInstance + k)].model[14]);  // world z
  }
  EXPECT_EQ(counts, (std::vector<int>{2, 1, 1}));
  EXPECT_EQ(z, (std::vector<float>{25, 20, 5, -5}));
}

TEST_F(RenderFrame, EmissionOverrideStaysOnTheRendererAndKeepsTheBatch) {
  AddCamera({0, 0, -10}, {0, 0, 0});
  engine::MeshRenderer* lamp = AddBox("lamp", {1, 0, 0});
  AddBox("plain", {-1, 0, 0});
  lamp->SetEmissionOverride({1.0f, 0.5f, 0.0f, 1.0f});
  ctx.Step();
  EXPECT_EQ(opaque->emission, engine::Color::Black());  // the shared material is untouched
  ASSERT_EQ(renderer.Stats().drawCalls, 1);
  int overridden = 0;
  for (const engine::InstanceData& d : Frame().instances) {
    // The fourth emission component tells how the instance's emission is used: 0 without an
    // override, 1 for a replacement colour, and 2 for a scale, as the emission scale test shows.
    // Carrying it per instance is what lets both boxes stay in one draw call.
    if (d.emission[3] == 1.0f) {
      ++overridden;
      EXPECT_EQ(d.model[12], 1.0f);  // the lamp's x
      EXPECT_EQ(d.emission[0], 1.0f);
      EXPECT_EQ(d.emission[1], 0.5f);
    }
  }
  EXPECT_EQ(overridden, 1);
  lamp->ClearEmissionOverride();
  ctx.Step();
  for (const engine::InstanceData& d : Frame().instances) EXPECT_EQ(d.emission[3], 0.0f);
}

TEST_F(RenderFrame, EachDrawTakesTheEightNearestLightsThatReachIt) {
  AddCamera({0, 2, -10}, {0, 0, 0});
  AddBox("box", {0, 0, 0});  // 1 m cube around the origin
  // Ten point lights at x = 1.5 to 10.5, all with range enough to reach the box, compete for eight
  // slots, so those at 9.5 and 10.5 must drop out.
  for (int i = 1; i <= 10; ++i)
    AddLight(engine::LightType::Point, {static_cast<float>(i) + 0.5f, 0, 0}, 30.0f);
  AddLight(engine::LightType::Spot, {0, 0, 2.5f}, 1.0f);  // 2 m from the box, reaching only 1 m
  // Only 0.5 m above the box's top face, this light would take the first slot if disabled lights
  // were counted.
  engine::Light* off = AddLight(engine::LightType::Point, {0, 1.0f, 0}, 30.0f);
  off->SetEnabled(false);
  ctx.Step();
  const engine::FrameData& f = Frame();
  ASSERT_EQ(f.instances.size(), 1u);
  std::vector<float> xs;
  // Slots are stored as floats and a negative one is empty. It has to be skipped before the cast,
  // since it is not a valid index into the light list.
  for (float slot : f.instances[0].lights) {
    if (slot < 0) continue;
    xs.push_back(f.lights[static_cast<size_t>(slot)].positionRange.x);
  }
  // Nearest first; the box face is at x = 0.5, so light i is i metres away.
  EXPECT_EQ(xs, (std::vector<float>{1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.5f, 7.5f, 8.5f}));
  EXPECT_EQ(renderer.Stats().lights, 11);  // the spot is in view even though it reaches nothing
}

TEST_F(RenderFrame, SpotLightConeIsPassedAsCosines) {
  AddCamera({0, 2, -10}, {0, 0, 0});
  AddBox("box", {0, 0, 0});
  engine::Light* spot = AddLight(engine::LightType::Spot, {0, 3, 0}, 10.0f);
  // The spot angle is the full cone, so the outer cosine uses half of it, 30 degrees, and the
  // inner one 0.8 * 30 = 24 degrees. Colour arrives already multiplied by intensity: 2 * (1, 0.5,
  // 0.25) = (2, 1, 0.5).
  spot->spotAngle = 60.0f;
  spot->intensity = 2.0f;
  spot->color = {1.0f, 0.5f, 0.25f, 1.0f};
  spot->Owner().SetRotation(engine::Quaternion::Euler(90, 0, 0));  // pointing down
  ctx.Step();
  ASSERT_EQ(Frame().lights.size(), 1u);
  const engine::FrameLight& l = Frame().lights[0];
  EXPECT_NEAR(l.directionOuter.y, -1.0f, 1e-5f);
  EXPECT_NEAR(l.directionOuter.w, std::cos(30.0f * engine::Mathf::Deg2Rad), 1e-5f);
  EXPECT_NEAR(l.colorInner.w, std::cos(24.0f * engine::Mathf::Deg2Rad), 1e-5f);  // the inner four fifths
  EXPECT_NEAR(l.colorInner.x, 2.0f, 1e-6f);
  EXPECT_NEAR(l.colorInner.y, 1.0f, 1e-6f);
  EXPECT_NEAR(l.colorInner.z, 0.5f, 1e-6f);
}

TEST_F(RenderFrame, SunShadowsFollowTheQualityLevelAndSkipGlassAndNonCasters) {
  AddCamera({0, 5, -10}, {0, 0, 0});
  engine::Light* sun = AddLight(engine::LightType::Directional, {0, 10, 0});
  sun->Owner().SetRotation(engine::Quaternion::Euler(60, 0, 0));
  AddBox("caster", {0, 0, 0});
  AddBox("glass", {2, 0, 0}, AddMaterial("glass", true));
  AddBox("no shadow", {-2, 0, 0}, AddMaterial("other", false))->castShadows = false;
  ASSERT_TRUE(engine::QualitySettings::SetLevel("High"));
  ctx.Step();
  ASSERT_TRUE(Frame().shadow.active);
  EXPECT_EQ(renderer.Stats().shadowDrawCalls, 1);
  // Shadow batches share the batches array with the views and are found through shadow.firstBatch.
  // One instance here means neither the glass box nor the one with castShadows off was drawn into
  // the shadow map.
  EXPECT_EQ(Frame().batches[static_cast<size_t>(Frame().shadow.firstBatch)].instanceCount, 1);
  EXPECT_NEAR(Frame().sun.towardsLight.y, std::sin(60.0f * engine::Mathf::Deg2Rad), 1e-5f);
  ASSERT_TRUE(engine::QualitySettings::SetLevel("Low"));  // no shadows there
  ctx.Step();
  EXPECT_FALSE(Frame().shadow.active);
  EXPECT_EQ(renderer.Stats().shadowDrawCalls, 0);
  EXPECT_TRUE(Frame().sun.present);
}

TEST_F(RenderFrame, ChangedVerticesUploadOncePerFrame) {
  AddCamera({0, 0, -10}, {0, 0, 0});
  engine::MeshRenderer* r = AddBox("box", {0, 0, 0});
  AddBox("twin", {2, 0, 0});  // same shared mesh: one upload serves both
  ctx.Step();
  EXPECT_EQ(renderer.Stats().meshUploads, 1);
  ctx.Step();
  EXPECT_EQ(renderer.Stats().meshUploads, 0);
  // GetMesh gives this renderer its own copy, so the edits below leave the twin's shared mesh
  // unchanged and only the copy needs uploading.
  engine::Mesh* own = r->GetComponent<engine::MeshFilter>()->GetMesh();
  std::vector<engine::Vector3> v = own->Vertices();
  for (int i = 0; i < 3; ++i) {  // bent three times in one frame
    v[0].y += 0.1f;
    own->SetVertices(v);
  }
  ctx.Step();
  EXPECT_EQ(renderer.Stats().meshUploads, 1);  // the copy, once
  // Each vertex packs to 8 floats: 3 for position, 3 for normal and 2 for UV, or 32 bytes. Index
  // data is not part of this figure.
  EXPECT_EQ(renderer.Stats().uploadBytes, own->VertexCount() * 8 * sizeof(float));
  ctx.Step();
  EXPECT_EQ(renderer.Stats().meshUploads, 0);
}

TEST_F(RenderFrame, MissingMaterialsFallBackAndExtraSubMeshesReuseTheLast) {
  AddCamera({0, 0, -10}, {0, 0, 0});
  auto mesh = std::make_unique<engine::Mesh>();
  mesh->SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}});
  mesh->SetSubMeshCount(3);
  for (int s = 0; s < 3; ++s) ASSERT_TRUE(mesh->SetTriangles({0, 1, 2}, s));
  // Bounds do not follow SetVertices by themselves, so they are computed before the mesh is handed
  // over.
  mesh->RecalculateBounds();
  engine::Mesh* m = ctx.assets.Add("tri", std::move(mesh));
  engine::Material* second = AddMaterial("second", false);
  engine::MeshRenderer* r = AddBox("tri", {0, 0, 0}, opaque, m);
  // Three sub-meshes meet two material entries. Sub-mesh 0 has an empty reference and draws with
  // the renderer's default material, sub-mesh 1 uses `second`, and sub-mesh 2 is past the end of
  // the list and takes the last entry, `second` again.
  r->materials = {engine::Ref<engine::Material>(), engine::Ref<engine::Material>(second)};
  EXPECT_EQ(r->MaterialFor(0), nullptr);
  EXPECT_EQ(r->MaterialFor(2), second);
  ctx.Step();
  int defaults = 0, seconds = 0;
  for (const engine::DrawBatch& b : Frame().batches) {
    defaults += b.material == &renderer.DefaultMaterial() ? 1 : 0;
    seconds += b.material == second ? 1 : 0;
  }
  EXPECT_EQ(defaults, 1);
  EXPECT_EQ(seconds, 2);
}

}  // namespace

namespace {

class RenderFrameLights : public test::RenderSceneTest {};

// A fading lamp scales its lit material's own glow, on its renderer only and within the batch.
TEST_F(RenderFrameLights, EmissionScaleKeepsTheMaterialsColourAndTheBatch) {
  AddCamera({0, 0, -10}, {0, 0, 0});
  engine::MeshRenderer* lamp = AddBox("lamp", {1, 0, 0});
  AddBox("plain", {-1, 0, 0});
  opaque->emission = {1.0f, 0.2f, 0.0f, 1.0f};
  lamp->SetEmissionScale({0.5f, 0.5f, 0.5f, 1.0f});
  EXPECT_TRUE(lamp->EmissionOverrideScales());
  ctx.Step();
  ASSERT_EQ(renderer.Stats().drawCalls, 1);
  int scaled = 0;
  for (const engine::InstanceData& d : Frame().instances) {
    if (d.model[12] == 1.0f) {
      ++scaled;
      EXPECT_EQ(d.emission[3], 2.0f);  // scale, not replace
      EXPECT_EQ(d.emission[0], 0.5f);
    } else {
      EXPECT_EQ(d.emission[3], 0.0f);
    }
  }
  EXPECT_EQ(scaled, 1);
  EXPECT_EQ(opaque->emission.g, 0.2f);
  // A renderer holds one emission override at a time, so setting a colour drops the scale and the
  // flag goes from 2 to 1 on the next step.
  lamp->SetEmissionOverride({0, 1, 0, 1});  // the other kind replaces the scale
  EXPECT_FALSE(lamp->EmissionOverrideScales());
  ctx.Step();
  for (const engine::InstanceData& d : Frame().instances)
    if (d.model[12] == 1.0f) {
      EXPECT_EQ(d.emission[3], 1.0f);
    }
}

// Headlights of a crowd of cars: each level lights a frame with at most its budget, the nearest kept.
TEST_F(RenderFrameLights, EachLevelLightsAFrameWithinItsLightBudget) {
  AddCamera({0, 2, -10}, {0, 0, 20});
  // Forty lights exceed even the largest budget of 32, so every level has to leave some out. They
  // stand one unit apart along z, moving away from the camera.
  for (int i = 0; i < 40; ++i) {
    engine::Light* l = AddLight(engine::LightType::Spot, {0, 0, static_cast<float>(i)}, 30.0f);
    l->spotAngle = 60;
  }
  struct Row {
    const char* level;
    int lights;
  };
  for (const Row& row : {Row{"Low", 8}, Row{"Medium", 16}, Row{"High", 32}}) {
    SCOPED_TRACE(row.level);
    ASSERT_TRUE(engine::QualitySettings::SetLevel(row.level));
    EXPECT_EQ(engine::QualitySettings::Current().lightBudget, row.lights);
    ctx.Step();
    ASSERT_EQ(static_cast<int>(Frame().lights.size()), row.lights);
    // Light i stands at z = i, so keeping the nearest 8 means z = 0 to 7. Together with the size
    // check, z below the budget shows that no farther light took a nearer one's place.
    for (const engine::FrameLight& f : Frame().lights) EXPECT_LT(f.positionRange.z, row.lights);
  }
  // The budget's limits are tested from both sides: 33 is just past the top and is refused with a
  // message naming the value and range, while 0 is accepted and leaves the next frame without
  // lights although forty are still in the scene.
  std::string error;
  EXPECT_FALSE(
      engine::QualitySettings::LoadFromText(R"({"levels": [{"name": "A", "lightBudget": 33}]})", error));
  EXPECT_NE(error.find("lightBudget 33 is not within 0..32"), std::string::npos) << error;
  ASSERT_TRUE(
      engine::QualitySettings::LoadFromText(R"({"levels": [{"name": "Dark", "lightBudget": 0}]})", error))
      << error;
  ctx.Step();
  EXPECT_TRUE(Frame().lights.empty());
}

}  // namespace
