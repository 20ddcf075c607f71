// What OpenAL Soft really plays, heard through its wave-file writer. OpenAL reads its configuration
// once per process, so each render runs in a child process (this same test binary, running this same
// test) with the environment pointing OpenAL at a wave file; the parent then reads the file.
//
// The writer's thread mixes by the wall clock and is stopped where it stands when the device closes,
// so a render of a fixed length of real time holds less sound the busier the machine is (a parallel
// test run). The child therefore plays until the file holds enough sound, however long that takes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/WavDecoder.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr const char* kJobVariable = "ZAVRIN_WAVE_JOB";
constexpr const char* kFileVariable = "ZAVRIN_WAVE_FILE";
constexpr int kRate = 44100;
constexpr int kFrameBytes = 4;           // 16-bit stereo
constexpr double kRenderSeconds = 0.25;  // of sound written after the source started, at least
// What the writer may hold back when the source starts: a mix under way (4 KiB) and its stdio buffer
// (the file system's block, 4 KiB here), with room to spare.
constexpr std::uintmax_t kWriterSlackBytes = 32 * 1024;
// Only against a writer that stopped writing (a full disk): a busy machine slows it, never stops it.
constexpr double kGiveUpSeconds = 120;

// Runs this test binary on `filter` with `extra` added to the environment; the exit status.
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

struct Render {
  engine::PcmData pcm;
  std::string childLog;
  int status = -1;
};

