// SPDX-License-Identifier: MIT
#pragma once

// Blocks of batch lines computed on worker threads and handed back in the
// order they came, so the output of several threads is byte for byte the
// output of one. Memory is a fixed number of reused blocks.
//
// Short of memory, the batch goes on with fewer workers rather than fail: a
// worker starts only once the buffers of its two blocks are reserved (as
// large as those the first block needed), and a worker that cannot grow a
// buffer later stops and leaves its block to the others. Only the last
// worker, or the calling thread computing alone, lets std::bad_alloc out.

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
  long columnNamesLine = 0;  // the line of column names in the block, 0 when none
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

  // `workers` threads at most compute the blocks (none: each block is
  // computed when it is submitted). The first full block is computed when it
  // is submitted; the threads start after it.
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
  // redo: queued again after a worker could not finish it.
  enum class SlotState { empty, filling, queued, computing, redo, done };
  struct Slot {
    BatchBlock block;
    SlotState state = SlotState::empty;
    std::exception_ptr failure;
    bool triedAgain = false;  // by the last worker, after it ran short of memory
  };

  // Starts the workers, each once the buffers of its two slots are as large
  // as those of `model`; stops at the first that cannot have its buffers or
  // its thread. Nothing may be in flight.
  void startWorkers(const BatchBlock& model);
  void work();
  // What a worker does after its block ran short of memory.
  enum class Shortage { retire, retry, fail };
  // Gives the memory of the block's results back and decides; the lock is
  // held. `givenBackBefore`: memoryGivenBack when the block was begun.
  Shortage onShortOfMemory(Slot& slot, std::size_t sequence, std::size_t givenBackBefore);
  // Queues a block in flight to be computed once more.
  void computeAgain(std::size_t sequence);
  // Computes the slot's block on the calling thread; the lock is held on
  // entry and exit.
  void computeHere(Slot& slot, std::unique_lock<std::mutex>& lock);
  // Delivers the finished blocks that are next in order; the lock is held on
  // entry and exit, and let go while a block is written.
  void deliverReady(std::unique_lock<std::mutex>& lock);
  Slot& slotOf(std::size_t sequence) { return slots[sequence % ringSize]; }
  // How many blocks may be filled and not yet delivered.
  std::size_t mostInFlight() const {
    return liveWorkers > 0 ? 2 * static_cast<std::size_t>(liveWorkers) : 1;
  }

  Compute compute;
  Deliver deliver;
  int workerCount;
  int liveWorkers = 0;  // threads computing, not stopped for want of memory
  bool workersStarted = false;
  std::vector<Slot> slots;
  std::size_t ringSize = 1;                // the slots in use, 2 a worker
  std::vector<std::size_t> redoSequences;  // oldest first; room for every slot
  std::size_t memoryGivenBack = 0;         // counts the times buffers were freed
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
