// Ogg Vorbis files, then the clip made from them as a scene's AudioSource would get it.
#include "engine/audio/AudioClip.h"
#include "engine/audio/VorbisDecoder.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::LogCapture log;
  engine::DecodeVorbis({data, size});
  engine::AudioClip::Decode("fuzz.ogg", {data, size});
  return 0;
}
