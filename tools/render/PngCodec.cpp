#include <array>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include <png.h>
#include <zlib.h>

#include "MeshPicture.h"

namespace stlio {

namespace {

// libpng's simplified interface: no jumps out of the encoder, its failure in the image's
// message.
png_image imageOf(int width, int height) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    return image;
}

// The picture as 8-bit RGBA through libpng, for a picture of more colours than a palette holds.
std::vector<std::uint8_t> encodeTrueColour(const Picture& picture) {
    png_image image = imageOf(picture.width, picture.height);
    // Filters and compression chosen for speed: the tool's pictures (flat shading on one
    // background) come out about as small, in half the time.
    image.flags |= PNG_IMAGE_FLAG_FAST;
    // Room for the largest PNG of the picture's size, so that it is encoded once: a call that
    // only measures compresses the whole picture too. Left uninitialised: of a large picture's
    // room only the pages written are touched.
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
    const std::unique_ptr<std::uint8_t[]> room(new std::uint8_t[size]);
    if (!png_image_write_to_memory(&image, room.get(), &size, 0, picture.rgba.data(), 0, nullptr))
        throw std::runtime_error(std::string("PNG encoder: ") + image.message);
    return {room.get(), room.get() + size};
}

// The colours of a picture that has 256 at most, in the order first met, and each pixel's
// index among them, each row after its filter byte (0: none).
class Palette {
public:
    // False where the picture has more colours than a palette holds.
    bool index(const Picture& picture, std::vector<std::uint8_t>& rows) {
        const auto width = static_cast<std::size_t>(picture.width);
        rows.resize((width + 1) * static_cast<std::size_t>(picture.height));
        const std::uint8_t* pixel = picture.rgba.data();
        std::uint8_t* out = rows.data();
        std::uint32_t last = 0;
        std::uint8_t lastIndex = 0;
        bool any = false;
        for (int y = 0; y < picture.height; ++y) {
            *out++ = 0;
            for (std::size_t x = 0; x < width; ++x, pixel += 4) {
                std::uint32_t colour;
                std::memcpy(&colour, pixel, 4);
                // Flat shading: most pixels are the colour of the one before.
                if (!any || colour != last) {
                    const int found = find(colour);
                    if (found < 0)
                        return false;
                    last = colour;
                    lastIndex = static_cast<std::uint8_t>(found);
                    any = true;
                }
                *out++ = lastIndex;
            }
        }
        return true;
    }

    std::size_t size() const noexcept { return count; }
    const std::uint8_t* colour(std::size_t i) const noexcept { return entries[i].data(); }

private:
    // The colour's index, a new one where it is first met; -1 past 256 colours.
    int find(std::uint32_t colour) {
        std::size_t slot = (colour * 0x9E3779B1u) >> (32 - slotBits);
        while (slots[slot] >= 0) {
            std::uint32_t held;
            std::memcpy(&held, entries[slots[slot]].data(), 4);
            if (held == colour)
                return slots[slot];
            slot = (slot + 1) & (slots.size() - 1);
        }
        if (count == entries.size())
            return -1;
        std::memcpy(entries[count].data(), &colour, 4);
        slots[slot] = static_cast<short>(count);
        return static_cast<int>(count++);
    }

    static constexpr int slotBits = 10; // at most a quarter full
    std::array<short, 1 << slotBits> slots = filled();
    std::array<std::array<std::uint8_t, 4>, 256> entries{};
    std::size_t count = 0;

    static std::array<short, 1 << slotBits> filled() {
        std::array<short, 1 << slotBits> empty;
        empty.fill(-1);
        return empty;
    }
};

void putUint32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// A chunk: its length, type, data and the CRC of type and data.
void putChunk(std::vector<std::uint8_t>& out, const char* type, const std::uint8_t* data,
              std::size_t size) {
    putUint32(out, static_cast<std::uint32_t>(size));
    const std::size_t from = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + size);
    putUint32(out, static_cast<std::uint32_t>(
                       crc32(0, out.data() + from, static_cast<uInt>(out.size() - from))));
}

