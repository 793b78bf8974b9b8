// SPDX-License-Identifier: MIT
#include "batch/batch_pipeline.hpp"

#include <algorithm>
#include <new>
#include <system_error>
#include <utility>

namespace dalmoret {

namespace {

void clearResults(BatchBlock& block) {
  block.output.clear();
  block.messages.clear();
  block.designs = 0;
  block.refusedAny = false;
  block.stoppedAny = false;
}

// Gives the memory of a block's results back, keeping its lines.
void releaseResults(BatchBlock& block) {
  clearResults(block);
  block.output.release();
  std::string().swap(block.messages);
}

void releaseBuffers(BatchBlock& block) {
  releaseResults(block);
  std::string().swap(block.lines);
  block.lineCount = 0;
}

void reserveLike(BatchBlock& block, const BatchBlock& model) {
  block.lines.reserve(model.lines.capacity());
  block.messages.reserve(model.messages.capacity());
  block.output.reserve(model.output.capacity());
}

}  // namespace

BatchPipeline::BatchPipeline(int workers, Compute computeBlock, Deliver deliverBlock)
    : compute(std::move(computeBlock)),
      deliver(std::move(deliverBlock)),
      workerCount(workers > 0 ? workers : 0),
      // Two blocks a thread: one computed while the other waits its turn.
      slots(static_cast<std::size_t>(workerCount > 0 ? 2 * workerCount : 1)) {
  // Reserved now, so that a worker short of memory can still hand its block on.
  redoSequences.reserve(slots.size());
  threads.reserve(static_cast<std::size_t>(workerCount));
}

BatchPipeline::~BatchPipeline() {
  {
    std::lock_guard<std::mutex> lock(mutex);
    stopping = true;
  }
  queued.notify_all();
  for (std::thread& thread : threads) thread.join();
}

BatchBlock& BatchPipeline::nextBlock() {
  std::unique_lock<std::mutex> lock(mutex);
  const auto hasRoom = [&] {
    return slotOf(nextToFill).state == SlotState::empty &&
           nextToFill - nextToDeliver < mostInFlight();
  };
  while (!hasRoom()) {
    deliverReady(lock);
    if (!hasRoom()) done.wait(lock);
  }
  Slot& slot = slotOf(nextToFill);
  slot.state = SlotState::filling;
  BatchBlock& block = slot.block;
  slot.triedAgain = false;
  block.lines.clear();
  block.lineCount = 0;
  block.columnNamesLine = 0;
  clearResults(block);
  return block;
}

bool BatchPipeline::submit(bool full) {
  std::unique_lock<std::mutex> lock(mutex);
  Slot& slot = slotOf(nextToFill++);
  if (liveWorkers == 0) {
    computeHere(slot, lock);
    deliverReady(lock);
    // The first full block shows how large the buffers of a block grow.
    if (full && !workersStarted && workerCount > 0 && !failed) startWorkers(slot.block);
  } else {
    slot.state = SlotState::queued;
    queued.notify_one();
    deliverReady(lock);
  }
  return !failed;
}

bool BatchPipeline::finish() {
  std::unique_lock<std::mutex> lock(mutex);
  while (nextToDeliver < nextToFill) {
    deliverReady(lock);
    if (nextToDeliver < nextToFill) done.wait(lock);
  }
  return !failed;
}

void BatchPipeline::startWorkers(const BatchBlock& model) {
  workersStarted = true;
  int started = 0;
  for (; started < workerCount; ++started) {
    BatchBlock& first = slots[2 * static_cast<std::size_t>(started)].block;
    BatchBlock& second = slots[2 * static_cast<std::size_t>(started) + 1].block;
    bool running = false;
    try {
      reserveLike(first, model);
      reserveLike(second, model);
      threads.emplace_back([this] { work(); });
      running = true;
    } catch (const std::bad_alloc&) {
    } catch (const std::system_error&) {
      // No more threads to be had (or none at all, as in the browser build).
    }
    if (!running) {
      // The model's buffers stay: the calling thread goes on with them.
      if (&first != &model) releaseBuffers(first);
      releaseBuffers(second);
      break;
    }
  }
  workerCount = started;
  liveWorkers = started;
  ringSize = started > 0 ? 2 * static_cast<std::size_t>(started) : 1;
}

void BatchPipeline::computeHere(Slot& slot, std::unique_lock<std::mutex>& lock) {
  lock.unlock();
  try {
    compute(slot.block);
  } catch (...) {
    slot.failure = std::current_exception();
  }
  lock.lock();
  slot.state = SlotState::done;
  ++nextToCompute;
}

void BatchPipeline::work() {
  std::unique_lock<std::mutex> lock(mutex);
  for (;;) {
    queued.wait(lock, [&] {
      return stopping || !redoSequences.empty() || slotOf(nextToCompute).state == SlotState::queued;
    });
    if (stopping) return;
    std::size_t sequence = 0;
    if (redoSequences.empty()) {
      sequence = nextToCompute++;
    } else {
      sequence = redoSequences.front();
      redoSequences.erase(redoSequences.begin());
    }
    Slot& slot = slotOf(sequence);
    slot.state = SlotState::computing;
    // Another block may be queued behind this one.
    queued.notify_one();
    const bool skip = failed;
    const std::size_t givenBackBefore = memoryGivenBack;
    lock.unlock();
    bool shortOfMemory = false;
    if (!skip) {
      try {
        compute(slot.block);
      } catch (const std::bad_alloc&) {
        shortOfMemory = true;
      } catch (...) {
        slot.failure = std::current_exception();
      }
    }
    lock.lock();
    if (shortOfMemory) {
      const Shortage next = onShortOfMemory(slot, sequence, givenBackBefore);
      if (next == Shortage::retire) return;
      if (next == Shortage::retry) continue;
      slot.failure = std::make_exception_ptr(std::bad_alloc());
    }
    slot.state = SlotState::done;
    done.notify_all();
  }
}

BatchPipeline::Shortage BatchPipeline::onShortOfMemory(Slot& slot, std::size_t sequence,
                                                       std::size_t givenBackBefore) {
  releaseResults(slot.block);
  if (liveWorkers > 1) {
    // This worker stops; the others compute its block again from its lines.
    --liveWorkers;
    ++memoryGivenBack;
    computeAgain(sequence);
    return Shortage::retire;
  }
  // The last worker tries again: once in any case, since the others may have
  // stopped only just before, and again whenever memory was given back
  // meanwhile or later blocks computed already can give theirs back (they
  // are computed again after this one).
  bool gaveBack = memoryGivenBack != givenBackBefore || !slot.triedAgain;
  slot.triedAgain = true;
  for (std::size_t later = sequence + 1; later < nextToFill; ++later) {
    Slot& other = slotOf(later);
    if (other.state != SlotState::done || other.failure) continue;
    releaseResults(other.block);
    computeAgain(later);
    gaveBack = true;
  }
  if (!gaveBack) return Shortage::fail;
  computeAgain(sequence);
  return Shortage::retry;
}

void BatchPipeline::computeAgain(std::size_t sequence) {
  slotOf(sequence).state = SlotState::redo;
  // In order, oldest first; the room for every slot is reserved.
  redoSequences.insert(std::upper_bound(redoSequences.begin(), redoSequences.end(), sequence),
                       sequence);
  queued.notify_one();
}

void BatchPipeline::deliverReady(std::unique_lock<std::mutex>& lock) {
  for (;;) {
    Slot& slot = slotOf(nextToDeliver);
    if (nextToDeliver == nextToFill || slot.state != SlotState::done) return;
    if (slot.failure) {
      std::exception_ptr failure = std::exchange(slot.failure, nullptr);
      failed = true;
      slot.state = SlotState::empty;
      ++nextToDeliver;
      std::rethrow_exception(failure);
    }
    lock.unlock();
    const bool written = failed || deliver(slot.block);
    lock.lock();
    if (!written) failed = true;
    slot.state = SlotState::empty;
    ++nextToDeliver;
    // With fewer workers than the ring was made for, only the blocks in
    // flight keep memory.
    if (liveWorkers > 0 && 2 * static_cast<std::size_t>(liveWorkers) < ringSize) {
      releaseBuffers(slot.block);
      ++memoryGivenBack;
    }
  }
}

}  // namespace dalmoret
