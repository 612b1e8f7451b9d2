// AVCHD (.mts, .m2ts): an MPEG transport stream whose container holds no date. Camcorders write the
// recording time into the H.264 video itself: an SEI message of unregistered user data with the MDPM
// identifier, in front of each key frame, holding tagged 4-byte values in BCD. Tag 0x18 is the zone
// byte, the year's two bytes and the month; tag 0x19 the day, hour, minute and second: the camera's
// clock, taken as it stands like a photo's. The first key frame comes within the first packets.
#include "dates/capture_date_reader.h"
#include "dates/media_content.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// The first key frame, and the SEI before its picture, lie well within this much of the stream.
constexpr std::size_t streamHead = 1024 * 1024;

constexpr std::array<unsigned char, 20> mdpmIdentifier = {0x17, 0xee, 0x8c, 0x60, 0xf8, 0x4d, 0x11, 0xd9, 0x8c, 0xd6,
                                                          0x08, 0x00, 0x20, 0x0c, 0x9a, 0x66, 'M',  'D',  'P',  'M'};

// The video stream's bytes from the transport packets in `data`: the payloads of the first PID that
// starts a video PES packet (stream id 0xE0 to 0xEF), less the PES headers.
Bytes videoStreamOf(const Bytes& data) {
    const std::size_t first = data.size() > 188 && data[0] == 0x47 && data[188] == 0x47 ? 0 : 4;
    const std::size_t packetSize = first == 0 ? 188 : 192;
    Bytes video;
    int videoPid = -1;
    for (std::size_t at = first; at + 188 <= data.size(); at += packetSize) {
        const unsigned char* packet = &data[at];
        if (packet[0] != 0x47)
            break;
        const int pid = ((packet[1] & 0x1F) << 8) | packet[2];
        const bool unitStart = (packet[1] & 0x40) != 0;
        const int adaptation = (packet[3] >> 4) & 3;
        if ((adaptation & 1) == 0 || (videoPid >= 0 && pid != videoPid))
            continue;
        std::size_t payload = 4;
        if (adaptation & 2)
            payload += 1 + std::size_t(packet[4]);
        if (payload >= 188)
            continue;
        if (unitStart) {
            // A PES packet: 00 00 01, the stream id, its length, two flag bytes, the header's length.
            const unsigned char* pes = packet + payload;
            const std::size_t left = 188 - payload;
            const bool isVideo = left >= 9 && pes[0] == 0 && pes[1] == 0 && pes[2] == 1 && (pes[3] & 0xF0) == 0xE0;
            if (!isVideo)
                continue;
            videoPid = pid;
            payload += 9 + std::size_t(pes[8]);
            if (payload >= 188)
                continue;
        } else if (videoPid < 0) {
            continue;
        }
        video.insert(video.end(), packet + payload, packet + 188);
    }
    return video;
}

// `escaped` less the emulation prevention bytes (00 00 03 becomes 00 00) of H.264's NAL units.
Bytes unescaped(const Bytes& escaped) {
    Bytes bytes;
    bytes.reserve(escaped.size());
    int zeros = 0;
    for (const unsigned char byte : escaped) {
        if (zeros >= 2 && byte == 3) {
            zeros = 0;
            continue;
        }
        bytes.push_back(byte);
        zeros = byte == 0 ? zeros + 1 : 0;
    }
    return bytes;
}

// The value of two BCD digits, or -1.
int bcd(unsigned char byte) {
    const int high = byte >> 4;
    const int low = byte & 0x0F;
    return high > 9 || low > 9 ? -1 : high * 10 + low;
}

std::optional<QDateTime> mdpmTime(const Bytes& video) {
    const auto found = std::search(video.begin(), video.end(), mdpmIdentifier.begin(), mdpmIdentifier.end());
    if (found == video.end() || video.end() - found < std::ptrdiff_t(mdpmIdentifier.size()) + 1)
        return std::nullopt;
    std::size_t at = std::size_t(found - video.begin()) + mdpmIdentifier.size();
    const std::size_t count = video[at++];
    const unsigned char* day = nullptr;
    const unsigned char* time = nullptr;
    for (std::size_t i = 0; i < count && at + 5 <= video.size(); ++i, at += 5) {
        if (video[at] == 0x18)
            day = &video[at + 1];
        else if (video[at] == 0x19)
            time = &video[at + 1];
    }
    if (!day || !time)
        return std::nullopt;
    const int century = bcd(day[1]);
    const int year = bcd(day[2]);
    if (century < 0 || year < 0)
        return std::nullopt;
    const QDate date(century * 100 + year, bcd(day[3]), bcd(time[0]));
    const QTime clock(bcd(time[1]), bcd(time[2]), bcd(time[3]));
    if (!date.isValid() || !clock.isValid())
        return std::nullopt;
    return localWallClock(date, clock);
}

} // namespace

namespace captureDates {

std::optional<CaptureDate> readAvchd(const char* nativePath) {
    const std::optional<QDateTime> time = mdpmTime(unescaped(videoStreamOf(firstBytesOf(nativePath, streamHead))));
    if (!time)
        return std::nullopt;
    return CaptureDate{*time, DateOrigin::video};
}

} // namespace captureDates
