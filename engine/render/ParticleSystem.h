#pragma once
// Sparks, smoke and dust: particles simulated on the CPU after the frame's gameplay (LateFrame, so
// presentation only) and drawn as camera-facing quads. Deterministic: a seed and the frame times fix
// every particle. All systems together stay within the quality level's particle budget.
#include <cstdint>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/Vector3.h"
#include "engine/render/Texture.h"

namespace engine {

// One particle to emit by code, in world space.
struct EmitParams {
  Vector3 position;
  Vector3 velocity;
  float size = 0.2f;
  float lifetime = 1.0f;
  Color color = Color::White();
};

class ParticleSystem : public Component {
 public:
  struct Particle {
    Vector3 position;  // world space
    Vector3 velocity;
    Color color;
    float size;
    float lifetime;
    float age;
  };

  // Automatic emission from the object's position, in a cone around its +z.
  bool playOnStart = true;
  bool looping = true;  // false: emits for `duration` seconds, then stops
  float duration = 1.0f;
  float emissionRate = 10.0f;  // particles per second while playing
  float startLifetime = 1.0f;
  float startSpeed = 2.0f;
  float startSize = 0.2f;
  Color startColor = Color::White();
  float coneAngle = 25.0f;       // full angle of the emission cone, degrees
  float gravityModifier = 0.0f;  // 1: falls like a stone
  float drag = 0.0f;             // fraction of velocity lost per second
  float endSizeScale = 1.0f;     // size at the end of life relative to the start
  float endAlpha = 0.0f;         // opacity at the end of life relative to the start
  int maxParticles = 256;
  bool additive = false;  // glowing sparks add light; smoke is alpha blended
  uint32_t seed = 1;
  Ref<Texture> texture;  // none: a soft round dot

  static void Describe(TypeBuilder<ParticleSystem>& t);

  void Play();
  // Stops emitting; the live particles finish their lives unless `clear`.
  void Stop(bool clear = false);
  bool IsPlaying() const { return playing_; }
  // Automatic-style particles from the object (count of them) or one fully specified by code.
  void Emit(int count);
  bool Emit(const EmitParams& params);  // false when the system or the global budget is full
  void Clear();

  int ParticleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& Particles() const { return particles_; }
  // Ages and moves the particles; the loop calls it in LateFrame with the frame's (scaled) time.
  void Simulate(float seconds);

  // Live particles over every system, against the quality level's budget.
  static int LiveParticlesTotal();
  static int Budget();

  void OnStart() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void LateFrame() override;

 private:
  bool Spawn(const EmitParams& params);
  EmitParams AutomaticParams();
  void Release(size_t count);

  std::vector<Particle> particles_;
  Random random_;
  float emitCarry_ = 0.0f;  // fractional particle owed to the next frame
  float playTime_ = 0.0f;
  bool playing_ = false;
  int32_t listSlot_ = -1;
};

}  // namespace engine
