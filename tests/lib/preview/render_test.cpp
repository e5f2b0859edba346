// The speaker rendered a piece at a time: the pieces together are the whole render.
#include "lib/preview/render.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "lib/zzt/gamepass.hpp"
#include "lib/zzt/ooptext.hpp"

namespace {

class Collected : public preview::SampleSink {
public:
    void write(const std::int16_t *samples, std::size_t count) override { all.insert(all.end(), samples, samples + count); }
    std::vector<std::int16_t> all;
};

TEST(PreviewRender, PiecesOfAnySizeGiveTheWholeRender) {
    // Tones high and low, every drum (3 sounds nothing), rests, and a wait between the lines:
    // switches close together and far apart, and a drum's steps on each side of a piece's end.
    const std::string code = zzt::storedCode(zzt::splitLines(
        "#cycle 3\n#play icegx0123456789q+c-t3c\n/i/i/i\n#play s9c8x7d6e5f4\n#play h--c\n"));
    const zzt::Pass pass = zzt::runPass(code, 4, true);
    ASSERT_GT(pass.changes.size(), 20u);
    Collected whole;
    preview::renderSpeaker(pass.changes, pass.summary.ticks, whole);
    ASSERT_EQ(whole.all.size(), preview::tickSample(pass.summary.ticks));

    // Pieces of one size each, and of sizes that change from one call to the next.
    const std::vector<std::vector<std::size_t>> sizes = {
        {1}, {7}, {48}, {49}, {4095}, {4096}, {4097}, {44100}, {whole.all.size() + 1}, {1, 7, 4096, 100, 8193}};
    for (const std::vector<std::size_t> &cycle : sizes) {
        preview::SpeakerRender render(pass.changes, pass.summary.ticks);
        EXPECT_EQ(render.sampleCount(), whole.all.size());
        std::vector<std::int16_t> pieces;
        for (std::size_t call = 0;; ++call) {
            const std::size_t size = cycle[call % cycle.size()];
            std::vector<std::int16_t> piece(size);
            const std::size_t count = render.render(piece.data(), size);
            if (count == 0) break;
            // Every piece is full but the last.
            ASSERT_TRUE(count == size || pieces.size() + count == whole.all.size()) << cycle[0] << " at call " << call;
            pieces.insert(pieces.end(), piece.begin(), piece.begin() + std::ptrdiff_t(count));
        }
        EXPECT_TRUE(pieces == whole.all) << "pieces of " << cycle[0] << ": " << pieces.size() << " samples";
    }
}

}  // namespace
