// A car heard through OpenAL Soft: the shipped hatchback on the car test ground, driven by a script,
// with the listener on the car. Each drive runs in a child process (this test binary running this
// same test: OpenAL reads its configuration once per process) that writes a wave file and, per frame,
// what the car did; the parent reads both and compares what is heard with what the telemetry
// predicts. The drives play into an OpenAL loopback device, which renders each frame's 20 ms of sound
// after the frame, so what is heard is exactly what each frame sent however busy the machine is (the
// real-time wave writer ran ahead of a child the machine held back, and a hit or a gear change was
// then heard late).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "CarTestGround.h"
#include "effects/CarSFX.h"
#include "engine/assets/ContentJson.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/OpenALAudioBackend.h"
#include "engine/audio/WavDecoder.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/HeadlessRenderer.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr const char* kJobVariable = "ZAVRIN_CAR_WAVE_JOB";
constexpr const char* kDirVariable = "ZAVRIN_CAR_WAVE_DIR";
constexpr int kRate = 44100;
constexpr int kFrameBytes = 4;  // 16-bit stereo
constexpr double kStep = 0.02;  // one game frame, one physics step

int RunChild(const std::string& filter, const std::vector<std::string>& extra, const fs::path& logFile) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  env.insert(env.end(), extra.begin(), extra.end());
  std::vector<char*> envp;
  for (auto& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::string self = "/proc/self/exe";
  std::string filterArg = "--gtest_filter=" + filter;
  char* argv[] = {self.data(), filterArg.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A 16-bit stereo PCM wave file.
void WriteWav(const fs::path& path, const std::vector<int16_t>& samples) {
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  const uint32_t data = static_cast<uint32_t>(samples.size() * 2);
  out.write("RIFF", 4);
  u32(36 + data);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);  // PCM
  u16(2);
  u32(kRate);
  u32(kRate * kFrameBytes);
  u16(kFrameBytes);
  u16(16);
  out.write("data", 4);
  u32(data);
  out.write(reinterpret_cast<const char*>(samples.data()), data);
}

constexpr double kWavHeaderBytes = 44;

// One frame of the drive as the child saw it.
struct Row {
  double bytes = 0;  // the wave file's size when the frame's sound was handed over
  float rpm = 0, speed = 0, pitch = 0;
  int gear = 0;
  bool engineOn = false, hit = false;
  float volumes[3] = {0, 0, 0};  // the engine loops, low to high
};

// --- the child: the drive ----------------------------------------------------------------------------

struct Script {
  double seconds = 0;
  float throttle = 0;
  double coastAt = 1e9;     // from then on no throttle
  double handBrakeAt = -1;  // from then on: hand brake, full lock, no throttle
  bool engine = true;
  float wallAt = -1;    // metres ahead of the car: a wall across the lane
  bool keyOff = false;  // switch the engine off when coasting
};

Script ScriptFor(const std::string& job) {
  if (job == "drive") return {7.0, 1, 1e9, -1, true, -1};
  if (job == "slide") return {6.0, 0.8f, 1e9, 4.0, true, -1};
  // Revving in first gear, then the key turned: the middle and high loops stop at full volume (the
  // stop clip is left out, so only the loops are heard).
  if (job == "keyoff") return {3.0, 1, 1.6, -1, true, -1, true};
  // Rolling into the wall with the engine switched off: the tyres and the hit are what is heard.
  if (job == "hit") return {6.0, 1, 3.0, -1, true, 32, true};
  return {3.0, 0, 1e9, -1, false, -1};  // silent: standing, engine off
}

void Drive(const std::string& job, const fs::path& dir) {
  const Script script = ScriptFor(job);
  test::TestGround ground;
  ASSERT_TRUE(ground.loaded);
  ground.RemoveStartCar();
  std::string why;
  std::unique_ptr<engine::OpenALAudioBackend> device = engine::OpenALAudioBackend::OpenLoopback(kRate, why);
  ASSERT_NE(device, nullptr) << why;
  engine::OpenALAudioBackend* loopback = device.get();
  auto audio = std::make_unique<engine::AudioSystem>(std::move(device));
  ASSERT_EQ(engine::Audio::BackendName(), "openal");
  engine::Runtime& runtime = ground.ctx.runtime;
  runtime.AddSystem(audio.get());
  // Hits are voiced only for a vehicle on screen: the scene's camera sees it through this renderer.
  engine::HeadlessRenderer renderer;
  runtime.AddSystem(&renderer);
  if (engine::SceneObject* camera = ground.ctx.Scene().Find("Main Camera")) {
    // Beside the lane, looking across it at the last 20 m before the wall.
    camera->SetPosition({18, 4, -135});
    camera->SetRotation(engine::Quaternion::Euler(10, 270, 0));
  }

  engine::Template* t = ground.store.Load<engine::Template>("templates/cars/Hatchback.json");
  ASSERT_NE(t, nullptr);
  const engine::Vector3 start{0, 0.08f, -160};
  runtime.BeginConstruction();
  engine::SceneObject* o = engine::Instantiate(*t, start, engine::Quaternion::Identity());
  auto* car = o->GetComponent<Zavrin::CarController>();
  ASSERT_NE(car, nullptr);
  auto* driver = o->AddComponent<test::ScriptedCarControl>();
  car->SetCarControl(driver);
  car->StartEngineInAwake = script.engine;
  if (script.wallAt > 0) {
    engine::SceneObject* wall = ground.ctx.Create("wall");
    wall->SetPosition(start + engine::Vector3{0, 1, script.wallAt});
    wall->AddComponent<engine::BoxCollider>()->size = {12, 2, 1};
  }
  runtime.EndConstruction();
  bool hit = false;
  car->CollisionAction.Add([&](Zavrin::VehicleController*, const engine::Collision& c) {
    if (c.gameObject && c.gameObject->Name() == "wall") hit = true;
  });
  runtime.Frame(kStep);
  car->IsPlayerVehicle = true;
  Zavrin::VehicleSFX* sfx = car->VehicleSFX();
  ASSERT_NE(sfx, nullptr);
  sfx->AddStudioListiner();
  auto* carSfx = dynamic_cast<Zavrin::CarSFX*>(sfx);
  ASSERT_NE(carSfx, nullptr);
  ASSERT_EQ(carSfx->EngineSources.size(), 3u);
  if (job == "keyoff") carSfx->StopEngineClip = nullptr;

  const fs::path wav = dir / "out.wav";
  std::ofstream csv(dir / "drive.csv");
  // The designer values the engine sound follows.
  csv << car->MinRPM() << ' ' << car->MaxRPM() << ' ' << carSfx->MinEnginePitch << ' '
      << carSfx->MaxEnginePitch << '\n';
  const int chunk = static_cast<int>(kStep * kRate);  // one frame's sound
  std::vector<int16_t> pcm;
  const int frames = static_cast<int>(script.seconds / kStep);
  pcm.reserve(static_cast<size_t>(frames + 1) * chunk * 2);
  auto render = [&] {
    const size_t at = pcm.size();
    pcm.resize(at + static_cast<size_t>(chunk) * 2);
    loopback->Render(pcm.data() + at, chunk);
  };
  render();  // the set-up frame's sound
  for (int f = 0; f < frames; ++f) {
    const double time = f * kStep;
    const bool sliding = script.handBrakeAt >= 0 && time >= script.handBrakeAt;
    driver->acceleration = sliding || time >= script.coastAt ? 0 : script.throttle;
    driver->handBrake = sliding;
    driver->horizontal = sliding ? 1 : 0;
    if (script.keyOff && time >= script.coastAt && car->EngineIsOn()) car->StopEngine();
    hit = false;
    runtime.Frame(kStep);
    Row r;
    // Heard from the next sample on.
    r.bytes = kWavHeaderBytes + static_cast<double>(pcm.size() * 2);
    r.rpm = car->EngineRPM();
    r.speed = car->CurrentSpeed();
    r.gear = car->CurrentGear();
    r.engineOn = car->EngineIsOn();
    r.hit = hit;
    r.pitch = carSfx->EngineSources[0]->pitch;
    for (int i = 0; i < 3; ++i) r.volumes[i] = carSfx->EngineSources[i]->volume;
    csv << r.bytes << ' ' << r.rpm << ' ' << r.speed << ' ' << r.pitch << ' ' << r.gear << ' ' << r.engineOn
        << ' ' << r.hit << ' ' << r.volumes[0] << ' ' << r.volumes[1] << ' ' << r.volumes[2] << '\n';
    render();
  }
  csv.close();
  WriteWav(wav, pcm);
  runtime.RemoveSystem(&renderer);
  runtime.RemoveSystem(audio.get());
  audio.reset();
}

// --- the parent: listening ---------------------------------------------------------------------------------

struct Heard {
  std::vector<float> left;  // -1..1
  std::vector<Row> rows;
  float minRpm = 0, maxRpm = 0, minPitch = 0, maxPitch = 0;
  double headerBytes = 0;
  std::string childLog;
  int status = -1;

  // The sample the frame's sound starts at.
  size_t SampleOf(const Row& r) const {
    const double s = (r.bytes - headerBytes) / kFrameBytes;
    return s > 0 ? std::min(static_cast<size_t>(s), left.size()) : 0;
  }
};

Heard Listen(const std::string& job) {
  Heard h;
  const fs::path dir =
      fs::temp_directory_path() / ("zavrin-car-wave-" + std::to_string(getpid()) + "-" + job);
  fs::create_directories(dir);
  const fs::path wav = dir / "out.wav";
  fs::remove(wav);
  const std::string name = std::string(testing::UnitTest::GetInstance()->current_test_suite()->name()) + "." +
                           testing::UnitTest::GetInstance()->current_test_info()->name();
  h.status =
      RunChild(name, {std::string(kJobVariable) + "=" + job, std::string(kDirVariable) + "=" + dir.string()},
               dir / "child.log");
  h.childLog = ReadText(dir / "child.log");
  const std::string bytes = ReadText(wav);
  auto pcm = engine::DecodeWav({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
  if (pcm) {
    const engine::PcmData& p = pcm.Value();
    for (size_t i = 0; i < p.samples.size(); i += static_cast<size_t>(p.channels))
      h.left.push_back(p.samples[i] / 32768.0f);
    h.headerBytes = static_cast<double>(bytes.size()) - static_cast<double>(p.samples.size() * 2);
  } else {
    h.childLog += "\n(wave file: " + pcm.Error() + ")";
  }
  std::istringstream csv(ReadText(dir / "drive.csv"));
  csv >> h.minRpm >> h.maxRpm >> h.minPitch >> h.maxPitch;
  Row r;
  while (csv >> r.bytes >> r.rpm >> r.speed >> r.pitch >> r.gear >> r.engineOn >> r.hit >> r.volumes[0] >>
         r.volumes[1] >> r.volumes[2])
    h.rows.push_back(r);
  fs::remove_all(dir);
  return h;
}

// Hann-windowed magnitude of `s` at `hz` (Goertzel).
double Magnitude(const std::vector<float>& s, size_t from, size_t count, double hz) {
  const double w = 2 * std::numbers::pi * hz / kRate;
  const double c = 2 * std::cos(w);
  double s1 = 0, s2 = 0;
  for (size_t i = 0; i < count; ++i) {
    const double hann = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / (count - 1));
    const double s0 = s[from + i] * hann + c * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - c * s1 * s2));
}

// The firing frequency heard in [from, from + count): the fundamental whose first four harmonics
// hold the most energy, searched between 15 and 450 Hz.
double FiringFrequency(const std::vector<float>& s, size_t from, size_t count) {
  double best = 0, bestScore = -1;
  for (double f = 15; f <= 450; f += 0.5) {
    double score = 0;
    for (int k = 1; k <= 4; ++k) score += Magnitude(s, from, count, f * k);
    if (score > bestScore) {
      bestScore = score;
      best = f;
    }
  }
  return best;
}

double Rms(const std::vector<float>& s, size_t from, size_t count) {
  double sum = 0;
  for (size_t i = from; i < from + count && i < s.size(); ++i) sum += s[i] * s[i];
  return std::sqrt(sum / static_cast<double>(std::max<size_t>(count, 1)));
}

// Energy between `lo` and `hi` Hz, summed over a grid of bins.
double BandLevel(const std::vector<float>& s, size_t from, size_t count, double lo, double hi) {
  double sum = 0;
  for (double f = lo; f <= hi; f += 10) sum += Magnitude(s, from, count, f);
  return sum;
}

// The base rpm of the hatchback's loops, low to high, and its cylinders (sounds/sounds.json).
struct Loops {
  double base[3] = {0, 0, 0};
  int cylinders = 0;
};

Loops HatchbackLoops() {
  Loops l;
  const std::string text = ReadText(std::string(ZAVRIN_SOURCE_DIR) + "/assets/sounds/sounds.json");
  const engine::Json index = engine::Json::parse(text);
  const char* names[3] = {"engine/petrol4_low", "engine/petrol4_mid", "engine/petrol4_high"};
  for (const engine::Json& c : index["clips"]) {
    for (int i = 0; i < 3; ++i) {
      if (c.value("name", "") != names[i]) continue;
      l.base[i] = c.value("baseRpm", 0.0);
      l.cylinders = c.value("cylinders", 0);
    }
  }
  return l;
}

class CarSoundWave : public ::testing::Test {
 protected:
  // True in the child, which has then driven and written its files.
  static bool InChild() {
    const char* job = std::getenv(kJobVariable);
    const char* dir = std::getenv(kDirVariable);
    if (!job || !dir) return false;
    Drive(job, dir);
    return true;
  }
  static void ExpectRendered(const Heard& h) {
    ASSERT_EQ(h.status, 0) << h.childLog;
    ASSERT_FALSE(h.rows.empty()) << h.childLog;
    ASSERT_GT(h.left.size(), static_cast<size_t>(kRate)) << h.childLog;
  }
};

TEST_F(CarSoundWave, EnginePitchClimbsWithTheRevsAndFallsAtEachUpshift) {
  if (InChild()) return;
  const Heard h = Listen("drive");
  ExpectRendered(h);
  const Loops loops = HatchbackLoops();
  ASSERT_GT(loops.cylinders, 0);
  const size_t window = kRate / 5;  // 0.2 s

  // The engine's own firing rate over the frames a window starting at `row` hears.
  auto engineAt = [&](size_t row) {
    double sum = 0;
    int n = 0;
    for (size_t j = row; j < row + 10 && j < h.rows.size(); ++j, ++n) sum += h.rows[j].rpm;
    return n ? sum / n / 60 * loops.cylinders / 2 : 0.0;
  };
  auto heardAt = [&](size_t row) {
    const size_t at = h.SampleOf(h.rows[row]);
    return at + window <= h.left.size() ? FiringFrequency(h.left, at, window) : 0.0;
  };
  // Frames 0.2 s clear of a gear change, whichever loops are sounding then.
  auto steady = [&](size_t i) {
    if (i < 10 || i + 10 >= h.rows.size() || !h.rows[i].engineOn) return false;
    for (size_t j = i - 10; j <= i + 10; ++j)
      if (h.rows[j].gear != h.rows[i].gear) return false;
    return true;
  };
  auto blended = [&](size_t i) {
    std::vector<float> v(h.rows[i].volumes, h.rows[i].volumes + 3);
    std::sort(v.begin(), v.end());
    return v[1] > 0.2f;
  };
  if (std::getenv("ZAVRIN_CAR_WAVE_DUMP")) {
    for (size_t i = 0; i < h.rows.size(); i += 5) {
      const Row& r = h.rows[i];
      std::printf("%zu gear %d rpm %.0f pitch %.3f vol %.2f %.2f %.2f engine %.1f got %.1f steady %d\n", i,
                  r.gear, r.rpm, r.pitch, r.volumes[0], r.volumes[1], r.volumes[2], engineAt(i), heardAt(i),
                  static_cast<int>(steady(i)));
    }
  }
  // The heard firing rate is the engine's at every speed: on each loop alone and while two blend.
  int compared = 0, duringBlends = 0;
  double lowest = 1e9, highest = 0;
  for (size_t i = 0; i < h.rows.size(); i += 5) {
    if (!steady(i)) continue;
    const double engine = engineAt(i);
    const double got = heardAt(i);
    EXPECT_NEAR(got, engine, 0.05 * engine)
        << "frame " << i << " at " << h.rows[i].rpm << " rpm, gear " << h.rows[i].gear << ", loops "
        << h.rows[i].volumes[0] << " " << h.rows[i].volumes[1] << " " << h.rows[i].volumes[2];
    ++compared;
    duringBlends += blended(i);
    lowest = std::min(lowest, engine);
    highest = std::max(highest, engine);
  }
  EXPECT_GE(compared, 20) << "too few stretches clear of a gear change";
  EXPECT_GE(duringBlends, 2) << "none while two loops blend";
  EXPECT_GT(highest, 2.5 * lowest) << "the run covers the rev range";

  // Each upshift: heard 0.3 s before and after.
  int upshifts = 0;
  for (size_t i = 20; i + 20 < h.rows.size(); ++i) {
    if (h.rows[i].gear <= h.rows[i - 1].gear || h.rows[i - 1].gear < 1) continue;
    const double before = heardAt(i - 20), after = heardAt(i + 12);
    EXPECT_LT(after, before * 0.9) << "upshift to gear " << h.rows[i].gear << " at frame " << i;
    EXPECT_LT(h.rows[i + 12].rpm, h.rows[i - 20].rpm);
    ++upshifts;
  }
  EXPECT_GE(upshifts, 2);
  // Within first gear the firing rate rises with the revs.
  size_t firstFrom = 0, firstTo = 0;
  for (size_t i = 0; i < h.rows.size(); ++i) {
    if (h.rows[i].gear != 1 || !h.rows[i].engineOn) continue;
    if (!firstFrom) firstFrom = i;
    firstTo = i;
  }
  ASSERT_GT(firstTo, firstFrom + 40);
  EXPECT_GT(heardAt(firstTo - 15), 1.3 * heardAt(firstFrom + 10));
}

TEST_F(CarSoundWave, AHandBrakeSlideOnAsphaltRaisesTheSkidBand) {
  if (InChild()) return;
  const Heard h = Listen("slide");
  ExpectRendered(h);
  const size_t window = kRate / 4;
  const size_t cruise = h.SampleOf(h.rows[static_cast<size_t>(3.6 / kStep)]);
  const size_t slide = h.SampleOf(h.rows[static_cast<size_t>(4.5 / kStep)]);
  ASSERT_LE(slide + window, h.left.size());
  ASSERT_GT(h.rows[static_cast<size_t>(4.0 / kStep)].speed, 8) << "the car is moving when the slide starts";
  const double before = BandLevel(h.left, cruise, window, 800, 2700);
  const double during = BandLevel(h.left, slide, window, 800, 2700);
  EXPECT_GT(during, 2 * before) << "squeal band: " << before << " cruising, " << during << " sliding";
}

TEST_F(CarSoundWave, HittingAWallIsHeardAsATransient) {
  if (InChild()) return;
  const Heard h = Listen("hit");
  ExpectRendered(h);
  size_t hit = 0;
  for (size_t i = 0; i < h.rows.size() && !hit; ++i)
    if (h.rows[i].hit) hit = i;
  ASSERT_GT(hit, 0u) << "the car never reached the wall";
  const size_t at = h.SampleOf(h.rows[hit]);
  const size_t tenth = kRate / 10;
  ASSERT_GT(at, 3 * tenth);
  ASSERT_LE(at + 2 * tenth, h.left.size());
  // The crunch is bright and sudden, the engine mostly low: the sample-to-sample change (a plain
  // high-pass), loudest 10 ms just after the hit against the 0.3 s before it.
  std::vector<float> change(h.left.size(), 0.0f);
  for (size_t i = 1; i < h.left.size(); ++i) change[i] = h.left[i] - h.left[i - 1];
  auto loudest = [&](size_t from, size_t to) {
    double most = 0;
    for (; from + kRate / 100 <= to; from += kRate / 100)
      most = std::max(most, Rms(change, from, kRate / 100));
    return most;
  };
  const double after = loudest(at, at + 2 * tenth);
  const double before = Rms(change, at - 3 * tenth, 3 * tenth);
  const double loudestBefore = loudest(at - 3 * tenth, at);
  EXPECT_GT(after, 2.5 * before) << "10 ms peak " << after << " after the hit at " << h.rows[hit].speed
                                 << " m/s, " << before << " before, loudest " << loudestBefore;
  EXPECT_GT(after, 2 * loudestBefore) << "louder than anything in the 0.3 s before";
}

TEST_F(CarSoundWave, AStandingCarWithItsEngineOffIsSilent) {
  if (InChild()) return;
  const Heard h = Listen("silent");
  ExpectRendered(h);
  // Once it has settled on its springs (landing is heard as a thump).
  const size_t settled = h.SampleOf(h.rows[static_cast<size_t>(1.5 / kStep)]);
  ASSERT_LT(settled + kRate, h.left.size());
  float peak = 0, jump = 0;
  for (size_t i = settled + 1; i < h.left.size(); ++i) {
    peak = std::max(peak, std::abs(h.left[i]));
    jump = std::max(jump, std::abs(h.left[i] - h.left[i - 1]));
  }
  const Row& last = h.rows.back();
  EXPECT_LT(peak, 0.002f) << "no hum, no offset; engine on " << last.engineOn << " at " << last.rpm
                          << " rpm, pitch " << last.pitch << ", speed " << last.speed;
  EXPECT_LT(jump, 0.002f) << "no click";
}

TEST_F(CarSoundWave, SwitchingTheEngineOffDoesNotClick) {
  if (InChild()) return;
  const Heard h = Listen("keyoff");
  ExpectRendered(h);
  auto largestJump = [&](double from, double to) {
    const size_t a = h.SampleOf(h.rows[static_cast<size_t>(from / kStep)]);
    const size_t b = std::min(h.SampleOf(h.rows[static_cast<size_t>(to / kStep)]), h.left.size());
    float jump = 0;
    for (size_t i = a + 1; i < b; ++i) jump = std::max(jump, std::abs(h.left[i] - h.left[i - 1]));
    return jump;
  };
  const Row& revving = h.rows[static_cast<size_t>(1.5 / kStep)];
  ASSERT_TRUE(revving.engineOn);
  ASSERT_GT(*std::max_element(revving.volumes + 1, revving.volumes + 3), 0.9f) << "a higher loop sounds";
  ASSERT_FALSE(h.rows[static_cast<size_t>(1.7 / kStep)].engineOn);
  const float running = largestJump(1.0, 1.6);
  const float stopping = largestJump(1.6, 2.9);
  ASSERT_GT(running, 0.001f) << "the engine was heard";
  EXPECT_LT(stopping, 1.2f * running)
      << "largest sample-to-sample step: " << running << " revving, " << stopping << " as the loops stop";
}

}  // namespace
