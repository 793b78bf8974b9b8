// SPDX-License-Identifier: MIT
// The pipeline short of memory: a worker that cannot finish a block stops
// and leaves it to the others; only the last one's failure comes out.

#include "batch/batch_pipeline.hpp"

#include <gtest/gtest.h>

#include <mutex>
#include <new>
#include <set>
#include <string>
#include <thread>

namespace dalmoret {
namespace {

struct PipelineRun {
  std::string expected;   // every block's lines, in order
  std::string delivered;  // what came out
};

// Hands `blocks` one-line blocks to a pipeline of four workers. `fails`
// tells whether computing block `index` (on a worker) runs out of memory.
template <typename Fails>
void runBlocks(int blocks, Fails fails, PipelineRun& run) {
  const std::thread::id caller = std::this_thread::get_id();
  std::mutex mutex;
  const auto compute = [&](BatchBlock& block) {
    if (std::this_thread::get_id() != caller) {
      const std::lock_guard<std::mutex> lock(mutex);
      if (fails(block.firstLineNumber)) throw std::bad_alloc();
    }
    block.output.append(block.lines);
    block.designs = 1;
  };
  const auto deliver = [&](BatchBlock& block) {
    run.delivered += block.output.view();
    return true;
  };
  BatchPipeline pipeline(4, compute, deliver);
  for (int index = 0; index < blocks; ++index) {
    BatchBlock& block = pipeline.nextBlock();
    block.firstLineNumber = index;
    block.lines = std::to_string(index) + "\n";
    block.lineCount = 1;
    run.expected += block.lines;
    pipeline.submit(true);
  }
  pipeline.finish();
}

TEST(BatchPipeline, BlocksAWorkerCannotFinishAreComputedByTheOthers) {
  // Three of the four workers run short once each, on blocks close together
  // and far apart; the last one left does the rest.
  std::set<long> failed;
  PipelineRun run;
  runBlocks(
      60,
      [&](long block) {
        if (block != 5 && block != 6 && block != 30) return false;
        return failed.insert(block).second;
      },
      run);
  EXPECT_EQ(run.delivered, run.expected);
}

TEST(BatchPipeline, TheLastWorkerShortOfMemoryEndsTheRun) {
  // A block that never finds memory: the workers stop one by one, and the
  // last one's failure comes out where the block is due.
  PipelineRun run;
  EXPECT_THROW(runBlocks(
                   40, [](long block) { return block == 7; }, run),
               std::bad_alloc);
  EXPECT_EQ(run.delivered, "0\n1\n2\n3\n4\n5\n6\n");
}

}  // namespace
}  // namespace dalmoret
