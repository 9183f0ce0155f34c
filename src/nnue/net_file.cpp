// Reading the net file: its sizes, checksum and weights, each checked before it is used.
#include "nnue/net_file.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

#include "board/notation.h"
#include "nnue/embedded_net.h"

namespace qorat {

namespace {

// The eight bytes every net file opens with; parseNet compares them before it reads any number.
constexpr std::string_view Magic = "QORATNN1";
// FNV-1a 64's starting value and its multiplier, used by netChecksum.
constexpr std::uint64_t FnvOffsetBasis = 14695981039346656037ULL;
constexpr std::uint64_t FnvPrime = 1099511628211ULL;
// The magic, then two u32 counts (the inputs and the hidden size): 8 + 4 + 4 = 16 bytes.
constexpr std::size_t HeaderBytes = Magic.size() + 2 * sizeof(std::uint32_t);
constexpr std::size_t ChecksumBytes = sizeof(std::uint64_t);

// The exact size a file with this hidden size must have. That is the header, then NetInputs rows
// of hidden i16 weights, hidden biases and 2 × hidden output weights, then the i32 bias and the
// u64 checksum. For hidden 32 that is 28 fixed bytes plus (NetInputs × 32 + 96) × 2.
constexpr std::size_t fileBytes(std::size_t hidden) {
    return HeaderBytes + (static_cast<std::size_t>(NetInputs) * hidden + hidden + 2 * hidden) * sizeof(std::int16_t) +
           sizeof(std::int32_t) + ChecksumBytes;
}

// The largest net's: a larger file is refused before it is read.
constexpr std::size_t MostNetBytes = fileBytes(NetMostHidden);

// The file's numbers in order, little-endian whatever the machine.
class LittleEndianReader {
public:
    explicit LittleEndianReader(std::span<const unsigned char> b) : bytes(b) {}

    // Puts the bytes together lowest first, so 0x01 0x02 read with width 2 give 0x0201. It does no
    // bounds check, so callers must have checked the size first; parseNet does so against
    // fileBytes before it reads any weight.
    std::uint64_t next(std::size_t width) {
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < width; ++i) value |= std::uint64_t{bytes[at + i]} << (8 * i);
        at += width;
        return value;
    }
    std::uint32_t u32() { return static_cast<std::uint32_t>(next(4)); }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    // Narrows the 16-bit pattern, so 0xFFFF reads as -1.
    std::int16_t i16() { return static_cast<std::int16_t>(next(2)); }
    // Reads exactly numbers.size() values from where the reader stands, so the order of the fill
    // calls must follow the file's layout.
    void fill(AlignedNumbers& numbers) {
        for (std::size_t i = 0; i < numbers.size(); ++i) numbers.data()[i] = i16();
    }

private:
    std::span<const unsigned char> bytes;
    // The offset of the next unread byte. It only ever grows.
    std::size_t at = 0;
};

// A load with no net and only its reason. Its source stays empty and its checksum 0.
NetLoad refusal(std::string reason) {
    NetLoad none;
    none.problem = std::move(reason);
    return none;
}

NetLoad readNet(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return refusal(printableText(path) + " is no file");
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) return refusal("Can't read " + printableText(path));
    // Checked before the vector is allocated, so an outsized file costs no memory.
    if (size > MostNetBytes)
        return refusal(printableText(path) + " is no net: it has " + std::to_string(size) + " bytes, more than the largest net's " +
                       std::to_string(MostNetBytes));
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    std::ifstream in(path, std::ios::binary);
    // Fails when fewer bytes arrive than file_size reported, for example when the file shrank in
    // between.
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        return refusal("Can't read " + printableText(path));
    NetLoad load = parseNet(bytes);
    // Puts the path in front of parseNet's reason, giving "PATH is no net: ...".
    if (!load.net) load.problem = printableText(path) + " is no net: " + load.problem;
    // Set on failure too.
    load.source = path;
    return load;
}

}  // namespace