// Renders `job` in a child whose OpenAL writes 16-bit stereo at 44.1 kHz to a wave file.
Render RenderInChild(const std::string& testName, const std::string& job) {
  Render r;
  const fs::path dir = fs::temp_directory_path() / ("zavrin-wave-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path wav = dir / "out.wav";
  const fs::path conf = dir / "alsoft.conf";
  const fs::path log = dir / "child.log";
  fs::remove(wav);
  std::ofstream(conf) << "[general]\ndrivers = wave\nchannels = stereo\nsample-type = int16\nfrequency = "
                      << kRate << "\ndither = false\n[wave]\nfile = " << wav.string() << "\n";
  r.status =
      RunChild(testName,
               {"ALSOFT_CONF=" + conf.string(), "ALSOFT_DRIVERS=wave", "ZAVRIN_AUDIO=openal",
                std::string(kJobVariable) + "=" + job, std::string(kFileVariable) + "=" + wav.string()},
               log);
  r.childLog = ReadText(log);
  const std::string bytes = ReadText(wav);
  auto pcm = engine::DecodeWav({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
  if (pcm)
    r.pcm = std::move(pcm.Value());
  else
    r.childLog += "\n(wave file: " + pcm.Error() + ")";
  fs::remove_all(dir);
  return r;
}

std::uintmax_t BytesWritten(const fs::path& file) {
  std::error_code error;
  const std::uintmax_t size = fs::file_size(file, error);
  return error ? 0 : size;
}

// The child's side: a looping 440 Hz sine at `pitch` under master volume `master`, played until the
// wave file holds kRenderSeconds of output after the start.
void PlaySine(float pitch, float master, const fs::path& wav) {
  engine::Runtime runtime;
  auto audio = engine::AudioSystem::FromEnvironment();
  ASSERT_EQ(engine::Audio::BackendName(), "openal");
  runtime.AddSystem(audio.get());
  // 0.1 s holds exactly 44 periods, so the loop joins without a click.
  std::vector<float> samples(kRate / 10);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] =
        0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * 440.0 * static_cast<double>(i) / kRate));
  auto clip = engine::AudioClip::Create("sine", 1, kRate, samples);
  engine::Audio::SetMasterVolume(master);
  auto* source = runtime.ActiveScene().CreateObject("engine")->AddComponent<engine::AudioSource>();
  source->clip = clip.get();
  source->loop = true;
  source->pitch = pitch;
  const std::uintmax_t before = BytesWritten(wav);
  source->Play();
  ASSERT_TRUE(source->IsPlaying());
  const auto wanted =
      before + kWriterSlackBytes + static_cast<std::uintmax_t>(kRate * kRenderSeconds) * kFrameBytes;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::duration<double>(kGiveUpSeconds);
  while (BytesWritten(wav) < wanted && std::chrono::steady_clock::now() < giveUp) {
    runtime.Frame(1.0 / 60);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_GE(BytesWritten(wav), wanted) << "the wave writer stopped writing";
  EXPECT_TRUE(source->IsPlaying());
  runtime.RemoveSystem(audio.get());
  audio.reset();  // closes the device: the wave file gets its final sizes
}

// Left channel between the first and last clearly audible sample.
std::vector<int16_t> AudibleLeft(const engine::PcmData& pcm) {
  std::vector<int16_t> left;
  for (size_t i = 0; i < pcm.samples.size(); i += static_cast<size_t>(pcm.channels))
    left.push_back(pcm.samples[i]);
  size_t first = 0, last = left.size();
  while (first < last && std::abs(left[first]) < 1000) ++first;
  while (last > first && std::abs(left[last - 1]) < 1000) --last;
  return {left.begin() + static_cast<long>(first), left.begin() + static_cast<long>(last)};
}

double ZeroCrossingFrequency(const std::vector<int16_t>& s, int rate) {
  int crossings = 0;
  int sign = 0;
  for (int16_t v : s) {
    const int now = v > 0 ? 1 : (v < 0 ? -1 : 0);
    if (now != 0 && sign != 0 && now != sign) ++crossings;
    if (now != 0) sign = now;
  }
  return crossings / 2.0 / (static_cast<double>(s.size()) / rate);
}

TEST(AudioWave, PitchScalesTheHeardFrequencyAndMasterVolumeSilences) {
  if (const char* job = std::getenv(kJobVariable)) {
    float pitch = 0, master = 0;
    ASSERT_EQ(std::sscanf(job, "%f %f", &pitch, &master), 2) << job;
    const char* wav = std::getenv(kFileVariable);
    ASSERT_NE(wav, nullptr);
    PlaySine(pitch, master, wav);
    return;
  }
  struct Row {
    float pitch;
    float master;
    double hertz;  // 0: silence expected
  };
  const Row rows[] = {
      {1.5f, 1.0f, 660.0},  // 440 Hz × 1.5
      {1.5f, 0.0f, 0.0},    // master volume 0 is silence, not merely quiet
  };
  const std::string name = std::string(testing::UnitTest::GetInstance()->current_test_suite()->name()) + "." +
                           testing::UnitTest::GetInstance()->current_test_info()->name();
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "pitch " << row.pitch << ", master " << row.master);
    const Render r = RenderInChild(name, std::to_string(row.pitch) + " " + std::to_string(row.master));
    ASSERT_EQ(r.status, 0) << r.childLog;
    ASSERT_EQ(r.pcm.channels, 2) << r.childLog;
    ASSERT_EQ(r.pcm.frequency, kRate);
    // The whole render is in the file, whatever it played.
    ASSERT_GE(r.pcm.Frames(), static_cast<int>(kRate * kRenderSeconds));
    if (row.hertz > 0) {
      const auto audible = AudibleLeft(r.pcm);
      // All of it after the start, but for the edges of the sine below the audible threshold.
      ASSERT_GT(audible.size(), static_cast<size_t>(kRate * kRenderSeconds * 0.99));
      EXPECT_NEAR(ZeroCrossingFrequency(audible, kRate), row.hertz, row.hertz * 0.02);
    } else {
      int peak = 0;
      for (int16_t v : r.pcm.samples) peak = std::max(peak, std::abs(static_cast<int>(v)));
      EXPECT_LE(peak, 1);
    }
  }
}

TEST(AudioWave, NoDeviceFallsBackToHeadlessWithALogLine) {
  if (std::getenv(kJobVariable)) {
    engine::LogCapture log;
    auto audio = engine::AudioSystem::FromEnvironment();
    EXPECT_EQ(engine::Audio::BackendName(), "headless");
    EXPECT_TRUE(
        log.Contains("no OpenAL device could be opened; running without sound on the headless backend"));
    return;
  }
  const fs::path log = fs::temp_directory_path() / ("zavrin-nodevice-" + std::to_string(getpid()) + ".log");
  const int status = RunChild(
      "AudioWave.NoDeviceFallsBackToHeadlessWithALogLine",
      {"ALSOFT_DRIVERS=no-such-driver", "ZAVRIN_AUDIO=openal", std::string(kJobVariable) + "=fallback"}, log);
  EXPECT_EQ(status, 0) << ReadText(log);
  fs::remove(log);
}

}  // namespace
