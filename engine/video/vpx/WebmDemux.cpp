/*
 * Loads a WebM clip into memory and indexes its first video and first sound track as lists of
 * packets, each an offset and size into the loaded bytes. ReadWebmFile runs libwebm's parser,
 * which pulls bytes from a MemoryReader and reports elements to a Collector. The Collector relies
 * on stream order: the time scale and tracks must be known before the clusters, a cluster's time
 * before its blocks, and a block's track before its frames. Damage after the first video packet
 * does not fail the read; it is noted in the result so the good part can still play.
 */
#include "engine/video/vpx/WebmDemux.h"

#include <webm/callback.h>
#include <webm/reader.h>
#include <webm/status.h>
#include <webm/webm_parser.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace wc {
namespace {

// Reads from the bytes already in memory, so frame positions are offsets into them.
class MemoryReader final : public webm::Reader {
 public:
  // Keeps a reference, so the vector must outlive the reader and not change while parsing.
  explicit MemoryReader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
  // Follows libwebm's contract: completed when all of `count` was read, partial when only some
  // was, end of file when nothing was. With 10 bytes left, a request for 16 gives 10 and partial,
  // and the next gives 0 and end of file.
  webm::Status Read(std::size_t count, std::uint8_t* buffer, std::uint64_t* done) override {
    std::size_t n = std::min<std::size_t>(count, bytes_.size() - pos_);
    // An empty file has no data pointer; memcpy may not be handed one even for no bytes.
    if (n > 0) std::memcpy(buffer, bytes_.data() + pos_, n);
    pos_ += n;
    *done = n;
    if (n == count) return webm::Status(webm::Status::kOkCompleted);
    return webm::Status(n > 0 ? webm::Status::kOkPartial : webm::Status::kEndOfFile);
  }
  // Same results as Read without copying. The minimum is taken in 64 bits, so a huge `count` is
  // cut to what is left before it is narrowed.
  webm::Status Skip(std::uint64_t count, std::uint64_t* done) override {
    std::uint64_t n = std::min<std::uint64_t>(count, bytes_.size() - pos_);
    pos_ += static_cast<std::size_t>(n);
    *done = n;
    if (n == count) return webm::Status(webm::Status::kOkCompleted);
    return webm::Status(n > 0 ? webm::Status::kOkPartial : webm::Status::kEndOfFile);
  }
  std::uint64_t Position() const override { return pos_; }

 private:
  const std::vector<std::uint8_t>& bytes_;
  std::size_t pos_ = 0;
};

class Collector final : public webm::Callback {
 public:
  explicit Collector(WebmFile& file) : file_(file) {}

  // The duration is in ticks of the time scale: 5000 ticks of 1,000,000 ns make 5 s. A scale of 0
  // falls back to 1 ms, as it would otherwise turn every block time into 0.
  webm::Status OnInfo(const webm::ElementMetadata&, const webm::Info& info) override {
    scaleNs_ = info.timecode_scale.value() > 0 ? info.timecode_scale.value() : 1000000;
    if (info.duration.is_present() && info.duration.value() > 0) {
      file_.durationSeconds = info.duration.value() * static_cast<double>(scaleNs_) / 1e9;
    }
    return webm::Status(webm::Status::kOkCompleted);
  }

  // Keeps the first track of each kind and passes over later ones and other types, such as
  // subtitles.
  webm::Status OnTrackEntry(const webm::ElementMetadata&, const webm::TrackEntry& entry) override {
    const bool isVideo = entry.track_type.value() == webm::TrackType::kVideo;
    const bool isSound = entry.track_type.value() == webm::TrackType::kAudio;
    if ((isVideo && file_.hasVideo) || (isSound && file_.hasSound) || (!isVideo && !isSound)) {
      return webm::Status(webm::Status::kOkCompleted);
    }
    WebmTrack& t = isVideo ? file_.video : file_.sound;
    t.number = entry.track_number.value();
    t.codec = entry.codec_id.value();
    t.codecPrivate = entry.codec_private.value();
    t.codecDelayNs = entry.codec_delay.value();
    t.defaultDurationNs = entry.default_duration.value();
    if (isVideo) {
      // Clamped before the cast, so an absurd 64-bit size stays large instead of wrapping to a
      // small or negative int.
      t.width = static_cast<int>(std::min<std::uint64_t>(entry.video.value().pixel_width.value(), 1u << 30));
      t.height = static_cast<int>(std::min<std::uint64_t>(entry.video.value().pixel_height.value(), 1u << 30));
      file_.hasVideo = true;
    } else {
      t.sampleRate = entry.audio.value().sampling_frequency.value();
      t.channels = static_cast<int>(std::min<std::uint64_t>(entry.audio.value().channels.value(), 255));
      file_.hasSound = true;
    }
    return webm::Status(webm::Status::kOkCompleted);
  }

  // Block times are relative to their cluster, so its time is kept for StartBlock. kRead makes the
  // parser go into the cluster rather than skip it.
  webm::Status OnClusterBegin(const webm::ElementMetadata&, const webm::Cluster& cluster,
                              webm::Action* action) override {
    clusterTime_ = cluster.timecode.value();
    *action = webm::Action::kRead;
    return webm::Status(webm::Status::kOkCompleted);
  }

