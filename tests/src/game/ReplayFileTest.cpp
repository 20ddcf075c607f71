// Recorded laps on disk: a lap reads back bit for bit, a crash while writing one leaves the old one
// whole, and every kind of bad file (missing, cut short, of another format version, for another
// track or car, poses missing) is refused with a message naming the file, leaving what the caller
// held untouched.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/FileSystem.h"
#include "game/ReplayFile.h"

namespace {

using Zavrin::ReplayFile;

// Lap() stamps its replay with these two, and the tests ask for the same pair when they read it
// back. The refusal messages in the table below spell both paths out, so a change here has to be
// made there too.
const std::string kTrack = "scenes/RaceTrack.json";
const std::string kCar = "templates/cars/Hatchback.json";

std::string TempPath(const std::string& name) { return ::testing::TempDir() + "replay-" + name; }

// Builds the same lap on each call, so a test can compare what it read with a fresh one. Other
// tests lean on its numbers: the count of 300 poses and the lap time of 91.14.
ReplayFile Lap() {
  ReplayFile r;
  r.track = kTrack;
  r.car = kCar;
  // A 52-bit value: a seed squeezed through 32 bits on its way to disk would come back changed.
  r.seed = 0xFEEDFACE12345ull;
  r.lapTime = 91.14f;
  // The script holds quotes and line breaks of its own, which have to survive being stored inside
  // another text format.
  r.input = "{\"frame\": 1, \"dt\": 0.02, \"keys\": [\"W\"]}\n{\"frame\": 4555, \"end\": true}\n";
  for (int i = 0; i < 300; ++i) {
    // Runs from 0 to 299 * 0.02 = 5.98 seconds.
    const float t = static_cast<float>(i) * 0.02f;
    // Values with long mantissas: a writer that rounds would lose bits.
    r.poses.push_back({{std::sin(t) * 123.456789f, 0.1f + t / 3.0f, -67.466f + t * 41.3f},
                       engine::Quaternion::AngleAxis(t * 17.0f, engine::Vector3::Up())});
  }
  return r;
}

// Binary mode keeps line ends as they are on disk, which the byte comparison in the crash test
// relies on. A file that cannot be opened reads as an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// The stream closes when the function returns, so the text is on disk before the next read.
// Truncation matters because the bad cases share one path: a short text must not keep the tail of
// a longer one.
void WriteAll(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << text;
}

// Stricter than ==, which takes 0.0 and -0.0 for equal and a NaN for different from itself.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(ReplayFile, ALapReadsBackBitForBit) {
  const ReplayFile lap = Lap();
  const std::string path = TempPath("good.json");
  std::string error;
  ASSERT_TRUE(Zavrin::WriteReplay(path, lap, error)) << error;
  ReplayFile back;
  ASSERT_TRUE(Zavrin::ReadReplay(path, kTrack, kCar, back, error)) << error;
  EXPECT_EQ(back.seed, lap.seed);
  EXPECT_TRUE(SameBits(back.lapTime, lap.lapTime));
  EXPECT_EQ(back.input, lap.input);
  // Stops the test here on a mismatch, since the loop indexes both lists by the written lap's
  // size.
  ASSERT_EQ(back.poses.size(), lap.poses.size());
  for (size_t i = 0; i < lap.poses.size(); ++i) {
    const auto& a = lap.poses[i];
    const auto& b = back.poses[i];
    // The first entry names std::pair so that the braced ones after it take the same type.
    for (auto [x, y] : {std::pair{a.position.x, b.position.x},
                        {a.position.y, b.position.y},
                        {a.position.z, b.position.z},
                        {a.rotation.x, b.rotation.x},
                        {a.rotation.y, b.rotation.y},
                        {a.rotation.z, b.rotation.z},
                        {a.rotation.w, b.rotation.w}})
      ASSERT_TRUE(SameBits(x, y)) << "pose " << i << ": " << x << " read back as " << y;
  }
}

// One way to spoil a replay: `make` turns the text of a good file into the bad one, `track` and
// `car` are what the reader asks for, and `message` is a part of the refusal it must give.
struct BadCase {
  const char* name;
  std::string (*make)(const std::string& good);  // the file's text from a good one's
  std::string track, car;
  const char* message;
};

// Changes the first match. Without a match the text comes back as it was, so the reader would
// accept it and the row would fail.
std::string Replace(std::string s, const std::string& from, const std::string& to) {
  const size_t at = s.find(from);
  if (at != std::string::npos) s.replace(at, from.size(), to);
  return s;
}

