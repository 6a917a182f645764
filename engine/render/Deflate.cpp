/*
 * Compresses bytes into a zlib stream in which the only matches repeat the byte just before them.
 * Add turns the input into literal and match tokens and counts their symbols; once a block's worth
 * is collected, FlushBlock builds Huffman codes from those counts, writes the block and starts
 * over. Bits gathers output in bitBuf_, lowest bit first, and leftover bits carry over from one
 * block to the next. Finish closes the last run and block, appends the checksum and moves the
 * result out, so it must be the last call.
 */
#include "engine/render/Deflate.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <queue>

namespace engine {

namespace {

// Marks a match token, with the length in the low 16 bits: a match of 258 is 0x10102. Tokens below
// this value are literal bytes.
constexpr uint32_t kMatch = 1u << 16;
constexpr size_t kBlockTokens = 1 << 15;

constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Order in which a dynamic block lists the code lengths of its code-length code.
constexpr uint8_t kLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// The length code (0..28) of each match length 3..258; 258 takes its own code.
struct LengthTable {
    // Length 20 gets code 12, whose base is 19, and its two extra bits hold 1. Length 257 still
    // falls under code 27, while 258 reaches code 28.
    uint8_t code[259] = {};
    LengthTable() {
        for (int len = 3; len <= 258; ++len) {
            int c = 0;
            while (c + 1 < 29 && kLengthBase[c + 1] <= len)
                ++c;
            code[len] = static_cast<uint8_t>(c);
        }
    }
};
const LengthTable kLengths;

// Huffman code lengths of at most `limit` bits for the symbols with a count. The code is
// always complete: a lone symbol gets a partner, so every decoder accepts it.
void CodeLengths(const uint32_t* count, int n, int limit, uint8_t* lengths) {
    std::fill(lengths, lengths + n, 0);
    std::vector<int> used;
    for (int i = 0; i < n; ++i)
        if (count[i]) used.push_back(i);
    if (used.empty()) return;
    if (used.size() == 1) {
        lengths[used[0]] = 1;
        // The partner is symbol 1 if the lone symbol is 0, and symbol 0 otherwise, so n must be at
        // least 2.
        lengths[used[0] == 0 ? 1 : 0] = 1;
        return;
    }
    // The tree: leaves first, then inner nodes; depths from the parents.
    const int leaves = static_cast<int>(used.size());
    // Joining n leaves in pairs makes n - 1 inner nodes, 2n - 1 in all.
    std::vector<int> parent(static_cast<size_t>(2 * leaves - 1), -1);
    using Node = std::pair<uint64_t, int>;  // weight, node
    std::priority_queue<Node, std::vector<Node>, std::greater<Node>> heap;
    for (int i = 0; i < leaves; ++i)
        heap.push({count[used[static_cast<size_t>(i)]], i});
    int next = leaves;
    while (heap.size() > 1) {
        Node a = heap.top();
        heap.pop();
        Node b = heap.top();
        heap.pop();
        parent[static_cast<size_t>(a.second)] = parent[static_cast<size_t>(b.second)] = next;
        heap.push({a.first + b.first, next++});
    }
    std::vector<int> depth(parent.size(), 0);
    // A parent is created after its children and so has a higher index; walking downwards finds
    // its depth already set. The root, at next - 1, keeps depth 0.
    for (int i = next - 2; i >= 0; --i)
        depth[static_cast<size_t>(i)] = depth[static_cast<size_t>(parent[static_cast<size_t>(i)])] + 1;
    std::vector<int> perLength(static_cast<size_t>(leaves) + 1, 0);
    int longest = 0;
    for (int i = 0; i < leaves; ++i) {
        ++perLength[static_cast<size_t>(depth[static_cast<size_t>(i)])];
        longest = std::max(longest, depth[static_cast<size_t>(i)]);
    }
    // Too long: move pairs of the deepest leaves up, keeping the code complete.
    for (int i = longest; i > limit; --i) {
        while (perLength[static_cast<size_t>(i)] > 0) {
            // Takes two leaves from depth i. One moves up into their parent's place, and the other
            // joins a leaf from depth j, both now at j + 1. The counts change by -2 + 1 + 2 - 1 =
            // 0, and the code space stays filled: for i = 16 and j = 3, 2/65536 + 1/8 equals
            // 1/32768 + 2/16.
            int j = i - 2;
            while (perLength[static_cast<size_t>(j)] == 0)
                --j;
            perLength[static_cast<size_t>(i)] -= 2;
            perLength[static_cast<size_t>(i - 1)] += 1;
            perLength[static_cast<size_t>(j + 1)] += 2;
            perLength[static_cast<size_t>(j)] -= 1;
        }
    }
    // The most frequent symbols take the shortest codes.
    std::stable_sort(used.begin(), used.end(), [&](int a, int b) { return count[a] > count[b]; });
    // Only the number of codes per length matters by now, so the sorted symbols are simply dealt
    // out from the shortest length up.
    size_t k = 0;
    for (int len = 1; len <= std::min(limit, longest); ++len)
        for (int m = 0; m < perLength[static_cast<size_t>(len)]; ++m)
            lengths[used[k++]] = static_cast<uint8_t>(len);
}

// Canonical codes for the lengths, bit-reversed as deflate writes them.
void Codes(const uint8_t* lengths, int n, uint16_t* codes) {
    // Lengths 2, 1, 3, 3 give the codes 10, 0, 110 and 111, stored reversed as 01, 0, 011 and 111.
    // Deflate sends a Huffman code from its top bit, but Bits sends the lowest bit first.
    int perLength[16] = {}, next[16] = {};
    for (int i = 0; i < n; ++i)
        ++perLength[lengths[i]];
    // Symbols without a code must not take up code space.
    perLength[0] = 0;
    for (int len = 1, code = 0; len < 16; ++len) {
        code = (code + perLength[len - 1]) << 1;
        next[len] = code;
    }
    for (int i = 0; i < n; ++i) {
        const int len = lengths[i];
        if (!len) continue;
        int c = next[len]++, r = 0;
        for (int b = 0; b < len; ++b, c >>= 1)
            r = (r << 1) | (c & 1);
        codes[i] = static_cast<uint16_t>(r);
    }
}

}  // namespace

RunDeflater::RunDeflater() {
    tokens_.reserve(kBlockTokens);
    out_.push_back(static_cast<char>(0x78));  // deflate, 32 KiB window
    out_.push_back(static_cast<char>(0x01));  // fastest; the check bits make 0x7801 a multiple of 31
}

void RunDeflater::Add(const uint8_t* data, size_t n) {
    // The checksum covers the raw input, not the compressed bytes.
    adler_ = adler32(adler_, data, static_cast<uInt>(n));
    for (size_t i = 0; i < n;) {
        const uint8_t b = data[i];
        if (b == last_) {
            size_t j = i + 1;
            // The byte repeated in all eight places, so long runs are compared eight bytes at a
            // time; the loop after it finishes the tail. memcpy allows reading at any alignment.
            const uint64_t all = 0x0101010101010101ull * b;
            for (uint64_t w; j + 8 <= n; j += 8) {
                std::memcpy(&w, data + j, 8);
                if (w != all) break;
            }
            while (j < n && data[j] == b)
                ++j;
            // The run's first byte has already gone out as a literal, so run_ counts only the
            // repeats. It is kept between calls, letting a run continue into the next Add.
            run_ += j - i;
            i = j;
            continue;
        }
        // Must come before last_ changes, because the leftovers of a short run are written as
        // last_.
        EndRun();
        Literal(b);
        last_ = b;
        ++i;
    }
}

void RunDeflater::Literal(uint8_t b) {
    tokens_.push_back(b);
    ++litCount_[b];
    if (tokens_.size() >= kBlockTokens) FlushBlock(false);
}

// The length must be from 3 to 258. Length symbols start at 257, after the 256 literals and the
// end symbol.
void RunDeflater::Match(size_t length) {
    tokens_.push_back(kMatch | static_cast<uint32_t>(length));
    ++litCount_[257 + kLengths.code[length]];
    if (tokens_.size() >= kBlockTokens) FlushBlock(false);
}

void RunDeflater::EndRun() {
    // The repeats copy the byte before them (distance 1).
    for (; run_ >= 3; run_ -= std::min<size_t>(run_, 258))
        Match(std::min<size_t>(run_, 258));
    // One or two repeats are too short for a match: a run of 260 becomes a match of 258 and two
    // literals.
    for (; run_ > 0; --run_)
        Literal(static_cast<uint8_t>(last_));
}

// Needs fewer than 32 bits waiting, which it also leaves behind, and a value with no bits above
// count. The bytes are split off by shifts, so the output does not depend on the machine's byte
// order.
inline void RunDeflater::Bits(uint64_t value, int count) {
    bitBuf_ |= value << bitCount_;
    bitCount_ += count;
    if (bitCount_ >= 32) {
        const uint32_t word = static_cast<uint32_t>(bitBuf_);
        const char bytes[4] = {static_cast<char>(word), static_cast<char>(word >> 8),
                               static_cast<char>(word >> 16), static_cast<char>(word >> 24)};
        out_.append(bytes, 4);
        bitBuf_ >>= 32;
        bitCount_ -= 32;
    }
}

void RunDeflater::FlushBlock(bool last) {
    litCount_[256] = 1;                        // the block's end
    uint8_t litLen[286], distLen[2] = {1, 1};  // distance 1 (and an unused partner)
    uint16_t litCode[286] = {}, distCode[2] = {};
    CodeLengths(litCount_.data(), 286, 15, litLen);
    Codes(litLen, 286, litCode);
    Codes(distLen, 2, distCode);

    int hlit = 286;
    // Trailing unused symbols are left out, but never symbol 256, which every block needs at its
    // end.
    while (hlit > 257 && litLen[hlit - 1] == 0)
        --hlit;
    // The code lengths of both codes as one sequence, with runs of repeats and zeros shortened.
    std::vector<uint8_t> seq(litLen, litLen + hlit);
    seq.insert(seq.end(), distLen, distLen + 2);
    struct Cl {
        uint8_t symbol, extra, extraBits;
    };
    std::vector<Cl> cls;
    uint32_t clCount[19] = {};
    for (size_t i = 0; i < seq.size();) {
        const uint8_t v = seq[i];
        size_t r = 1;
        // A run may cross from the literal lengths into the distance lengths, as deflate treats
        // them as one sequence.
        while (i + r < seq.size() && seq[i + r] == v)
            ++r;
        size_t left = r;
        if (v == 0) {
            // Symbol 18 stands for 11 to 138 zeros and 17 for 3 to 10. For 150 zeros this gives an
            // 18 for 138 and another for 12, whose extra bits hold 1.
            while (left >= 11) {
                const size_t k = std::min<size_t>(left, 138);
                cls.push_back({18, static_cast<uint8_t>(k - 11), 7});
                left -= k;
            }
            if (left >= 3) {
                cls.push_back({17, static_cast<uint8_t>(left - 3), 3});
                left = 0;
            }
        } else {
            cls.push_back({v, 0, 0});
            --left;
            // Symbol 16 repeats the previous length 3 to 6 times, so the value itself goes first.
            // Nine equal lengths become one plain, one repeat of 6 and two plain.
            while (left >= 3) {
                const size_t k = std::min<size_t>(left, 6);
                cls.push_back({16, static_cast<uint8_t>(k - 3), 2});
                left -= k;
            }
        }
        for (; left > 0; --left)
            cls.push_back({v, 0, 0});
        i += r;
    }
    for (const Cl& c : cls)
        ++clCount[c.symbol];
    uint8_t clLen[19];
    uint16_t clCode[19] = {};
    // Limited to 7 bits because these lengths are written in 3 bits each.
    CodeLengths(clCount, 19, 7, clLen);
    Codes(clLen, 19, clCode);
    int hclen = 19;
    while (hclen > 4 && clLen[kLengthOrder[hclen - 1]] == 0)
        --hclen;

    Bits(last ? 1 : 0, 1);
    Bits(2, 2);  // a dynamic Huffman block
    Bits(static_cast<uint64_t>(hlit - 257), 5);
    Bits(1, 5);  // two distance codes
    Bits(static_cast<uint64_t>(hclen - 4), 4);
    for (int i = 0; i < hclen; ++i)
        Bits(clLen[kLengthOrder[i]], 3);
    for (const Cl& c : cls) {
        Bits(clCode[c.symbol], clLen[c.symbol]);
        if (c.extraBits) Bits(c.extra, c.extraBits);
    }
    // The tokens: each match's length code, extra bits and distance code make one write.
    uint64_t acc = bitBuf_;
    int have = bitCount_;
    const size_t start = out_.size();
    // A token takes at most 15 + 5 + 1 = 21 bits, so with up to 31 waiting it fits in 64 and
    // releases at most one 4-byte word. The surplus is cut off after the loop.
    out_.resize(start + tokens_.size() * 4 + 8);
    char* o = out_.data() + start;
    for (const uint32_t t : tokens_) {
        uint64_t bits;
        int count;
        if (t < kMatch) {
            bits = litCode[t];
            count = litLen[t];
        } else {
            const uint32_t len = t & 0xFFFF;
            const int lc = kLengths.code[len];
            bits = litCode[257 + lc];
            count = litLen[257 + lc];
            bits |= static_cast<uint64_t>(len - kLengthBase[lc]) << count;
            count += kLengthExtra[lc];
            bits |= static_cast<uint64_t>(distCode[0]) << count;
            count += distLen[0];
        }
        acc |= bits << have;
        have += count;
        if (have >= 32) {
            const uint32_t word = static_cast<uint32_t>(acc);
            o[0] = static_cast<char>(word);
            o[1] = static_cast<char>(word >> 8);
            o[2] = static_cast<char>(word >> 16);
            o[3] = static_cast<char>(word >> 24);
            o += 4;
            acc >>= 32;
            have -= 32;
        }
    }
    out_.resize(static_cast<size_t>(o - out_.data()));
    // The leftover bits go back to the members before Bits is used again for the end symbol.
    bitBuf_ = acc;
    bitCount_ = have;
    Bits(litCode[256], litLen[256]);
    tokens_.clear();
    litCount_.fill(0);
}

std::string RunDeflater::Finish() {
    // Pending repeats must become tokens before the last block is written. With no input, that
    // block holds just its end symbol.
    EndRun();
    FlushBlock(true);
    // Pads the last byte with zero bits, as the checksum starts on a byte boundary.
    while (bitCount_ > 0) {
        out_.push_back(static_cast<char>(bitBuf_ & 0xFF));
        bitBuf_ >>= 8;
        bitCount_ = std::max(0, bitCount_ - 8);
    }
    // The checksum goes out highest byte first, as zlib requires, unlike the bit stream before it.
    for (int i = 3; i >= 0; --i)
        out_.push_back(static_cast<char>((adler_ >> (8 * i)) & 0xFF));
    return std::move(out_);
}

}  // namespace engine
