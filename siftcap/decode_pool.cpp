/*
 * Decodes batches of frames on worker threads and returns their text in submission order. The
 * reading side fills a batch with frames and placements, then submits it: a raw pointer goes to
 * waiting_, and ownership goes to inOrder_. One worker renders every job into the batch's own
 * output string through a memory stream, then marks the batch done under the lock. takeOldest
 * hands back only the front of inOrder_, so text leaves in capture order even when later batches
 * finish first. giveBack clears spent batches and keeps them for fresh, and one mutex guards all
 * the queues and done flags.
 */
#include "siftcap/decode_pool.h"

#include <cstdio>
#include <cstdlib>
#include <span>

namespace siftcap {

DecodeOutcome renderFrame(FrameDecoder& decoder, const FrameInfo& frame, std::span<const uint8_t> data, int linkType,
                          std::string_view input, const FramePlacement& placement, std::FILE* out) {
    std::span<const DecodedLine> lines;
    DecodeOutcome outcome = DecodeOutcome::kDecoded;
    // A frame with no captured bytes skips decoding but still gets its header, with no lines.
    if (frame.capturedLength > 0) {
        outcome = decodeFrame(decoder, data, linkType);
        if (outcome == DecodeOutcome::kRefused) return outcome;
        lines = decoder.lines;
    }
    const bool summary = decoder.request.mode == NETSIFT_MODE_SUMMARY;
    if (placement.json) {
        writeJsonFrame(out, frame, lines, summary);
    } else {
        if (placement.nameInput) writeTextInputName(out, input, placement.firstOutput);
        if (summary) writeTextSummary(out, frame, lines);
        else writeTextFrame(out, frame, lines, placement.startsBlock);
    }
    return outcome;
}

std::size_t largestFrameOutput(const Options& options, std::string_view input) {
    constexpr std::size_t kHeader = 160;     // number, time, lengths, the notes on them
    constexpr std::size_t kEscaped = 6;      // "\u00XX" for one byte
    constexpr std::size_t kLineKeys = 96;    // a line's keys, position and punctuation
    constexpr std::size_t kNameWidth = 14;   // the name column of a field line
    const RequestSettings& request = options.request;
    // As text, with width 80, 100 lines and input "a.pcap": 160 + 6 + 100 * 81 = 8266. As JSON:
    // 160 + 36 + 100 * (96 + 6 * 174) = 114196.
    const std::size_t lines = request.mode == NETSIFT_MODE_SUMMARY ? 1 : std::size_t{request.lineLimit};
    const std::size_t width = request.lineWidth;
    if (!options.json) return kHeader + input.size() + lines * (width + 1);
    return kHeader + kEscaped * input.size() + lines * (kLineKeys + kEscaped * (2 * width + kNameWidth));
}

void Batch::add(const FrameInfo& frame, const uint8_t* data, std::size_t count, int linkType,
                const FramePlacement& placement) {
    // bytesAt is taken before the insert, so it is where this job's bytes begin.
    jobs.push_back({frame, frameBytes.size(), count, linkType, placement});
    frameBytes.insert(frameBytes.end(), data, data + count);
}

void Batch::clear() {
    input = {};
    jobs.clear();
    frameBytes.clear();
    output.clear();
    ends.clear();
    // SIZE_MAX means no job was refused.
    refused = SIZE_MAX;
    shownAsData = 0;
    frameLimit = 0;
    done = false;
}

namespace {
// The frame writers write to a stream; this one appends to the batch's output, which keeps
// its capacity from batch to batch.
ssize_t appendToOutput(void* cookie, const char* data, std::size_t size) {
    static_cast<std::string*>(cookie)->append(data, size);
    return static_cast<ssize_t>(size);
}

void runBatch(FrameDecoder& decoder, Batch& batch) {
    cookie_io_functions_t calls{};
    calls.write = appendToOutput;
    std::FILE* stream = fopencookie(&batch.output, "w", calls);
    if (!stream) {
        // A stream that cannot be opened counts as a refusal at the first job, with no text.
        batch.refused = 0;
        return;
    }
    for (std::size_t i = 0; i < batch.jobs.size(); ++i) {
        const FrameJob& job = batch.jobs[i];
        const std::span<const uint8_t> bytes(batch.frameBytes.data() + job.bytesAt, job.byteCount);
        const DecodeOutcome outcome =
            renderFrame(decoder, job.frame, bytes, job.linkType, batch.input, job.placement, stream);
        if (outcome == DecodeOutcome::kRefused) {
            batch.refused = i;
            break;
        }
        if (outcome == DecodeOutcome::kShownAsData) ++batch.shownAsData;
        // The flush moves this job's text into output, so its size marks where the job ends.
        // Without it, ends would lag behind the text still buffered in the stream.
        std::fflush(stream);
        batch.ends.push_back(batch.output.size());
    }
    std::fclose(stream);
}
}  // namespace

std::unique_ptr<Batch> DecodePool::fresh() {
    std::lock_guard<std::mutex> hold(lock_);
    if (spare_.empty()) {
        // Room for the most a batch holds, once: the buffers never grow past it.
        auto batch = std::make_unique<Batch>();
        // The extra kMaxRequestFrame covers the last frame, which may push a batch past
        // kBatchBytes.
        batch->frameBytes.reserve(kBatchBytes + kMaxRequestFrame);
        batch->output.reserve(kBatchOutputBytes);
        return batch;
    }
    auto batch = std::move(spare_.back());
    spare_.pop_back();
    return batch;
}

void DecodePool::giveBack(std::unique_ptr<Batch> batch) {
    batch->clear();
    std::lock_guard<std::mutex> hold(lock_);
    spare_.push_back(std::move(batch));
}

DecodePool::DecodePool(std::vector<FrameDecoder> decoders) : decoders_(std::move(decoders)) {
    // Each thread keeps a reference into decoders_, which is never resized afterwards, so every
    // decoder is used by exactly one thread.
    for (auto& decoder : decoders_) threads_.emplace_back([this, &decoder] { work(decoder); });
}

DecodePool::~DecodePool() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        closing_ = true;
        // Batches dropped here stay in inOrder_ and are freed with the pool.
        waiting_.clear();  // a run that stops early does not decode what it will not show
    }
    workReady_.notify_all();
    for (auto& thread : threads_) thread.join();
}

