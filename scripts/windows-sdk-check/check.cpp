// Reads a capture date with each library of the Windows SDK: the photo's with Exiv2, the HEIF file's
// Exif item found by libheif and decoded by Exiv2, the video's creation time with libavformat.
#include <QtGlobal>

#include <exiv2/exiv2.hpp>
#include <libheif/heif.h>
extern "C" {
#include <libavformat/avformat.h>
}

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string originalDate(const Exiv2::ExifData& exif) {
    const auto found = exif.findKey(Exiv2::ExifKey("Exif.Photo.DateTimeOriginal"));
    return found == exif.end() ? "no date" : found->toString();
}

std::string photoDate(const char* path) {
    try {
        const auto image = Exiv2::ImageFactory::open(path);
        image->readMetadata();
        return originalDate(image->exifData());
    } catch (const Exiv2::AnyError& error) {
        return std::string("error: ") + error.what();
    }
}

std::string heifDate(const char* path) {
    heif_context* context = heif_context_alloc();
    heif_image_handle* primary = nullptr;
    std::string date = "unreadable";
    if (heif_context_read_from_file(context, path, nullptr).code == heif_error_Ok &&
        heif_context_get_primary_image_handle(context, &primary).code == heif_error_Ok) {
        date = "no Exif";
        heif_item_id id = 0;
        if (heif_image_handle_get_list_of_metadata_block_IDs(primary, "Exif", &id, 1) == 1) {
            std::vector<unsigned char> block(heif_image_handle_get_metadata_size(primary, id));
            // The block starts with the big-endian offset of the TIFF header from the end of these 4 bytes.
            if (block.size() > 4 && heif_image_handle_get_metadata(primary, id, block.data()).code == heif_error_Ok) {
                const size_t offset = 4 + ((size_t(block[0]) << 24) | (size_t(block[1]) << 16) |
                                           (size_t(block[2]) << 8) | size_t(block[3]));
                Exiv2::ExifData exif;
                if (offset < block.size())
                    Exiv2::ExifParser::decode(exif, block.data() + offset, long(block.size() - offset));
                date = originalDate(exif);
            }
        }
        heif_image_handle_release(primary);
    }
    heif_context_free(context);
    return date;
}

std::string videoDate(const char* path) {
    AVFormatContext* context = nullptr;
    if (avformat_open_input(&context, (std::string("file:") + path).c_str(), nullptr, nullptr) != 0)
        return "unreadable";
    const AVDictionaryEntry* entry = av_dict_get(context->metadata, "creation_time", nullptr, 0);
    const std::string date = entry ? entry->value : "no creation_time";
    avformat_close_input(&context);
    return date;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: plivra-windows-sdk-check PHOTO.jpg PHOTO.heic VIDEO.mp4\n");
        return 2;
    }
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    av_log_set_level(AV_LOG_QUIET);
    std::printf("Qt %s\nExiv2 %s\nlibheif %s\nlibavformat %s\n", qVersion(), photoDate(argv[1]).c_str(),
                heifDate(argv[2]).c_str(), videoDate(argv[3]).c_str());
    return 0;
}
