// Replays a decoder's fuzz target on its seeds and on seeded mutations of
// them (bits flipped, bytes overwritten, the data cut short, a run of bytes
// repeated), through Parvenix.dll. A decoder fed damaged data must return
// and never crash; the target itself reads every byte it is given back.
//   mutation_runner CORPUS_DIR [MUTATIONS_PER_SEED] [SEED]
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// A xorshift generator: the state alone fixes every later number, so the same start replays the
// same mutations.
struct Random {
  uint32_t state;
  uint32_t Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
  // Gives 0 to bound - 1. A bound of 0 gives 0 and leaves the state as it was.
  size_t Below(size_t bound) { return bound == 0 ? 0 : Next() % bound; }
};

// Works on its own copy, so the caller's seed data stays whole. Empty data comes back unchanged,
// without a draw.
std::vector<uint8_t> Mutate(std::vector<uint8_t> data, Random* random) {
  if (data.empty()) return data;
  switch (random->Below(4)) {
    case 0:
      for (size_t n = 1 + random->Below(8); n > 0; --n)
        data[random->Below(data.size())] ^= static_cast<uint8_t>(1u << random->Below(8));
      break;
    case 1:
      for (size_t n = 1 + random->Below(16); n > 0; --n)
        data[random->Below(data.size())] = static_cast<uint8_t>(random->Next());
      break;
    case 2:
      // Keeps 1 to all of the bytes, so the result is never empty.
      data.resize(1 + random->Below(data.size()));
      break;
    default: {
      const size_t from = random->Below(data.size());
      // The run ends within the data: with 10 bytes and from = 7, count is 1 to 3.
      const size_t count = 1 + random->Below(data.size() - from);
      const size_t to = random->Below(data.size());
      // The run is copied out first, because a vector may not insert a range of its own elements.
      const std::vector<uint8_t> run(data.begin() + static_cast<std::ptrdiff_t>(from),
                                     data.begin() + static_cast<std::ptrdiff_t>(from + count));
      data.insert(data.begin() + static_cast<std::ptrdiff_t>(to), run.begin(), run.end());
      break;
    }
  }
  return data;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::printf("usage: mutation_runner CORPUS_DIR [MUTATIONS_PER_SEED] [SEED]\n");
    return 2;
  }
  const int mutations = argc > 2 ? std::atoi(argv[2]) : 200;
  const uint32_t seed = argc > 3 ? static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 0)) : 20240613u;
  std::vector<std::filesystem::path> seeds;
  for (const auto& entry : std::filesystem::directory_iterator(argv[1]))
    if (entry.is_regular_file()) seeds.push_back(entry.path());
  // Directory order is unspecified; sorting makes the order of the runs repeatable.
  std::sort(seeds.begin(), seeds.end());
  std::printf("seed 0x%08x, %d mutations of each of %d files\n", static_cast<unsigned>(seed),
              mutations, static_cast<int>(seeds.size()));
  // Flushed now, so that the seed is known even if a decode ends the process.
  std::fflush(stdout);
  int runs = 0;
  for (const auto& path : seeds) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> original((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
    // Each file starts its own sequence from the seed and its size, so adding or removing other
    // files does not change its mutations.
    Random random{seed ^ static_cast<uint32_t>(original.size() * 2654435761u)};
    LLVMFuzzerTestOneInput(original.data(), original.size());
    ++runs;
    for (int i = 0; i < mutations; ++i) {
      // Each mutation starts from the original, so damage does not pile up, while the generator
      // runs on.
      const std::vector<uint8_t> mutated = Mutate(original, &random);
      LLVMFuzzerTestOneInput(mutated.data(), mutated.size());
      ++runs;
    }
  }
  std::printf("%d inputs decoded without a fault\n", runs);
  // A folder without regular files counts as a failure, as nothing was tested.
  return seeds.empty() ? 1 : 0;
}