void DecodePool::work(FrameDecoder& decoder) {
    for (;;) {
        Batch* batch = nullptr;
        {
            std::unique_lock<std::mutex> hold(lock_);
            workReady_.wait(hold, [this] { return closing_ || !waiting_.empty(); });
            // A closing pool still lets workers finish queued batches; the destructor empties the
            // queue first.
            if (waiting_.empty()) return;  // closing, and nothing left to do
            batch = waiting_.front();
            waiting_.pop_front();
        }
        runBatch(decoder, *batch);
        {
            std::lock_guard<std::mutex> hold(lock_);
            // done is set under the lock that takeOldest's wait reads it under. notify_all is used
            // because the waiter checks only the front batch, which may not be this one.
            batch->done = true;
        }
        batchDone_.notify_all();
    }
}

void DecodePool::submit(std::unique_ptr<Batch> batch) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        waiting_.push_back(batch.get());
        inOrder_.push_back(std::move(batch));
    }
    workReady_.notify_one();
}

std::size_t DecodePool::out() const {
    std::lock_guard<std::mutex> hold(lock_);
    return inOrder_.size();
}

std::unique_ptr<Batch> DecodePool::takeOldest(bool wait) {
    std::unique_lock<std::mutex> hold(lock_);
    if (inOrder_.empty()) return nullptr;
    // Waiting looks only at the front batch: a later batch that is already done stays queued until
    // every batch before it is done.
    if (wait) batchDone_.wait(hold, [this] { return inOrder_.front()->done; });
    if (!inOrder_.front()->done) return nullptr;
    std::unique_ptr<Batch> oldest = std::move(inOrder_.front());
    inOrder_.pop_front();
    return oldest;
}

}  // namespace siftcap
