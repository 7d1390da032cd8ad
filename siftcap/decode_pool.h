// Decoding on several threads: the frames of a capture go out in batches to threads that
// each own a session, and come back as formatted text that is written in capture order.
// At most a fixed number of batches are out at once, and each holds at most a fixed number
// of bytes of frames and of text, so memory stays bounded however long the capture and
// whatever the options.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "siftcap/frame_decoder.h"
#include "siftcap/frame_output.h"

namespace siftcap {

// Where a frame's text goes, decided by the frames before it.
struct FramePlacement {
    bool json = false;
    bool nameInput = false;    // "==> NAME <==" first
    bool firstOutput = false;  // nothing was written before it
    bool startsBlock = false;  // no blank line above its header
};

// Decodes one frame and writes it as placed. Nothing is written when the library refused
// the request.
DecodeOutcome renderFrame(FrameDecoder& decoder, const FrameInfo& frame, std::span<const uint8_t> data, int linkType,
                          std::string_view input, const FramePlacement& placement, std::FILE* out);

struct FrameJob {
    FrameInfo frame;             // frame.file stays valid while its input is read
    std::size_t bytesAt = 0;     // its captured bytes in the batch's frameBytes
    std::size_t byteCount = 0;   // at most one request's worth
    int linkType = 0;
    FramePlacement placement;
};

// Batches are used again and again, so once the first few have grown to their size a
// run allocates nothing more for them.
struct Batch {
    std::string_view input;            // the input its frames come from
    std::vector<FrameJob> jobs;
    std::vector<uint8_t> frameBytes;   // the captured bytes of every job, back to back
    std::string output;                // the jobs' text, in order
    std::vector<std::size_t> ends;     // where each job's text ends in output
    std::size_t refused = SIZE_MAX;    // the first job the library refused
    std::size_t shownAsData = 0;       // jobs before it whose link type has no description
    std::size_t frameLimit = 0;        // jobs it takes before it is sent
    bool done = false;

    void add(const FrameInfo& frame, const uint8_t* data, std::size_t count, int linkType,
             const FramePlacement& placement);
    void clear();
};

// The most text one frame of the input can give with these options: its header, every
// line as long as the width allows and, in JSON, every character of the text, the field and
// the value escaped to six.
std::size_t largestFrameOutput(const Options& options, std::string_view input);

class DecodePool {
public:
    // One thread for each decoder.
    explicit DecodePool(std::vector<FrameDecoder> decoders);
    ~DecodePool();
    DecodePool(const DecodePool&) = delete;
    DecodePool& operator=(const DecodePool&) = delete;

    // What one batch may hold, and how many may be out at once. A batch is sent when it
    // holds kBatchFrames frames, or kBatchBytes of frame bytes (the last frame may pass
    // that by one request's worth), or as many frames as could give kBatchOutputBytes of
    // text at their longest (largestFrameOutput).
    static constexpr std::size_t kBatchFrames = 256;
    static constexpr std::size_t kBatchBytes = 1 << 20;
    static constexpr std::size_t kBatchOutputBytes = 1 << 20;
    std::size_t maxOut() const { return 2 * threads_.size(); }

    // An empty batch: a finished one given back, or a new one.
    std::unique_ptr<Batch> fresh();
    void giveBack(std::unique_ptr<Batch> batch);

    void submit(std::unique_ptr<Batch> batch);
    std::size_t out() const;
    // The oldest batch once it is done; with wait false, null unless it is done already.
    std::unique_ptr<Batch> takeOldest(bool wait);

private:
    void work(FrameDecoder& decoder);

    std::vector<FrameDecoder> decoders_;
    std::vector<std::thread> threads_;
    mutable std::mutex lock_;
    std::condition_variable workReady_;
    std::condition_variable batchDone_;
    std::deque<Batch*> waiting_;                   // not yet taken by a thread
    std::deque<std::unique_ptr<Batch>> inOrder_;   // every batch out, oldest first
    std::vector<std::unique_ptr<Batch>> spare_;    // written, ready to be filled again
    bool closing_ = false;
};

}  // namespace siftcap
