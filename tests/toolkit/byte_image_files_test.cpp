// The byte-image files the asset tool ships.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Reads the whole file as bytes. A file that cannot be opened gives an empty string, which passes
// the remainder check but then fails minPictures.
std::string readDist(const std::string& name) {
    std::ifstream in(std::filesystem::path(VELMORA_DIST_DIR) / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each picture is 1089 bytes, and the file must hold whole pictures only: 2178 bytes give 2
// pictures.
TEST(ByteImageFiles, WholePicturesEachWithInkAndTransparency) {
    const struct {
        const char* name;
        size_t minPictures, maxPictures;
        int highestIndex;  // the palette entries a picture may use
    } files[] = {
        {"byte1.bif", 2, 64, 255},
        {"planets.bif", 2, 64, 247},
        {"weavepat.bif", 2, 64, 255},
        {"ndbytes.bif", 6, 6, 31},  // one per flight path; entries 1..31 of the VGA palette
    };
    for (const auto& f : files) {
        const std::string bytes = readDist(f.name);
        ASSERT_EQ(bytes.size() % 1089, 0u) << f.name;
        const size_t count = bytes.size() / 1089;
        EXPECT_GE(count, f.minPictures) << f.name;
        EXPECT_LE(count, f.maxPictures) << f.name;
        for (size_t k = 0; k < count; ++k) {
            size_t ink = 0;
            for (size_t i = 0; i < 1089; ++i) {
                const auto v = static_cast<unsigned char>(bytes[k * 1089 + i]);
                // Only bytes that are not zero count as ink, and zero is the transparent byte.
                ink += v != 0;
                EXPECT_LE(v, f.highestIndex) << f.name << " picture " << k;
            }
            // Each picture needs more than 100 inked bytes.
            EXPECT_GT(ink, 100u) << f.name << " picture " << k;
            // Only ndbytes.bif has maxPictures 6, so only its pictures must also keep at least 190
            // zero bytes.
            if (f.maxPictures == 6) {
                EXPECT_LT(ink, 900u) << f.name << " picture " << k;  // sprites show the sky
            }
        }
    }
}

}  // namespace