  webm::Status OnSimpleBlockBegin(const webm::ElementMetadata&, const webm::SimpleBlock& block,
                                  webm::Action* action) override {
    StartBlock(block);
    *action = webm::Action::kRead;
    return webm::Status(webm::Status::kOkCompleted);
  }

  webm::Status OnBlockBegin(const webm::ElementMetadata&, const webm::Block& block, webm::Action* action) override {
    StartBlock(block);
    *action = webm::Action::kRead;
    return webm::Status(webm::Status::kOkCompleted);
  }

  // The padding is known only when the group ends, after OnFrame has added the block's packets, so
  // it goes on the last one. Zero and negative values are ignored. At 48 kHz, 6,500,000 ns makes
  // the sound decoder drop 312 frames.
  webm::Status OnBlockGroupEnd(const webm::ElementMetadata&, const webm::BlockGroup& group) override {
    if (blockTrack_ && !blockTrack_->packets.empty() && group.discard_padding.value() > 0) {
      blockTrack_->packets.back().discardNs = group.discard_padding.value();
    }
    return webm::Status(webm::Status::kOkCompleted);
  }

  // Records where the frame lies and then skips its payload, which is already in memory. A frame
  // running past the end of the bytes gets no packet, so a packet's range stays inside them.
  // Frames laced into one block share its time.
  webm::Status OnFrame(const webm::FrameMetadata& frame, webm::Reader* reader, std::uint64_t* remaining) override {
    if (blockTrack_ && frame.position + frame.size <= file_.bytes.size()) {
      WebmPacket p;
      p.offset = static_cast<std::size_t>(frame.position);
      p.size = static_cast<std::size_t>(frame.size);
      p.timeNs = blockTimeNs_;
      blockTrack_->packets.push_back(p);
    }
    // The frame must be consumed before completion is reported. A partial skip goes round again;
    // one that moves nothing returns its status, which stops the parse.
    while (*remaining > 0) {
      std::uint64_t skipped = 0;
      webm::Status status = reader->Skip(*remaining, &skipped);
      *remaining -= skipped;
      if (!status.completed_ok() && skipped == 0) return status;
    }
    return webm::Status(webm::Status::kOkCompleted);
  }

 private:
  // Chooses the track that OnFrame will add to; null means the block's frames are skipped. The sum
  // is signed because a block's timecode may be negative. Cluster 2000 plus block 33 at 1,000,000
  // ns a tick gives 2,033,000,000 ns, or 2.033 s.
  void StartBlock(const webm::Block& block) {
    blockTrack_ = nullptr;
    if (file_.hasVideo && block.track_number == file_.video.number) blockTrack_ = &file_.video;
    if (file_.hasSound && block.track_number == file_.sound.number) blockTrack_ = &file_.sound;
    const std::int64_t ticks = static_cast<std::int64_t>(clusterTime_) + block.timecode;
    blockTimeNs_ = ticks * static_cast<std::int64_t>(scaleNs_);
  }

  WebmFile& file_;
  // Nanoseconds per tick; 1 ms applies when the file has no Info element.
  std::uint64_t scaleNs_ = 1000000;
  std::uint64_t clusterTime_ = 0;
  // Points into file_, whose tracks stay in place while parsing.
  WebmTrack* blockTrack_ = nullptr;
  std::int64_t blockTimeNs_ = 0;
};

}  // namespace

// True means there is at least one video packet, not that the file is whole: `damage` is then
// non-empty if parsing stopped early. The previous contents of `file` are discarded even on
// failure.
bool ReadWebmFile(const std::filesystem::path& path, WebmFile& file, std::string& error) {
  file = WebmFile{};
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec || !std::filesystem::is_regular_file(path, ec)) {
    error = "file not found: " + path.string();
    return false;
  }
  // Checked before loading, so an oversized file is never brought into memory.
  if (size > kMaxWebmBytes) {
    error = path.string() + " is too large for a clip (" + std::to_string(size) + " bytes)";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  file.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // A file that could not be opened has its fail bit set without end of file, and is refused here.
  if (!in.good() && !in.eof()) {
    error = "cannot read " + path.string();
    return false;
  }
  MemoryReader reader(file.bytes);
  Collector collector(file);
  webm::WebmParser parser;
  webm::Status status = parser.Feed(&collector, &reader);
  // Tested before the parser's status, so a file that is not WebM at all is reported as having no
  // video stream.
  if (!file.hasVideo) {
    error = "no video stream in " + path.string();
    return false;
  }
  if (file.video.packets.empty()) {
    error = "no video frames in " + path.string();
    return false;
  }
  if (!status.completed_ok()) {
    // Both codes mean the bytes ran out inside an element; any other code is reported by its
    // number.
    file.damage = status.code == webm::Status::kEndOfFile || status.code == webm::Status::kOkPartial
                      ? "the file ends in the middle of a frame"
                      : "the file is damaged after its first frames (WebM parser status " +
                            std::to_string(status.code) + ")";
  }
  return true;
}

}  // namespace wc
