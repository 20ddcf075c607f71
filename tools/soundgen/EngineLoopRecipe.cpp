/*
 * Turns one engine family into three looping clips that share a base rpm and differ in the rpm
 * they are voiced for.
 */
#include "soundgen/EngineLoopRecipe.h"

#include "soundgen/EngineVoice.h"
#include "soundgen/Signal.h"

namespace soundgen {

std::vector<SoundClip> EngineLoopRecipe::Make(const EngineFamily& family) {
  return {MakeOne(family, "low", family.lowRpm), MakeOne(family, "mid", family.midRpm),
          MakeOne(family, "high", family.highRpm)};
}

SoundClip EngineLoopRecipe::MakeOne(const EngineFamily& family, const char* band, float voicedRpm) {
  SoundClip clip;
  clip.name = "engine/" + family.name + "_" + band;
  clip.rate = kRate;
  clip.loop = true;
  clip.family = family.name;
  clip.cylinders = family.cylinders;
  EngineVoice voice(family, kRate);
  // The last argument is an output: baseRpm receives the rpm left after rounding to whole engine
  // cycles.
  clip.samples = voice.Loop(family.baseRpm, voicedRpm, kFrames, kFade, clip.baseRpm);
  Signal::Master(clip, family.drive);
  return clip;
}

}  // namespace soundgen
