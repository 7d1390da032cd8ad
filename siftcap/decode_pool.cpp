#include "siftcap/decode_pool.h"

#include <cstdio>
#include <cstdlib>

namespace siftcap {

bool renderFrame(FrameDecoder& decoder, const FrameInfo& frame, std::span<const uint8_t> data, int linkType,
                 std::string_view input, const FramePlacement& placement, std::FILE* out) {
    std::span<const DecodedLine> lines;
    if (frame.capturedLength > 0) {
        if (!decodeFrame(decoder, data, linkType)) return false;
        lines = decoder.lines;
    }
    if (placement.json) {
        writeJsonFrame(out, frame, lines);
    } else {
        if (placement.nameInput) writeTextInputName(out, input, placement.firstOutput);
        writeTextFrame(out, frame, lines, placement.startsBlock);
    }
    return true;
}

namespace {
// Formats a batch's frames into its output through a stream in memory, so the frame
// writers serve files and batches alike.
void runBatch(FrameDecoder& decoder, Batch& batch) {
    char* text = nullptr;
    std::size_t length = 0;
    std::FILE* stream = open_memstream(&text, &length);
    if (!stream) {
        batch.refused = 0;
        return;
    }
    for (std::size_t i = 0; i < batch.jobs.size(); ++i) {
        const FrameJob& job = batch.jobs[i];
        if (!renderFrame(decoder, job.frame, job.bytes, job.linkType, job.input, job.placement, stream)) {
            batch.refused = i;
            break;
        }
        std::fflush(stream);
        batch.ends.push_back(length);
    }
    std::fclose(stream);
    batch.output.assign(text, length);
    std::free(text);
    batch.jobs.clear();
    batch.jobs.shrink_to_fit();
}
}  // namespace

DecodePool::DecodePool(std::vector<FrameDecoder> decoders) : decoders_(std::move(decoders)) {
    for (auto& decoder : decoders_) threads_.emplace_back([this, &decoder] { work(decoder); });
}

DecodePool::~DecodePool() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        closing_ = true;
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
            if (waiting_.empty()) return;  // closing, and nothing left to do
            batch = waiting_.front();
            waiting_.pop_front();
        }
        runBatch(decoder, *batch);
        {
            std::lock_guard<std::mutex> hold(lock_);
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
    if (wait) batchDone_.wait(hold, [this] { return inOrder_.front()->done; });
    if (!inOrder_.front()->done) return nullptr;
    std::unique_ptr<Batch> oldest = std::move(inOrder_.front());
    inOrder_.pop_front();
    return oldest;
}

}  // namespace siftcap
