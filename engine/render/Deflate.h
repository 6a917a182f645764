#pragma once
// A fast zlib stream for filtered picture rows. Flat art, once filtered, is mostly runs of one
// byte, so runs (distance-1 matches) and literals under a Huffman code made for each block
// compress it about as well as zlib's fastest level, in a fraction of the time.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class RunDeflater {
public:
    RunDeflater();
    // Appends bytes to the stream; call as often as needed.
    void Add(const uint8_t* data, size_t n);
    // Ends the stream and returns it whole (zlib header, deflate blocks, Adler-32).
    std::string Finish();

private:
    void Literal(uint8_t b);
    void Match(size_t length);
    void EndRun();
    void FlushBlock(bool last);
    void Bits(uint64_t value, int count);

    std::vector<uint32_t> tokens_;  // a literal byte, or kMatch | length
    std::array<uint32_t, 286> litCount_{};
    int last_ = -1;   // the byte the current run repeats
    size_t run_ = 0;  // repeats of last_ after its literal
    unsigned long adler_ = 1;
    std::string out_;
    uint64_t bitBuf_ = 0;
    int bitCount_ = 0;
};

}  // namespace engine
