// SPDX-License-Identifier: MIT
// Reading the numbers of a picture file: the program's own title picture,
// items with fractions and exponents, and one item of 10 MB. Each is read by
// the picture reader, and for comparison by cutting the items out whole and
// reading each text with textValue.

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include "picture/picture_reader.hpp"
#include "runtime/number.hpp"

namespace {

std::string titlePicture() {
  std::ifstream file(std::string(DALMORET_PICTURE_DIR) + "/trans.cga", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

std::string fractions() {
  std::string content;
  for (int item = 0; item < 500; ++item) {
    content += std::to_string(item) + "." + std::to_string(item * 7919 % 1000) + "E-2,";
  }
  return content;
}

std::string longItem() { return "1,." + std::string(10 << 20, '0') + "5E+10485761\r\n"; }

void readWithReader(benchmark::State& state, std::string (*content)()) {
  const std::string text = content();
  for (auto _ : state) {
    dalmoret::PictureNumberReader reader(text);
    float sum = 0;
    for (int item = 0; item < 500; ++item) {
      sum += reader.readNumber();
      if (reader.atEnd()) break;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

// The items as whole texts (commas and line ends only; the other separator
// rules do not occur in these files).
void readWholeItems(benchmark::State& state, std::string (*content)()) {
  const std::string text = content();
  for (auto _ : state) {
    float sum = 0;
    dalmoret::Text item;
    for (const char character : text) {
      if (character == ',' || character == '\r') {
        sum += dalmoret::storeSingle(dalmoret::textValue(item));
        item.clear();
      } else if (character != '\n') {
        item += character;
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

BENCHMARK_CAPTURE(readWithReader, title, titlePicture);
BENCHMARK_CAPTURE(readWholeItems, title, titlePicture);
BENCHMARK_CAPTURE(readWithReader, fractions, fractions);
BENCHMARK_CAPTURE(readWholeItems, fractions, fractions);
BENCHMARK_CAPTURE(readWithReader, longItem, longItem)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readWholeItems, longItem, longItem)->Unit(benchmark::kMillisecond);

}  // namespace
