// The zlib stream a PNG file's image data makes, inflated as it is read:
// stored, fixed and dynamic blocks, copies reaching back up to 32 KB, the
// Adler-32 at the end. The input is pulled a piece at a time and the output
// pushed a piece at a time, so the memory it takes is its 32 KB window and
// its code tables, however long the stream; the output side says when it
// has had enough, which is what bounds a stream that would inflate without
// end.
// Portable: no Win32 here.
#pragma once

#include <cstdint>
#include <span>

namespace glint {

// Where the compressed bytes come from.
class InflateInput {
public:
    virtual ~InflateInput() = default;
    // The next piece of the stream; empty when there is no more (the data
    // ended, could not be read, or the reading was asked to stop).
    virtual std::span<const std::uint8_t> More() = 0;
};

// Where the inflated bytes go, in order.
class InflateOutput {
public:
    virtual ~InflateOutput() = default;
    // Returns false to end the inflating there (the receiver has all it
    // wants, or was asked to stop).
    virtual bool Bytes(std::span<const std::uint8_t> bytes) = 0;
};

enum class InflateResult {
    Done,         // the whole stream, its final block and its Adler-32 right
    Enough,       // the output said it had enough
    Ended,        // the input ran out before the stream's end
    BadHeader,    // the first two bytes are no zlib header PNG allows
    Damaged,      // a block type, code table, code or distance that cannot be
    BadChecksum,  // the Adler-32 does not match
};

InflateResult InflateZlib(InflateInput& input, InflateOutput& output);

// The Adler-32 of `bytes`, continued from `adler` (1 to start).
std::uint32_t Adler32(std::span<const std::uint8_t> bytes, std::uint32_t adler = 1);

}  // namespace glint