// A deflate stream kept by each thread and reset for each picture: its state (about 100 KB)
// is made once, not for every thumbnail of a page. Run-length matching alone: a palette
// picture's runs of one index are what there is to find, at a fraction of the search's time.
class Deflater {
public:
    Deflater() {
        if (deflateInit2(&stream, 1, Z_DEFLATED, 15, 6, Z_RLE) != Z_OK)
            throw std::runtime_error("PNG encoder: the compressor cannot start");
    }
    ~Deflater() { deflateEnd(&stream); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // `data` compressed into `out`, replacing what it held.
    void compress(const std::vector<std::uint8_t>& data, std::vector<std::uint8_t>& out) {
        deflateReset(&stream);
        out.resize(deflateBound(&stream, static_cast<uLong>(data.size())));
        stream.next_in = const_cast<Bytef*>(data.data());
        stream.avail_in = static_cast<uInt>(data.size());
        stream.next_out = out.data();
        stream.avail_out = static_cast<uInt>(out.size());
        if (deflate(&stream, Z_FINISH) != Z_STREAM_END)
            throw std::runtime_error("PNG encoder: the compressor failed");
        out.resize(stream.total_out);
    }

private:
    z_stream stream{};
};

} // namespace

std::vector<std::uint8_t> encodePng(const Picture& picture) {
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.rgba.size() !=
            4 * static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height))
        throw std::runtime_error("the picture's size and its pixels disagree");
    // A flat-shaded picture has few colours: as a palette, a quarter of the bytes to compress
    // and to store, and the same pixels when read.
    thread_local std::vector<std::uint8_t> rows;
    thread_local std::vector<std::uint8_t> compressed;
    thread_local Deflater deflater;
    Palette palette;
    if (!palette.index(picture, rows))
        return encodeTrueColour(picture);
    deflater.compress(rows, compressed);

    std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    out.reserve(out.size() + 3 * 12 + 13 + 4 * palette.size() + compressed.size() + 12);
    std::uint8_t header[13];
    for (int k = 0; k < 4; ++k) {
        header[k] =
            static_cast<std::uint8_t>(static_cast<std::uint32_t>(picture.width) >> (24 - 8 * k));
        header[4 + k] =
            static_cast<std::uint8_t>(static_cast<std::uint32_t>(picture.height) >> (24 - 8 * k));
    }
    header[8] = 8;  // bits an index
    header[9] = 3;  // indexed colour
    header[10] = 0; // deflate
    header[11] = 0; // the adaptive filters
    header[12] = 0; // not interlaced
    putChunk(out, "IHDR", header, sizeof header);
    std::vector<std::uint8_t> colours(3 * palette.size());
    std::vector<std::uint8_t> alphas(palette.size());
    std::size_t translucent = 0; // the entries up to the last not opaque
    for (std::size_t i = 0; i < palette.size(); ++i) {
        std::memcpy(&colours[3 * i], palette.colour(i), 3);
        alphas[i] = palette.colour(i)[3];
        if (alphas[i] != 255)
            translucent = i + 1;
    }
    putChunk(out, "PLTE", colours.data(), colours.size());
    if (translucent > 0)
        putChunk(out, "tRNS", alphas.data(), translucent);
    putChunk(out, "IDAT", compressed.data(), compressed.size());
    putChunk(out, "IEND", nullptr, 0);
    return out;
}

Picture decodePng(const std::vector<std::uint8_t>& bytes) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        throw std::runtime_error(std::string("PNG decoder: ") + image.message);
    if (image.width > static_cast<png_uint_32>(maxPictureSide) ||
        image.height > static_cast<png_uint_32>(maxPictureSide)) {
        png_image_free(&image);
        throw std::runtime_error("PNG decoder: larger than any picture this tool draws");
    }
    image.format = PNG_FORMAT_RGBA;
    Picture picture;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr))
        throw std::runtime_error(std::string("PNG decoder: ") + image.message);
    return picture;
}

} // namespace stlio
