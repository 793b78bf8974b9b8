#pragma once

// Blocks of batch lines computed on worker threads and handed back in the
// order they came, so the output of several threads is byte for byte the
// output of one. Memory is a fixed number of reused blocks.

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "batch/batch_io.hpp"

namespace dalmoret {

struct BatchBlock {
  // Input: complete lines, each ended by a line feed.
  std::string lines;
  long firstLineNumber = 1;
  std::size_t lineCount = 0;
  // Results.
  OutputBuffer output;   // the designs, each after the separator of its form
  std::string messages;  // the refusals of lines, for standard error
  std::size_t designs = 0;
  bool refusedAny = false;
  bool stoppedAny = false;  // a design stopped with a run-time error
};

class BatchPipeline {
 public:
  using Compute = std::function<void(BatchBlock&)>;
  // Writes a block's results; false stops the pipeline (the output failed).
  using Deliver = std::function<bool(BatchBlock&)>;

  // `workers` threads compute the blocks (none: each block is computed
  // when it is submitted). The threads start with the first full block.
  BatchPipeline(int workers, Compute compute, Deliver deliver);
  ~BatchPipeline();
  BatchPipeline(const BatchPipeline&) = delete;
  BatchPipeline& operator=(const BatchPipeline&) = delete;

  // The block to fill next, emptied; delivers finished blocks while it waits
  // for a free one.
  BatchBlock& nextBlock();
  // Hands over the block nextBlock gave. `full` tells that more input is
  // likely to follow at once. False once a delivery failed.
  bool submit(bool full);
  // Waits for every block handed over and delivers it. False once a
  // delivery failed. A failure inside a computation is thrown here.
  bool finish();

 private:
  enum class SlotState { empty, filling, queued, computing, done };
  struct Slot {
    BatchBlock block;
    SlotState state = SlotState::empty;
    std::exception_ptr failure;
  };

  void work();
  // Delivers the finished blocks that are next in order; the lock is held on
  // entry and exit, and let go while a block is written.
  void deliverReady(std::unique_lock<std::mutex>& lock);
  Slot& slotOf(std::size_t sequence) { return slots[sequence % slots.size()]; }

  Compute compute;
  Deliver deliver;
  int workerCount;
  std::vector<Slot> slots;
  std::size_t nextToFill = 0;
  std::size_t nextToCompute = 0;
  std::size_t nextToDeliver = 0;
  bool stopping = false;
  bool failed = false;
  std::mutex mutex;
  std::condition_variable queued;
  std::condition_variable done;
  std::vector<std::thread> threads;
};

}  // namespace dalmoret
