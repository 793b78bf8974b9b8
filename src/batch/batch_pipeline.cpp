#include "batch/batch_pipeline.hpp"

#include <system_error>
#include <utility>

namespace dalmoret {

BatchPipeline::BatchPipeline(int workers, Compute computeBlock, Deliver deliverBlock)
    : compute(std::move(computeBlock)),
      deliver(std::move(deliverBlock)),
      workerCount(workers > 0 ? workers : 0),
      // Two blocks a thread: one computed while the other waits its turn.
      slots(static_cast<std::size_t>(workerCount > 0 ? 2 * workerCount : 1)) {}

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
  Slot& slot = slotOf(nextToFill);
  while (slot.state != SlotState::empty) {
    deliverReady(lock);
    if (slot.state != SlotState::empty) done.wait(lock);
  }
  slot.state = SlotState::filling;
  BatchBlock& block = slot.block;
  block.lines.clear();
  block.lineCount = 0;
  block.output.clear();
  block.messages.clear();
  block.designs = 0;
  block.refusedAny = false;
  block.stoppedAny = false;
  return block;
}

bool BatchPipeline::submit(bool full) {
  std::unique_lock<std::mutex> lock(mutex);
  Slot& slot = slotOf(nextToFill++);
  if (workerCount > 0 && threads.empty() && full) {
    try {
      for (int index = 0; index < workerCount; ++index) threads.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
      // No more threads to be had (or none at all, as in the browser build):
      // those that started do the work.
    }
    if (threads.empty()) workerCount = 0;
  }
  if (threads.empty()) {
    // Computed here, in order: nothing is in flight.
    lock.unlock();
    try {
      compute(slot.block);
    } catch (...) {
      slot.failure = std::current_exception();
    }
    lock.lock();
    slot.state = SlotState::done;
    ++nextToCompute;
  } else {
    slot.state = SlotState::queued;
    queued.notify_one();
  }
  deliverReady(lock);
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

void BatchPipeline::work() {
  std::unique_lock<std::mutex> lock(mutex);
  for (;;) {
    queued.wait(lock, [&] { return stopping || slotOf(nextToCompute).state == SlotState::queued; });
    if (stopping) return;
    Slot& slot = slotOf(nextToCompute++);
    slot.state = SlotState::computing;
    // Another block may be queued behind this one.
    queued.notify_one();
    const bool skip = failed;
    lock.unlock();
    if (!skip) {
      try {
        compute(slot.block);
      } catch (...) {
        slot.failure = std::current_exception();
      }
    }
    lock.lock();
    slot.state = SlotState::done;
    done.notify_all();
  }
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
  }
}

}  // namespace dalmoret
