// Makes trees of files whose content names them, and checks after a run that each of them is
// still whole, somewhere, exactly once.
//
//   stress_tree make DIR COUNT SIZE [FOLDERS [FIRST [NAMEFIRST]]]
//       COUNT files of SIZE bytes (at least the header) spread over FOLDERS folders, numbered
//       from FIRST, with modification times spread over three years. The names (and the times,
//       which follow the name) are numbered from NAMEFIRST, FIRST unless given: trees made with
//       the same NAMEFIRST and different FIRST hold files of the same names and dates whose
//       contents differ.
//   stress_tree hostile DIR
//       files with names no one expects (spaces, newlines, quotes, leading dashes, non-ASCII,
//       255 bytes long and colliding, invalid UTF-8); prints how many it made.
//   stress_tree check move|copy COUNT ORIGIN DESTINATION [GONE [GROWN]]
//       walks both trees and prints
//       "files=N lost=N damaged=N duplicates=N renamed=N leftover=N origin=N destination=N".
//       A file is whole when its bytes are exactly those written for its index; any other file
//       under a visible name is damaged; files with hidden names are staging leftovers. For a
//       move each index must exist exactly once over both trees; for a copy it must still exist
//       in the origin, and at most once in the destination. GONE lists indices (one a line) that
//       were deleted on purpose and are not looked for ("-": none). GROWN lists "INDEX BYTES"
//       lines: files to which another program appended BYTES bytes of 'W' during the run. Such a
//       file is whole at the origin only with every appended byte; placed by a move, the same; placed
//       by a copy, with any number of them (the copy is a snapshot). Exits 1 when a file is lost,
//       damaged or duplicated.
//
// The header of every file is "PS <index> <size> <hex of its name>\n", followed by bytes that
// depend on the index and the position, so a truncated or mixed file never passes as whole.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <ftw.h>
#include <string>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

namespace {

[[noreturn]] void die(const char* what, const std::string& path) {
    std::fprintf(stderr, "stress_tree: %s %s: %s\n", what, path.c_str(), std::strerror(errno));
    std::exit(2);
}

std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string unhex(const std::string& text) {
    std::string out;
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        out += char(std::strtol(text.substr(i, 2).c_str(), nullptr, 16));
    return out;
}

unsigned char fillByte(long index, long position) {
    return (unsigned char)((index * 131 + position * 7 + position / 251) % 253);
}

std::string header(long index, long size, const std::string& name) {
    return "PS " + std::to_string(index) + " " + std::to_string(size) + " " + hex(name) + "\n";
}

std::string content(long index, long size, const std::string& name) {
    std::string bytes = header(index, size, name);
    for (long position = long(bytes.size()); position < size; ++position)
        bytes += char(fillByte(index, position));
    return bytes;
}

void makeDirs(const std::string& path) {
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        if (::mkdir(path.substr(0, slash).c_str(), 0755) != 0 && errno != EEXIST)
            die("mkdir", path.substr(0, slash));
    if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
        die("mkdir", path);
}

void writeFile(const std::string& folder, const std::string& name, long index, long size, long timeIndex) {
    const std::string path = folder + "/" + name;
    const std::string bytes = content(index, size, name);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        die("create", path);
    if (::write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size()))
        die("write", path);
    ::close(fd);
    // Three years of days, so a run makes many date folders.
    const time_t when = 1640995200 + time_t(timeIndex % 1096) * 86400 + time_t(timeIndex % 86400);
    const timeval times[2] = {{when, 0}, {when, 0}};
    if (::utimes(path.c_str(), times) != 0)
        die("utimes", path);
}

int make(const std::string& dir, long count, long size, long folders, long first, long nameFirst) {
    for (long folder = 0; folder < folders; ++folder)
        makeDirs(dir + "/d" + std::to_string(folder));
    for (long i = 0; i < count; ++i) {
        const long name = nameFirst + i;
        writeFile(dir + "/d" + std::to_string(name % folders), "f" + std::to_string(name) + ".dat", first + i, size,
                  name);
    }
    return 0;
}

