#pragma once
// The Opus sound track of a WebM file decoded whole with libopus, then mixed to the asked channel count and
// resampled to the asked rate; or only its length, for a sound nobody will hear.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/video/vpx/WebmDemux.h"

namespace wc {

// Whether `track` is a sound track this decoder reads.
bool IsOpusTrack(const WebmTrack& track);

// `samples`: 16-bit interleaved, `channels` per frame, at most `maxSeconds` long. False and `error` set when the
// track cannot be decoded or holds no sound.
bool DecodeOpusTrack(const WebmFile& file, int rate, int channels, double maxSeconds, std::vector<std::int16_t>& samples,
                     std::string& error);

// The number of frames DecodeOpusTrack would give, and the same refusals, without decoding anything.
bool MeasureOpusTrack(const WebmFile& file, int rate, int channels, double maxSeconds, std::size_t& frames,
                      std::string& error);

}  // namespace wc
