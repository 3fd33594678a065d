/*
 * Computes SHA-256 incrementally. add() fills a 64-byte block and runs compress() on each full
 * one, and finish() pads the message and writes the eight state words out as the digest. The state
 * lives in m_state, m_block, m_used and m_length, so one object hashes one message. finish() feeds
 * its padding through add() and so changes that state; it is called once, and nothing is added
 * after it. hex() is a separate static helper that turns any bytes into lowercase hexadecimal.
 */
#pragma once

// SHA-256 of the bundle, shared by the packer, the builder and the start part, which links
// nothing but the C library and zstd.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace kivo::bundle {

class Sha256
{
public:
    using Digest = std::array<std::uint8_t, 32>;

    // Bytes are copied into the block in pieces of at most the space left. A block is compressed
    // as soon as it fills, so m_used is always below 64 when add returns.
    void add(const void* data, std::size_t size)
    {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        m_length += size;
        while (size > 0) {
            const std::size_t take = std::min(size, sizeof(m_block) - m_used);
            std::memcpy(m_block + m_used, bytes, take);
            m_used += take;
            bytes += take;
            size -= take;
            if (m_used == sizeof(m_block)) {
                compress(m_block);
                m_used = 0;
            }
        }
    }

    Digest finish()
    {
        // The bit length is taken before padding, because the padding bytes go through add and
        // raise m_length as well.
        const std::uint64_t bits = m_length * 8;
        const std::uint8_t one = 0x80;
        add(&one, 1);
        const std::uint8_t zero = 0;
        // Zeros run until 56 bytes are used, leaving room for the 8-byte length. For a 55-byte
        // message, the 0x80 byte alone reaches 56. For a 56-byte message, the zeros fill to 64,
        // compress that block, and continue to 56 in the next one.
        while (m_used != 56)
            add(&zero, 1);
        std::uint8_t length[8];
        // The length is stored big-endian, most significant byte first, and its 8 bytes complete
        // the final block.
        for (int i = 0; i < 8; ++i)
            length[i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
        add(length, 8);
        Digest digest{};
        // Each 32-bit state word is written big-endian, giving 8 words × 4 bytes = 32 digest
        // bytes.
        for (int i = 0; i < 8; ++i) {
            for (int j = 0; j < 4; ++j)
                digest[4 * i + j] = static_cast<std::uint8_t>(m_state[i] >> (24 - 8 * j));
        }
        return digest;
    }

    // Each byte becomes two lowercase digits, high nibble first; 0xa5 becomes "a5".
    // Header::cacheName passes 16 bytes, so a cache name is 32 characters.
    static std::string hex(const std::uint8_t* bytes, std::size_t count)
    {
        static constexpr char kDigits[] = "0123456789abcdef";
        std::string text;
        for (std::size_t i = 0; i < count; ++i) {
            text += kDigits[bytes[i] >> 4];
            text += kDigits[bytes[i] & 15];
        }
        return text;
    }

private:
    // A right rotation. The callers only pass n from 2 to 25, so the left shift by 32 - n never
    // reaches 32.
    static std::uint32_t rotate(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

    void compress(const std::uint8_t* block)
    {
        // These are the 64 round constants fixed by the SHA-256 standard, used one per round.
        static constexpr std::uint32_t k[64] = {
            0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4,
            0xab1c5ed5, 0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe,
            0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f,
            0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7,
            0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc,
            0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85, 0xa2bfe8a1, 0xa81a664b,
            0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116,
            0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
            0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7,
            0xc67178f2};
        std::uint32_t w[64];
        // The block's 64 bytes are read as sixteen big-endian words.
        for (int i = 0; i < 16; ++i)
            w[i] = (std::uint32_t(block[4 * i]) << 24) | (std::uint32_t(block[4 * i + 1]) << 16) |
                   (std::uint32_t(block[4 * i + 2]) << 8) | std::uint32_t(block[4 * i + 3]);
        // Each remaining schedule word mixes four earlier words, producing 64 words in all, one
        // per round.
        for (int i = 16; i < 64; ++i) {
            const std::uint32_t s0 =
                rotate(w[i - 15], 7) ^ rotate(w[i - 15], 18) ^ (w[i - 15] >> 3);
            const std::uint32_t s1 = rotate(w[i - 2], 17) ^ rotate(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        std::uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
        std::uint32_t e = m_state[4], f = m_state[5], g = m_state[6], h = m_state[7];
        for (int i = 0; i < 64; ++i) {
            const std::uint32_t t1 = h + (rotate(e, 6) ^ rotate(e, 11) ^ rotate(e, 25)) +
                                     ((e & f) ^ (~e & g)) + k[i] + w[i];
            const std::uint32_t t2 =
                (rotate(a, 2) ^ rotate(a, 13) ^ rotate(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            h = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        // The round results are added onto the previous state, and the sum carries into the next
        // block.
        m_state[0] += a;
        m_state[1] += b;
        m_state[2] += c;
        m_state[3] += d;
        m_state[4] += e;
        m_state[5] += f;
        m_state[6] += g;
        m_state[7] += h;
    }

    // This is the starting state the standard fixes for SHA-256. A fresh object therefore begins a
    // new hash.
    std::uint32_t m_state[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::uint8_t m_block[64] = {};
    std::size_t m_used = 0;
    std::uint64_t m_length = 0;
};

} // namespace kivo::bundle