int hostile(const std::string& dir) {
    const std::string longStem(251, 'n');
    const std::string names[] = {
        "with spaces.txt",
        " leading space.txt",
        "trailing space.txt ",
        "new\nline.txt",
        "tab\there.txt",
        "quote'single.txt",
        "quote\"double.txt",
        "back\\slash.txt",
        "-leading-dash.txt",
        "--help.txt",
        "--move",
        "ñandú-àèìòù.txt",
        "日本語のファイル.txt",
        "emoji-\xf0\x9f\x98\x80.txt",
        "bad-\xff\xfe-utf8.txt",
        "bad-\xc3-cut.txt",
        // What a lossy decoding of the name above would give: it must not stand in for it.
        "bad-\xef\xbf\xbd-cut.txt",
        "star*question?.txt",
        "semi;colon&amp$dollar.txt",
        "no-extension",
        "dots...txt",
        ".hidden-name.txt",
        longStem + ".jpg",
    };
    long index = 0;
    // Every name in two folders with the same date, so each collides once and takes a counter;
    // the 255-byte name has no room for one.
    for (const char* folder : {"a", "b"}) {
        makeDirs(dir + "/" + folder);
        for (const std::string& name : names) {
            writeFile(dir + "/" + folder, name, index, 64 + index, index);
            const timeval times[2] = {{1700000000, 0}, {1700000000, 0}};
            ::utimes((dir + "/" + folder + "/" + name).c_str(), times);
            ++index;
        }
    }
    std::printf("%ld\n", index);
    return 0;
}

struct Tally {
    std::vector<int> inOrigin;
    std::vector<int> inDestination;
    long damaged = 0;
    long renamed = 0;
    long leftover = 0;
    bool destination = false;
    bool copy = false;
    std::vector<long> grown; // bytes appended to each file by another program; -1 when none
};

Tally tally;

std::string baseName(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// The name as placed keeps the original, or the original with a counter in parentheses added
// (and a "." after the counter when the original has no dot).
bool sameOrCounted(const std::string& placed, const std::string& original) {
    if (placed == original)
        return true;
    for (size_t open = placed.find('('); open != std::string::npos; open = placed.find('(', open + 1)) {
        size_t close = open + 1;
        while (close < placed.size() && placed[close] >= '0' && placed[close] <= '9')
            ++close;
        if (close == open + 1 || close >= placed.size() || placed[close] != ')')
            continue;
        const std::string without = placed.substr(0, open) + placed.substr(close + 1);
        if (without == original || (original.find('.') == std::string::npos && without == original + "."))
            return true;
    }
    return false;
}

void reportDamage(const char* path, const char* why) {
    if (++tally.damaged <= 10)
        std::fprintf(stderr, "damaged (%s): %s\n", why, path);
}

int visit(const char* path, const struct stat* status, int type, FTW*) {
    if (type != FTW_F || !S_ISREG(status->st_mode))
        return 0;
    const std::string name = baseName(path);
    FILE* file = std::fopen(path, "rb");
    if (!file) {
        reportDamage(path, "unreadable");
        return 0;
    }
    std::string bytes;
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, got);
    std::fclose(file);

    long index = -1, size = -1;
    char hexName[1024] = "";
    const bool parsed = std::sscanf(bytes.c_str(), "PS %ld %ld %1023s", &index, &size, hexName) == 3;
    const bool known = parsed && index >= 0 && size_t(index) < tally.inOrigin.size();
    bool whole = known && bytes == content(index, size, unhex(hexName));
    if (known && tally.grown[size_t(index)] >= 0) {
        // A file that grew during the run: its own bytes, then the appended ones, all of them unless
        // it is a copy's snapshot.
        const std::string base = content(index, size, unhex(hexName));
        const long appended = long(bytes.size()) - long(base.size());
        const long expected = tally.grown[size_t(index)];
        const bool enough =
            tally.destination && tally.copy ? appended >= 0 && appended <= expected : appended == expected;
        whole = enough && bytes.compare(0, base.size(), base) == 0 &&
                bytes.find_first_not_of('W', base.size()) == std::string::npos;
    }
    // Staging files have hidden names that the originals do not carry.
    const bool staging = name.rfind(".plivra", 0) == 0 || (name[0] == '.' && !(whole && unhex(hexName) == name));
    if (staging) {
        ++tally.leftover;
        std::fprintf(stderr, "leftover temporary (%s): %s\n", whole ? "whole" : "partial", path);
        return 0;
    }
    if (!whole) {
        reportDamage(path, parsed ? "content" : "header");
        return 0;
    }
    if (!sameOrCounted(name, unhex(hexName))) {
        ++tally.renamed;
        std::fprintf(stderr, "renamed: %s (was %s)\n", path, unhex(hexName).c_str());
    }
    (tally.destination ? tally.inDestination : tally.inOrigin)[size_t(index)]++;
    return 0;
}

