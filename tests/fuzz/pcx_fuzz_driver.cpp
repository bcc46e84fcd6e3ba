// Runs the PCX fuzz target without libFuzzer, so that every build (and the
// sanitizer build of CI) exercises it: each seed file as it is, then a fixed
// number of repeatable mutations of the seeds (bytes changed, header fields
// set to edge values, runs made long, the file cut short or lengthened).
//   pcx_fuzz_driver ITERATIONS SEED...
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

uint32_t state = 12345;
uint32_t next() {
    state = state * 1103515245u + 12345u;
    return state >> 8;
}

void mutate(std::vector<uint8_t>& b) {
    const int16_t edges[] = {-32768, -2, -1, 0, 1, 2, 318, 319, 320, 399, 400, 479, 480, 639, 640, 641, 32767};
    switch (next() % 6) {
        case 0:  // random bytes anywhere
            for (uint32_t k = next() % 8 + 1; k > 0 && !b.empty(); --k)
                b[next() % b.size()] = static_cast<uint8_t>(next());
            break;
        case 1:  // a header word (xmin, ymin, xmax, ymax, bytes per line) at an edge
            if (b.size() >= 128) {
                const size_t at = std::vector<size_t>{4, 6, 8, 10, 66}[next() % 5];
                const int16_t v = edges[next() % (sizeof edges / sizeof edges[0])];
                b[at] = static_cast<uint8_t>(v & 0xFF);
                b[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
            }
            break;
        case 2:  // cut short
            b.resize(next() % (b.size() + 1));
            break;
        case 3:  // long runs in the picture data
            for (uint32_t k = next() % 16 + 1; k > 0 && b.size() > 129; --k) b[128 + next() % (b.size() - 128)] = 0xFF;
            break;
        case 4:  // lengthened with garbage
            for (uint32_t k = next() % 2000; k > 0; --k) b.push_back(static_cast<uint8_t>(next()));
            break;
        default:  // the palette marker moved
            if (b.size() > 769) b[b.size() - 769 + (next() % 3)] = 12;
            break;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: pcx_fuzz_driver ITERATIONS SEED...\n");
        return 2;
    }
    const long iterations = std::strtol(argv[1], nullptr, 10);
    std::vector<std::vector<uint8_t>> seeds;
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        LLVMFuzzerTestOneInput(seeds.back().data(), seeds.back().size());
    }
    for (long n = 0; n < iterations; ++n) {
        std::vector<uint8_t> b = seeds[next() % seeds.size()];
        for (uint32_t k = next() % 3 + 1; k > 0; --k) mutate(b);
        LLVMFuzzerTestOneInput(b.data(), b.size());
    }
    std::printf("%ld inputs\n", iterations + static_cast<long>(seeds.size()));
    return 0;
}
