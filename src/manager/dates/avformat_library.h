#pragma once

extern "C" {
#include <libavformat/avformat.h>
}

// libavformat, opened when the first video's date is read rather than linked to the programs: with
// the codec libraries it brings in, its loading alone would add about a tenth of a second to every
// start of the application and of plivra-cli, most of which never read a video's date.
class AvformatLibrary final {
public:
    // The library, opened on the first call (its messages silenced), or nullptr when it cannot be
    // opened, which is logged once. Safe from any thread.
    static const AvformatLibrary* instance();

    decltype(&::avformat_open_input) openInput = nullptr;
    decltype(&::avformat_close_input) closeInput = nullptr;
    decltype(&::av_dict_get) dictGet = nullptr;

private:
    AvformatLibrary() = default;
    // False, with the reason in `error`, when the library or one of its functions is missing.
    bool open(const char*& error);
};