int check(const std::string& mode, long count, const std::string& origin, const std::string& destination,
          const char* gonePath, const char* grownPath) {
    tally.inOrigin.assign(size_t(count), 0);
    tally.inDestination.assign(size_t(count), 0);
    tally.copy = mode == "copy";
    tally.grown.assign(size_t(count), -1);
    if (grownPath) {
        FILE* list = std::fopen(grownPath, "r");
        if (!list)
            die("open", grownPath);
        long index, bytes;
        while (std::fscanf(list, "%ld %ld", &index, &bytes) == 2)
            if (index >= 0 && index < count)
                tally.grown[size_t(index)] = bytes;
        std::fclose(list);
    }
    std::vector<bool> gone(size_t(count), false);
    if (gonePath && std::strcmp(gonePath, "-") != 0) {
        FILE* list = std::fopen(gonePath, "r");
        if (!list)
            die("open", gonePath);
        long index;
        while (std::fscanf(list, "%ld", &index) == 1)
            if (index >= 0 && index < count)
                gone[size_t(index)] = true;
        std::fclose(list);
    }
    if (::nftw(origin.c_str(), visit, 64, FTW_PHYS) != 0)
        die("walk", origin);
    tally.destination = true;
    if (::nftw(destination.c_str(), visit, 64, FTW_PHYS) != 0)
        die("walk", destination);

    const bool copy = tally.copy;
    long lost = 0, duplicates = 0, originCount = 0, destinationCount = 0;
    for (long i = 0; i < count; ++i) {
        if (gone[size_t(i)])
            continue;
        const int here = tally.inOrigin[size_t(i)], there = tally.inDestination[size_t(i)];
        originCount += here;
        destinationCount += there;
        const bool isLost = copy ? here == 0 : here + there == 0;
        const bool isDuplicate = copy ? there > 1 || here > 1 : here + there > 1;
        if (isLost && ++lost <= 10)
            std::fprintf(stderr, "lost: file %ld\n", i);
        if (isDuplicate && ++duplicates <= 10)
            std::fprintf(stderr, "duplicate: file %ld (%d in origin, %d in destination)\n", i, here, there);
    }
    std::printf("files=%ld lost=%ld damaged=%ld duplicates=%ld renamed=%ld leftover=%ld origin=%ld destination=%ld\n",
                count, lost, tally.damaged, duplicates, tally.renamed, tally.leftover, originCount, destinationCount);
    return lost == 0 && tally.damaged == 0 && duplicates == 0 ? 0 : 1;
}

int usage() {
    std::fprintf(stderr, "usage: stress_tree make DIR COUNT SIZE [FOLDERS [FIRST [NAMEFIRST]]]\n"
                         "       stress_tree hostile DIR\n"
                         "       stress_tree check move|copy COUNT ORIGIN DESTINATION [GONE [GROWN]]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "make" && argc >= 5 && argc <= 8) {
        const long first = argc >= 7 ? std::atol(argv[6]) : 0;
        return make(argv[2], std::atol(argv[3]), std::atol(argv[4]), argc >= 6 ? std::atol(argv[5]) : 100, first,
                    argc == 8 ? std::atol(argv[7]) : first);
    }
    if (command == "hostile" && argc == 3)
        return hostile(argv[2]);
    if (command == "check" && argc >= 6 && argc <= 8)
        return check(argv[2], std::atol(argv[3]), argv[4], argv[5], argc >= 7 ? argv[6] : nullptr,
                     argc == 8 ? argv[7] : nullptr);
    return usage();
}
