// HEIC, HEIF and AVIF: libheif finds the Exif and XMP items of the primary picture, Exiv2 decodes them.
#include "dates/capture_date_reader.h"
#include "dates/exif_metadata_date.h"

#include <libheif/heif.h>

#include <memory>
#include <vector>

namespace {

// Reads the capture date of one picture: opens the file, takes the primary image's handle, and
// asks its XMP items only when its Exif item gives no date. A failed libheif call ends as an empty
// block or nullopt, so no error code reaches the caller. The two deleters let unique_ptr free
// libheif's C objects on each return path.
struct ContextDeleter {
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleDeleter {
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};

// An item of size zero and a failed read both give an empty vector; exifDate() drops it by its
// length test.
std::vector<unsigned char> metadataBlock(heif_image_handle* handle, heif_item_id id) {
    std::vector<unsigned char> block(heif_image_handle_get_metadata_size(handle, id));
    if (block.empty() || heif_image_handle_get_metadata(handle, id, block.data()).code != heif_error_Ok)
        return {};
    return block;
}

std::optional<CaptureDate> exifDate(heif_image_handle* handle) {
    heif_item_id id = 0;
    // Room for one ID only: of several Exif items, just the first listed is read.
    if (heif_image_handle_get_list_of_metadata_block_IDs(handle, "Exif", &id, 1) < 1)
        return std::nullopt;
    const std::vector<unsigned char> block = metadataBlock(handle, id);
    // The block starts with the big-endian offset of the TIFF header from the end of these 4 bytes.
    if (block.size() < 4)
        return std::nullopt;
    // Bytes 00 00 00 06 give 4 + 6 = 10. Widening to size_t before the shift keeps a first byte of
    // 0x80 or more out of an int's sign bit.
    const size_t offset =
        4 + ((size_t(block[0]) << 24) | (size_t(block[1]) << 16) | (size_t(block[2]) << 8) | size_t(block[3]));
    // Past this test at least one byte is left, and the subtraction below cannot wrap.
    if (offset >= block.size())
        return std::nullopt;
    return decodeExifBlock(block.data() + offset, block.size() - offset);
}

std::optional<CaptureDate> xmpDate(heif_image_handle* handle) {
    const int count = heif_image_handle_get_number_of_metadata_blocks(handle, "mime");
    std::vector<heif_item_id> ids(size_t(std::max(count, 0)));
    heif_image_handle_get_list_of_metadata_block_IDs(handle, "mime", ids.data(), count);
    for (const heif_item_id id : ids) {
        // "mime" items may hold other content than XMP.
        if (std::string(heif_image_handle_get_metadata_content_type(handle, id)) != "application/rdf+xml")
            continue;
        const std::vector<unsigned char> block = metadataBlock(handle, id);
        // A packet without a date does not end the search; the next item is tried.
        if (auto date = decodeXmpPacket(std::string(block.begin(), block.end())))
            return date;
    }
    return std::nullopt;
}

} // namespace

namespace captureDates {

std::optional<CaptureDate> readWithHeif(const char* nativePath) {
    // libheif reads the boxes that describe the file, not the coded picture.
    const std::unique_ptr<heif_context, ContextDeleter> context(heif_context_alloc());
    if (!context || heif_context_read_from_file(context.get(), nativePath, nullptr).code != heif_error_Ok)
        return std::nullopt;
    heif_image_handle* primary = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &primary).code != heif_error_Ok)
        return std::nullopt;
    // Declared after the context, so the handle is released before the context is freed.
    const std::unique_ptr<heif_image_handle, HandleDeleter> handle(primary);
    if (std::optional<CaptureDate> date = exifDate(handle.get()))
        return date;
    return xmpDate(handle.get());
}

} // namespace captureDates