// XOR each byte in, then multiply. An empty span gives the offset basis itself.
std::uint64_t netChecksum(std::span<const unsigned char> bytes) {
    std::uint64_t hash = FnvOffsetBasis;
    for (unsigned char byte : bytes) hash = (hash ^ byte) * FnvPrime;
    return hash;
}

NetLoad parseNet(std::span<const unsigned char> bytes) {
    // A file too short for the header is refused here, so the magic comparison and the two u32
    // reads stay inside the bytes.
    if (bytes.size() < HeaderBytes) return refusal("it has only " + std::to_string(bytes.size()) + " bytes");
    if (!std::equal(Magic.begin(), Magic.end(), bytes.begin())) return refusal("it does not begin with " + std::string(Magic));
    // The reader starts after the magic and keeps its place: its next reads after the two counts
    // are the weights.
    LittleEndianReader reader(bytes.subspan(Magic.size()));
    const std::uint32_t inputs = reader.u32();
    if (inputs != NetInputs)
        return refusal("it has " + std::to_string(inputs) + " inputs where the engine has " + std::to_string(NetInputs));
    const std::uint32_t hidden = reader.u32();
    if (hidden == 0 || hidden % NetHiddenStep != 0 || hidden > NetMostHidden)
        return refusal("its hidden size " + std::to_string(hidden) + " is no multiple of " + std::to_string(NetHiddenStep) +
                       " from " + std::to_string(NetHiddenStep) + " to " + std::to_string(NetMostHidden));
    const std::size_t expected = fileBytes(hidden);
    // Once the size equals fileBytes(hidden), every later read is in bounds and no byte is left
    // over.
    if (bytes.size() != expected)
        return refusal("it has " + std::to_string(bytes.size()) + " bytes where its hidden size of " + std::to_string(hidden) +
                       " makes " + std::to_string(expected));
    const std::size_t summed = bytes.size() - ChecksumBytes;
    // The last eight bytes must equal the hash of every byte before them, magic and counts
    // included.
    if (LittleEndianReader(bytes.subspan(summed)).next(ChecksumBytes) != netChecksum(bytes.first(summed)))
        return refusal("its checksum does not match its contents");

    auto net = std::make_unique<Net>(static_cast<int>(hidden));
    reader.fill(net->weights);
    reader.fill(net->biases);
    reader.fill(net->outputWeights);
    net->outputBias = reader.i32();
    // Read again from the end, to be reported as the net's identity.
    const std::uint64_t checksum = LittleEndianReader(bytes.subspan(summed)).next(ChecksumBytes);
    const std::int16_t* weights = net->outputWeights.data();
    // Checked only after everything is read. A single weight out of range refuses the whole net,
    // and the unique_ptr frees it.
    for (std::size_t i = 0; i < net->outputWeights.size(); ++i)
        if (weights[i] < -NetMostOutputWeight || weights[i] > NetMostOutputWeight)
            return refusal("its output weight " + std::to_string(weights[i]) + " is beyond " +
                           std::to_string(NetMostOutputWeight) + " either way");
    NetLoad load;
    load.net = std::move(net);
    load.checksum = checksum;
    return load;
}

NetLoad loadNet(const std::string& name) {
    if (name.empty()) return refusal("No net file is named");
    const bool bare = name.find('/') == std::string::npos;
    std::vector<std::string> places;
    // The installed data folder is tried before the current directory, so a file there wins.
    if (bare) places.push_back(std::string(QORAT_DATA_DIR "/") + name);
    places.push_back(name);
    for (const std::string& place : places) {
        std::error_code error;
        // The first place that exists is read, and its result is returned even when it fails. A
        // broken file hides later places and the built-in net.
        if (std::filesystem::exists(place, error)) return readNet(place);
    }
    // The built-in net stands in only for the default name, and only when no file of that name
    // exists in any place tried.
    if (name == DefaultNetFile && !embeddedNetBytes().empty()) {
        NetLoad built = parseNet(embeddedNetBytes());
        built.source = "built in";
        return built;
    }
    return refusal("No net file " + printableText(name) + (bare ? " in " QORAT_DATA_DIR " or the current directory" : ""));
}

}  // namespace qorat