TEST(ReplayFile, BadFilesAreRefusedWithTheFileNamed) {
  const std::string goodPath = TempPath("source.json");
  std::string error;
  ASSERT_TRUE(Zavrin::WriteReplay(goodPath, Lap(), error)) << error;
  const std::string good = ReadAll(goodPath);
  // The spelling the writer uses, with no space after the colon. If it changed, the version rows
  // would edit nothing, so this is checked before they run.
  const std::string format = "\"format\":" + std::to_string(ReplayFile::kFormat);
  ASSERT_NE(good.find(format), std::string::npos);
  const BadCase cases[] = {
      {"cut in half", [](const std::string& g) { return g.substr(0, g.size() / 2); }, kTrack, kCar,
       "truncated or damaged"},
      {"cut before its last byte", [](const std::string& g) { return g.substr(0, g.size() - 3); }, kTrack,
       kCar, "truncated or damaged"},
      {"empty", [](const std::string&) { return std::string(); }, kTrack, kCar, "truncated or damaged"},
      {"older format",
       [](const std::string& g) {
         // Built again from the constant because a lambda that captured the local `format` could
         // not convert to the plain function pointer in BadCase.
         return Replace(g, "\"format\":" + std::to_string(ReplayFile::kFormat),
                        "\"format\":" + std::to_string(ReplayFile::kFormat - 1));
       },
       kTrack, kCar, "is older than this game's"},
      {"newer format",
       [](const std::string& g) {
         return Replace(g, "\"format\":" + std::to_string(ReplayFile::kFormat),
                        "\"format\":" + std::to_string(ReplayFile::kFormat + 1));
       },
       kTrack, kCar, "is newer than this game's"},
      {"no format", [](const std::string& g) { return Replace(g, "\"format\"", "\"formaat\""); }, kTrack,
       kCar, "no format version"},
      {"poses missing", [](const std::string& g) { return Replace(g, "\"frames\":300", "\"frames\":301"); },
       kTrack, kCar, "300 poses of 301 frames: truncated"},
      {"another track", [](const std::string& g) { return g; }, "scenes/DriftArena.json", kCar,
       "not of templates/cars/Hatchback.json on scenes/DriftArena.json"},
      {"another car", [](const std::string& g) { return g; }, kTrack, "templates/cars/Van.json",
       "a replay of templates/cars/Hatchback.json on scenes/RaceTrack.json, not of templates/cars/Van.json"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = TempPath("bad.json");
    WriteAll(path, c.make(good));
    ReplayFile held;
    // A marker that differs from the file's 91.14, so a reader that fills in the result before it
    // has checked the file is caught.
    held.lapTime = 77;
    std::string message;
    EXPECT_FALSE(Zavrin::ReadReplay(path, c.track, c.car, held, message));
    // Searching backwards from position 0 can match at the start alone, so this asks whether the
    // message begins with the path.
    EXPECT_EQ(message.rfind(path + ": ", 0), 0u) << message;
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    EXPECT_EQ(held.lapTime, 77) << "a refused file leaves the caller's replay alone";
    EXPECT_TRUE(held.poses.empty());
  }
  std::string message;
  ReplayFile held;
  EXPECT_FALSE(Zavrin::ReadReplay(TempPath("nowhere.json"), kTrack, kCar, held, message));
  EXPECT_EQ(message, TempPath("nowhere.json") + ": no such replay");
}

// The real file system, dying at one step of a write: after the fault every call fails, as if the
// process had gone and left its files as they were.
class DyingFileSystem final : public engine::FileSystem {
 public:
  // HalfWay leaves the first half of the bytes on disk; BeforeRename lets the whole file be
  // written and dies when it should take its final name.
  enum class Fault { HalfWay, BeforeRename };
  explicit DyingFileSystem(Fault fault) : fault_(fault) {}

  bool WriteFile(const std::string& path, std::string_view bytes, std::string& error) override {
    if (dead_) return Dead(error);
    if (fault_ != Fault::HalfWay) return Real().WriteFile(path, bytes, error);
    // The outcome of this half write is dropped, because Dead() sets the error and the result that
    // the caller sees.
    Real().WriteFile(path, bytes.substr(0, bytes.size() / 2), error);
    return Dead(error);
  }
  bool ReadFile(const std::string& path, std::string& bytes, std::string& error) override {
    return dead_ ? Dead(error) : Real().ReadFile(path, bytes, error);
  }
  bool Rename(const std::string& from, const std::string& to, std::string& error) override {
    if (dead_ || fault_ == Fault::BeforeRename) return Dead(error);
    return Real().Rename(from, to, error);
  }
  // Still answers after the fault, as looking changes nothing on disk.
  bool Exists(const std::string& path) override { return Real().Exists(path); }
  // Fails once dead, so the writer cannot tidy up its half-written file, just as a killed process
  // could not.
  bool Remove(const std::string& path, std::string& error) override {
    return dead_ ? Dead(error) : Real().Remove(path, error);
  }

 private:
  // Makes the fault permanent for this object and returns false, so a call can fail in one
  // expression.
  bool Dead(std::string& error) {
    dead_ = true;
    error = "the process is gone";
    return false;
  }
  Fault fault_;
  bool dead_ = false;
};

TEST(ReplayFile, ACrashWhileWritingLeavesTheOldLapWhole) {
  const std::string path = TempPath("kept.json");
  std::string error;
  ASSERT_TRUE(Zavrin::WriteReplay(path, Lap(), error)) << error;
  const std::string before = ReadAll(path);
  // Differs from the stored lap in its time, so an early replacement would show.
  ReplayFile faster = Lap();
  faster.lapTime = 80.5f;
  for (DyingFileSystem::Fault fault :
       {DyingFileSystem::Fault::HalfWay, DyingFileSystem::Fault::BeforeRename}) {
    SCOPED_TRACE(fault == DyingFileSystem::Fault::HalfWay ? "half way through" : "before the rename");
    // A new one for each fault, because a dead file system stays dead.
    DyingFileSystem dying(fault);
    std::string message;
    EXPECT_FALSE(Zavrin::WriteReplay(path, faster, message, dying));
    EXPECT_EQ(message.rfind(path + ": cannot be written", 0), 0u) << message;
    EXPECT_EQ(ReadAll(path), before);
    ReplayFile back;
    ASSERT_TRUE(Zavrin::ReadReplay(path, kTrack, kCar, back, error)) << error;
    EXPECT_EQ(back.lapTime, 91.14f);
  }
  // Alive again, the faster lap replaces the old one whole.
  ASSERT_TRUE(Zavrin::WriteReplay(path, faster, error)) << error;
  // That write had to succeed over whatever the two faults left behind.
  ReplayFile back;
  ASSERT_TRUE(Zavrin::ReadReplay(path, kTrack, kCar, back, error)) << error;
  EXPECT_EQ(back.lapTime, 80.5f);
}

}  // namespace
