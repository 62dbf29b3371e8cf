#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include <png.h>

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

} // namespace

std::vector<std::uint8_t> encodePng(const Picture& picture) {
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.rgba.size() !=
            4 * static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height))
        throw std::runtime_error("the picture's size and its pixels disagree");
    png_image image = imageOf(picture.width, picture.height);
    // Room for the largest PNG of the picture's size, so that it is encoded once: a call that
    // only measures compresses the whole picture too.
    // Filters and compression chosen for speed: the tool's pictures (flat shading on one
    // background) come out about as small, in half the time.
    image.flags |= PNG_IMAGE_FLAG_FAST;
    // Left uninitialised: of a large picture's room only the pages written are touched.
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
    const std::unique_ptr<std::uint8_t[]> room(new std::uint8_t[size]);
    if (!png_image_write_to_memory(&image, room.get(), &size, 0, picture.rgba.data(), 0, nullptr))
        throw std::runtime_error(std::string("PNG encoder: ") + image.message);
    return {room.get(), room.get() + size};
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
